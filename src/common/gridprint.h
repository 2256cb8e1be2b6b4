// Printing a list grid as a ruled table over as many pages as it needs. Each
// page starts with the company line, the title, an optional subtitle and the
// column heads, and ends with a closing rule, the print date, an optional
// sign line and "第n页 共M页". Everything is laid out in twips (1440 to the
// inch) from the top-left corner of the printable area, using the grid's
// column widths and the height of its head row as they are, so the table
// prints true to size.
#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;
class QPainter;
class QPrinter;

namespace platform {
class FlexGrid;
}

namespace common {

// The fixed first line of every printed page.
extern const QString GridPrintCompanyLine;

// Prints the grid: shows the printer dialog (through the dialog seam), then
// prints on the chosen printer. The right-most `skippedColumns` columns are
// left out. The scale mode of the calling window is accepted for the
// callers' sake; the print always works in twips. False when nothing was
// printed (dialog cancelled, print refused or failed; the user was told).
bool PrintGrid(platform::FlexGrid &grid, int scaleMode, const QString &title, const QString &subtitle,
               bool signLine, int skippedColumns);

// The same on a printer the caller has set up (no printer dialog).
bool PrintGrid(QPrinter &printer, platform::FlexGrid &grid, const QString &title, const QString &subtitle,
               bool signLine, int skippedColumns);

// The page header and footer of one print, drawn with a painter whose units
// are twips; texts are measured as `device` (the printer) sets them, also
// before the painter begins. `pageWidth` and `pageHeight` are the printable
// size in twips.
class GridPrintPage {
public:
    GridPrintPage(QPainter &painter, QPaintDevice &device, double pageWidth, double pageHeight);

    // The header height the page capacity reserves: 1.5 × the bold title-font
    // line + one regular title-font line, plus two grid-font lines with a
    // subtitle.
    double GetPageHeaderHeight(bool hasSubtitle, const QString &fontName, double fontSize);
    // Two grid-font lines, three with the sign line.
    double GetPageFooterHeight(bool signLine, const QString &fontName, double fontSize);
    // Prints the company line, the title, the subtitle (when not empty) and
    // the head row (row 0) of the printed columns, the table's left edge at
    // `left`. Returns the top of the page's body.
    double PrintPageHeader(const QString &title, const QString &subtitle, const QString &fontName,
                           double fontSize, const platform::FlexGrid &grid, int skippedColumns, double left);
    // Prints the closing rule at `y` under a table `total` wide from `left`,
    // the print date, the sign line when asked for and "第n页 共M页", in the
    // grid font last set by PrintPageHeader.
    void PrintPageFooter(double total, double left, bool signLine, int page, int pageCount, double y);

    // A font of the given face and size whose pixel size is in twips.
    static QFont printFont(const QString &family, double points, bool bold = false);
    // The height of one line of text in a font.
    double lineHeight(const QFont &font) const;
    // Places a text with its top-left corner at (x, y).
    void text(double x, double y, const QString &s);
    double textWidth(const QString &s) const;
    void line(double x1, double y1, double x2, double y2);
    double width() const { return m_width; }
    double height() const { return m_height; }
    QPainter &painter() { return m_painter; }

private:
    QPainter &m_painter;
    QPaintDevice &m_device;
    double m_width;
    double m_height;
};

} // namespace common
