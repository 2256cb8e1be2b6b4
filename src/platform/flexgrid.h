// The shared grid: what the screens use of a flex grid. The cells are held
// once, in a compact store (texts side by side in one buffer, formats only
// where a cell has one) behind a table model; the view paints only the cells
// it shows. Lists fill it in one call (Fill) from the rows a query returns.
// Rows and columns count the fixed (header) rows and columns too: TextMatrix
// (0, c) is the first header row, as on the old grid. Sizes are in twips
// (1440 per inch of the screen); a width or height of 0 hides the column/row.
//
// A new grid has the old grid's shape: 2 rows, 2 columns, 1 fixed row and 1
// fixed column, current cell (1, 1). Fixed rows and columns are drawn with the
// fixed background, are never selected and stay in place when the grid
// scrolls. Row/Col/RowSel/ColSel are the grid's own state (kept in step with
// the view's current index and selection); setting Row or Col fires LeaveCell,
// EnterCell and RowColChange when the cell changes, and collapses the
// selection to the current cell (RowSel = Row, ColSel = Col), as before.
// Setting Row/Col does not scroll; TopRow/LeftCol do.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QTableView>
#include <QTableWidgetSelectionRange>
#include <QVariant>

#include <vector>

#include "platform/twips.h"

namespace platform {

class FlexGridModel;

// Rows prepared for a bulk fill (FlexGrid::Fill): each row's texts by column,
// its RowData, and pictures that every filled row of a column shows.
class FlexGridRows {
public:
    explicit FlexGridRows(int cols);
    int cols() const { return m_cols; }
    int rows() const { return int(m_rowData.size()); }
    void reserve(int rows, int charsPerCell = 8);
    // Starts a row with empty cells; `data` becomes its RowData.
    void addRow(const QVariant &data = QVariant());
    // The text of column `col` of the row started last.
    void setText(int col, QStringView text);
    // Adds `text` to the end of that cell's text (a cell built from several
    // pieces without joining them elsewhere first).
    void appendText(int col, QStringView text);
    // A picture in column `col` of every filled row (one picture, shared).
    void setColumnPicture(int col, const QPixmap &picture);
    QString text(int row, int col) const;

private:
    friend class FlexGrid;
    struct Span { quint32 off = 0, len = 0; };
    int m_cols;
    std::vector<char16_t> m_chars;
    std::vector<Span> m_cells;
    std::vector<QVariant> m_rowData;
    std::vector<QPixmap> m_pictures;
};

class FlexGrid : public QTableView {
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

    enum AllowUserResizeSettings { flexResizeNone = 0, flexResizeColumns = 1, flexResizeRows = 2,
                                   flexResizeBoth = 3 };
    enum SortSettings { flexSortNone = 0, flexSortGenericAscending = 1, flexSortGenericDescending = 2,
                        flexSortNumericAscending = 3, flexSortNumericDescending = 4,
                        flexSortStringNoCaseAscending = 5, flexSortStringNoCaseDescending = 6,
                        flexSortStringAscending = 7, flexSortStringDescending = 8 };

