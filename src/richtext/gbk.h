// GBK (code page 936) decoding of the hex escapes in RTF document bodies:
// a Chinese character arrives as two escapes \'hh\'hh (lead byte, trail byte)
// and is read from one table cell.
#pragma once

#include <QString>
#include <QStringView>
#include <stdexcept>

namespace richtext {

// A decoding fault, numbered like the runtime errors of the old client:
// 5 (an empty escape), 9 (lead byte outside a0-ff, or an upper-case first
// digit), 13 (a digit that is neither 0-9 nor a lower-case letter).
class GbkDecodeError : public std::runtime_error {
public:
    enum Number { InvalidCall = 5, SubscriptOutOfRange = 9, TypeMismatch = 13 };
    explicit GbkDecodeError(Number number);
    int number() const { return number_; }
    QString description() const;

private:
    int number_;
};

// The decoding table: lead bytes A0-FF by trail bytes 00-FF, indexed by the
// four hexadecimal digits of the pair. The cells of trail bytes A0-FE hold one
// character each (9,120 cells); the others are empty.
class GbkTable {
public:
    static constexpr int kLeadHighMin = 10;   // the lead byte's high digit: a..f
    static constexpr int kLeadHighMax = 15;
    static constexpr int kCellCount = 6 * 16 * 16 * 16;

    // The cell's text: one character, or empty. Throws GbkDecodeError(9)
    // when a digit is outside its range.
    QString cell(int leadHigh, int leadLow, int trailHigh, int trailLow) const;
    // The character of a byte pair, 0 for an empty cell or a lead byte below A0.
    char16_t at(unsigned lead, unsigned trail) const;
    // Number of cells that hold a character.
    int filledCount() const;

private:
    friend void BuildGbkTable();
    char16_t cells_[kCellCount] = {};
};

// The one table of the program. Decoding builds it on first use when the
// main window has not done so yet.
const GbkTable &gbkTable();

// Fills the table from the generated code page data. Idempotent and safe
// to call from any thread; the main window calls it while it loads.
void BuildGbkTable();

// "a".."f" -> 10..15; any other text (upper case, digits, longer or empty
// text) -> 0.
qint16 HexLetterValue(QStringView letter);

// One pair of escapes without their apostrophes: the lead piece ("d6") and
// the trail piece ("d0" or "d0" followed by plain text). Returns the pair's
// character (nothing for an empty cell) followed by the text after the trail
// byte's two digits. A lead piece longer than two characters keeps its text
// after the two digits too (it follows the character). Throws GbkDecodeError.
QString DecodeGbkPair(QStringView leadPiece, QStringView trailPiece);

// The same without exceptions: appends the result to out and returns 0, or
// returns the fault number (5, 9 or 13) and leaves out unchanged.
int AppendGbkPair(QStringView leadPiece, QStringView trailPiece, QString &out) noexcept;

// A run of escapes with the backslashes removed, e.g. "'d6'd0'ce'c4abc" ->
// "中文abc". Text before the first apostrophe and an unpaired last escape are
// dropped. Throws GbkDecodeError at the first faulty pair.
QString DecodeGbkText(QStringView text);

} // namespace richtext
