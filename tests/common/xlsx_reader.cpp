/*
 * Reads a spreadsheet package into a Workbook of sheets, cells and formats, and also reads single
 * parts and writes packages from pairs of name and bytes. The full read goes in a fixed order,
 * because each stage looks things up in what the earlier ones gathered: relationships locate the
 * styles, strings and sheet parts, then strings and formats are loaded, then the sheet list, then
 * the cells. A stage that can't go on returns the workbook filled so far with its error text set.
 * The ok flag is set at the very end, once each listed sheet has been parsed.
 */
#include "xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>

namespace xlsxtest {

namespace {

// Owns the archive handle and discards it on destruction, which lets the readers below return
// early at any point without closing it. Don't copy an open one: both copies would discard the
// same handle.
struct Zip {
    zip_t *z = nullptr;
    ~Zip()
    {
        if (z)
            zip_discard(z);
    }
    // Needs an open handle. The name is looked up without regard to case, and a part that is
    // absent or can't be opened gives nullopt, while an empty part gives an empty array.
    std::optional<QByteArray> read(const QString &name) const
    {
        zip_int64_t i = zip_name_locate(z, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (i < 0)
            return std::nullopt;
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f)
            return std::nullopt;
        // The size in the entry's stat is the uncompressed one, which is what zip_fread delivers.
        QByteArray data(qsizetype(st.size), '\0');
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        return data;
    }
};

// Turns a relationship target into a part name as the archive stores it, without a leading slash.
// With folder xl, "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", "../docProps/a.xml"
// becomes "docProps/a.xml", and "/xl/styles.xml" just loses its slash.
QString resolve(const QString &folder, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(folder + QLatin1Char('/') + target);
}

// Ids without an entry here stay recognisable in a comparison: 14 gives "builtin:14".
QString builtinFormat(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 2: return QStringLiteral("0.00");
    case 49: return QStringLiteral("@");
    default: return QStringLiteral("builtin:%1").arg(id);
    }
}

} // namespace

// The match is exact and the first one wins; nullptr means there is no such sheet. The pointer
// leads into the sheets list, so it must not be used after that list changes or is destroyed.
const Sheet *Workbook::sheet(const QString &name) const
{
    for (const Sheet &s : sheets)
        if (s.name == name)
            return &s;
    return nullptr;
}

// An archive that can't be opened and a part that isn't in it both give nullopt.
std::optional<QByteArray> readPart(const QString &path, const QString &part)
{
    Zip zip;
    int err = 0;
    zip.z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!zip.z)
        return std::nullopt;
    return zip.read(part);
}

