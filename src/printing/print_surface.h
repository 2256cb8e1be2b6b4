// Page surfaces the print engine draws on, in millimetres from the top-left
// corner of the printable area. A page begins only when something is drawn on
// it: a page break after which nothing is drawn leaves no blank sheet, and an
// empty job prints nothing.
#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>

class QPainter;
class QPrinter;

namespace printing {

// A print job that cannot go on: the text is what the user is told.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

struct FontSpec {
    QString family;
    double pointSize = 9;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    bool operator==(const FontSpec &) const = default;
};

class Surface {
public:
    virtual ~Surface() = default;

    virtual double printableHeight() const = 0;
    virtual void setFont(const FontSpec &font) = 0;
    virtual double textWidth(const QString &text) const = 0;
    virtual double textHeight(const QString &text) const = 0;

    // A text with its top-left corner at (x, y).
    void print(double x, double y, const QString &text);
    // style 1..7: solid, dash, dot, dash-dot, dash-dot-dot, none, solid;
    // width in device pixels (below 1 drawn as 1).
    void line(double x1, double y1, double x2, double y2, int style, int widthPx);
    // The image scaled into its w × h box.
    void picture(double x, double y, double w, double h, const QImage &image);
    // Ends the current page; the next drawing starts a new one.
    void newPage();
    // Ends the job. False when the device failed.
    bool finish();
    // Pages begun so far.
    int pagesBegun() const { return m_pages; }

protected:
    virtual void beginPage(bool first) = 0;
    virtual void drawText(double x, double y, const QString &text) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2, int style, int widthPx) = 0;
    virtual void drawPicture(double x, double y, double w, double h, const QImage &image) = 0;
    virtual bool endJob() = 0;

private:
    void ensurePage();
    int m_pages = 0;
    bool m_open = false;
};

// Draws on a QPrinter (a real printer or Qt's PDF output).
class PrinterSurface : public Surface {
public:
    explicit PrinterSurface(QPrinter *printer);
    ~PrinterSurface() override;

    double printableHeight() const override;
    void setFont(const FontSpec &font) override;
    double textWidth(const QString &text) const override;
    double textHeight(const QString &text) const override;
    // Drops what the job drew (a job that failed on the way).
    void abort();

protected:
    void beginPage(bool first) override;
    void drawText(double x, double y, const QString &text) override;
    void drawLine(double x1, double y1, double x2, double y2, int style, int widthPx) override;
    void drawPicture(double x, double y, double w, double h, const QImage &image) override;
    bool endJob() override;

private:
    QPrinter *m_printer;
    std::unique_ptr<QPainter> m_painter;
    QFont m_font;
    double m_pxPerMm = 1;
};

// Records what is drawn, for tests: a fixed text metric (each character
// `charWidth` mm wide, `lineHeight` mm high) and a list of operations.
class RecordingSurface : public Surface {
public:
    struct Op {
        enum Kind { Text, Line, Picture, PageBreak };
        Kind kind = Text;
        int page = 0;
        double x = 0, y = 0, x2 = 0, y2 = 0;
        QString text;
        int style = 0, width = 0;
        FontSpec font;
        QImage image;
    };

    explicit RecordingSurface(double printableHeight = 277, double charWidth = 2, double lineHeight = 4)
        : m_height(printableHeight), m_charWidth(charWidth), m_lineHeight(lineHeight) {}

    double printableHeight() const override { return m_height; }
    void setFont(const FontSpec &font) override { m_font = font; }
    double textWidth(const QString &text) const override { return m_charWidth * text.size(); }
    double textHeight(const QString &) const override { return m_lineHeight; }

    QList<Op> ops;
    bool finished = false;
    QList<Op> texts() const;
    QList<Op> lines() const;
    QStringList textsOnPage(int page) const;

protected:
    void beginPage(bool first) override;
    void drawText(double x, double y, const QString &text) override;
    void drawLine(double x1, double y1, double x2, double y2, int style, int widthPx) override;
    void drawPicture(double x, double y, double w, double h, const QImage &image) override;
    bool endJob() override { finished = true; return true; }

private:
    double m_height, m_charWidth, m_lineHeight;
    FontSpec m_font;
    int m_page = 0;
};

} // namespace printing
