// The workbook writer (libxlsxwriter) and zip packages (libzip), built as the
// module tavrin_xlsx and loaded the first time a workbook or package is
// written or read, so the program starts without those libraries.
#include "common/xlsx/xlsx_module.h"

#include <QDir>
#include <algorithm>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <xlsxwriter.h>
#include <zip.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>

namespace common::xlsx {

namespace {

// Sheet limits of the file format.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
// Rows 0 to 2 hold the title block, so row r of SheetContent lands on sheet row 3 + r. The cell
// loop, mergeHeads() and the row limit in writeSheet() count from this constant, but write() names
// the title rows as literals, so the two have to change together.
constexpr int kTableFirstRow = 3; // 0-based sheet row of the table's first row

const QString kCtWorksheet = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
const QString kCtStyles = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
// Serves twice: followed by "/" and a type name it is the Type of a new relationship, and bare it
// is the namespace value relationshipPrefix() looks for on the workbook's root.
const QString kRelNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kStrictMain = QStringLiteral("http://purl.oclc.org/ooxml/spreadsheetml/main");

QString fileError(const QString &path, const QString &reason)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

// ---------------------------------------------------------------------------
// The sheet, written by libxlsxwriter into a new single-sheet workbook.

class NewWorkbook {
public:
    // A failed creation leaves m_wb null and is reported by write(), as a constructor has no
    // result. The file itself is written by workbook_close().
    explicit NewWorkbook(const QString &file)
    {
        lxw_workbook_options options{};
        m_wb = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    }
    ~NewWorkbook()
    {
        // workbook_close() also frees; an unclosed workbook is freed without
        // writing.
        if (m_wb)
            lxw_workbook_free(m_wb);
    }

    // Fills the sheet and closes the workbook, so the file is complete when this returns true. It
    // works once per object: m_wb is null afterwards and another call fails at the first test. On
    // an earlier error nothing is saved and the destructor frees the workbook.
    bool write(const SheetContent &c, QString *error)
    {
        if (!m_wb) {
            *error = QStringLiteral("无法创建工作簿");
            return false;
        }
        lxw_worksheet *ws = workbook_add_worksheet(m_wb, c.sheetName.toUtf8().constData());
        if (!ws) {
            *error = QStringLiteral("工作表名称“%1”无效").arg(c.sheetName);
            return false;
        }
        // The widths alone decide the number of columns: a shorter row is filled up with blank
        // cells, and entries past the last width are not written.
        const int cols = int(c.columnWidths.size());
        const int rows = int(c.rows.size());

        // The title block and the head row are centred (the date to the
        // right) and vertically distributed, as whole rows.
        lxw_format *title = format(18, LXW_ALIGN_CENTER);
        lxw_format *subtitle = format(12, LXW_ALIGN_CENTER);
        lxw_format *date = format(10, LXW_ALIGN_RIGHT);
        lxw_format *headRow = format(0, LXW_ALIGN_CENTER);
        // Table cells, ruled, 10.5 point: [numeric][first head row].
        lxw_format *cell[2][2];
        for (int numeric = 0; numeric < 2; ++numeric)
            for (int head = 0; head < 2; ++head) {
                lxw_format *f = format(10.5, head ? LXW_ALIGN_CENTER : LXW_ALIGN_NONE);
                format_set_border(f, LXW_BORDER_THIN);
                // "@" makes the cell text, so a code such as 007 keeps its zeros; the numeric
                // format shows two decimals, 3.456 as 3.46.
                format_set_num_format(f, numeric ? "0.00_ " : "@");
                cell[numeric][head] = f;
            }

        check(worksheet_set_row(ws, 0, 24, title));
        check(worksheet_set_row(ws, 1, 18, subtitle));
        check(worksheet_set_row(ws, 2, LXW_DEF_ROW_HEIGHT, date));
        check(worksheet_set_row(ws, kTableFirstRow, LXW_DEF_ROW_HEIGHT, headRow));
        using Align = TitleCell::Align;
        // Cells given by the caller replace all three default lines; title, subtitle and dateLine
        // are then not used. The -1 in the defaults means the last column, so these lines span the
        // whole table.
        const QList<TitleCell> titleCells = !c.titleCells.isEmpty()
                                                ? c.titleCells
                                                : QList<TitleCell>{{0, 0, -1, c.title, Align::Centre},
                                                                   {1, 0, -1, c.subtitle, Align::Centre},
                                                                   {2, 0, -1, c.dateLine, Align::Right}};
        // The formats of the title block by row and alignment, made when used.
        lxw_format *titleFormats[3][3] = {{nullptr}};
        const double rowSizes[3] = {18, 12, 10};
        // Indexed by int(TitleCell::Align), like the second dimension of titleFormats, so the
        // order here has to agree with the values of that enum.
        const uint8_t aligns[3] = {LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
        titleFormats[0][int(Align::Centre)] = title;
        titleFormats[1][int(Align::Centre)] = subtitle;
        titleFormats[2][int(Align::Right)] = date;
        for (const TitleCell &t : titleCells) {
            // Other rows have no entry in titleFormats and rowSizes, and those from 3 on would
            // overwrite the table.
            if (t.row < 0 || t.row > 2)
                continue;
            lxw_format *&f = titleFormats[t.row][int(t.align)];
            if (!f)
                f = format(rowSizes[t.row], aligns[int(t.align)]);
            titleCell(ws, t, cols, f);
        }

        for (int k = 0; k < cols; ++k)
            check(worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), c.columnWidths[k], nullptr));

        for (int r = 0; r < rows; ++r) {
            const QStringList &row = c.rows[r];
            const lxw_row_t sheetRow = lxw_row_t(kTableFirstRow + r);
            const bool head = r < c.headRows;
            for (int k = 0; k < cols; ++k) {
                const QString text = k < row.size() ? row[k] : QString();
                const bool numeric = c.numericColumns.value(k);
                lxw_format *f = cell[numeric][r == 0];
                if (text.isEmpty()) {
                    // A blank is written rather than skipped so that the empty cell still gets its
                    // ruling.
                    check(worksheet_write_blank(ws, sheetRow, lxw_col_t(k), f));
                    continue;
                }
                // Heads over a numeric column and texts that cellNumber() does not accept fall
                // through to the string branch and keep their wording.
                if (numeric && !head) {
                    if (auto n = cellNumber(text)) {
                        check(worksheet_write_number(ws, sheetRow, lxw_col_t(k), *n, f));
                        continue;
                    }
                }
                check(worksheet_write_string(ws, sheetRow, lxw_col_t(k), text.toUtf8().constData(), f));
            }
        }
        // Has to follow the cell loop: a merge writes the cells of its range anew, and cells
        // written after it would put the repeated head texts back under the merged area.
        if (c.headRows == 2 && rows >= 2)
            mergeHeads(ws, c, cell);

