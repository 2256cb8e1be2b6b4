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
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QStringView>
#include <QTableView>
#include <algorithm>
#include <memory>
#include <utility>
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
    // Shows `files`; returns the rows shown until now.
    FileRows setFiles(FileRows files, bool tint);
    const FileRows &files() const { return m_files; }
    bool tinted() const { return m_tint; }
    // The text of a data cell (model row), as shown.
    QString cellText(int row, int col) const;
    // The text of the download column: "√" or "×".
    static QString downloadMark(bool downloadable)
    {
        return downloadable ? QStringLiteral("√") : QStringLiteral("×");
    }

private:
    FileRows m_files;
    bool m_query = false;
    bool m_tint = false;
};

class TextWidths;

class FileListGrid : public QTableView {
    Q_OBJECT
public:
    explicit FileListGrid(QWidget *parent = nullptr);

    // Clears the list to its header, alignments and first widths, with one
    // empty row; `queryLayout` chooses the query window's header texts. The
    // rows it showed are emptied and kept for the next list (TakeEmptyRows).
    void Reset(bool queryLayout);
    // An empty list with the room of the rows the list last let go (by Reset
    // or SetFiles): the next search reads into it instead of growing new buffers.
    FileRows TakeEmptyRows() { return std::exchange(m_spare, FileRows()); }
    // Lists the files; the current row becomes the last one. With `tint`
    // every second row is tinted and columns 1–9 widen to their widest text
    // (+ 90 twips), as the query window's list does.
    void SetFiles(FileRows files, bool tint);

    int Rows() const;
    int Row() const;
    void setRow(int row);
    QString TextMatrix(int row, int col) const;
    QColor cellBackColor(int row, int col) const;
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    // The ID of the file on a data row; 0 for the header or an empty row.
    qint64 FileIdAt(int row) const;

Q_SIGNALS:
    // A click and a double-click on a data cell (row counted with the header).
    void Click(int row, int col);
    void DblClick(int row, int col);

private:
    void widenColumns();
    // Keeps the buffers of rows no longer shown for TakeEmptyRows.
    void keepRoom(FileRows shown);
    FileListModel *m_model;
    FileRows m_spare;
    // The widths of texts in the list's font, kept from one list to the
    // next while the font stays.
    std::unique_ptr<TextWidths> m_widths;
    QFont m_widthsFont;
};

// Widths of texts in one font. Each text's characters' advances (kept per
// character) are added up; the text with the largest sum is measured whole,
// then only those whose sum could still make them wider: listing thousands of
// rows measures a handful of texts.
class TextWidths {
public:
    explicit TextWidths(const QFont &font);
    // The width in pixels of the widest of `count` texts; `text(i)` gives the
    // i-th (a QString, a reference to one, or a view).
    template <class TextAt>
    int widest(int count, TextAt &&text)
    {
        std::vector<float> sums(size_t(std::max(count, 0)));
        float top = -1;
        int topIndex = -1;
        for (int i = 0; i < count; ++i) {
            const float s = sum(text(i));
            sums[size_t(i)] = s;
            if (s > top) {
                top = s;
                topIndex = i;
            }
        }
        if (topIndex < 0)
            return 0;
        int best = measure(whole(text(topIndex)));
        std::vector<int> rest;
        for (int i = 0; i < count; ++i)
            if (i != topIndex && couldPass(sums[size_t(i)], best))
                rest.push_back(i);
        const auto wider = [&](int a, int b) { return sums[size_t(a)] > sums[size_t(b)]; };
        if (rest.size() > kMostMeasured) {
            std::nth_element(rest.begin(), rest.begin() + kMostMeasured, rest.end(), wider);
            rest.resize(kMostMeasured);
        }
        std::sort(rest.begin(), rest.end(), wider);
        for (int i : rest) {
            if (!couldPass(sums[size_t(i)], best))
                continue;
            // A text met before is answered from what measure() kept.
            best = std::max(best, measure(whole(text(i))));
        }
        return best;
    }

private:
    static constexpr size_t kMostMeasured = 48;
    static QString whole(QStringView text) { return text.toString(); }
    static const QString &whole(const QString &text) { return text; }
    // The summed advances of a text (infinite where a character's advance
    // alone says nothing, as for a pair of surrogates).
    float sum(QStringView text);
    // A text whose summed advances are `s` may measure wider than `best`
    // (kerning and rounding move a whole text's width by a fraction).
    static bool couldPass(float s, int best) { return s > float(best) - 0.5f; }
    // A text's width measured whole, kept for the next list: listing the
    // same files again measures none of them again.
    int measure(const QString &text);
    static constexpr qsizetype kMostKept = 4096;
    QHash<QString, int> m_measured;
    QFontMetrics m_fm;
    QFontMetricsF m_fmf;
    std::vector<float> m_advance;
};

} // namespace files::gui
