/*
 * Rewrites the glyph-to-text maps of a PDF so that radicals read as ideographs. MendPdfText()
 * finds the maps by their /ToUnicode references, decodes each with streamOf() and readMap(), and
 * asks ideographOf() about each entry. Changed maps go through writeMap() into an incremental
 * update: new copies of the objects, a cross-reference table and a trailer, appended after the
 * existing bytes. The PDF is searched as plain bytes rather than parsed, so the helpers rely on
 * the layout they look for.
 */
#include "platform/pdftext.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <algorithm>

namespace platform {

namespace {

// The last definition of object `n` ("n 0 obj"), or -1.
qsizetype objectAt(const QByteArray &pdf, int n)
{
    const QByteArray head = QByteArray::number(n) + " 0 obj";
    // Searching backwards finds the newest definition first, the one that counts after an update.
    // The line-start test keeps object 1 from matching inside "11 0 obj". The loop ends at
    // position 0, since a start of -1 would make lastIndexOf() begin at the end again.
    for (qsizetype at = pdf.lastIndexOf(head); at >= 0; at = at > 0 ? pdf.lastIndexOf(head, at - 1) : -1)
        if (at == 0 || pdf[at - 1] == '\n' || pdf[at - 1] == '\r')
            return at;
    return -1;
}

// The integer object `n` holds (an indirect /Length), or -1.
qint64 integerObject(const QByteArray &pdf, int n)
{
    const qsizetype at = objectAt(pdf, n);
    if (at < 0) return -1;
    static const QRegularExpression number(QStringLiteral("^\\d+ 0 obj\\s*(\\d+)"));
    const auto m = number.match(QString::fromLatin1(pdf.mid(at, 64)));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// A Flate stream decoded (zlib's format, as qUncompress reads it after the
// size it expects: a guess it grows from).
QByteArray inflate(const QByteArray &data)
{
    // Four times the packed size plus 64, at most 16 MiB: 1000 bytes give 4064, stored high byte
    // first as 00 00 0F E0.
    const quint32 guess = quint32(std::min<qsizetype>(data.size() * 4 + 64, 1 << 24));
    QByteArray framed(4, '\0');
    framed[0] = char(guess >> 24);
    framed[1] = char(guess >> 16);
    framed[2] = char(guess >> 8);
    framed[3] = char(guess);
    return qUncompress(framed + data);
}

// The stream of object `n`, decoded; empty when it cannot be read.
QByteArray streamOf(const QByteArray &pdf, int n)
{
    const qsizetype at = objectAt(pdf, n);
    if (at < 0) return QByteArray();
    const qsizetype keyword = pdf.indexOf("stream", at);
    if (keyword < 0) return QByteArray();
    const QString dict = QString::fromLatin1(pdf.mid(at, keyword - at));
    static const QRegularExpression length(QStringLiteral("/Length\\s+(\\d+)(\\s+0\\s+R)?"));
    const auto m = length.match(dict);
    if (!m.hasMatch()) return QByteArray();
    // "/Length 12 0 R" names object 12, which holds the length; "/Length 12" is the length itself.
    const qint64 bytes = m.capturedLength(2) > 0 ? integerObject(pdf, m.captured(1).toInt()) : m.captured(1).toLongLong();
    // Skips the six letters of "stream" and the line end after it, CR LF or LF, which is not part
    // of the data.
    qsizetype data = keyword + 6;
    if (data < pdf.size() && pdf[data] == '\r') ++data;
    if (data < pdf.size() && pdf[data] == '\n') ++data;
    if (bytes < 0 || data + bytes > pdf.size()) return QByteArray();
    const QByteArray raw = pdf.mid(data, bytes);
    return dict.contains(QLatin1String("/FlateDecode")) ? inflate(raw) : raw;
}

// A map's glyphs and the text each names (hex, as written), read from its
// bfchar ("<glyph> <text>") and bfrange ("<first> <last> <text>", the text
// counting up, or "<first> <last> [<text> …]") sections.
QMap<uint, QByteArray> readMap(const QByteArray &cmap)
{
    // Ordered by glyph, so writeMap() lists the glyphs ascending. A glyph named twice keeps its
    // later text.
    QMap<uint, QByteArray> map;
    const QString text = QString::fromLatin1(cmap);
    // The back reference makes a section end with its own kind, and the lazy match stops at the
    // first such end.
    static const QRegularExpression section(QStringLiteral("begin(bfchar|bfrange)(.*?)end\\1"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression one(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (auto s = section.globalMatch(text); s.hasNext();) {
        const auto sm = s.next();
        if (sm.captured(1) == QLatin1String("bfchar")) {
            for (auto e = one.globalMatch(sm.captured(2)); e.hasNext();) {
                const auto em = e.next();
                map.insert(em.captured(1).toUInt(nullptr, 16), em.captured(2).toUpper().toLatin1());
            }
            continue;
        }
        for (auto e = range.globalMatch(sm.captured(2)); e.hasNext();) {
            const auto em = e.next();
            const uint first = em.captured(1).toUInt(nullptr, 16), last = em.captured(2).toUInt(nullptr, 16);
            const QString target = em.captured(3);
            if (target.startsWith(QLatin1Char('['))) {
                // <0003> <0005> [<4E00> <4E05> <4E09>] gives glyphs 3, 4 and 5 these texts in
                // turn. The shorter of list and range ends the loop.
                uint g = first;
                for (auto h = hex.globalMatch(target); h.hasNext() && g <= last; ++g)
                    map.insert(g, h.next().captured(1).toUpper().toLatin1());
            } else {
                const QString start = target.mid(1, target.size() - 2);
                const uint base = start.toUInt(nullptr, 16);
                // <0010> <0012> <4E00> gives 4E00, 4E01 and 4E02, padded to the width of the first
                // text. The limit of 65536 entries also ends the loop when `last` is the largest
                // uint and g wraps round.
                for (uint g = first; g <= last && g - first < 0x10000; ++g)
                    map.insert(g, QByteArray::number(base + (g - first), 16).rightJustified(start.size(), '0').toUpper());
            }
        }
    }
    return map;
}

// The ideographs the CJK radicals stand for, where the radical has no
// compatibility form of its own (the supplement's ⻆ for 角): the ideograph
// a Chinese face draws with the radical's glyph.
const QHash<char16_t, char16_t> &radicalIdeographs()
{
    // Built once, at the first radical that needs it, because it looks up over twenty thousand
    // characters in each face.
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> t;
        QString ideographs, radicals;
        for (char16_t u = 0x4E00; u <= 0x9FFF; ++u) ideographs += QChar(u);
        for (char16_t u = 0x2E80; u <= 0x2FDF; ++u) radicals += QChar(u);
        // Every Chinese face installed: the faces of one family draw a
        // radical alike, and differ in which ideograph shares it.
        for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
            const QRawFont raw = QRawFont::fromFont(QFont(family), QFontDatabase::SimplifiedChinese);
            if (!raw.isValid()) continue;
            const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
            QHash<quint32, char16_t> byGlyph;
            // Index i is the same in both lists, one glyph for each character. Glyph 0 means the
            // face lacks the character, and of several ideographs with one glyph the lowest code
            // point stays.
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                if (glyphs[i] != 0 && !byGlyph.contains(glyphs[i])) byGlyph.insert(glyphs[i], ideographs[i].unicode());
            const QList<quint32> shared = raw.glyphIndexesForString(radicals);
            // The first family that gives an ideograph for a radical decides; later ones only fill
            // gaps.
            for (qsizetype i = 0; i < shared.size(); ++i)
                if (shared[i] != 0 && byGlyph.contains(shared[i]) && !t.contains(radicals[i].unicode()))
                    t.insert(radicals[i].unicode(), byGlyph.value(shared[i]));
        }
        return t;
    }();
    return table;
}

// The ideograph a radical stands for where a face shares their glyph (its
// compatibility form, else the one a Chinese face gives the glyph), or 0.
uint ideographOf(const QByteArray &hexText)
{
    // Four hex digits are one UTF-16 unit. Longer texts, such as ligatures or surrogate pairs, are
    // left alone.
    if (hexText.size() != 4) return 0;
    const uint u = hexText.toUInt(nullptr, 16);
    if (u < 0x2E80 || u > 0x2FDF) return 0;
    // Compatibility normalization turns the Kangxi radical U+2F8F into U+884C. A radical that it
    // leaves unchanged goes to the table from the fonts.
    const QString folded = QString(QChar(char16_t(u))).normalized(QString::NormalizationForm_KC);
    if (folded.size() == 1 && folded[0].unicode() != u) return folded[0].unicode();
    return radicalIdeographs().value(char16_t(u), 0);
}

// Writes the whole map as single bfchar entries, ranges spread out, under a two-byte code space.
// The texts go out as they stand, so they must already be hex.
QByteArray writeMap(const QMap<uint, QByteArray> &map)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const QList<uint> glyphs = map.keys();
    // The CMap format allows at most 100 entries in a section: 250 glyphs make sections of 100,
    // 100 and 50.
    for (qsizetype i = 0; i < glyphs.size(); i += 100) {
        const qsizetype n = std::min<qsizetype>(100, glyphs.size() - i);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k)
            out += '<' + QByteArray::number(glyphs[k], 16).rightJustified(4, '0').toUpper() + "> <" + map[glyphs[k]] + ">\n";
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMapResource defineresource pop\nend\nend\n";
    return out;
}

} // namespace

// The update is complete in memory before the file is opened for writing, so the returns before
// that leave the file untouched.
bool MendPdfText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray pdf = file.readAll();
    file.close();