        if (m_err != LXW_NO_ERROR) {
            *error = QStringLiteral("写入工作表失败：%1").arg(QString::fromUtf8(lxw_strerror(m_err)));
            return false;
        }
        lxw_error closed = workbook_close(m_wb);
        // Cleared before the result is looked at, because workbook_close() frees the workbook even
        // when saving fails and the destructor would free it again.
        m_wb = nullptr;
        if (closed != LXW_NO_ERROR) {
            *error = QStringLiteral("保存工作簿失败：%1").arg(QString::fromUtf8(lxw_strerror(closed)));
            return false;
        }
        return true;
    }

private:
    // A format in the given font size (0: the default font) with the given
    // horizontal alignment; an aligned format is also vertically distributed.
    lxw_format *format(double size, uint8_t align)
    {
        // The workbook owns the format and frees it with itself, so the pointers handed out here
        // end with workbook_close().
        lxw_format *f = workbook_add_format(m_wb);
        if (size > 0) {
            format_set_font_name(f, "宋体");
            format_set_font_size(f, size);
        }
        if (align != LXW_ALIGN_NONE) {
            format_set_align(f, align);
            format_set_align(f, LXW_ALIGN_VERTICAL_DISTRIBUTED);
        }
        return f;
    }

    // Keeps the first error only. Later calls still run, but the message shown by write() names
    // the failure that came first.
    void check(lxw_error e)
    {
        if (m_err == LXW_NO_ERROR)
            m_err = e;
    }

    // One cell of the title block: merged over its columns (a single cell
    // when it spans one column, since a merge needs two cells).
    void titleCell(lxw_worksheet *ws, const TitleCell &t, int cols, lxw_format *f)
    {
        const QByteArray utf8 = t.text.toUtf8();
        const lxw_row_t row = lxw_row_t(t.row);
        const int first = std::max(0, t.firstColumn);
        // With 5 columns, first 0 and last -1 give 0 to 4, a merge; with 1 column both are 0 and
        // the cell is written singly. The outer max keeps last from falling before first: first 3
        // in a table of 2 columns gives 3 to 3.
        const int last = std::max(first, t.lastColumn < 0 ? cols - 1 : t.lastColumn);
        if (last > first)
            check(worksheet_merge_range(ws, row, lxw_col_t(first), row, lxw_col_t(last), utf8.constData(), f));
        else if (t.text.isEmpty())
            check(worksheet_write_blank(ws, row, lxw_col_t(first), f));
        else
            check(worksheet_write_string(ws, row, lxw_col_t(first), utf8.constData(), f));
    }

    // A two-row head: a run of equal first-row heads becomes one cell across
    // the run; a head equal in both rows becomes one cell over both rows. A
    // column inside a horizontal run is never merged downwards as well, so
    // no two merged areas overlap.
    void mergeHeads(lxw_worksheet *ws, const SheetContent &c, lxw_format *cell[2][2])
    {
        const int cols = int(c.columnWidths.size());
        const QStringList &first = c.rows[0];
        const QStringList &second = c.rows[1];
        const lxw_row_t top = kTableFirstRow;
        int col = 0;
        while (col < cols) {
            // Example: heads A, A, B over x, y, B. The run of A merges columns 0 and 1 on the
            // first head row and col moves on to 2; B has no equal neighbour but equals the head
            // below, so its two rows merge. value() gives an empty string past the end of a short
            // row, so missing heads count as equal and form a run too.
            const QString head = first.value(col);
            int last = col;
            while (last + 1 < cols && first.value(last + 1) == head)
                ++last;
            lxw_format *f = cell[c.numericColumns.value(col)][1];
            if (last > col) {
                check(worksheet_merge_range(ws, top, lxw_col_t(col), top, lxw_col_t(last),
                                            head.toUtf8().constData(), f));
                col = last + 1;
                continue;
            }
            if (head == second.value(col))
                check(worksheet_merge_range(ws, top, lxw_col_t(col), top + 1, lxw_col_t(col),
                                            head.toUtf8().constData(), f));
            ++col;
        }
    }

