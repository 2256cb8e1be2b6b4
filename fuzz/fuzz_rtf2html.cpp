// Any byte string through the RTF → HTML conversion: no crash, no hang, the
// seal div always closed, the same result twice (no state kept between
// conversions).
#include "richtext/rtf2html.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString rtf = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    richtext::RtfFault fault;
    const QString html = richtext::ConvertRtfToHtml(rtf, &fault);
    if (!html.startsWith(u"<div id=\"GZimgdiv\"") || !html.endsWith(u"</div>\r\n"))
        abort();
    if (fault && (fault.description.isEmpty() || fault.line < 0))
        abort();
    if (richtext::ConvertRtfToHtml(rtf) != html)
        abort();
    return 0;
}