    // A set, because several fonts may refer to the same map, which needs one revision only.
    QSet<int> maps;
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    // Latin-1 gives one character per byte, so binary data in the file cannot upset the search.
    for (auto it = toUnicode.globalMatch(QString::fromLatin1(pdf)); it.hasNext();)
        maps.insert(it.next().captured(1).toInt());
    // The revised maps, by object.
    QMap<int, QByteArray> revised;
    for (int n : std::as_const(maps)) {
        QMap<uint, QByteArray> map = readMap(streamOf(pdf, n));
        bool mended = false;
        // Only values change, which leaves the iterator valid. An answer of 0 keeps the entry, and
        // a map without any radical gets no revision.
        for (auto it = map.begin(); it != map.end(); ++it)
            if (const uint ideograph = ideographOf(it.value())) {
                it.value() = QByteArray::number(ideograph, 16).rightJustified(4, '0').toUpper();
                mended = true;
            }
        if (mended) revised.insert(n, writeMap(map));
    }
    if (revised.isEmpty()) return true;

    // The update: the revised objects, their cross-reference entries and a
    // trailer over the last one.
    const qsizetype lastXref = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    if (lastXref < 0 || trailer < 0) return false;
    static const QRegularExpression offset(QStringLiteral("startxref\\s+(\\d+)"));
    const auto om = offset.match(QString::fromLatin1(pdf.mid(lastXref, 64)));
    const qsizetype open = pdf.indexOf("<<", trailer), close = pdf.indexOf(">>", trailer);
    if (!om.hasMatch() || open < 0 || close < open) return false;
    QByteArray dict = pdf.mid(open + 2, close - open - 2);
    // The old /Prev goes because the new trailer gets its own. /Root and /Size carry over; /Size
    // still holds, as the update reuses existing object numbers.
    static const QRegularExpression prev(QStringLiteral("/Prev\\s+\\d+"));
    dict = QString::fromLatin1(dict).remove(prev).toLatin1();