    lxw_workbook *m_wb = nullptr;
    lxw_error m_err = LXW_NO_ERROR;
};

// ---------------------------------------------------------------------------
// Package parts.

QString partFolder(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

QString relsPartOf(const QString &part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a part at the package root, "a.xml",
    // gives "_rels/a.xml.rels".
    const QString folder = partFolder(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + file
        + QStringLiteral(".rels");
}

// The part a relationship target names, relative to the source part's folder
// (or to the package root when it starts with "/").
QString resolveTarget(const QString &sourceFolder, const QString &target)
{
    // cleanPath() resolves dots, since zip entries are looked up by their plain names: from folder
    // "xl", "../docs/a.xml" becomes "docs/a.xml", "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml", and "/xl/styles.xml" just loses its slash.
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(sourceFolder.isEmpty() ? target : sourceFolder + QLatin1Char('/') + target);
}

// Owns one open archive. What put() and remove() change stays queued until commit(); an object
// destroyed before that discards it and leaves the file as it was, so callers can return at any
// error without undoing anything. The other methods need a successful open() and may not be used
// after a successful commit().
class Package {
public:
    ~Package()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    // Opens a package; on failure `error` tells why and `notZip` whether the
    // file is no zip package at all.
    bool open(const QString &path, int flags, QString *error, bool *notZip = nullptr)
    {
        int code = 0;
        // The flags go to zip_open() as they are: 0 opens an existing file for changing and fails
        // on a missing one, as ZIP_CREATE is not set.
        m_zip = zip_open(QFile::encodeName(path).constData(), flags, &code);
        if (!m_zip) {
            zip_error_t e;
            zip_error_init_with_code(&e, code);
            *error = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
            if (notZip)
                *notZip = code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS;
        }
        return m_zip != nullptr;
    }
    zip_t *zip() const { return m_zip; }
    // Ignores case, because part names in a package are equal when they differ only in case:
    // "xl/Styles.xml" finds "xl/styles.xml". A missing entry gives a negative index.
    zip_int64_t locate(const QString &name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }
    bool contains(const QString &name) const { return locate(name) >= 0; }
    // Gives nullopt when the part is missing, has no known size or cannot be read in full. An
    // empty part gives an empty array, so callers must test the optional and not the bytes.
    std::optional<QByteArray> read(const QString &name) const
    {
        const zip_int64_t index = locate(name);
        if (index < 0)
            return std::nullopt;
        zip_stat_t st;
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        zip_file_t *f = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!f)
            return std::nullopt;
        QByteArray data;
        data.resize(qsizetype(st.size));
        zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got != zip_int64_t(st.size))
            return std::nullopt;
        return data;
    }
    // Queues a part to be written by commit(); the data lives until then.
    bool put(const QString &name, QByteArray data)
    {
        // Moved into the list first, because zip_source_buffer() with a last argument of 0 neither
        // copies nor frees the bytes. A std::list leaves its elements where they are when more are
        // added, so parts queued earlier stay valid.
        m_pending.push_back(std::move(data));
        const QByteArray &kept = m_pending.back();
        zip_source_t *src = zip_source_buffer(m_zip, kept.constData(), zip_uint64_t(kept.size()), 0);
        if (!src)
            return false;
        const zip_int64_t index = zip_file_add(m_zip, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes the source over only when zip_file_add() succeeds; after a failure
            // it still belongs to this method.
            zip_source_free(src);
            return false;
        }
        // libzip deflates at its strongest level unless told; a fast level
        // keeps a large sheet's export quick at little cost in size.
        return zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) == 0;
    }
    void remove(const QString &name)
    {
        const zip_int64_t index = locate(name);
        if (index >= 0)
            zip_delete(m_zip, zip_uint64_t(index));
    }
    QString lastError() const { return QString::fromUtf8(zip_strerror(m_zip)); }
    // Writes the changed package to a new file beside the old one and puts
    // it in the old one's place.
    bool commit(QString *error)
    {
        // A failed zip_close() leaves the archive open, so its message can still be read and the
        // destructor discards it. A successful one frees it, hence the null below.
        if (zip_close(m_zip) != 0) {
            *error = lastError();
            return false;
        }
        m_zip = nullptr;
        return true;
    }

private:
    zip_t *m_zip = nullptr;
    // libzip reads these bytes as late as zip_close(), so nothing may be taken out before. On an
    // early return the destructor body discards the archive before this member is destroyed.
    std::list<QByteArray> m_pending;
};

// ---------------------------------------------------------------------------
// XML parts read and changed as documents. Prefixed tag names are matched by
// their local name, and new elements take the prefix of their parent.

QString localName(const QDomElement &e) { return e.tagName().section(QLatin1Char(':'), -1); }

// Keeps the colon, so the result goes straight in front of a local name: "x:row" gives "x:", and
// "row" gives an empty string.
QString prefixOf(const QDomElement &e)
{
    const QString tag = e.tagName();
    const int colon = tag.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : tag.left(colon + 1);
}

// Direct children only, in document order. The list is a snapshot, so callers may remove elements
// from the document while going through it, yet its entries are handles to the document's own
// nodes and changes to them count. A null parent, as childElement() returns for a missing list,
// gives an empty list.
QList<QDomElement> childElements(const QDomElement &parent, const QString &local)
{
    QList<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localName(e) == local)
            out << e;
    return out;
}

QDomElement childElement(const QDomElement &parent, const QString &local)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localName(e) == local)
            return e;
    return {};
}

QDomElement appendElement(QDomElement parent, const QString &local)
{
    QDomElement e = parent.ownerDocument().createElement(prefixOf(parent) + local);
    parent.appendChild(e);
    return e;
}

// An imported element keeps the tag names of its old document. In a workbook that uses "x:", an
// unprefixed font and its children would fall outside the main namespace, so the whole subtree is
// renamed.
void givePrefix(QDomElement e, const QString &prefix)
{
    e.setTagName(prefix + localName(e));
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        givePrefix(c, prefix);
}

bool parseXml(const QByteArray &data, QDomDocument *doc)
{
    // Namespace processing stays off: tag names keep their prefix for localName() and prefixOf(),
    // and xmlns declarations remain ordinary attributes, which relationshipPrefix() and isStrict()
    // search.
    return bool(doc->setContent(data, false));
}

// An indent of -1 adds no blanks or line breaks between the elements.
QByteArray serialise(const QDomDocument &doc) { return doc.toByteArray(-1); }

// ---------------------------------------------------------------------------
// Styles: the new sheet's fonts, fills, borders, number formats and cell
// formats appended to the workbook's own; the result is the offset of the new
// sheet's cell formats.

const QStringList kStyleOrder = {
    QStringLiteral("numFmts"), QStringLiteral("fonts"), QStringLiteral("fills"), QStringLiteral("borders"),
    QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"), QStringLiteral("cellStyles"),
    QStringLiteral("dxfs"), QStringLiteral("tableStyles"), QStringLiteral("colors"), QStringLiteral("extLst")};

// Returns the list, creating it at its place when missing, since the schema fixes the order of
// these children. A new "fonts" (rank 1) between "numFmts" (0) and "cellXfs" (5) goes before
// "cellXfs", the first with a higher rank. It also goes before an element the order does not know.
QDomElement ensureStyleList(QDomElement root, const QString &local)
{
    QDomElement list = childElement(root, local);
    if (!list.isNull())
        return list;
    list = root.ownerDocument().createElement(prefixOf(root) + local);
    const int rank = int(kStyleOrder.indexOf(local));
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const int other = int(kStyleOrder.indexOf(localName(e)));
        if (other > rank || other < 0) {
            root.insertBefore(list, e);
            return list;
        }
    }
    root.appendChild(list);
    return list;
}

void setCount(QDomElement list, const QString &itemLocal)
{
    list.setAttribute(QStringLiteral("count"), int(childElements(list, itemLocal).size()));
}

