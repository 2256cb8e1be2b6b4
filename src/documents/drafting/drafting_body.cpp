/*
 * Scans HTML bodies for pictures and repeatable table rows, and turns names from a body or a
 * database into paths inside one working folder. The scans step from tag to tag and hand back
 * plain values, so the functions share no state. BodyPictureNames and FindInFolderIgnoringCase
 * apply the same name test, so a name the scan lists also passes that test in the lookup.
 * InsertNamedRow takes a row read by NamedRows and needs the row's opening tag to stand in the
 * body exactly as it was read.
 */
#include "drafting_body.h"

#include "platform/htmltags.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace documents::drafting {

namespace html = platform::html;

namespace {

// Accepts relative names with forward slashes, such as "fileimg/a.jpg". The colon test refuses
// drive letters and schemes like "http:", and the split refuses "a//b" and "a/" because each
// leaves an empty part.
bool staysInFolder(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &p : parts) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return false;
        for (QChar c : p)
            if (c.unicode() < 0x20)
                return false;
    }
    return true;
}

// Whether the src attribute in this tag opens a quote it never closes.
bool srcQuoteUnclosed(QStringView tag)
{
    qsizetype at = 0;
    while ((at = tag.indexOf(u"src", at, Qt::CaseInsensitive)) >= 0) {
        qsizetype p = at + 3;
        while (p < tag.size() && tag[p].isSpace())
            ++p;
        if (p < tag.size() && tag[p] == QLatin1Char('=')) {
            ++p;
            while (p < tag.size() && tag[p].isSpace())
                ++p;
            // In src="a.jpg> no second quote follows, so the result is true; an unquoted value has
            // nothing to close and gives false.
            if (p < tag.size() && (tag[p] == QLatin1Char('"') || tag[p] == QLatin1Char('\'')))
                return tag.indexOf(tag[p], p + 1) < 0;
            return false;
        }
        at += 3;
    }
    return false;
}

} // namespace

QStringList BodyPictureNames(QStringView body)
{
    QStringList names;
    QSet<QString> seen;
    qsizetype pos = 0;
    for (;;) {
        const html::Tag tag = html::findTag(body, u"img", pos);
        if (!tag.valid())
            break;
        const QStringView text = html::tagText(body, tag);
        if (srcQuoteUnclosed(text) || !text.endsWith(QLatin1Char('>')))
            break;
        // Moving on before the skips below keeps a picture without a usable src from being found
        // again forever.
        pos = tag.end;
        const auto src = html::attribute(text, u"src");
        if (!src)
            continue;
        // A quote that is not closed within the picture's own tag swallows the
        // markup after it: the scan ends there.
        if (src->contains(QLatin1Char('<')) || src->contains(QLatin1Char('>')))
            break;
        const QString name = html::unescape(src->trimmed());
        if (!staysInFolder(name) || seen.contains(name.toLower()))
            continue;
        // The lower-case key makes "A.jpg" and "a.jpg" one picture; the list keeps the spelling
        // met first.
        seen.insert(name.toLower());
        names << name;
    }
    return names;
}

QString FindInFolderIgnoringCase(const QString &folder, const QString &relativeName)
{
    if (!staysInFolder(relativeName))
        return {};
    QString current = folder;
    const QStringList parts = relativeName.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        QDir dir(current);
        QString match = part;
        // The exact spelling wins where two entries differ in case alone. A part that matches
        // nothing stays as written, so the path of a file yet to be created can still be built.
        if (!QFileInfo::exists(dir.filePath(part))) {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString &e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    match = e;
                    break;
                }
        }
        current = dir.filePath(match);
    }
    // A symbolic link must not lead out of the folder.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString real = QFileInfo(current).canonicalFilePath();
    // The added slash keeps a sibling such as "/w/ab2" from counting as inside "/w/ab".
    if (!real.isEmpty() && !root.isEmpty() && !real.startsWith(root + QLatin1Char('/')))
        return {};
    return current;
}

QList<NamedRow> NamedRows(QStringView body)
{
    QList<NamedRow> rows;
    qsizetype pos = 0;
    for (;;) {
        const html::Tag tag = html::findTag(body, u"tr", pos);
        if (!tag.valid())
            break;
        pos = tag.end;
        const QStringView text = html::tagText(body, tag);
        const auto name = html::attribute(text, u"name");
        if (!name || name->isEmpty() || name->contains(QLatin1Char('>')))
            continue;
        NamedRow r;
        r.name = *name;
        r.head = text.toString();
        const html::Tag close = html::findEndTag(body, tag);
        if (close.valid()) {
            QString whole = body.mid(tag.start, close.end - tag.start).toString();
            // The copy loses its name, so NamedRows does not offer an inserted row as repeatable.
            // mid(3) drops the tag's own "<tr" in whatever case, and whole.mid(text.size()) skips
            // the old opening tag, leaving the cells and the end tag.
            r.row = QStringLiteral("<tr") + html::removeAttribute(text, u"name").mid(3) + whole.mid(text.size());
        }
        rows << r;
    }
    return rows;
}

QString InsertNamedRow(const QString &body, const NamedRow &row)
{
    if (row.row.isEmpty())
        return body;
    // The match is letter for letter, so a head whose spacing or case was changed since NamedRows
    // ran is not found and the body comes back as it was.
    const qsizetype at = body.lastIndexOf(row.head);
    if (at < 0)
        return body;
    const html::Tag tag = html::nextTag(body, at);
    const html::Tag close = html::findEndTag(body, tag);
    if (!close.valid())
        return body;
    // After the last row of the same name.
    qsizetype insertAt = close.end;
    return body.left(insertAt) + row.row + body.mid(insertAt);
}

QString FillNumberPlaceholder(QString body, const QString &number)
{
    return body.replace(QStringLiteral("《编号自动生成》"), number);
}

// Different texts can end as the same name: "a/b" and "a:b" both give "a_b". An empty text stays
// empty.
QString SafeFileName(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out = QStringLiteral("_");
    return out;
}

QString WriteHtmlWorkingFile(const QString &folder, const QString &fileName, const QString &body)
{
    const QString path = platform::safeChildPath(folder, fileName);
    if (path.isEmpty())
        return {};
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure leaves an
    // earlier working file as it was. It also remembers a failed write, which is why testing
    // commit is enough.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write((html::withUtf8Charset(body) + QStringLiteral("\r\n")).toUtf8());
    return f.commit() ? path : QString();
}

} // namespace documents::drafting
