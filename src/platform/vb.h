// Helpers with the semantics of the old Basic run-time that the screens'
// rules are written in: number parsing (Val, IsNumeric), rounding, Format,
// 1-based string functions and &HBBGGRR colour values.
#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace vb {

// ---- Numbers from text -------------------------------------------------

// The leading number of a text: blanks (spaces, tabs, line breaks) anywhere
// are skipped, reading stops at the first character that cannot continue the
// number; "&H1F" and "&O17" read hex and octal (16-bit when they fit, else
// 32-bit, as the old run-time did); an exponent is "E" or "D". No number → 0.
double Val(const QString &text);

// True when the whole text, apart from leading and trailing blanks, is one
// number: optional sign, digits with at most one decimal point (at least one
// digit), optional exponent (E/D, optional sign, digits); or "&H"/"&O" digits.
// Thousands separators are not accepted. "" and blanks only → false.
bool IsNumeric(const QString &text);
bool IsNumeric(const QVariant &value);

// The number of a text that IsNumeric accepts; 0 and *ok = false otherwise.
double CDbl(const QString &text, bool *ok = nullptr);
// CDbl of a database or control value: numbers as they are, text parsed,
// null → 0 (ok = false for a text that is not a number).
double CDbl(const QVariant &value, bool *ok = nullptr);
// Whole numbers: halves to even, as CLng/CInt did.
int64_t CLng(double value);
int64_t CLng(const QString &text, bool *ok = nullptr);

// ---- Rounding ------------------------------------------------------------
// Both round the value as its shortest 15-digit decimal reads (what the user
// sees), so 2.675 is a tie, not 2.67499999….

// Banker's rounding (halves to even) to `decimals` places: Round(2.5) = 2,
// Round(0.125, 2) = 0.12.
double Round(double value, int decimals = 0);
// Halves away from zero: RoundHalfUp(2.5) = 3, RoundHalfUp(-0.125, 2) = -0.13.
double RoundHalfUp(double value, int decimals = 0);
// The value rounded halves away from zero as fixed text with `decimals`
// places ("0.00" style, no grouping, no "-0.00").
QString FixedText(double value, int decimals = 2);

// ---- Text ----------------------------------------------------------------

// Text of a value as CStr gives it: numbers in up to 15 significant digits
// without trailing zeros ("0.3", "1E+20"), booleans "True"/"False", dates
// "yyyy-mm-dd" (with " hh:nn:ss" when there is a time), null → "".
QString CStr(const QVariant &value);
QString CStr(double value);

// Spaces only (not tabs or line breaks), like the old Trim.
QString Trim(const QString &s);
QString LTrim(const QString &s);
QString RTrim(const QString &s);

// 1-based string functions; lengths beyond the text are cut, negative
// lengths and starts below 1 are treated as 0 and 1.
QString Left(const QString &s, int length);
QString Right(const QString &s, int length);
QString Mid(const QString &s, int start);
QString Mid(const QString &s, int start, int length);
// Position (1-based) of `find` in `s` from `start`, 0 when absent; an empty
// `find` gives `start` (as InStr did).
int InStr(const QString &s, const QString &find, int start = 1);
int InStrRev(const QString &s, const QString &find);

// ---- Format ----------------------------------------------------------------

// Formats a value with a pattern of the old Format function.
// Numbers: 0 (digit always), # (digit when significant), "." , "," (grouping
// when between digit placeholders), "%" (×100), literal text, "\x" and "..."
// literals, up to three sections "positive;negative;zero". Halves are rounded
// away from zero. Named: "General Number", "Fixed", "Standard", "Percent".
// Dates and times: yyyy yy y(day of year) q m mm mmm mmmm d dd ddd dddd aaaa
// w ww h hh n nn s ss AM/PM am/pm A/P, letters in either case; "m"/"mm"
// right after an hour or right before a second means minutes; weeks begin
// on Sunday and week 1 holds 1 January. Named: "Short Date", "Long Date",
// "General Date", "Short Time", "Long Time".
// A text is formatted as a number when IsNumeric accepts it, as a date when
// the pattern is a date pattern and the text reads as a date; otherwise it
// comes back unchanged. A number with a date pattern is a day serial
// (1899-12-30 = 0). An empty pattern gives CStr. Null gives "".
QString Format(const QVariant &value, const QString &pattern = QString());
QString Format(double value, const QString &pattern);
QString Format(const QDateTime &value, const QString &pattern);
QString Format(const QDate &value, const QString &pattern);

// Reads a date or date-time text the way the screens hand them over:
// "yyyy-m-d", "yyyy/m/d", "yyyymmdd", optionally followed by " h:n[:s]"
// (or "T"); invalid → an invalid QDateTime.
QDateTime parseDateTime(const QString &text);

// ---- Colours ---------------------------------------------------------------

// The old colour values: &HBBGGRR, or a system colour &H800000nn.
QColor colorFromVb(int64_t value);
int64_t colorToVb(const QColor &c);
// RGB(r, g, b) = r + 256·g + 65536·b, each clamped to 0…255.
int64_t RGB(int r, int g, int b);
// The sixteen QBColor colours (0 black … 15 bright white).
int64_t QBColor(int index);

constexpr int64_t vbBlack = 0x000000;
constexpr int64_t vbRed = 0x0000FF;
constexpr int64_t vbGreen = 0x00FF00;
constexpr int64_t vbYellow = 0x00FFFF;
constexpr int64_t vbBlue = 0xFF0000;
constexpr int64_t vbMagenta = 0xFF00FF;
constexpr int64_t vbCyan = 0xFFFF00;
constexpr int64_t vbWhite = 0xFFFFFF;
// System colours.
constexpr int64_t vbButtonFace = 0x8000000F;
constexpr int64_t vbWindowBackground = 0x80000005;
constexpr int64_t vbWindowText = 0x80000008;
constexpr int64_t vbHighlight = 0x8000000D;
constexpr int64_t vbHighlightText = 0x8000000E;

} // namespace vb
