// RTF → HTML conversion of generated Chinese document bodies with tables.
// Budget: linear in the body's size (50 MB in under 11 × the time of 5 MB),
// a body on one line at least as fast as one of many lines, every body at
// 50 MB/s or more.
//
// Figures (Release, median of 3, MB = 2^20 characters of the body, on a
// shared 8-core machine under load from other builds):
//                      1 MB      5 MB      50 MB     5 MB on one line   50 MB / 5 MB
//   before             61 MB/s   61 MB/s   31 MB/s   16 MB/s            19.6 ×
//   after              90 MB/s   89 MB/s   82 MB/s   90 MB/s            10.7 ×
// The 50 MB body's output (120 MB) does not fit in the processor's cache, so its figure
// moves with the load on the machine's memory more than the others: runs
// under heavier load gave 62–69 MB/s for it (11.8–14 × the 5 MB time).
#include "cold_cache.h"
#include "richtext/gbk.h"
#include "richtext/rtf2html.h"

#include <benchmark/benchmark.h>

namespace {

// A body of about `bytes` characters as the rich-text box writes it:
// paragraphs of Chinese text with formatting, and a three-row table after
// every twenty paragraphs. With oneLine, all text is one paragraph line.
QString generatedBody(qsizetype bytes, bool oneLine = false)
{
    QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
        "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}\r\n"
        "\\viewkind4\\uc1\\pard\\qc\\lang2052\\f0\\fs32 ");
    rtf.reserve(bytes + 4096);
    unsigned ch = 0;
    auto chinese = [&](int count) {
        for (int i = 0; i < count; ++i, ++ch) {
            // GB2312 level-one characters B0A1..D7F9
            const unsigned lead = 0xB0 + (ch / 94) % 40, trail = 0xA1 + ch % 94;
            rtf += QStringLiteral("\\'%1\\'%2").arg(lead, 2, 16).arg(trail, 2, 16);
        }
    };
    chinese(12);
    const QString lineEnd = oneLine ? QString() : QStringLiteral("\r\n");
    for (int para = 0; rtf.size() < bytes; ++para) {
        if (!oneLine && para % 20 == 19) {
            for (int row = 0; row < 3; ++row) {
                rtf += QStringLiteral("\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx4000\\cellx6000\\cellx8000\\pard\\intbl\\f0\\fs18 ");
                for (int cell = 0; cell < 4; ++cell) {
                    chinese(6);
                    rtf += cell < 3 ? QStringLiteral("\\cell ") : QStringLiteral("\\cell\\row\r\n");
                }
            }
            continue;
        }
        rtf += QStringLiteral("\\par\\pard\\f0\\fs21\\cf%1 ").arg(para % 3);
        chinese(30);
        rtf += QStringLiteral("\\b 2011\\'c4\\'ea,\\b0\\i  <note> & \\i0\\ul ");
        chinese(20);
        rtf += QStringLiteral("\\ulnone ") + lineEnd;
    }
    rtf += QStringLiteral("\r\n\\par }\r\n");
    return rtf;
}

void convert(benchmark::State &state, const QString &rtf)
{
    richtext::BuildGbkTable();
    qsizetype out = 0;
    for (auto _ : Runs(state)) {
        const QString html = richtext::ConvertRtfToHtml(rtf);
        out = html.size();
        benchmark::DoNotOptimize(html.constData());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
    state.counters["html_MB"] = double(out) / (1 << 20);
}

void BM_ConvertRtfToHtml(benchmark::State &state)
{
    convert(state, generatedBody(state.range(0) << 20));
}

void BM_ConvertRtfToHtmlOneLine(benchmark::State &state)
{
    convert(state, generatedBody(state.range(0) << 20, true));
}

} // namespace

BENCHMARK(BM_ConvertRtfToHtml)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertRtfToHtml)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConvertRtfToHtmlOneLine)->Arg(5)->Unit(benchmark::kMillisecond);
