// The shared grid: what the screens use of a flex grid, over QTableWidget.
// Rows and columns count the fixed (header) rows and columns too: TextMatrix
// (0, c) is the first header row, as on the old grid. Sizes are in twips
// (1440 per inch of the screen); a width or height of 0 hides the column/row.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QTableWidget>
#include <QVariant>

namespace platform {

class FlexGrid : public QTableWidget {
    Q_OBJECT
public:
    enum Alignment {
        flexAlignLeftTop = 0, flexAlignLeftCenter = 1, flexAlignLeftBottom = 2,
        flexAlignCenterTop = 3, flexAlignCenterCenter = 4, flexAlignCenterBottom = 5,
        flexAlignRightTop = 6, flexAlignRightCenter = 7, flexAlignRightBottom = 8,
        flexAlignGeneral = 9,
    };
    enum MergeCells { flexMergeNever = 0, flexMergeFree = 1, flexMergeRestrictRows = 2,
                      flexMergeRestrictColumns = 3, flexMergeRestrictAll = 4 };
    enum SelectionMode { flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2 };

    explicit FlexGrid(QWidget *parent = nullptr);

    // Shape.
    int Rows() const;
    void setRows(int n);
    int Cols() const;
    void setCols(int n);
    int FixedRows() const;
    void setFixedRows(int n);
    int FixedCols() const;
    void setFixedCols(int n);

    // Text.
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    // The text of the current cell (Row, Col).
    QString Text() const;
    void setText(const QString &text);
    // Adds a row with tab-separated cell texts, at the end or before `index`.
    void AddItem(const QString &tabSeparated, int index = -1);
    void RemoveItem(int row);
    // Empties every cell's text and format, keeping the shape.
    void Clear();

    // Sizes in twips. A size of 0 hides the column or row.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // Alignment of the non-fixed cells of a column, and of its fixed cells.
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    void setColAlignmentFixed(int col, int alignment);

    // Per-row and per-column user data (the old RowData/ColData).
    QVariant RowData(int row) const;
    void setRowData(int row, const QVariant &v);
    QVariant ColData(int col) const;
    void setColData(int col, const QVariant &v);

    // The current cell and the selection.
    int Row() const;
    void setRow(int row);
    int Col() const;
    void setCol(int col);
    int RowSel() const;
    void setRowSel(int row);
    int ColSel() const;
    void setColSel(int col);
    int TopRow() const;
    void setTopRow(int row);
    int LeftCol() const;
    void setLeftCol(int col);
    void setSelectionModeFlex(int mode);

    // Formats of the current cell (Row, Col), as CellForeColor & co. work.
    QColor CellForeColor() const;
    void setCellForeColor(const QColor &c);
    QColor CellBackColor() const;
    void setCellBackColor(const QColor &c);
    bool CellFontBold() const;
    void setCellFontBold(bool on);
    void setCellFontName(const QString &name);
    void setCellFontSize(double points);
    void setCellAlignment(int alignment);
    void setCellPicture(const QPixmap &picture);
    QPixmap CellPicture() const;

    // The same formats addressed directly (no need to move Row/Col).
    void setCellForeColor(int row, int col, const QColor &c);
    void setCellBackColor(int row, int col, const QColor &c);
    QColor cellBackColor(int row, int col) const;
    QColor cellForeColor(int row, int col) const;
    void setCellFont(int row, int col, const QFont &f);
    QFont cellFont(int row, int col) const;
    void setCellAlignment(int row, int col, int alignment);
    int cellAlignment(int row, int col) const;
    void setCellPicture(int row, int col, const QPixmap &picture);
    QPixmap cellPicture(int row, int col) const;
    // Colours of the whole grid's fixed and non-fixed cells.
    void setBackColorFixed(const QColor &c);
    void setBackColor(const QColor &c);
    void setForeColor(const QColor &c);

    // Merging: cells with equal text merge across a merged row or column,
    // following the MergeCells mode.
    int MergeCellsMode() const;
    void setMergeCells(int mode);
    bool MergeRow(int row) const;
    void setMergeRow(int row, bool on);
    bool MergeCol(int col) const;
    void setMergeCol(int col, bool on);
    // The span a merged cell covers (its top-left cell and size), for
    // printing and export. A cell that is not merged spans 1 × 1.
    QRect mergedRange(int row, int col) const;

    // Where the current cell lies in the grid's viewport, in twips, for
    // editors placed over it.
    int CellLeft() const;
    int CellTop() const;
    int CellWidth() const;
    int CellHeight() const;
    // The same in pixels, relative to the grid widget (for overlays).
    QRect cellRectPixels(int row, int col) const;

    // Redraw off batches many changes; turning it on repaints once.
    bool Redraw() const;
    void setRedraw(bool on);

    // The mouse position's cell, as of the last click.
    int MouseRow() const;
    int MouseCol() const;

Q_SIGNALS:
    // Click and double-click on a cell (also fixed cells); Row/Col are the
    // clicked cell when the cell is not fixed.
    void Click(int row, int col);
    void DblClick(int row, int col);
    // A click on a fixed (header) cell.
    void HeaderClick(int row, int col);
    // The current cell changed (the old RowColChange).
    void RowColChange();
    void EnterCell();
    void LeaveCell();
    void Scroll();
    void KeyPress(int &key);

private:
    struct Impl;
    Impl *d;
};

// Twips and pixels of the screen (1440 twips to the inch).
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

} // namespace platform