// Changes `into` in place. Fonts, fills and borders are appended without looking for equal ones,
// so their new index is the old one plus the former length of the list; the cell formats copied
// last are adjusted by these offsets. The existing entries keep their positions, so the workbook's
// other sheets look the same.
bool mergeStyles(QDomDocument &into, const QByteArray &added, int *xfOffset, QString *error)
{
    QDomDocument add;
    if (!parseXml(added, &add)) {
        *error = QStringLiteral("样式表无法读取");
        return false;
    }
    QDomElement root = into.documentElement();
    QDomElement addRoot = add.documentElement();
    const QString prefix = prefixOf(root);

    auto appendCopies = [&](const QString &listLocal, const QString &itemLocal) {
        QDomElement list = ensureStyleList(root, listLocal);
        // Counted before the copies go in: with 3 fonts already there the offset is 3, and the new
        // sheet's font 1 becomes font 4.
        const int offset = int(childElements(list, itemLocal).size());
        for (const QDomElement &item : childElements(childElement(addRoot, listLocal), itemLocal)) {
            QDomElement copy = into.importNode(item, true).toElement();
            givePrefix(copy, prefix);
            list.appendChild(copy);
        }
        setCount(list, itemLocal);
        return offset;
    };

    // Number formats: the same code keeps its id, a new one gets the next
    // free custom id (164 and up).
    QHash<int, int> numFmtIds;
    QHash<QString, int> existingCodes;
    int nextId = 164;
    QDomElement numFmts = childElement(root, QStringLiteral("numFmts"));
    for (const QDomElement &f : childElements(numFmts, QStringLiteral("numFmt"))) {
        const int id = f.attribute(QStringLiteral("numFmtId")).toInt();
        existingCodes.insert(f.attribute(QStringLiteral("formatCode")), id);
        // Existing ids 164 and 170 make the next one 171, while an id below 164 does not lower the
        // start.
        nextId = std::max(nextId, id + 1);
    }
    for (const QDomElement &f : childElements(childElement(addRoot, QStringLiteral("numFmts")), QStringLiteral("numFmt"))) {
        const QString code = f.attribute(QStringLiteral("formatCode"));
        const int id = f.attribute(QStringLiteral("numFmtId")).toInt();
        if (existingCodes.contains(code)) {
            numFmtIds.insert(id, existingCodes.value(code));
            continue;
        }
        // Made only when there is a format to add, so a workbook does not end up with an empty
        // list.
        numFmts = ensureStyleList(root, QStringLiteral("numFmts"));
        QDomElement copy = appendElement(numFmts, QStringLiteral("numFmt"));
        copy.setAttribute(QStringLiteral("numFmtId"), nextId);
        copy.setAttribute(QStringLiteral("formatCode"), code);
        numFmtIds.insert(id, nextId);
        existingCodes.insert(code, nextId);
        ++nextId;
    }
    if (!numFmts.isNull())
        setCount(numFmts, QStringLiteral("numFmt"));

    const int fontOffset = appendCopies(QStringLiteral("fonts"), QStringLiteral("font"));
    const int fillOffset = appendCopies(QStringLiteral("fills"), QStringLiteral("fill"));
    const int borderOffset = appendCopies(QStringLiteral("borders"), QStringLiteral("border"));
    // A cell-format list needs its base style; a workbook without one gets
    // the plain one.
    QDomElement styleXfs = ensureStyleList(root, QStringLiteral("cellStyleXfs"));
    if (childElements(styleXfs, QStringLiteral("xf")).isEmpty()) {
        appendElement(styleXfs, QStringLiteral("xf"));
        setCount(styleXfs, QStringLiteral("xf"));
    }

    // The length before appending is the offset rebaseSheet() adds: with 12 formats in the
    // workbook, the new sheet's format 2 becomes 14.
    QDomElement cellXfs = ensureStyleList(root, QStringLiteral("cellXfs"));
    *xfOffset = int(childElements(cellXfs, QStringLiteral("xf")).size());
    for (const QDomElement &xf : childElements(childElement(addRoot, QStringLiteral("cellXfs")), QStringLiteral("xf"))) {
        QDomElement copy = into.importNode(xf, true).toElement();
        givePrefix(copy, prefix);
        auto shift = [&](const char *attr, int offset) {
            // A missing attribute means index 0, and entry 0 of the new sheet's list has moved as
            // well, so it is written out with the offset.
            const QString name = QString::fromLatin1(attr);
            copy.setAttribute(name, copy.attribute(name, QStringLiteral("0")).toInt() + offset);
        };
        shift("fontId", fontOffset);
        shift("fillId", fillOffset);
        shift("borderId", borderOffset);
        const int numFmt = copy.attribute(QStringLiteral("numFmtId"), QStringLiteral("0")).toInt();
        // Ids not defined in the added numFmts are built-in ones with the same meaning in every
        // workbook, so they pass unchanged.
        copy.setAttribute(QStringLiteral("numFmtId"), numFmtIds.value(numFmt, numFmt));
        // The added sheet's base styles are not copied, so its formats rest on the workbook's
        // first one, which the step above makes sure exists.
        copy.setAttribute(QStringLiteral("xfId"), 0);
        cellXfs.appendChild(copy);
    }
    setCount(cellXfs, QStringLiteral("xf"));
    return true;
}

// ---------------------------------------------------------------------------
// The new sheet's XML, its cell formats moved past the workbook's own and its
// shared strings written into the cells (the workbook's string table is left
// alone). Both parts come from libxlsxwriter, which writes every tag one way
// (attributes in double quotes, no blanks around "=", "<si>" without
// attributes), so they are rewritten in one pass over their bytes.

// The markup inside each <si> of a string table, as written.
QList<QByteArray> sharedStringItems(const QByteArray &xml)
{
    QList<QByteArray> items;
    qsizetype at = 0;
    while ((at = xml.indexOf("<si>", at)) >= 0) {
        const qsizetype close = xml.indexOf("</si>", at);
        if (close < 0)
            break;
        // The 4 and 5 are the lengths of "<si>" and "</si>". In "<si><t>A</t></si>" close is 12,
        // so 8 bytes from 4 are taken, "<t>A</t>", and the search goes on at 17. The position in
        // the list is the index the cells refer to, so no item may be left out.
        items << xml.mid(at + 4, close - at - 4);
        at = close + 5;
    }
    return items;
}

// Both views point into the sheet's bytes and hold only as long as those do. The value is the
// escaped text as written, which can therefore be copied back unchanged.
struct Attribute {
    QByteArrayView name;
    QByteArrayView value;
};

