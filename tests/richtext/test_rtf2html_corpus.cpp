// The converter's output on a varied corpus must stay exactly what it is: the
// fuzz regression inputs and generated bodies (every control word it knows,
// escapes good and bad, tables, one-line and LF-only bodies, cut-off bodies)
// are converted and each result's digest compared with the recorded one in
// data/rtf2html_golden.txt. Any change of output, faults included, fails.
//
// After a deliberate change of output, write the file anew with
// TAVRIN_WRITE_RTF_GOLDEN=<path> and review the difference.
#include "richtext/gbk.h"
#include "richtext/rtf2html.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Builds a fixed set of RTF bodies, converts each to HTML and compares a SHA-256 of the result
// with a stored one. corpus() reads the fuzz files in name order and adds 400 bodies from
// generated(), which depend on nothing but their seed; digest() folds the HTML and the reported
// fault into one hex string. The test looks each digest up by the body's name and can write the
// list out again. The random draws are part of the recorded data: adding, dropping or reordering
// one changes the bodies that follow from it.
QString hex2(unsigned v) { return QStringLiteral("%1").arg(v & 0xff, 2, 16, QLatin1Char('0')); }

// A random body from the pieces the rich-text box writes, and some it never
// writes.
QString generated(quint32 seed)
{
    QRandomGenerator gen(seed);
    // Gives 0 to n - 1. Draws whose order matters need statements of their own, since C++ leaves
    // the order in which the operands of + are evaluated open.
    auto pick = [&](int n) { return int(gen.bounded(n)); };
    const bool lfOnly = pick(6) == 0;
    const QString nl = lfOnly ? QStringLiteral("\n") : QStringLiteral("\r\n");
    QString s;
    // The heads differ in what the converter can lean on: a full font table, one whose single
    // entry lacks its semicolon, or no table at all. The group opened here is closed by the "\par
    // }" at the end.
    switch (pick(4)) {
    case 0:
        s += QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                            "{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fnil Courier New;}}");
        break;
    case 1:
        s += QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset134 Broken}}");
        break;
    case 2:
        s += QStringLiteral("{\\rtf1\\ansi\\deff0");
        break;
    default:
        s += QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
                            "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}}");
    }
    s += nl;
    // One body in three has no colour table, so its \cf words point at nothing. Where there is
    // one, red may reach 399 and blue is 300, both above the 255 a component can hold.
    if (pick(3) != 0)
        s += QStringLiteral("{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue255;\\red%1\\green7\\blue300;}")
                 .arg(pick(400)) + nl;
    s += QStringLiteral("\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs%1 ").arg(pick(60));
    // Some words are wrong on purpose: cf9 and f7 lie outside the tables, fs99999 is huge, and the
    // bare cf and f have no number.
    static const char *words[] = {"b",  "b0",     "i",      "i0",   "ul",  "ulnone", "strike", "strike0", "qc",
                                  "qr", "ql",     "pard",   "par",  "cf0", "cf1",    "cf2",    "cf3",     "cf9",
                                  "f0", "f1",     "f2",     "f7",   "fs18", "fs32",  "fs5",    "fs99999", "protect",
                                  "protect0", "lang2052", "tab", "cf", "f"};
    const int lines = 1 + pick(40);
    for (int l = 0; l < lines; ++l) {
        if (pick(8) == 0) {
            // A table of a few rows.
            const int rows = 1 + pick(3), cells = 1 + pick(4);
            for (int r = 0; r < rows; ++r) {
                if (r == 0 || pick(3) == 0) {
                    s += QStringLiteral("\\trowd\\trgaph108\\trleft-108");
                    // The bound is drawn anew at each test, so moving the draw out of the loop
                    // would shift the sequence. With 2 cells, c = 0 and 1 pass whatever is drawn,
                    // and c = 2 passes one time in five, giving one \cellx too many.
                    for (int c = 0; c < cells + (pick(5) == 0 ? 1 : 0); ++c)
                        s += QStringLiteral("\\cellx%1").arg((c + 1) * (500 + pick(3000)));
                }
                s += QStringLiteral("\\pard\\intbl");
                for (int c = 0; c < cells; ++c) {
                    s += pick(2) ? QStringLiteral("\\f0\\fs18 ") : QStringLiteral(" ");
                    for (int k = pick(4); k > 0; --k) {
                        // Trail byte drawn first: the order the recorded digests were made in.
                        const unsigned trail = 0xa1 + pick(94);
                        const unsigned lead = 0xb0 + pick(40);
                        s += QStringLiteral("\\'") + hex2(lead) + QStringLiteral("\\'") + hex2(trail);
                    }
                    if (pick(4) == 0)
                        s += QStringLiteral("\\qc text <%1>").arg(c);
                    s += c + 1 < cells ? QStringLiteral("\\cell ") : QStringLiteral("\\cell\\row");
                }
                s += nl;
            }
            continue;
        }
        s += pick(5) == 0 ? QStringLiteral("\\pard") : QStringLiteral("\\par");
        const int pieces = pick(12);
        for (int k = 0; k < pieces; ++k) {
            switch (pick(9)) {
            case 0:
            case 1:
                s += QStringLiteral("\\") + QLatin1String(words[pick(int(std::size(words)))]);
                break;
            case 2:
                s += QStringLiteral("\\") + QLatin1String(words[pick(int(std::size(words)))]) + QStringLiteral(" ");
                break;
            case 3:
            case 4:
                // GBK pairs, now and then a bad or unpaired escape.
                for (int n = 1 + pick(6); n > 0; --n) {
                    // Trail bytes run from 0x40 to 0xfd and so include 0x7f, which GBK does not
                    // use as a trail; lead bytes run from 0x81 to 0xfe.
                    const unsigned trail = 0x40 + pick(190);
                    const unsigned lead = 0x81 + pick(126);
                    s += QStringLiteral("\\'") + hex2(lead) + QStringLiteral("\\'") + hex2(trail);
                    if (pick(7) == 0)
                        s += QStringLiteral("x");
                }
                if (pick(5) == 0)
                    s += QStringLiteral("\\'") + hex2(pick(256));
                if (pick(9) == 0)
                    s += QStringLiteral("\\'g1");
                break;
            case 5:
                s += QStringLiteral(" plain text <tag> & 2011,  spaced  ");
                break;
            case 6:
                s += QStringLiteral("\\\\ \\{braces\\} ");
                break;
            case 7:
                s += QStringLiteral("\\par ");
                break;
            default:
                s += QStringLiteral("\\'a1\\'a1  ");
            }
        }
        if (pick(6) != 0)
            s += nl;
        if (pick(15) == 0)
            s += nl + QStringLiteral("   ") + nl;
    }
    s += QStringLiteral("\\par }") + nl;
    // The cut may fall anywhere, from an empty body to the whole one, so it can split a control
    // word or an escape.
    if (pick(5) == 0)
        s.truncate(pick(int(s.size()) + 1));
    return s;
}

