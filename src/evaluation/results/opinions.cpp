/*
 * Reads scorer departments' opinions from the database and writes them out as a .docx or RTF file.
 * The query functions supply the schemes and periods of a department, then the opinion rows for a
 * chosen set of them. The caller puts those rows into an OpinionDocument together with a period
 * line. WriteOpinionDocument picks the format from the path, and both formats are built from the
 * same DocumentLines list, so their text and order agree. The finished bytes are held in memory
 * before the target file is opened.
 */
#include "opinions.h"

#include "common/zippackage.h"
#include "platform/rtfmodel.h"
#include "platform/rtfwriter.h"

#include <QFileInfo>
#include <QSaveFile>

namespace evaluation::results {

QList<SchemeEntry> DepartmentSchemes(const db::Db &db, const QString &dept)
{
    return ToSchemeEntries(db.query(
        QStringLiteral("SELECT 标识ID, 体系编号, 体系名称 FROM 考评体系标识 WHERE 考评负责部门代号 = ? ORDER BY 标识ID"), {dept}));
}

// Many sheets share one period, so DISTINCT folds them into one entry. Sheets with an empty start
// or end are left out, because a Period needs both dates.
QList<Period> DepartmentPeriods(const db::Db &db, const QString &dept)
{
    QList<Period> out;
    db.forEach(QStringLiteral("SELECT DISTINCT i.考评起始日期, i.考评终止日期 FROM 考评表索引 i"
                              " INNER JOIN 考评体系标识 k ON i.标识ID = k.标识ID"
                              " WHERE k.考评负责部门代号 = ? AND i.考评起始日期 IS NOT NULL AND i.考评终止日期 IS NOT NULL"
                              " ORDER BY i.考评起始日期 DESC, i.考评终止日期 DESC"),
               {dept}, [&](const db::Row &r) {
                   out.append({r.dateTime(QStringLiteral("考评起始日期")), r.dateTime(QStringLiteral("考评终止日期"))});
               });
    return out;
}

QList<OpinionRow> QueryOpinions(const db::Db &db, const QList<qint64> &schemes, const QDate &start, const QDate &end)
{
    QList<OpinionRow> out;
    // Standard SQL has no empty IN list, so no chosen scheme means no rows and no query.
    if (schemes.isEmpty())
        return out;
    // One placeholder per scheme: three IDs give "?, ?, ?". The IDs must be bound before the two
    // dates, because the parameters are matched by position and the IN list comes first in the
    // statement.
    QStringList marks;
    db::Params params;
    for (qint64 id : schemes) {
        marks << QStringLiteral("?");
        params << id;
    }
    // The period's last day counts whole.
    params << start.startOfDay() << end.addDays(1).startOfDay();
    // For a period of 1 to 31 March the bounds are 1 March 00:00 and 1 April 00:00. The end is
    // compared with "<", so a sheet ending at any time on 31 March is included. A sheet must lie
    // wholly inside the period; one that merely overlaps it is dropped. The inner joins also drop
    // an opinion whose department number has no entry in 职能部门new.
    db.forEach(QStringLiteral("SELECT DISTINCT k.体系名称, b.职能部门名称, o.考评意见 FROM 考评意见 o"
                              " INNER JOIN 考评表索引 i ON o.考评表索引ID = i.考评表ID"
                              " INNER JOIN 考评体系标识 k ON i.标识ID = k.标识ID"
                              " INNER JOIN 职能部门new b ON o.部门编号 = b.职能部门编号"
                              " WHERE k.标识ID IN (%1) AND i.考评结束 = 1"
                              " AND i.考评起始日期 >= ? AND i.考评终止日期 < ?"
                              " ORDER BY k.体系名称, b.职能部门名称, o.考评意见 NULLS FIRST")
                   .arg(marks.join(QStringLiteral(", "))),
               params, [&](const db::Row &r) {
                   out.append({r.str(QStringLiteral("体系名称")), r.str(QStringLiteral("职能部门名称")), r.str(QStringLiteral("考评意见"))});
               });
    return out;
}

// The cut is at the first dot, not the last: "report.v2.docx" gives "report". A name without a dot
// is returned whole, and a name that begins with a dot gives an empty title.
QString DocumentTitle(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

namespace {

// The document's lines: heading lines in the default size, entries in 10 pt.
struct Line {
    QString text;
    bool small;
};

// Two heading lines come first, then four lines per opinion, so three opinions make 14 lines. A
// change here reaches both output formats.
QList<Line> DocumentLines(const OpinionDocument &doc)
{
    QList<Line> lines{{QStringLiteral("考评意见"), false}, {doc.periodLine, false}};
    for (const OpinionRow &r : doc.rows) {
        lines.append({QString(), true});
        lines.append({r.scheme, true});
        lines.append({r.department, true});
        lines.append({QStringLiteral("意见：") + r.opinion, true});
    }
    return lines;
}

QByteArray Rtf(const OpinionDocument &doc)
{
    platform::rtf::Document d;
    for (const Line &line : DocumentLines(doc)) {
        platform::rtf::Block b;
        platform::rtf::Run run;
        run.text = line.text;
        // The size is in half points, so 20 is 10 pt; 0 stands for the default size.
        run.format.sizeHalfPoints = line.small ? 20 : 0;
        // An empty line still adds its block, only without a run, so the blank line between
        // entries survives.
        if (!run.text.isEmpty())
            b.paragraph.runs.append(run);
        d.blocks.append(b);
    }
    // The writer's text is plain ASCII (GBK escapes).
    return platform::rtf::write(d).toLatin1();
}

// toHtmlEscaped replaces <, >, & and the double quote, which are the characters that would break
// the XML built below.
QString XmlEscaped(const QString &s) { return s.toHtmlEscaped(); }

QByteArray DocumentXml(const OpinionDocument &doc)
{
    QString body;
    // Each line becomes one paragraph. An empty line splits into a single empty part, which adds
    // no run and leaves an empty paragraph as the spacer.
    for (const Line &line : DocumentLines(doc)) {
        // Line breaks inside an opinion stay line breaks in its paragraph.
        QStringList parts = line.text.split(QLatin1Char('\n'));
        QString runs;
        const QString props = line.small ? QStringLiteral("<w:rPr><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr>") : QString();
        // A break run goes before each part except the first, and the carriage return of a Windows
        // line end is removed. "a\r\nb" therefore becomes the run "a", a break and the run "b".
        for (int i = 0; i < parts.size(); ++i) {
            QString part = parts[i];
            part.remove(QLatin1Char('\r'));
            if (i > 0)
                runs += QStringLiteral("<w:r>%1<w:br/></w:r>").arg(props);
            // Both values go into one arg() call, which replaces them in a single pass, so a "%1"
            // or "%2" typed in an opinion stays as text. xml:space="preserve" keeps leading and
            // trailing spaces.
            if (!part.isEmpty())
                runs += QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>").arg(props, XmlEscaped(part));
        }
        body += QStringLiteral("<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr>%1</w:p>").arg(runs);
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                          "<w:body>%1<w:sectPr/></w:body></w:document>")
        .arg(body)
        .toUtf8();
}

QByteArray CoreXml(const QString &title)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
                          " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>%1</dc:title></cp:coreProperties>")
        .arg(XmlEscaped(title))
        .toUtf8();
}

// The part names here must match the entry names packed in WriteOpinionDocument, since a reader
// finds each part's type by its name.
const char *ContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\""
    " ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "</Types>";

// Tells a reader which part is the main document and which holds the title. The targets are
// relative to the package root and must match the packed entry names.
const char *PackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\""
    " Target=\"word/document.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\""
    " Target=\"docProps/core.xml\"/>"
    "</Relationships>";

} // namespace

bool WriteOpinionDocument(const QString &path, const OpinionDocument &doc, QString *error)
{
    QString why;
    QByteArray bytes;
    // The suffix check ignores case, so "A.DOCX" is also written as WordprocessingML. Any other
    // name, or one without a suffix, gets RTF.
    if (path.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive)) {
        const QString title = DocumentTitle(path);
        bytes = common::zip::pack({{QStringLiteral("[Content_Types].xml"), QByteArray(ContentTypes)},
                                                 {QStringLiteral("_rels/.rels"), QByteArray(PackageRels)},
                                   {QStringLiteral("docProps/core.xml"), CoreXml(title)},
                                   {QStringLiteral("word/document.xml"), DocumentXml(doc)}},
                                  &why);
        // An empty result is taken as a packing failure, and the target file has not been touched
        // at that point.
        if (bytes.isEmpty()) {
            if (error)
                *error = why;
            return false;
        }
    } else {
        bytes = Rtf(doc);
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit. When an earlier
    // step fails, the temporary file is discarded and an existing document at the path stays as it
    // was.
    QSaveFile file(path);
    // The order matters: commit runs only after the open succeeded and the full byte count was
    // accepted, so a short write never replaces the target.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace evaluation::results