// The attributes of a start tag's text between its name and its ">".
bool parseAttributes(QByteArrayView text, QList<Attribute> *out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && (text[i] == ' ' || text[i] == '/'))
            ++i;
        if (i >= n)
            return true;
        // In ` r="A4" s="2"` i is 1 and eq is 2; the value runs from 4 to the closing quote at 6,
        // giving r and A4, and the search goes on at 7. Anything but a quote right after "=" makes
        // the parse fail.
        const qsizetype eq = text.indexOf('=', i);
        if (eq < 0 || eq + 1 >= n || text[eq + 1] != '"')
            return false;
        const qsizetype close = text.indexOf('"', eq + 2);
        if (close < 0)
            return false;
        out->append({text.sliced(i, eq - i), text.sliced(eq + 2, close - eq - 2)});
        i = close + 1;
    }
}

// Copies the sheet and rewrites only the tags c, row, col and sheetView. With offset 12 and string
// 0 being <t>A</t>, `<c r="A4" s="2" t="s"><v>0</v></c>` becomes `<c r="A4" s="14"
// t="inlineStr"><is><t>A</t></is></c>`. On false `out` holds a partial sheet and must not be used.
bool rebaseSheet(const QByteArray &sheet, const QList<QByteArray> &strings, int xfOffset, QByteArray *out)
{
    out->clear();
    out->reserve(sheet.size() + sheet.size() / 4);
    const qsizetype n = sheet.size();
    qsizetype at = 0;
    QList<Attribute> attrs;
    while (at < n) {
        const qsizetype lt = sheet.indexOf('<', at);
        if (lt < 0) {
            out->append(sheet.sliced(at));
            break;
        }
        out->append(sheet.sliced(at, lt - at));
        const qsizetype gt = sheet.indexOf('>', lt);
        if (gt < 0)
            return false;
        at = gt + 1;
        const QByteArrayView tag = QByteArrayView(sheet).sliced(lt, gt - lt + 1);
        qsizetype nameEnd = 1;
        while (nameEnd < tag.size() && tag[nameEnd] != ' ' && tag[nameEnd] != '>' && tag[nameEnd] != '/')
            ++nameEnd;
        // For a closing tag the scan stops at once on "/", the name is empty, and the tag is
        // copied as it is.
        const QByteArrayView name = tag.sliced(1, nameEnd - 1);
        const bool cell = name == "c";
        if (!cell && name != "row" && name != "col" && name != "sheetView") {
            out->append(tag);
            continue;
        }
        attrs.clear();
        const bool empty = tag.endsWith("/>");
        // The final ">" is cut off here; the "/" of an empty tag stays in and is skipped by
        // parseAttributes().
        if (!parseAttributes(tag.sliced(nameEnd, tag.size() - nameEnd - 1), &attrs))
            return false;
        bool shared = false;
        out->append('<').append(name);
        for (const Attribute &a : attrs) {
            // The workbook keeps its own selected sheet: two selected tabs
            // would group the sheets for editing.
            if (name == "sheetView" && a.name == "tabSelected")
                continue;
            out->append(' ').append(a.name).append("=\"");
            // Cells and rows name their format in "s", columns in "style". They all index the same
            // cell-format list, so they all move by the same offset.
            if ((a.name == "s" && name != "sheetView") || (a.name == "style" && name == "col")) {
                out->append(QByteArray::number(a.value.toByteArray().toInt() + xfOffset));
            } else if (cell && a.name == "t" && a.value == "s") {
                shared = true;
                out->append("inlineStr");
            } else {
                out->append(a.value);
            }
            out->append('"');
        }
        out->append(empty ? "/>" : ">");
        if (shared && !empty) {
            // <v>index</v> becomes <is>the string's markup</is>.
            if (!QByteArrayView(sheet).sliced(at).startsWith("<v>"))
                return false;
            const qsizetype close = sheet.indexOf("</v>", at);
            if (close < 0)
                return false;
            bool ok = false;
            const int index = sheet.mid(at + 3, close - at - 3).toInt(&ok);
            // Also catches a missing string table: the list is then empty and no index fits.
            if (!ok || index < 0 || index >= strings.size())
                return false;
            out->append("<is>").append(strings[index]).append("</is>");
            // Moves past "</v>", so the old index is not copied after the inline string.
            at = close + 4;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Putting the new sheet into an existing workbook.

struct WorkbookParts {
    QString workbook;      // e.g. xl/workbook.xml
    QString workbookRels;  // e.g. xl/_rels/workbook.xml.rels
    // The workbook part, its relationships and the content types. insertSheet() changes them in
    // memory and writes all three back together, as a sheet has to be entered in each of them.
    QDomDocument book, rels, types;
};

bool relTypeIs(const QDomElement &rel, const char *suffix)
{
    // Compares only what follows the last "/" of the type, so the namespace in front of it does
    // not matter.
    return rel.attribute(QStringLiteral("Type")).endsWith(QLatin1Char('/') + QLatin1String(suffix));
}

QString newRelId(const QDomElement &relsRoot)
{
    QSet<QString> used;
    int highest = 0;
    static const QRegularExpression numbered(QStringLiteral("^rId(\\d+)$"));
    for (const QDomElement &rel : childElements(relsRoot, QStringLiteral("Relationship"))) {
        const QString id = rel.attribute(QStringLiteral("Id"));
        used << id;
        auto m = numbered.match(id);
        if (m.hasMatch())
            highest = std::max(highest, m.captured(1).toInt());
    }
    QString id;
    // The highest number plus one is normally free already: rId1, rId3 and "abc" give rId4. The
    // loop covers ids whose number could not be read as an int.
    do
        id = QStringLiteral("rId%1").arg(++highest);
    while (used.contains(id));
    return id;
}

QDomElement addRelationship(QDomDocument &rels, const QString &type, const QString &target)
{
    QDomElement root = rels.documentElement();
    const QString id = newRelId(root);
    QDomElement rel = appendElement(root, QStringLiteral("Relationship"));
    rel.setAttribute(QStringLiteral("Id"), id);
    rel.setAttribute(QStringLiteral("Type"), kRelNamespace + QLatin1Char('/') + type);
    rel.setAttribute(QStringLiteral("Target"), target);
    return rel;
}

// A part may have only one Override, so an existing entry gets the new content type instead of a
// second entry being added.
void addOverride(QDomDocument &types, const QString &part, const QString &contentType)
{
    QDomElement root = types.documentElement();
    const QString partName = QLatin1Char('/') + part;
    for (const QDomElement &o : childElements(root, QStringLiteral("Override")))
        if (o.attribute(QStringLiteral("PartName")).compare(partName, Qt::CaseInsensitive) == 0) {
            o.toElement().setAttribute(QStringLiteral("ContentType"), contentType);
            return;
        }
    QDomElement o = appendElement(root, QStringLiteral("Override"));
    o.setAttribute(QStringLiteral("PartName"), partName);
    o.setAttribute(QStringLiteral("ContentType"), contentType);
}

void removeOverride(QDomDocument &types, const QString &part)
{
    QDomElement root = types.documentElement();
    for (QDomElement o : childElements(root, QStringLiteral("Override")))
        if (o.attribute(QStringLiteral("PartName")).compare(QLatin1Char('/') + part, Qt::CaseInsensitive) == 0)
            root.removeChild(o);
}

// The prefix ("r:") under which the workbook names relationship ids; declared
// on the root when missing.
QString relationshipPrefix(QDomElement root)
{
    // The prefix is free to choose in XML, so it is found by its namespace value: xmlns:r gives
    // "r:". When it has to be declared and "r" is taken for another namespace, "rr" is tried next,
    // and so on.
    const QDomNamedNodeMap attrs = root.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        const QDomAttr a = attrs.item(i).toAttr();
        if (a.name().startsWith(QLatin1String("xmlns:")) && a.value() == kRelNamespace)
            return a.name().mid(6) + QLatin1Char(':');
    }
    QString prefix = QStringLiteral("r");
    while (root.hasAttribute(QStringLiteral("xmlns:") + prefix))
        prefix += QLatin1Char('r');
    root.setAttribute(QStringLiteral("xmlns:") + prefix, kRelNamespace);
    return prefix + QLatin1Char(':');
}

bool isStrict(const QDomElement &root)
{
    const QDomNamedNodeMap attrs = root.attributes();
    for (int i = 0; i < attrs.count(); ++i)
        if (attrs.item(i).toAttr().value() == kStrictMain)
            return true;
    return false;
}

// Replaces the sheet of this name or adds one, taking it from the single-sheet workbook `newBook`.
// The file at `path` is touched only by the commit() at the end; each earlier return drops the
// queued changes with `pkg`.
bool insertSheet(const QString &path, const QString &newBook, const QString &sheetName, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QString notWorkbook = QStringLiteral("“%1”不是Excel工作簿(.xlsx)文件").arg(shown);
    Package pkg;
    QString why;
    bool notZip = false;
    if (!pkg.open(path, 0, &why, &notZip)) {
        *error = notZip ? notWorkbook : fileError(path, why);
        return false;
    }
    WorkbookParts p;
    QDomDocument rootRels;
    auto readXml = [&](const QString &part, QDomDocument *doc) {
        auto data = pkg.read(part);
        return data && parseXml(*data, doc);
    };
    if (!readXml(QStringLiteral("[Content_Types].xml"), &p.types) || !readXml(QStringLiteral("_rels/.rels"), &rootRels)) {
        *error = notWorkbook;
        return false;
    }
    // The workbook part is found through the root relationships, as its name is not fixed; the
    // folder it lies in is then the base for the other targets.
    for (const QDomElement &rel : childElements(rootRels.documentElement(), QStringLiteral("Relationship")))
        if (relTypeIs(rel, "officeDocument"))
            p.workbook = resolveTarget(QString(), rel.attribute(QStringLiteral("Target")));
    p.workbookRels = relsPartOf(p.workbook);
    if (p.workbook.isEmpty() || !readXml(p.workbook, &p.book) || localName(p.book.documentElement()) != QLatin1String("workbook")) {
        *error = notWorkbook;
        return false;
    }
    if (isStrict(p.book.documentElement())) {
        *error = QStringLiteral("“%1”是严格(Strict Open XML)格式的工作簿，无法在此更新").arg(shown);
        return false;
    }
    if (!readXml(p.workbookRels, &p.rels)) {
        *error = notWorkbook;
        return false;
    }
    const QString bookFolder = partFolder(p.workbook);
    QDomElement relsRoot = p.rels.documentElement();
    QDomElement bookRoot = p.book.documentElement();
    const QString relPrefix = relationshipPrefix(bookRoot);
    const QString relIdAttr = relPrefix + QStringLiteral("id");

    auto relById = [&](const QString &id) {
        for (const QDomElement &rel : childElements(relsRoot, QStringLiteral("Relationship")))
            if (rel.attribute(QStringLiteral("Id")) == id)
                return rel;
        return QDomElement();
    };

    // The sheet of that exact name, if any.
    QDomElement sheets = childElement(bookRoot, QStringLiteral("sheets"));
    if (sheets.isNull())
        sheets = appendElement(bookRoot, QStringLiteral("sheets"));
    QDomElement target;
    int highestId = 0;
    // Does not stop at the match, because the highest sheetId must be known and a name differing
    // only in case must be refused wherever it stands. Sheet names have to be unique without
    // regard to case, so both could not stay in one workbook.
    for (const QDomElement &s : childElements(sheets, QStringLiteral("sheet"))) {
        const QString name = s.attribute(QStringLiteral("name"));
        highestId = std::max(highestId, s.attribute(QStringLiteral("sheetId")).toInt());
        if (name == sheetName)
            target = s;
        else if (name.compare(sheetName, Qt::CaseInsensitive) == 0) {
            *error = QStringLiteral("工作簿中已有工作表“%1”，与“%2”只是大小写不同，请换一个工作表名称").arg(name, sheetName);
            return false;
        }
    }

    // The new sheet's parts.
    Package fresh;
    if (!fresh.open(newBook, ZIP_RDONLY, &why)) {
        *error = fileError(path, why);
        return false;
    }
    auto freshSheet = fresh.read(QStringLiteral("xl/worksheets/sheet1.xml"));
    auto freshStyles = fresh.read(QStringLiteral("xl/styles.xml"));
    auto freshStrings = fresh.read(QStringLiteral("xl/sharedStrings.xml"));
    // The string table is not required here: without one, rebaseSheet() fails only if a cell
    // refers to it.
    if (!freshSheet || !freshStyles) {
        *error = fileError(path, QStringLiteral("工作表生成失败"));
        return false;
    }

    // Styles.
    int xfOffset = 0;
    QString stylesPart;
    for (const QDomElement &rel : childElements(relsRoot, QStringLiteral("Relationship")))
        if (relTypeIs(rel, "styles"))
            stylesPart = resolveTarget(bookFolder, rel.attribute(QStringLiteral("Target")));
    QByteArray stylesXml;
    QDomDocument styles;
    if (!stylesPart.isEmpty() && pkg.contains(stylesPart)) {
        if (!readXml(stylesPart, &styles)) {
            *error = notWorkbook;
            return false;
        }
        if (!mergeStyles(styles, *freshStyles, &xfOffset, error))
            return false;
        stylesXml = serialise(styles);
    } else {
        // No styles of its own: the new sheet's become the workbook's.
        stylesPart = (bookFolder.isEmpty() ? QString() : bookFolder + QLatin1Char('/')) + QStringLiteral("styles.xml");
        addRelationship(p.rels, QStringLiteral("styles"), QStringLiteral("styles.xml"));
        addOverride(p.types, stylesPart, kCtStyles);
        stylesXml = *freshStyles;
    }

    QByteArray sheetXml;
    if (!rebaseSheet(*freshSheet, freshStrings ? sharedStringItems(*freshStrings) : QList<QByteArray>(), xfOffset, &sheetXml)) {
        *error = fileError(path, QStringLiteral("工作表生成失败"));
        return false;
    }

    QString sheetPart;
    // A replaced sheet keeps its sheet element, its relationship and so its place among the tabs;
    // only the bytes of its part are exchanged.
    if (!target.isNull()) {
        QDomElement rel = relById(target.attribute(relIdAttr));
        // A chart sheet is listed among the sheets too, but its relationship has another type and
        // its part cannot hold a worksheet.
        if (rel.isNull() || !relTypeIs(rel, "worksheet")) {
            *error = QStringLiteral("工作簿中的“%1”不是普通工作表，请换一个工作表名称").arg(sheetName);
            return false;
        }
        sheetPart = resolveTarget(bookFolder, rel.attribute(QStringLiteral("Target")));
        target.removeAttribute(QStringLiteral("state")); // the rewritten sheet is shown
        pkg.remove(relsPartOf(sheetPart));               // its old pictures and notes no longer apply
        // The calculation chain lists the old sheet's formulas; the
        // spreadsheet program rebuilds it when it is missing.
        for (QDomElement rel2 : childElements(relsRoot, QStringLiteral("Relationship")))
            if (relTypeIs(rel2, "calcChain")) {
                const QString chain = resolveTarget(bookFolder, rel2.attribute(QStringLiteral("Target")));
                pkg.remove(chain);
                removeOverride(p.types, chain);
                relsRoot.removeChild(rel2);
            }
    } else {
        const QString folder = (bookFolder.isEmpty() ? QString() : bookFolder + QLatin1Char('/')) + QStringLiteral("worksheets/");
        // Takes the first free file name, which need not follow the sheet's position: with
        // sheet1.xml and sheet3.xml present it is sheet2.xml. The relationship gets the same name
        // relative to the workbook's folder.
        int n = 1;
        while (pkg.contains(folder + QStringLiteral("sheet%1.xml").arg(n)))
            ++n;
        sheetPart = folder + QStringLiteral("sheet%1.xml").arg(n);
        QDomElement rel = addRelationship(p.rels, QStringLiteral("worksheet"), QStringLiteral("worksheets/sheet%1.xml").arg(n));
        QDomElement sheet = appendElement(sheets, QStringLiteral("sheet"));
        sheet.setAttribute(QStringLiteral("name"), sheetName);
        // One above the highest id in use, as ids have to be unique: 1 and 4 give 5.
        sheet.setAttribute(QStringLiteral("sheetId"), highestId + 1);
        sheet.setAttribute(relIdAttr, rel.attribute(QStringLiteral("Id")));
    }
    addOverride(p.types, sheetPart, kCtWorksheet);

    // Stops at the first part that cannot be queued, and nothing is committed then. The message
    // below comes from the archive in that case, and from commit() otherwise.
    const bool queued = pkg.put(sheetPart, sheetXml) && pkg.put(stylesPart, stylesXml)
        && pkg.put(p.workbook, serialise(p.book)) && pkg.put(p.workbookRels, serialise(p.rels))
        && pkg.put(QStringLiteral("[Content_Types].xml"), serialise(p.types));
    if (!queued || !pkg.commit(&why)) {
        *error = fileError(path, queued ? why : pkg.lastError());
        return false;
    }
    return true;
}

bool isLegacyWorkbook(const QByteArray &head)
{
    // The pattern is 8 bytes long, which is why writeSheet() reads 8; a shorter file cannot match.
    return head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"));
}

// Checks everything that can be told beforehand, then takes one of two ways: an existing file gets
// the sheet through insertSheet(), a missing one is created from the sheet alone. `error` may be
// null, and is cleared at the start otherwise.
bool writeSheet(const QString &path, const SheetContent &content, QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    error->clear();

    if (QString why = checkSheetName(content.sheetName); !why.isEmpty()) {
        *error = why;
        return false;
    }
    if (content.columnWidths.isEmpty()) {
        *error = QStringLiteral("没有要输出的列");
        return false;
    }
    // The title block takes 3 of the 1048576 rows, so 1048573 rows including the heads still fit.
    // The limit on columns also keeps the later casts to lxw_col_t in range.
    if (content.rows.size() + kTableFirstRow > kMaxRows || content.columnWidths.size() > kMaxCols) {
        *error = QStringLiteral("表格超出工作表的大小（最多%1行、%2列）").arg(kMaxRows - kTableFirstRow).arg(kMaxCols);
        return false;
    }
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.absoluteDir().exists()) {
        *error = QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    if (info.isDir()) {
        *error = QStringLiteral("“%1”是文件夹，请输入工作簿的文件名").arg(shown);
        return false;
    }

    // For an existing file the first bytes decide and the extension is not looked at. An empty
    // file has no "PK" and is refused like any other file that is no workbook.
    if (info.exists()) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("无法读取文件“%1”：%2").arg(shown, f.errorString());
            return false;
        }
        const QByteArray head = f.read(8);
        f.close();
        if (isLegacyWorkbook(head)) {
            *error = QStringLiteral("“%1”是旧版Excel工作簿(.xls)，无法在此更新，请另选一个.xlsx文件").arg(shown);
            return false;
        }
        if (!head.startsWith("PK")) {
            *error = QStringLiteral("“%1”不是Excel工作簿(.xlsx)文件").arg(shown);
            return false;
        }
        // Asked for explicitly, because commit() puts a new file in the old one's place and a
        // read-only mark on the file would not stop that.
        if (!info.isWritable()) {
            *error = fileError(path, QStringLiteral("文件是只读的"));
            return false;
        }
        QTemporaryDir scratch;
        if (!scratch.isValid()) {
            *error = fileError(path, scratch.errorString());
            return false;
        }
        const QString book = scratch.filePath(QStringLiteral("sheet.xlsx"));
        NewWorkbook writer(book);
        // The order matters: write() closes the scratch workbook, and only then is there a
        // complete package for insertSheet() to open. The folder goes away with `scratch` on
        // return.
        return writer.write(content, error) && insertSheet(path, book, content.sheetName, error);
    }

    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("xls")) {
        *error = QStringLiteral("旧版Excel工作簿(.xls)无法在此输出，请使用扩展名为.xlsx的文件名");
        return false;
    }
    if (suffix != QLatin1String("xlsx")) {
        *error = QStringLiteral("请使用扩展名为.xlsx的文件名");
        return false;
    }
    // A new workbook: written beside its final name, then put in place.
    QTemporaryFile temp(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!temp.open()) {
        *error = fileError(path, temp.errorString());
        return false;
    }
    // Only the reserved name is needed, as libxlsxwriter opens the file by itself. The file stays
    // on disk, and is removed with `temp` if a later step fails.
    temp.close();
    NewWorkbook writer(temp.fileName());
    if (!writer.write(content, error))
        return false;
    // Both names lie in the same folder, so the rename stays on one file system and the finished
    // workbook appears in a single step.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = fileError(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    temp.setAutoRemove(false);
    // The scratch file was private to its owner; the workbook gets the
    // permissions of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
    return true;
}