// The corpus: every fuzz regression input (as the fuzzer reads it, UTF-8)
// and generated bodies.
QList<std::pair<QString, QString>> corpus()
{
    QList<std::pair<QString, QString>> all;
    QDir dir(QStringLiteral(TAVRIN_RTF_CORPUS_DIR));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    // EXPECT, not ASSERT: the ASSERT macros return without a value, which a function returning a
    // list cannot do.
    EXPECT_FALSE(names.isEmpty()) << TAVRIN_RTF_CORPUS_DIR;
    for (const QString &name : names) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        all.append({QStringLiteral("fuzz/") + name, QString::fromUtf8(f.readAll())});
    }
    for (quint32 seed = 1; seed <= 400; ++seed)
        all.append({QStringLiteral("generated/%1").arg(seed), generated(seed)});
    return all;
}

// The fault is hashed too, so a changed fault number, line or description fails even when the HTML
// is the same.
QByteArray digest(const QString &html, const RtfFault &fault)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(html.toUtf8());
    h.addData(QStringLiteral("|%1|%2|%3").arg(fault.number).arg(fault.line).arg(fault.description).toUtf8());
    return h.result().toHex();
}

TEST(RtfToHtmlCorpus, OutputStaysExactlyAsRecorded)
{
    BuildGbkTable();
    QMap<QString, QByteArray> recorded;
    QFile golden(QStringLiteral(TAVRIN_RTF_GOLDEN));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text)) << TAVRIN_RTF_GOLDEN;
    while (!golden.atEnd()) {
        // Name and digest are parted by one space. A name with a space in it would give three
        // parts and be passed over.
        const QList<QByteArray> parts = golden.readLine().trimmed().split(' ');
        if (parts.size() == 2)
            recorded.insert(QString::fromUtf8(parts[0]), parts[1]);
    }
    QByteArray written;
    const auto all = corpus();
    for (const auto &[name, rtf] : all) {
        RtfFault fault;
        // digest() takes the fault by reference and the conversion runs before its body, so it
        // sees what the conversion stored.
        const QByteArray d = digest(ConvertRtfToHtml(rtf, &fault), fault);
        written += name.toUtf8() + ' ' + d + '\n';
        // A body with no recorded digest compares against an empty value and fails under its own
        // name.
        EXPECT_EQ(recorded.value(name), d) << name.toStdString();
    }
    // Catches the reverse case, a recorded name whose input is gone from the corpus.
    EXPECT_EQ(recorded.size(), all.size());
    // Writing comes after the comparisons, so a run that writes new digests still fails on the old
    // ones.
    if (const QByteArray out = qgetenv("TAVRIN_WRITE_RTF_GOLDEN"); !out.isEmpty()) {
        QFile f(QString::fromLocal8Bit(out));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(written);
    }
}

} // namespace