    // The first revised object must begin on a line of its own, which objectAt() also requires.
    QByteArray update = pdf.endsWith('\n') ? QByteArray() : QByteArray("\n");
    QList<std::pair<int, qint64>> entries;
    for (auto it = revised.cbegin(); it != revised.cend(); ++it) {
        // Offsets count from the start of the file and are taken before the object is added: after
        // 5000 bytes ending in a newline, the first object lies at 5000.
        entries.append({it.key(), pdf.size() + update.size()});
        // Stored without a filter. /Length counts the map alone, not the newline before endstream.
        update += QByteArray::number(it.key()) + " 0 obj\n<<\n/Length " + QByteArray::number(it.value().size())
                  + "\n>>\nstream\n" + it.value() + "\nendstream\nendobj\n";
    }
    const qint64 xref = pdf.size() + update.size();
    update += "xref\n";
    // One subsection for each object, as their numbers need not be consecutive. An entry must be
    // exactly 20 bytes, so the blank before the newline is needed; offset 5000 is written
    // 0000005000.
    for (const auto &[n, at] : entries)
        update += QByteArray::number(n) + " 1\n" + QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    // /Prev leads readers to the earlier table for the objects not revised here.
    update += "trailer\n<<" + dict + "/Prev " + om.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xref)
              + "\n%%EOF\n";
    // Append mode keeps the existing bytes and puts the update at their end, where the computed
    // offsets expect it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    // QFile buffers, so a full disk may show only at the flush.
    return file.write(update) == update.size() && file.flush();
}

} // namespace platform