// ---------------------------------------------------------------------------
// Zip packages.

QByteArray pack(const zip::Parts &parts, QString *error)
{
    // Builds the archive in a memory buffer and returns its bytes; an empty result means failure,
    // with the reason in `error`, which must not be null.
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!src) {
        *error = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        return {};
    }
    zip_t *za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    if (!za) {
        *error = QString::fromUtf8(zip_error_strerror(&err));
        zip_source_free(src);
        zip_error_fini(&err);
        return {};
    }
    zip_error_fini(&err);
    // The buffer outlives the archive, whose closing writes into it.
    zip_source_keep(src);
    bool ok = true;
    for (const auto &[name, data] : parts) {
        // The bytes are not copied, so `parts` has to stay unchanged until zip_close(). Without
        // ZIP_FL_OVERWRITE a name that occurs twice makes zip_file_add() fail, and with it the
        // whole package.
        zip_source_t *part = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        if (!part || zip_file_add(za, name.toUtf8().constData(), part, ZIP_FL_ENC_UTF_8) < 0) {
            if (part)
                zip_source_free(part);
            ok = false;
            break;
        }
    }
    // zip_close() is not tried after a failed part. The message is read before zip_discard(),
    // which frees the archive and its hold on the buffer; the reference kept above is released
    // separately.
    if (!ok || zip_close(za) != 0) {
        *error = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        zip_source_free(src);
        return {};
    }
    QByteArray out;
    if (zip_source_open(src) == 0) {
        // The buffer's length is found by seeking to its end and asking for the position, then
        // reading starts again from 0.
        zip_source_seek(src, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(src);
        zip_source_seek(src, 0, SEEK_SET);
        out.resize(qsizetype(size));
        if (zip_source_read(src, out.data(), zip_uint64_t(size)) != size)
            out.clear();
        zip_source_close(src);
    }
    zip_source_free(src);
    if (out.isEmpty())
        *error = QStringLiteral("文档打包失败");
    return out;
}

