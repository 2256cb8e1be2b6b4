// Any byte string through the RTF reader of the rich-text box (as bytes of a
// file and as text): no crash, no hang. What was read, written and read again
// gives the same RTF, and the RTF-to-HTML conversion reads the writer's
// output without a fault.
#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"
#include "richtext/rtf2html.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace rtf = platform::rtf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const rtf::Document documents[] = {rtf::read(bytes), rtf::read(QString::fromUtf8(bytes))};
    for (const rtf::Document &d : documents) {
        const QString once = rtf::write(d);
        const QString twice = rtf::write(rtf::read(once));
        if (twice != once) {
            if (getenv("FUZZ_RTF_SHOW"))
                fprintf(stderr, "once:\n%s\ntwice:\n%s\n", once.toUtf8().constData(), twice.toUtf8().constData());
            abort();
        }
        richtext::RtfFault fault;
        richtext::ConvertRtfToHtml(once, &fault);
        if (fault)
            abort();
    }
    return 0;
}