    explicit FlexGrid(QWidget *parent = nullptr);
    ~FlexGrid() override;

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
    // The same text seen where the grid keeps it, without a copy: valid until
    // the grid's texts or shape change; empty outside the grid.
    QStringView TextView(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    // The text of the current cell (Row, Col).
    QString Text() const;
    void setText(const QString &text);
    // Adds a row with tab-separated cell texts, at the end or before `index`.
    void AddItem(const QString &tabSeparated, int index = -1);
    // The bulk fill: the body rows (all rows below the fixed ones) become
    // `rows`, texts, RowData and column pictures, in one change; the fixed
    // rows, the columns and their settings stay. Cell formats of the body go.
    void Fill(const FlexGridRows &rows);
    // The same, the grid taking the rows' texts over where they lie.
    void Fill(FlexGridRows &&rows);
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
    // The fixed cells' alignment (the old FixedAlignment); the column's
    // ColAlignment until one is set.
    int ColAlignmentFixed(int col) const;
    // Whether the user may drag column borders (in the fixed rows) and row
    // borders (in the fixed columns) to resize them; none by default.
    void setAllowUserResizing(int setting);
    int AllowUserResizing() const;
    // The smallest height of every row, in twips (the old RowHeightMin).
    void setRowHeightMin(int twips);
    int RowHeightMin() const;
    // The old FormatString: "|" separates columns, "<", "^", ">" align a
    // column left, centred or right; the texts go into row 0 and set the
    // column widths (trailing blanks widen). After ";", the texts of column
    // 0 of rows 1, 2, ….
    void setFormatString(const QString &format);
    // The width (twips) of the widest text of column `col`, rows `fromRow`
    // on, in the grid's font (or `font`), a text with line breaks by its
    // widest line: the characters' widths are cached and added up, and only
    // the texts that could be the widest are measured whole.
    int widestText(int col, int fromRow = 0) const;
    int widestText(int col, const QFont &font, int fromRow = 0) const;
    // A column holding values (numbers, amounts, counts, dates, times) is
    // drawn at least as wide as its widest value, whatever width it was
    // given (ColWidth says the width drawn): the values are measured when
    // the grid is filled, cleared or its font changes, and as a cell gets
    // a text, a font or a picture. Hidden columns stay hidden; the grid
    // scrolls where its columns do not fit.
    //
    // The text a cell shows: its text, or where a line of it is too wide
    // for the cell (and the grid does not wrap), that line cut at its end
    // with an ellipsis.
    QString shownText(int row, int col) const;
    // Whether the cell (the block it is merged into) is drawn with its text
    // cut: a line ending in an ellipsis, a word wider than a wrapped cell,
    // or lines past the cell's bottom. Where the pointer rests on such a
    // cell (a fixed one too) the grid shows its whole text as a tip; on a
    // cell drawn whole, none.
    bool isTextCut(int row, int col) const;
    // The width (twips) the column's widest value needs, as measured last;
    // 0 for a column without values or hidden.
    int ValueWidth(int col) const;
    // The twips a cell needs beside its text to show it whole: the margins
    // on either side and the grid line.
    int cellPaddingTwips() const;
    // The width (twips) a column needs to show its widest text (rows
    // `fromRow` on, in the grid's font or `font`) whole: the text, and
    // beside it `paddingTwips` or the room the grid keeps beside a text
    // (cellPaddingTwips), whichever is more.
    int fittedTextWidth(int col, int fromRow = 0, int paddingTwips = 90) const;
    int fittedTextWidth(int col, const QFont &font, int fromRow = 0, int paddingTwips = 90) const;
    // Sets the column to its fittedTextWidth, at least `minTwips`; a hidden
    // column stays hidden.
    void fitColumnWidth(int col, int paddingTwips = 90, int minTwips = 0, int fromRow = 0);
    // Word wrap: texts wrap inside their cells and every row grows to its
    // text (never below RowHeightMin or the height it was given).
    bool WordWrap() const;
    void setWordWrap(bool on);
    // Sorts whole rows, Row…RowSel (all non-fixed rows when Row = RowSel), by
    // the columns Col…ColSel, left to right. Generic compares two numbers by
    // value and anything else as text. RowData moves with its row.
    void Sort(int setting);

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
    bool CellFontUnderline() const;
    void setCellFontUnderline(bool on);
    QString CellFontName() const;
    double CellFontSize() const;

    // The same formats addressed directly (no need to move Row/Col).
    void setCellForeColor(int row, int col, const QColor &c);
    void setCellBackColor(int row, int col, const QColor &c);
    // The same colour for every cell of rows row0…row1, columns col0…col1 (in
    // one change: the cells that shared a format share the coloured one).
    void setCellForeColor(int row0, int col0, int row1, int col1, const QColor &c);
    void setCellBackColor(int row0, int col0, int row1, int col1, const QColor &c);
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
    QColor BackColorFixed() const;
    void setBackColor(const QColor &c);
    QColor BackColor() const;
    void setForeColor(const QColor &c);
    QColor ForeColor() const;
    // Whether a cell lies in the fixed rows or columns.
    bool isFixedCell(int row, int col) const;

    // Merging: cells with equal, non-empty text merge across a merged row
    // (MergeRow) or column (MergeCol), following the MergeCells mode. Fixed
    // and non-fixed cells never merge with each other. Restricted rows: two
    // cells of a row merge only where the nearest merged row above has the
    // same two cells merged; restricted columns: two cells of a column merge
    // only where the nearest merged column to the left has them merged. Runs
    // of a row that repeat in the rows below (same columns, same text) merge
    // into one block when all their columns allow merging. Merges are
    // recomputed when texts change (at the next paint or query) and when
    // Redraw turns on.
    int MergeCellsMode() const;
    void setMergeCells(int mode);
    bool MergeRow(int row) const;
    void setMergeRow(int row, bool on);
    bool MergeCol(int col) const;
    void setMergeCol(int col, bool on);
    // The span a merged cell covers (its top-left cell and size), for
    // printing and export. A cell that is not merged spans 1 × 1.
    QRect mergedRange(int row, int col) const;

    // Where the current cell (its merged block) lies, in twips from the grid
    // widget's top-left corner, for editors placed over it: the editor's Left
    // is the grid's Left + CellLeft. Fixed cells are where they stay drawn.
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

    // The table-widget names code and tests also use: the shape, the view's
    // current cell and its selected ranges.
    int rowCount() const { return Rows(); }
    void clear() { Clear(); }
    int columnCount() const { return Cols(); }
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int col);
    QList<QTableWidgetSelectionRange> selectedRanges() const;
    // Scrolls the cell into view (below the fixed rows, right of the fixed columns).
    void scrollToCell(int row, int col);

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
    // The character code of a typed key (the old KeyAscii: Enter 13,
    // Backspace 8, Escape 27); a handler that sets it to 0 swallows the key.
    void KeyPress(int &key);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *e) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    bool viewportEvent(QEvent *e) override;

private:
    // Fill: `owned`, when given, is the rows' text buffer, taken over.
    void fill(const FlexGridRows &rows, std::vector<char16_t> *owned);
    void clampCurrent();
    // Whether a cell's text counts among its column's values.
    bool measuredAsValue(int row, int col, QStringView text) const;
    // The column width a value `px` wide needs (0 for none).
    int valueRoomPx(int px) const;
    int cellValuePx(int row, int col) const;
    // The column drawn as wide as it was given, or as its values need.
    void applyColWidth(int col);
    // Measures the values of column `col` (-1: every column) anew.
    void fitValueWidths(int col);
    // The same over rows fromRow … toRow − 1 only, taking up what `scanned`
    // holds of the other rows (a scan per column, first column on), or
    // nothing when it is null.
    struct ValueScan;
    static constexpr int s_rowsEnd = 0x7fffffff;
    void fitValueWidths(int col, int fromRow, int toRow, std::vector<ValueScan> *scanned);
    // Widens the column for one cell's value.
    void growForValue(int row, int col);
    void textsChanged(int row0, int col0, int row1, int col1);
    void ensureRowHeights() const;
    void fitRowHeights(int from, int to);
    void moveCurrent(int row, int col, bool collapse);
    void syncSelection();
    int fixedHeightPx() const;
    int fixedWidthPx() const;
    void ensureCellVisible(int row, int col);
    void applyDefaultRowHeight();
    void markMergesDirty();
    void ensureMerges() const;
    void computeMerges();
    void setRowCountTo(int n);
    void insertRowAt(int row);
    QRect cellRectViewport(int row, int col) const;
    QPoint cellAtViewport(const QPoint &pos) const;
    // The column (x) or row (y) whose right or bottom border lies under the
    // pointer in the fixed cells, where the user may resize; -1 when none.
    QPoint resizeBorderAt(const QPoint &pos) const;

    struct Impl;
    Impl *d;
};

} // namespace platform
