// Any text through the GBK run decoding: either a result or one of the
// numbered faults, and the throwing and non-throwing pair decoders agree.
#include "richtext/gbk.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QString out = richtext::DecodeGbkText(text);
        if (out.size() > text.size())
            abort();   // every character costs at least two apostrophes
    } catch (const richtext::GbkDecodeError &e) {
        if (e.number() != 5 && e.number() != 9 && e.number() != 13)
            abort();
    }

    // The text split once as a pair.
    const qsizetype cut = text.indexOf(u'\'');
    const QStringView lead = cut < 0 ? QStringView(text) : QStringView(text).first(cut);
    const QStringView trail = cut < 0 ? QStringView() : QStringView(text).sliced(cut + 1);
    QString appended;
    const int fault = richtext::AppendGbkPair(lead, trail, appended);
    try {
        if (richtext::DecodeGbkPair(lead, trail) != appended || fault != 0)
            abort();
    } catch (const richtext::GbkDecodeError &e) {
        if (e.number() != fault || !appended.isEmpty())
            abort();
    }
    return 0;
}
