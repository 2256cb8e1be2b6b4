// Windows code pages of RTF text: the \'hh escapes of a body are bytes in the
// code page of the run's font (\fcharset) or of the document (\ansicpg).
// Tables are built once per code page from the system's iconv and then only
// read, so decoding and encoding are table look-ups.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::rtf {

class CodePage {
public:
    // The table of a Windows code page (936, 1252, ...); a code page that is
    // not one of the ANSI, OEM 437/850 or East Asian pages, or that the
    // system cannot convert, reads as 1252. Thread-safe; kept for the run.
    static const CodePage &get(int number);
    // The code page of an RTF \fcharset value, or fallback for the default
    // and unknown character sets.
    static int forCharset(int charset, int fallback);

    int number() const { return number_; }
    bool isDoubleByte() const { return doubleByte_; }
    bool isLeadByte(unsigned char b) const { return doubleByte_ && lead_[b]; }

    // Appends the text of a byte run. A lead byte with no trail byte after it
    // and pairs the code page leaves undefined give nothing; the byte after
    // an undefined lead byte is read again on its own.
    void decode(const unsigned char *bytes, std::size_t count, QString &out) const;
    // True when every byte above 0x7F is the lead byte of a defined pair
    // whose trail byte is above 0x7F too, or such a trail byte (a double-byte
    // code page only).
    bool pairsCleanly(const unsigned char *bytes, std::size_t count) const;
    // The bytes of one UTF-16 code unit: 0 when the code page has none, a
    // single byte below 0x100, or lead << 8 | trail.
    uint16_t encode(char16_t ch) const;

private:
    explicit CodePage(int number);
    int number_;
    bool doubleByte_ = false;
    bool lead_[256] = {};
    char16_t single_[256] = {};
    std::vector<char16_t> pairs_;     // (lead << 8 | trail) -> character, 0 = none
    std::vector<uint16_t> reverse_;   // character -> bytes, 0 = none
};

} // namespace platform::rtf
