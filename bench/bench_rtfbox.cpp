// The rich-text box's RTF reader and writer on generated Chinese bodies with
// tables (1 MB and 5 MB of RTF; 50 MB for the reader alone), and the whole
// box round (RTF into the text document and back out) on 1 MB. Throughput is
// in characters of RTF, which is ASCII: bytes of the RTF file.
#include "cold_cache.h"
#include "platform/richtextbox.h"
#include "platform/rtfcodepage.h"
#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"

#include <benchmark/benchmark.h>
#include <map>

namespace rtf = platform::rtf;

namespace {

// A body of paragraphs of Chinese text in a few formats, with a three-row,
// four-cell table after every twenty paragraphs, written until the RTF has
// about `size` characters.
const QString &generatedRtf(qsizetype size)
{
    static std::map<qsizetype, QString> cache;
    QString &text = cache[size];
    if (!text.isEmpty())
        return text;
    const rtf::CodePage &gbk = rtf::CodePage::get(936);
    unsigned next = 0;
    const auto chinese = [&](int count) {
        QString s;
        for (int i = 0; i < count; ++i, ++next) {
            // GB2312 level-one characters B0A1..D7FE
            const unsigned char pair[2] = {static_cast<unsigned char>(0xB0 + (next / 94) % 40),
                                           static_cast<unsigned char>(0xA1 + next % 94)};
            gbk.decode(pair, 2, s);
            if (i % 17 == 16)
                s += QStringLiteral("，abc 123。");
        }
        return s;
    };
    rtf::CharFormat plain, bold, red;
    bold.bold = true;
    red.color = QColor(255, 0, 0);
    red.font = QStringLiteral("黑体");
    red.sizeHalfPoints = 28;
    rtf::Document d;
    // Grow the model in steps and write it until it is big enough.
    for (int step = 0; text.size() < size; ++step) {
        for (int para = 0; para < 200; ++para) {
            if (para % 20 == 19) {
                rtf::Row row;
                for (int c = 0; c < 4; ++c)
                    row.cells.append(rtf::Cell{2000 * (c + 1), {rtf::Paragraph{{}, {rtf::Run{chinese(6), plain, {}}}}}});
                for (int r = 0; r < 3; ++r)
                    d.blocks.append(rtf::Block{{}, row});
                continue;
            }
            rtf::Paragraph p;
            p.format.align = para % 7 == 0 ? rtf::Align::Center : rtf::Align::Left;
            p.format.firstLineTwips = 420;
            p.runs = {rtf::Run{chinese(40), plain, {}}, rtf::Run{chinese(8), bold, {}},
                      rtf::Run{chinese(30), red, {}}};
            d.blocks.append(rtf::Block{p, {}});
        }
        text = rtf::write(d);
    }
    return text;
}

void setBytes(benchmark::State &state, const QString &rtfText)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * rtfText.size());
    state.counters["rtf_MB"] = double(rtfText.size()) / 1e6;
}

void BM_ReadRtf(benchmark::State &state)
{
    const QString &text = generatedRtf(state.range(0) << 20);
    for (auto _ : Runs(state)) {
        rtf::Document d = rtf::read(text);
        benchmark::DoNotOptimize(d);
    }
    setBytes(state, text);
}

void BM_WriteRtf(benchmark::State &state)
{
    const QString &text = generatedRtf(state.range(0) << 20);
    const rtf::Document d = rtf::read(text);
    for (auto _ : Runs(state)) {
        QString out = rtf::write(d);
        benchmark::DoNotOptimize(out);
    }
    setBytes(state, text);
}

// RTF into the box (reader and text document) and out again (text document
// and writer).
void BM_BoxSetTextRTF(benchmark::State &state)
{
    const QString &text = generatedRtf(state.range(0) << 20);
    platform::RichTextBox box;
    for (auto _ : Runs(state))
        box.setTextRTF(text);
    setBytes(state, text);
}

void BM_BoxTextRTF(benchmark::State &state)
{
    const QString &text = generatedRtf(state.range(0) << 20);
    platform::RichTextBox box;
    box.setTextRTF(text);
    for (auto _ : Runs(state)) {
        QString out = box.TextRTF();
        benchmark::DoNotOptimize(out);
    }
    setBytes(state, text);
}

} // namespace

BENCHMARK(BM_ReadRtf)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRtf)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRtf)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxSetTextRTF)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxTextRTF)->Arg(1)->Unit(benchmark::kMillisecond);
