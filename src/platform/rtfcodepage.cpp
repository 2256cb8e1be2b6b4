#include "platform/rtfcodepage.h"

#include <algorithm>
#include <iconv.h>
#include <map>
#include <mutex>

namespace platform::rtf {

namespace {

bool isDoubleByteNumber(int number)
{
    return number == 932 || number == 936 || number == 949 || number == 950;
}

// One character of `bytes` in the code page, 0 when there is none (or when
// the bytes make more than one UTF-16 unit).
char16_t convert(iconv_t cd, const char *bytes, std::size_t count)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[4];
    for (std::size_t i = 0; i < count; ++i)
        in[i] = bytes[i];
    char16_t out[4] = {};
    char *inPtr = in;
    char *outPtr = reinterpret_cast<char *>(out);
    std::size_t inLeft = count;
    std::size_t outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1) || inLeft != 0)
        return 0;
    if (sizeof out - outLeft != sizeof(char16_t))
        return 0;
    return out[0];
}

} // namespace

CodePage::CodePage(int number) : number_(number)
{
    const QByteArray name = "CP" + QByteArray::number(number);
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == iconv_t(-1)) {
        number_ = 1252;
        cd = iconv_open("UTF-16LE", "CP1252");
    }
    doubleByte_ = isDoubleByteNumber(number_);
    reverse_.assign(0x10000, 0);
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        single_[b] = b < 0x80 ? char16_t(b) : (cd == iconv_t(-1) ? char16_t(b) : convert(cd, &byte, 1));
    }
    if (doubleByte_) {
        pairs_.assign(0x10000, 0);
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                if (char16_t ch = convert(cd, pair, 2)) {
                    lead_[lead] = true;
                    pairs_[lead << 8 | trail] = ch;
                }
            }
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            if (lead_[lead])
                single_[lead] = 0;
    }
    if (cd != iconv_t(-1))
        iconv_close(cd);
    // Reverse tables: single bytes first so that they win over pairs.
    if (doubleByte_) {
        for (int i = 0xFFFF; i >= 0x8100; --i)
            if (pairs_[i])
                reverse_[pairs_[i]] = uint16_t(i);
    }
    for (int b = 255; b >= 1; --b)
        if (single_[b])
            reverse_[single_[b]] = uint16_t(b);
}

const CodePage &CodePage::get(int number)
{
    // Only the code pages RTF bodies name get a table of their own; any other
    // number reads as 1252 (so that no input can make tables without end).
    static constexpr int known[] = {437, 850, 874, 932, 936, 949, 950, 1250, 1251, 1252,
                                    1253, 1254, 1255, 1256, 1257, 1258};
    if (std::find(std::begin(known), std::end(known), number) == std::end(known))
        number = 1252;
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CodePage>> pages;
    std::lock_guard lock(mutex);
    auto it = pages.find(number);
    if (it == pages.end())
        it = pages.emplace(number, std::unique_ptr<CodePage>(new CodePage(number))).first;
    return *it->second;
}

int CodePage::forCharset(int charset, int fallback)
{
    switch (charset) {
    case 0: return 1252;      // ANSI
    case 2: return 1252;      // symbol: the bytes as they are
    case 77: return 1252;     // Mac Roman, read as ANSI
    case 128: return 932;
    case 129: return 949;
    case 130: return 949;     // Johab, read as Korean
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    default: return fallback; // 1 (default), 255 (OEM) and unknown sets
    }
}

void CodePage::decode(const unsigned char *bytes, std::size_t count, QString &out) const
{
    std::size_t i = 0;
    while (i < count) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            out.append(QChar(b));
            ++i;
        } else if (isLeadByte(b)) {
            if (i + 1 >= count)
                return; // a lead byte without its trail byte
            if (char16_t ch = pairs_[b << 8 | bytes[i + 1]]) {
                out.append(QChar(ch));
                i += 2;
            } else {
                ++i; // undefined pair: the next byte is read on its own
            }
        } else {
            if (char16_t ch = single_[b])
                out.append(QChar(ch));
            ++i;
        }
    }
}

bool CodePage::pairsCleanly(const unsigned char *bytes, std::size_t count) const
{
    if (!doubleByte_)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] < 0x80)
            continue;
        if (i + 1 >= count || bytes[i + 1] < 0x80 || !pairs_[bytes[i] << 8 | bytes[i + 1]])
            return false;
        ++i;
    }
    return true;
}

uint16_t CodePage::encode(char16_t ch) const
{
    return ch == 0 ? 0 : reverse_[ch];
}

} // namespace platform::rtf
