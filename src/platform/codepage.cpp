#include "platform/codepage.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

// Converts with glibc's iconv; where the input cannot be converted, writes
// '?' and skips `skip(input position)` bytes of input.
template <typename Skip>
QByteArray iconvConvert(const char *to, const char *from, const QByteArray &input, Skip skip)
{
    QByteArray out;
    if (input.isEmpty()) return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return out;
    out.resize(input.size() * 2 + 16);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = size_t(input.size());
    size_t used = 0;
    while (inLeft > 0) {
        char *dst = out.data() + used;
        size_t outLeft = size_t(out.size()) - used;
        const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = size_t(out.size()) - outLeft;
        if (rc != size_t(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ (cannot convert here) or EINVAL (cut off at the end).
        if (size_t(out.size()) - used < 1) out.resize(out.size() * 2);
        out[qsizetype(used++)] = '?';
        const size_t n = errno == EINVAL ? inLeft : std::min(inLeft, skip(in, inLeft));
        in += n;
        inLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.resize(qsizetype(used));
    return out;
}

} // namespace

QByteArray toAnsi(const QString &text)
{
    // Skip one whole UTF-8 character.
    return iconvConvert("CP936", "UTF-8", text.toUtf8(), [](const char *p, size_t left) -> size_t {
        const unsigned char lead = static_cast<unsigned char>(*p);
        size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        return std::min(n, left);
    });
}

QString fromAnsi(const QByteArray &bytes)
{
    return QString::fromUtf8(iconvConvert("UTF-8", "CP936", bytes, [](const char *, size_t) -> size_t { return 1; }));
}

} // namespace platform