// A file that cannot be opened and a part that is not there both give nullopt and leave `error`
// alone; it is set only when a part that exists cannot be read in full. Unlike Package::read(),
// the name must match in case.
std::optional<QByteArray> readPart(const QString &path, const QString &name, QString *error)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z)
        return std::nullopt;
    const QByteArray utf8 = name.toUtf8();
    std::optional<QByteArray> out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, utf8.constData(), 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, utf8.constData(), 0);
        QByteArray data;
        data.resize(qsizetype(st.size));
        const zip_int64_t n = f ? zip_fread(f, data.data(), st.size) : -1;
        if (f)
            zip_fclose(f);
        // n is tested for -1 before the cast, which would turn it into a huge number. An empty
        // part gives n = 0 and comes back as an empty array, not as nullopt.
        if (n >= 0 && zip_uint64_t(n) == st.size)
            out = std::move(data);
        else
            *error = QStringLiteral("无法读取“%1”中的%2").arg(QDir::toNativeSeparators(path), name);
    }
    zip_discard(z);
    return out;
}

// Adds the part to an existing package or replaces the one of that name; a missing file is an
// error and is not created.
bool putPart(const QString &path, const QString &name, const QByteArray &data, QString *error)
{
    Package package;
    if (!package.open(path, 0, error))
        return false;
    // `data` is not copied, which holds because the commit that reads it takes place before this
    // call returns.
    zip_source_t *src = zip_source_buffer(package.zip(), data.constData(), zip_uint64_t(data.size()), 0);
    if (!src || zip_file_add(package.zip(), name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        if (src)
            zip_source_free(src);
        *error = package.lastError();
        return false;
    }
    return package.commit(error);
}

// Filled by position, so the order has to follow the fields of ModuleFunctions.
const ModuleFunctions kFunctions = {writeSheet, pack, readPart, putPart};

} // namespace

} // namespace common::xlsx

// C linkage gives the symbol a plain name that can be looked up once the module is loaded. The
// table lies inside the module, so the pointer is valid only while it stays loaded.
extern "C" Q_DECL_EXPORT const common::xlsx::ModuleFunctions *tavrin_xlsx_functions()
{
    return &common::xlsx::kFunctions;
}
