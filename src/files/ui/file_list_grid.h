// The file list of the two company-file list windows. A list may hold tens of
// thousands of files, so the rows stay as read from the database and a cell's
// text is made only when it is painted or asked for.
//
// It is addressed as the old list was: row 0 is the header, column 0 the row
// number (drawn as a fixed column), column 10 the file's ID (not shown); a list
// without files holds one empty row. Widths are in twips.
#pragma once

#include "files/company_files.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFontMetrics>
#include <QTableView>
#include <functional>
#include <vector>

namespace files::gui {

// The columns of both lists.
constexpr int kFileListCols = 11;
constexpr int kFileListIdCol = 10;
constexpr int kFileListDownloadCol = 9;
// The tint of every second data row in the query window.
inline const QColor kFileListTint(208, 218, 250);

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setLayout(bool queryLayout);
    void setFiles(QList<ListedFile> files, bool tint);
    const QList<ListedFile> &files() const { return m_files; }
    bool tinted() const { return m_tint; }
    // The text of a data cell (model row), as shown.
    QString cellText(int row, int col) const;

private:
    QList<ListedFile> m_files;
    bool m_query = false;
    bool m_tint = false;
};

class FileListGrid : public QTableView {
    Q_OBJECT
public:
    explicit FileListGrid(QWidget *parent = nullptr);

    // Clears the list to its header, alignments and first widths, with one
    // empty row; `queryLayout` chooses the query window's header texts.
    void Reset(bool queryLayout);
    // Lists the files; the current row becomes the last one. With `tint`
    // every second row is tinted and columns 1–9 widen to their widest text
    // (+ 90 twips), as the query window's list does.
    void SetFiles(QList<ListedFile> files, bool tint);

    int Rows() const;
    int Row() const;
    void setRow(int row);
    QString TextMatrix(int row, int col) const;
    QColor cellBackColor(int row, int col) const;
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    // The file on a data row; nullptr for the header or an empty row.
    const ListedFile *FileAt(int row) const;

Q_SIGNALS:
    // A click and a double-click on a data cell (row counted with the header).
    void Click(int row, int col);
    void DblClick(int row, int col);

private:
    void widenColumns();
    FileListModel *m_model;
};

// Widths of texts in one font, added up from each character's advance (kept
// per character), with the widest few of a column measured whole: listing
// thousands of rows measures only a handful of texts.
class TextWidths {
public:
    explicit TextWidths(const QFont &font);
    // The width in pixels of the widest of `count` texts.
    int widest(int count, const std::function<QString(int)> &text);

private:
    int approx(const QString &text);
    QFontMetrics m_fm;
    std::vector<qint16> m_advance;
};

} // namespace files::gui