// Replaces whatever package is at the path. False means that opening, adding a part or the final
// write failed.
bool writePackage(const QString &path, const QList<QPair<QString, QByteArray>> &parts)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    // libzip doesn't copy the buffers and reads them at zip_close, so this list has to outlive
    // that call. Growing it is harmless, since moving a QByteArray leaves its bytes where they
    // are.
    QList<QByteArray> kept;
    for (const auto &p : parts) {
        kept << p.second;
        zip_source_t *src = zip_source_buffer(z, kept.last().constData(), zip_uint64_t(kept.last().size()), 0);
        // With the overwrite flag, a name that occurs twice ends up as one entry holding the later
        // data. After a successful add the archive owns the source; after a failed one it is still
        // ours to free.
        if (zip_file_add(z, p.first.toUtf8().constData(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    // The package is written here, so this result also covers write errors that the adds couldn't
    // see.
    return zip_close(z) == 0;
}

Workbook read(const QString &path)
{
    Workbook wb;
    Zip zip;
    int err = 0;
    // The consistency check makes a damaged archive fail at opening, a stricter demand than
    // readPart makes.
    zip.z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!zip.z) {
        wb.error = QStringLiteral("zip_open failed: %1").arg(err);
        return wb;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip.z, 0); ++i)
        wb.parts << QString::fromUtf8(zip_get_name(zip.z, zip_uint64_t(i), 0));

    // Relationship targets of the workbook.
    QHash<QString, QString> targets;
    QString stylesPart, stringsPart;
    if (auto rels = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader r(*rels);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
                const QString target = resolve(QStringLiteral("xl"), r.attributes().value(QStringLiteral("Target")).toString());
                const QString type = r.attributes().value(QStringLiteral("Type")).toString();
                targets.insert(r.attributes().value(QStringLiteral("Id")).toString(), target);
                // The type is a long URI, and comparing just its ending accepts it whatever
                // namespace precedes it.
                if (type.endsWith(QLatin1String("/styles")))
                    stylesPart = target;
                if (type.endsWith(QLatin1String("/sharedStrings")))
                    stringsPart = target;
            }
        }
    }

    // A shared string is addressed by its position in this list, so each si element must add
    // exactly one entry, even an empty one. Rich text splits a string into several t elements,
    // which are joined: runs "Ab" and "c" become "Abc".
    QStringList strings;
    if (auto sst = stringsPart.isEmpty() ? std::nullopt : zip.read(stringsPart)) {
        QXmlStreamReader r(*sst);
        QString current;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("si"))
                current.clear();
            else if (r.isStartElement() && r.name() == QLatin1String("t"))
                current += r.readElementText();
            else if (r.isEndElement() && r.name() == QLatin1String("si"))
                strings << current;
        }
    }

    // Done in a single pass, which relies on number formats, fonts and borders standing before
    // cellXfs in the part, as the xf elements look them up by id or index.
    if (auto styles = stylesPart.isEmpty() ? std::nullopt : zip.read(stylesPart)) {
        QHash<int, QString> numFmts;
        struct Font { double size = 0; QString name; bool bold = false; };
        QList<Font> fonts;
        QList<bool> borders;
        QXmlStreamReader r(*styles);
        // Name of the collection being read. It is needed because the same element names recur
        // elsewhere: dxfs holds fonts and borders too, and cellStyleXfs holds xf elements, none of
        // which may shift the indexes gathered here.
        QString list;
        Font font;
        // Counts the thin sides of the current border. Only a border with all four of left, right,
        // top and bottom thin is stored as ruled; three thin sides, or four of another style, give
        // false.
        int borderSides = 0;
        CellFormat xf;
        bool inXf = false;
        while (!r.atEnd()) {
            r.readNext();
            const auto name = r.name();
            if (r.isStartElement()) {
                const auto a = r.attributes();
                if (name == QLatin1String("fonts") || name == QLatin1String("borders") || name == QLatin1String("cellXfs")
                    || name == QLatin1String("cellStyleXfs") || name == QLatin1String("dxfs"))
                    list = name.toString();
                else if (name == QLatin1String("numFmt"))
                    numFmts.insert(a.value(QStringLiteral("numFmtId")).toInt(), a.value(QStringLiteral("formatCode")).toString());
                else if (list == QLatin1String("fonts") && name == QLatin1String("font"))
                    font = Font();
                else if (list == QLatin1String("fonts") && name == QLatin1String("sz"))
                    font.size = a.value(QStringLiteral("val")).toDouble();
                else if (list == QLatin1String("fonts") && name == QLatin1String("name"))
                    font.name = a.value(QStringLiteral("val")).toString();
                else if (list == QLatin1String("fonts") && name == QLatin1String("b"))
                    font.bold = true;
                else if (list == QLatin1String("borders") && name == QLatin1String("border"))
                    borderSides = 0;
                else if (list == QLatin1String("borders")
                         && (name == QLatin1String("left") || name == QLatin1String("right") || name == QLatin1String("top")
                             || name == QLatin1String("bottom"))
                         && a.value(QStringLiteral("style")) == QLatin1String("thin"))
                    ++borderSides;
                else if (list == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
                    // Stays set until the xf closes, so that an alignment child is applied to this
                    // format and to no other.
                    inXf = true;
                    xf = CellFormat();
                    const int id = a.value(QStringLiteral("numFmtId")).toInt();
                    // A format code defined in the file wins over the built-in name for the same
                    // id.
                    xf.numFmt = numFmts.value(id, builtinFormat(id));
                    // A missing fontId reads as 0, the first font. An index out of range gives a
                    // default Font with size 0 and no name.
                    const Font f = fonts.value(a.value(QStringLiteral("fontId")).toInt());
                    xf.fontSize = f.size;
                    xf.fontName = f.name;
                    xf.bold = f.bold;
                    xf.ruled = borders.value(a.value(QStringLiteral("borderId")).toInt());
                } else if (inXf && name == QLatin1String("alignment")) {
                    xf.horizontal = a.value(QStringLiteral("horizontal")).toString();
                    xf.vertical = a.value(QStringLiteral("vertical")).toString();
                }
            } else if (r.isEndElement()) {
                if (list == QLatin1String("fonts") && name == QLatin1String("font"))
                    fonts << font;
                else if (list == QLatin1String("borders") && name == QLatin1String("border"))
                    borders << (borderSides == 4);
                else if (inXf && name == QLatin1String("xf")) {
                    // Appended in file order, so the position in formats is the number a cell
                    // carries as its style.
                    wb.formats << xf;
                    inXf = false;
                } else if (name == list)
                    list.clear();
            }
        }
    }

    auto book = zip.read(QStringLiteral("xl/workbook.xml"));
    if (!book) {
        wb.error = QStringLiteral("no workbook part");
        return wb;
    }
    QXmlStreamReader r(*book);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("sheet")) {
            Sheet s;
            s.name = r.attributes().value(QStringLiteral("name")).toString();
            s.hidden = r.attributes().value(QStringLiteral("state")) == QLatin1String("hidden");
            // Compares the local name, so r:id is found whatever prefix the file binds to that
            // namespace, and sheetId isn't mistaken for it.
            for (const auto &a : r.attributes())
                if (a.name() == QLatin1String("id"))
                    s.part = targets.value(a.value().toString());
            wb.sheets << s;
        }
    }
    // Taken by reference, because the cells, widths and merges are filled into the sheet already
    // in the list.
    for (Sheet &s : wb.sheets) {
        auto xml = zip.read(s.part);
        if (!xml) {
            wb.error = QStringLiteral("missing sheet part %1").arg(s.part);
            return wb;
        }
        QXmlStreamReader x(*xml);
        // These carry the state of the open c element from its start tag, through its v or t
        // children, to its end tag, where the cell is stored.
        Cell cell;
        QString ref, type;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto a = x.attributes();
                if (x.name() == QLatin1String("c")) {
                    ref = a.value(QStringLiteral("r")).toString();
                    type = a.value(QStringLiteral("t")).toString();
                    // Starting afresh keeps the previous cell's text from leaking in. A cell
                    // without a value is still stored, with its style.
                    cell = Cell();
                    cell.style = a.value(QStringLiteral("s")).toInt();
                } else if (x.name() == QLatin1String("v")) {
                    const QString v = x.readElementText();
                    cell.empty = false;
                    // Here the value is an index into the shared strings: "2" means the third one,
                    // and an index out of range gives empty text.
                    if (type == QLatin1String("s"))
                        cell.text = strings.value(v.toInt());
                    else {
                        cell.text = v;
                        // A cell without a type is numeric by default. Other types, such as "b" or
                        // "str", keep their raw text but aren't marked as numbers.
                        cell.number = type.isEmpty() || type == QLatin1String("n");
                    }
                } else if (x.name() == QLatin1String("t")) {
                    // Inline strings hold their text in t elements instead of v, possibly in
                    // several runs, hence the appending.
                    cell.text += x.readElementText();
                    cell.empty = false;
                } else if (x.name() == QLatin1String("sheetView")) {
                    s.selected = a.value(QStringLiteral("tabSelected")) == QLatin1String("1");
                } else if (x.name() == QLatin1String("mergeCell")) {
                    s.merges << a.value(QStringLiteral("ref")).toString();
                } else if (x.name() == QLatin1String("col")) {
                    // The width as the spreadsheet shows it (characters of
                    // a 7-pixel digit, the file holding 5 pixels of padding).
                    const double raw = a.value(QStringLiteral("width")).toDouble();
                    // A stored 9.140625 gives 63.98 + 0.5, cut to 64 pixels. Without the padding
                    // 59 remain, and 59 / 7 cut to two decimals after rounding is 8.43.
                    const double pixels = std::trunc(raw * 7 + 0.5);
                    // Zero is kept apart because taking the padding off it would give a negative
                    // width.
                    const double shown = raw == 0 ? 0 : std::trunc((pixels - 5) / 7 * 100 + 0.5) / 100;
                    // One col element can span several columns: min 2 and max 4 store the same
                    // width under 2, 3 and 4.
                    for (int c = a.value(QStringLiteral("min")).toInt(); c <= a.value(QStringLiteral("max")).toInt(); ++c)
                        s.widths.insert(c, shown);
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                // Stored at the end tag, when the value has been read. A repeated reference
                // replaces the earlier cell.
                s.cells.insert(ref, cell);
            }
        }
        // The loop also ends at malformed XML, so this check is what tells a broken sheet from a
        // finished one.
        if (x.hasError()) {
            wb.error = QStringLiteral("sheet %1: %2").arg(s.name, x.errorString());
            return wb;
        }
    }
    wb.ok = true;
    return wb;
}

} // namespace xlsxtest
