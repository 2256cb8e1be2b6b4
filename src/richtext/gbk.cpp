/*
 * Turns pairs of two-digit hex escapes into characters by table lookup. DecodeGbkText cuts a run
 * at its apostrophes, while DecodeGbkPair takes a pair already cut; both go through AppendGbkPair,
 * which reports a fault as a number that they turn into an exception. The table is shared by the
 * whole process, filled once behind a once_flag and only read afterwards, so lookups take no lock.
 */
#include "richtext/gbk.h"

#include <mutex>

namespace richtext {

namespace {
#include "gbk_table_data.inc"

constexpr int kTrailFirst = 0xA0;
constexpr int kTrailLast = 0xFE;

int cellIndex(int leadHigh, int leadLow, int trailHigh, int trailLow)
{
    // Packs the four digits in base 16, with row 0 at lead byte A0: D6 D0 gives ((3 * 16 + 6) * 16
    // + 13) * 16 + 0 = 14032. Ranges are not checked here, so callers must do that first.
    return (((leadHigh - GbkTable::kLeadHighMin) * 16 + leadLow) * 16 + trailHigh) * 16 + trailLow;
}

GbkTable &table()
{
    static GbkTable instance;
    return instance;
}

std::once_flag buildOnce;
} // namespace

GbkDecodeError::GbkDecodeError(Number number)
    : std::runtime_error("GBK decoding error " + std::to_string(int(number))), number_(number)
{
}

QString GbkDecodeError::description() const
{
    switch (number_) {
    case InvalidCall: return QStringLiteral("无效的过程调用或参数");
    case SubscriptOutOfRange: return QStringLiteral("下标越界");
    case TypeMismatch: return QStringLiteral("类型不匹配");
    }
    return QString();
}

QString GbkTable::cell(int leadHigh, int leadLow, int trailHigh, int trailLow) const
{
    if (leadHigh < kLeadHighMin || leadHigh > kLeadHighMax || leadLow < 0 || leadLow > 15
        || trailHigh < 0 || trailHigh > 15 || trailLow < 0 || trailLow > 15)
        throw GbkDecodeError(GbkDecodeError::SubscriptOutOfRange);
    const char16_t c = cells_[cellIndex(leadHigh, leadLow, trailHigh, trailLow)];
    // A zero cell becomes an empty string, not a NUL character.
    return c ? QString(QChar(c)) : QString();
}

char16_t GbkTable::at(unsigned lead, unsigned trail) const
{
    // The lower bound keeps the index from going negative. Unlike cell(), a byte out of range
    // gives 0 here, not an exception.
    if (lead < 0xA0 || lead > 0xFF || trail > 0xFF)
        return 0;
    return cells_[cellIndex(lead >> 4, lead & 15, trail >> 4, trail & 15)];
}

int GbkTable::filledCount() const
{
    int n = 0;
    for (char16_t c : cells_)
        n += c != 0;
    return n;
}

void BuildGbkTable()
{
    // A thread that arrives during the fill waits for it, so gbkTable() returns a filled table.
    std::call_once(buildOnce, [] {
        GbkTable &t = table();
        for (int lead = 0xA0; lead <= 0xFF; ++lead)
            for (int trail = kTrailFirst; trail <= kTrailLast; ++trail)
                t.cells_[cellIndex(lead >> 4, lead & 15, trail >> 4, trail & 15)] =
                    kGbkCells[lead - 0xA0][trail - kTrailFirst];
    });
}

const GbkTable &gbkTable()
{
    BuildGbkTable();
    return table();
}

qint16 HexLetterValue(QStringView letter)
{
    if (letter.size() != 1)
        return 0;
    const char16_t c = letter.front().unicode();
    return (c >= u'a' && c <= u'f') ? qint16(c - u'a' + 10) : qint16(0);
}

namespace {

// A digit other than the lead byte's high one: 0-9 below "a", else a letter.
// Returns -fault for a bad digit.
int lowDigitValue(QStringView code, bool first)
{
    if (code.isEmpty())
        return -GbkDecodeError::InvalidCall;
    // A one-character code serves as both of its digits: "d" reads as "dd".
    const char16_t c = (first ? code.front() : code.back()).unicode();
    if (c < u'a')
        return (c >= u'0' && c <= u'9') ? c - u'0' : -GbkDecodeError::TypeMismatch;
    // Letters past "f" count as 0 and raise no fault.
    return (c <= u'f') ? c - u'a' + 10 : 0;
}

// A piece is its code (at most two characters) and the text after it.
std::pair<QStringView, QStringView> splitPiece(QStringView piece)
{
    if (piece.size() > 2)
        return {piece.first(2), piece.sliced(2)};
    return {piece, QStringView()};
}

} // namespace

int AppendGbkPair(QStringView leadPiece, QStringView trailPiece, QString &out) noexcept
{
    const auto [leadCode, leadText] = splitPiece(leadPiece);
    const auto [trailCode, trailText] = splitPiece(trailPiece);
    // Valued in this order; the lead byte's high digit is checked last.
    const int leadHigh = leadCode.isEmpty() ? 0 : HexLetterValue(leadCode.first(1));
    // Faults are negative, which no digit value can be, and the first one found is returned. Lead
    // "D6" with trail "dX" therefore gives 13 for the "X", not 9 for the upper-case "D".
    const int digits[3] = {lowDigitValue(leadCode, false), lowDigitValue(trailCode, true),
                           lowDigitValue(trailCode, false)};
    for (int d : digits)
        if (d < 0)
            return -d;
    if (leadHigh < GbkTable::kLeadHighMin)
        return GbkDecodeError::SubscriptOutOfRange;
    // Nothing is appended before this point, which is how a fault leaves out unchanged. An empty
    // cell adds no character, but the plain text still follows.
    if (const char16_t c = gbkTable().at(leadHigh << 4 | digits[0], digits[1] << 4 | digits[2]))
        out += QChar(c);
    out += leadText;
    out += trailText;
    return 0;
}

QString DecodeGbkPair(QStringView leadPiece, QStringView trailPiece)
{
    QString out;
    if (const int fault = AppendGbkPair(leadPiece, trailPiece, out))
        throw GbkDecodeError(GbkDecodeError::Number(fault));
    return out;
}

QString DecodeGbkText(QStringView text)
{
    QString out;
    qsizetype pos = text.indexOf(u'\'');
    if (pos < 0)
        return out;
    // Pieces after the first apostrophe, taken two at a time.
    QStringView rest = text.sliced(pos + 1);
    while (true) {
        const qsizetype a = rest.indexOf(u'\'');
        // Plain text attached to the unpaired piece goes with it: "'d6'd0'ceabc" yields just the
        // character of d6 d0.
        if (a < 0)
            break;   // a lone last piece is dropped
        const QStringView lead = rest.first(a);
        QStringView afterLead = rest.sliced(a + 1);
        const qsizetype b = afterLead.indexOf(u'\'');
        const QStringView trail = b < 0 ? afterLead : afterLead.first(b);
        // The throw also discards the characters decoded from earlier pairs.
        if (const int fault = AppendGbkPair(lead, trail, out))
            throw GbkDecodeError(GbkDecodeError::Number(fault));
        if (b < 0)
            break;
        rest = afterLead.sliced(b + 1);
    }
    return out;
}

} // namespace richtext
