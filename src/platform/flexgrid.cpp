#include "platform/flexgrid.h"

#include "platform/itemtips.h"
#include "platform/vb.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace platform {

namespace {

Qt::Alignment qtAlignment(int flex, const QString &text)
{
    switch (flex) {
    case FlexGrid::flexAlignLeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case FlexGrid::flexAlignLeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case FlexGrid::flexAlignLeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case FlexGrid::flexAlignCenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case FlexGrid::flexAlignCenterCenter: return Qt::AlignCenter;
    case FlexGrid::flexAlignCenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case FlexGrid::flexAlignRightTop: return Qt::AlignRight | Qt::AlignTop;
    case FlexGrid::flexAlignRightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case FlexGrid::flexAlignRightBottom: return Qt::AlignRight | Qt::AlignBottom;
    default:   // general: numbers to the right, text to the left
        return (vb::IsNumeric(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
}

constexpr int CellMarginPx = 4;   // text padding that FormatString widths allow for

// The old grid's index -1 means every row or column: `f` runs for `index`,
// or for each of 0 … count − 1 when it is -1; an index outside is ignored.
template <typename F>
void forIndex(int index, int count, F &&f)
{
    if (index == -1) {
        for (int i = 0; i < count; ++i) f(i);
    } else if (index >= 0 && index < count) {
        f(index);
    }
}

// A row height or column width in twips: the twips last set, while the
// section still has the pixel size they gave; else the pixels converted.
int sectionTwips(int setTwips, int setPx, int px, int (*toTwips)(int))
{
    return setPx >= 0 && setPx == px ? setTwips : toTwips(px);
}

// Runs `change` with the view's own moves of its current cell not followed.
template <class Change>
void unfollowed(bool &syncing, Change change)
{
    const QScopedValueRollback guard(syncing, true);
    change();
}

// A cell's own formats; cells without any share format 0 (none). A format
// may be shared by many cells (a column's picture after a fill): it is copied
// before one of them changes it.
struct CellFormat {
    QColor fore, back;
    std::optional<QFont> font;   // unset: the grid's (a QFont made per format costs a lookup of the application's)
    int align = -1;
    QPixmap picture;
    quint32 refs = 0;
    bool empty() const { return !fore.isValid() && !back.isValid() && !font && align < 0 && picture.isNull(); }
};

struct RowInfo {
    QVariant data;
    int twips = -1, px = -1;   // the height as set, and the pixels it gave
    bool merge = false;
};

struct ColInfo {
    QVariant data;
    int align = FlexGrid::flexAlignGeneral;
    int fixedAlign = -1;
    int twips = -1, px = -1;
    // The pixels the column's widest value needs: the column is drawn at
    // least that wide, whatever width it was given.
    int valuePx = 0;
    bool merge = false;
};

// What a character is to a value (a number, amount, count, date or time,
// or a range of them): 2 a digit, 1 another character values are written
// with, 0 none.
inline int valueCharKind(char16_t u)
{
    static constexpr auto ascii = [] {
        std::array<quint8, 128> t{};
        for (char c = '0'; c <= '9'; ++c) t[size_t(c)] = 2;
        for (char c : {' ', ',', '.', ':', '-', '+', '/', '%', '(', ')', '~', '\n'}) t[size_t(c)] = 1;
        return t;
    }();
    if (u < 128) return ascii[u];
    switch (u) {
    case u'\u00A5': case u'\uFFE5':
    case u'年': case u'月': case u'日': case u'时': case u'分': case u'秒': case u'至':
        return 1;
    default:
        return 0;
    }
}

// Whether a cell's text is a value that a cut would turn into another:
// digits and the characters values are written with, at least one digit.
bool isValueText(QStringView text)
{
    bool digit = false;
    for (QChar ch : text) {
        const int k = valueCharKind(ch.unicode());
        if (k == 0) return false;
        digit = digit || k == 2;
    }
    return digit;
}

// Character advances of one font in 1/64 pixel (the units text layout adds
// them up in), measured once each, in pages of 256 characters made on first
// use. A line's advances added up and rounded give its width as drawn, or a
// little more where the font kerns a pair; characters whose advances do not
// add up (controls, combining marks, format characters, surrogates, the
// shaped scripts) make the text count as unknown.
class TextAdvances {
public:
    static constexpr qint64 kUnknown = -1;

    explicit TextAdvances(const QFont &font)
        : m_font(font), m_metrics(font),
          m_adds(font.letterSpacing() == 0 && font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase)
    {
    }
    const QFont &font() const { return m_font; }

    // The widest line of `text`, in 1/64 pixel, or kUnknown.
    qint64 widestLine(QStringView text)
    {
        qint64 widest = 0, line = 0;
        for (QChar ch : text) {
            if (ch == QLatin1Char('\n')) {
                widest = std::max(widest, line);
                line = 0;
                continue;
            }
            const qint32 a = advance(ch.unicode());
            if (a < 0) return kUnknown;
            line += a;
        }
        return std::max(widest, line);
    }
    // The same for a value's text (isValueText); kNotValue for another text.
    static constexpr qint64 kNotValue = -2;
    qint64 widestValueLine(QStringView text)
    {
        qint64 widest = 0, line = 0;
        bool digit = false, known = true;
        for (QChar ch : text) {
            const char16_t u = ch.unicode();
            const int k = valueCharKind(u);
            if (k == 0) return kNotValue;
            digit = digit || k == 2;
            if (u == u'\n') {
                widest = std::max(widest, line);
                line = 0;
                continue;
            }
            if (!known) continue;
            const qint32 a = advance(u);
            if (a < 0) known = false;
            else line += a;
        }
        if (!digit) return kNotValue;
        return known ? std::max(widest, line) : kUnknown;
    }
    // The same for the `n` characters at `p`: ASCII characters through a
    // table made once, runs of digits four at a time where the font's
    // digits are all as wide, others as above.
    qint64 widestValueLine(const char16_t *p, qsizetype n)
    {
        if (!m_tableMade) makeValueTable();
        qint64 widest = 0, line = 0;
        qint32 seen = 0;
        qsizetype i = 0;
        // One character through the table: false where the text is no value
        // or must be measured as the slower path does (`out` says which).
        qint64 out = 0;
        const auto one = [&](char16_t u) {
            if (u >= 128) {
                out = valueCharKind(u) == 0 ? kNotValue : widestValueLine(QStringView(p, n));
                return false;
            }
            const qint32 e = m_table[u];
            if (e >= 0) {
                line += e >> 1;
                seen |= e;
            } else if (e == kNotValueChar) {
                out = kNotValue;
                return false;
            } else if (e == kLineChar) {
                widest = std::max(widest, line);
                line = 0;
            } else {
                out = widestValueLine(QStringView(p, n));
                return false;
            }
            return true;
        };
        if (m_digit >= 0 && n >= 4) {
            constexpr quint64 kHigh = 0xFF80FF80FF80FF80ull, kBit = 0x0080008000800080ull;
            const auto digits = [p](qsizetype at) {
                quint64 x;
                std::memcpy(&x, p + at, sizeof x);
                // Each character: below 128, at least '0', not past '9'.
                const quint64 from0 = x + 0x0050005000500050ull, past9 = x + 0x0046004600460046ull;
                return !(x & kHigh) && (from0 & ~past9 & kBit) == kBit;
            };
            // Digits alone (the last four looked at overlap the ones before).
            qsizetype at = 0;
            while (at + 4 < n && digits(at)) at += 4;
            if (at + 4 >= n && digits(n - 4))
                return qint64(n) * m_digit;
            // Else the runs of four digits before the first other character.
            for (; i + 4 <= n && digits(i); i += 4) {
                line += 4 * qint64(m_digit);
                seen = 1;
            }
        }
        for (; i < n; ++i)
            if (!one(p[i])) return out;
        if (!(seen & 1)) return kNotValue;
        return std::max(widest, line);
    }

    // The widest line of `text` measured whole, in pixels.
    int measure(QStringView text) const
    {
        QFontMetrics fm(m_font);
        int widest = 0;
        for (QStringView line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, fm.horizontalAdvance(line.toString()));
        return widest;
    }

private:
    static constexpr qint32 kNotMeasured = std::numeric_limits<qint32>::min();
    // The table's entries besides an advance (shifted left once, the low
    // bit set for a digit): a character values are not written with, a
    // line break, a character whose advance does not add up.
    static constexpr qint32 kNotValueChar = -1, kLineChar = -2, kUnknownChar = -3;

    void makeValueTable()
    {
        for (char16_t u = 0; u < 128; ++u) {
            const int k = valueCharKind(u);
            if (k == 0) {
                m_table[u] = kNotValueChar;
            } else if (u == u'\n') {
                m_table[u] = kLineChar;
            } else {
                const qint32 a = advance(u);
                m_table[u] = a < 0 ? kUnknownChar : (a << 1) | (k == 2 ? 1 : 0);
            }
        }
        m_digit = m_table[u'0'] >> 1;
        for (char16_t u = u'1'; u <= u'9'; ++u)
            if (m_table[u] != m_table[u'0'] || m_table[u] < 0) m_digit = -1;
        m_tableMade = true;
    }

    bool addsUp(char16_t ch) const
    {
        if (!m_adds || ch < 0x20 || QChar::isSurrogate(ch)) return false;
        if ((ch >= 0x0590 && ch < 0x1E00) || (ch >= 0xFB1D && ch < 0xFE00) || (ch >= 0xFE70 && ch < 0xFF00)) return false;
        switch (QChar::category(char32_t(ch))) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
            return false;
        default:
            return true;
        }
    }
    qint32 advance(char16_t ch)
    {
        auto &page = m_pages[ch >> 8];
        if (!page) {
            page = std::make_unique<qint32[]>(256);
            std::fill_n(page.get(), 256, kNotMeasured);
        }
        qint32 &a = page[ch & 0xFF];
        if (a == kNotMeasured) a = addsUp(ch) ? qint32(qRound(m_metrics.horizontalAdvance(QChar(ch)) * 64)) : -1;
        return a;
    }

    QFont m_font;
    QFontMetricsF m_metrics;
    bool m_adds;
    std::array<std::unique_ptr<qint32[]>, 256> m_pages;
    std::array<qint32, 128> m_table{};
    qint32 m_digit = -1;   // the advance of every digit, where all are as wide
    bool m_tableMade = false;
};

// `text` as a cell `room` pixels wide shows it where it does not fit: each
// line too wide cut at its end with an ellipsis (never cut silently);
// nothing where it fits whole. The characters' advances added up bound a
// line from above: only a line whose bound passes the room is measured.
std::optional<QString> cutToRoom(QStringView text, TextAdvances &advances, int room)
{
    const qint64 bound = advances.widestLine(text);
    if (bound != TextAdvances::kUnknown && int((bound + 63) >> 6) <= room)
        return std::nullopt;
    const QFontMetrics fm(advances.font());
    QStringList lines;
    bool cut = false;
    for (QStringView line : text.split(QLatin1Char('\n'))) {
        const QString whole = line.toString();
        if (fm.horizontalAdvance(whole) <= room) {
            lines << whole;
        } else {
            lines << fm.elidedText(whole, Qt::ElideRight, std::max(room, 0));
            cut = true;
        }
    }
    if (!cut)
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

// The glyphs of the characters numbers, dates and amounts are written with
// (digits, blank, ". , : - + / % ( )"), taken once per font from the text
// shaper. Where the font puts these characters side by side with their own
// advances (no kerning or ligature among them, all in the font itself), a text
// of them is drawn from the glyphs directly, at the place QPainter::drawText
// gives it, without shaping it again: most cells of a long list are such
// texts. Other texts and fonts go through drawText.
class PlainGlyphs {
public:
    // The glyphs of `font`; nullptr when its texts must be shaped.
    static const PlainGlyphs *of(const QFont &font)
    {
        static auto *cache = [] {
            auto *c = new QHash<QString, std::shared_ptr<const PlainGlyphs>>;
            // Fonts go before the application does.
            qAddPostRoutine([] { PlainGlyphs::cacheClear(); });
            return c;
        }();
        s_cache = cache;
        const QString key = font.key();
        auto it = cache->constFind(key);
        if (it == cache->constEnd())
            it = cache->insert(key, make(font));
        return it->get();
    }

    // Whether draw would draw `text` in `rect` on a device of that DPI (the
    // text whole, in one line): the test draw makes, without drawing.
    bool holds(int dpi, const QRect &rect, int flags, QStringView text) const
    {
        if (text.isEmpty() || text.size() > 64 || (flags & Qt::TextWordWrap) || dpi != m_dpi) return false;
        qreal x = 0;
        for (QChar ch : text) {
            const int slot = ch.unicode() < 128 ? m_slot[ch.unicode()] : -1;
            if (slot < 0) return false;
            x += m_advance[size_t(slot)];
        }
        return x <= rect.width() && m_height <= rect.height();
    }

    // Draws `text` in `rect` as QPainter::drawText(rect, flags, text) does;
    // false (nothing drawn) when the text is not one of these (as holds
    // says).
    bool draw(QPainter *p, const QRect &rect, int flags, QStringView text) const
    {
        if (text.isEmpty() || text.size() > 64 || (flags & Qt::TextWordWrap)) return false;
        if (!p->device() || p->device()->logicalDpiY() != m_dpi) return false;   // fonts sized for another screen
        std::array<quint32, 64> glyphs;
        std::array<QPointF, 64> positions;
        qreal x = 0, inkLeft = 0, inkRight = 0, inkTop = 0, inkBottom = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t ch = text[i].unicode();
            const int slot = ch < 128 ? m_slot[ch] : -1;
            if (slot < 0) return false;
            glyphs[size_t(i)] = m_glyph[size_t(slot)];
            positions[size_t(i)] = QPointF(x, 0);
            const QRectF &ink = m_ink[size_t(slot)];
            inkLeft = std::min(inkLeft, x + ink.left());
            inkRight = std::max(inkRight, x + ink.right());
            inkTop = std::min(inkTop, ink.top());
            inkBottom = std::max(inkBottom, ink.bottom());
            x += m_advance[size_t(slot)];
        }
        const qreal width = x, height = m_height;
        if (width > rect.width() || height > rect.height()) return false;
        qreal xoff = 0, yoff = 0;
        if (flags & Qt::AlignBottom) yoff = rect.height() - height;
        else if (flags & Qt::AlignVCenter) yoff = (rect.height() - height) / 2;
        if (flags & Qt::AlignRight) xoff = rect.width() - width;
        else if (flags & Qt::AlignHCenter) xoff = (rect.width() - width) / 2;
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setRawData(glyphs.data(), positions.data(), int(text.size()));
        const QPointF origin(rect.x() + xoff, rect.y() + yoff + m_ascent);
        // drawText clips to its rectangle; only a text whose ink (with a
        // pixel for smoothing) could leave it needs the clip.
        const QRectF ink = QRectF(QPointF(inkLeft, inkTop), QPointF(inkRight, inkBottom)).translated(origin).adjusted(-1, -1, 1, 1);
        if (QRectF(rect).contains(ink)) {
            p->drawGlyphRun(origin, run);
            return true;
        }
        p->save();
        p->setClipRect(rect, Qt::IntersectClip);
        p->drawGlyphRun(origin, run);
        p->restore();
        return true;
    }

private:
    static constexpr char16_t kChars[] = u"0123456789 .,:-+/%()";
    static constexpr int kCount = int(std::size(kChars)) - 1;
    static inline QHash<QString, std::shared_ptr<const PlainGlyphs>> *s_cache = nullptr;
    static void cacheClear()
    {
        if (s_cache) s_cache->clear();
    }

    static std::shared_ptr<const PlainGlyphs> make(const QFont &font)
    {
        if (font.underline() || font.overline() || font.strikeOut() || font.letterSpacing() != 0
            || font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase)
            return nullptr;
        auto g = std::make_shared<PlainGlyphs>();
        g->m_dpi = qRound(QFontMetricsF(font).fontDpi());
        g->m_slot.fill(-1);
        // Each character alone: its glyph and its width as a line of its own
        // (a glyph whose ink overhangs its advance makes a line wider or not
        // depending on its neighbours: such characters are shaped).
        std::array<qreal, kCount> alone{};
        for (int i = 0; i < kCount; ++i) {
            QTextLayout one(QString(QChar(kChars[i])), font);
            one.beginLayout();
            QTextLine line = one.createLine();
            line.setLineWidth(1e6);
            one.endLayout();
            const QList<QGlyphRun> runs = one.glyphRuns();
            if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1) return nullptr;
            const QRawFont raw = runs[0].rawFont();
            if (i == 0) {
                g->m_raw = raw;
                g->m_ascent = line.ascent();
                g->m_descent = line.descent();
                g->m_height = line.height();
            } else if (raw != g->m_raw || line.ascent() != g->m_ascent || line.descent() != g->m_descent) {
                return nullptr;   // drawn from a fallback font
            }
            if (runs[0].glyphIndexes()[0] == 0) return nullptr;
            g->m_glyph[size_t(i)] = runs[0].glyphIndexes()[0];
            g->m_ink[size_t(i)] = raw.boundingRect(g->m_glyph[size_t(i)]);
            alone[size_t(i)] = line.naturalTextWidth();
        }
        // Every pair side by side: a character is drawn from its glyph only
        // where the shaper moves the next glyph by the same advance after it
        // in every pair (no kerning, no ligature).
        QString pairs;
        for (int a = 0; a < kCount; ++a)
            for (int b = 0; b < kCount; ++b) pairs += QChar(kChars[a]), pairs += QChar(kChars[b]);
        QTextLayout all(pairs, font);
        all.beginLayout();
        all.createLine().setLineWidth(1e9);
        all.endLayout();
        const QList<QGlyphRun> runs = all.glyphRuns();
        if (runs.size() != 1 || runs[0].rawFont() != g->m_raw) return nullptr;
        const QList<quint32> glyphs = runs[0].glyphIndexes();
        const QList<QPointF> at = runs[0].positions();
        if (glyphs.size() != pairs.size() || at.size() != pairs.size()) return nullptr;
        auto index = [](QChar ch) { return int(std::find(kChars, kChars + kCount, ch.unicode()) - kChars); };
        std::array<qreal, kCount> advance;
        advance.fill(-1);
        std::array<bool, kCount> plain;
        plain.fill(true);
        for (qsizetype i = 0; i + 1 < pairs.size(); ++i) {
            const int k = index(pairs[i]);
            const qreal a = at[i + 1].x() - at[i].x();
            if (glyphs[i] != g->m_glyph[size_t(k)] || at[i].y() != at[0].y()) return nullptr;
            if (advance[size_t(k)] < 0) advance[size_t(k)] = a;
            else if (std::abs(advance[size_t(k)] - a) > 1.0 / 128) plain[size_t(k)] = false;
        }
        for (int k = 0; k < kCount; ++k) {
            if (!plain[size_t(k)] || advance[size_t(k)] < 0 || std::abs(alone[size_t(k)] - advance[size_t(k)]) > 1.0 / 128)
                continue;
            g->m_advance[size_t(k)] = advance[size_t(k)];
            g->m_slot[kChars[k]] = qint8(k);
        }
        return g;
    }

public:
    PlainGlyphs() = default;

private:
    QRawFont m_raw;
    qreal m_ascent = 0, m_descent = 0, m_height = 0;
    int m_dpi = 0;
    std::array<qint8, 128> m_slot{};
    std::array<quint32, kCount> m_glyph{};
    std::array<QRectF, kCount> m_ink{};   // each glyph's ink around its origin
    std::array<qreal, kCount> m_advance{};
};

} // namespace

// The cells: one character buffer holding every text side by side, and per
// cell its place in the buffer and its format number. Texts that a change
// leaves behind are collected when they are over half the buffer.
class CellStore {
public:
    // `numeric` remembers whether the text reads as a number (general
    // alignment asks at every paint): 0 not known yet, 1 no, 2 yes.
    struct Cell {
        quint32 off = 0, len = 0, fmt = 0;
        mutable quint8 numeric = 0;
    };

    int rows = 0, cols = 0;
    std::vector<Cell> cells;   // row by row
    std::vector<char16_t> chars;
    size_t garbage = 0;
    std::vector<RowInfo> rowInfo;
    std::vector<ColInfo> colInfo;
    std::vector<CellFormat> formats = std::vector<CellFormat>(1);
    std::vector<quint32> freeFormats;
    // Formats the last edits made: an edit giving a cell the same look as
    // one of them shares it (a list colouring every other row makes a
    // handful of formats, not one per cell).
    std::array<quint32, 4> recentFormats{};
    unsigned nextRecent = 0;

    bool contains(int r, int c) const { return r >= 0 && c >= 0 && r < rows && c < cols; }
    Cell &at(int r, int c) { return cells[size_t(r) * size_t(cols) + size_t(c)]; }
    const Cell &at(int r, int c) const { return cells[size_t(r) * size_t(cols) + size_t(c)]; }
    QStringView view(int r, int c) const
    {
        const Cell &x = at(r, c);
        return QStringView(chars.data() + x.off, qsizetype(x.len));
    }
    QString text(int r, int c) const { return view(r, c).toString(); }

    quint32 append(QStringView t)
    {
        const quint32 off = quint32(chars.size());
        chars.insert(chars.end(), t.utf16(), t.utf16() + t.size());
        return off;
    }

    void setText(int r, int c, QStringView t)
    {
        Cell &x = at(r, c);
        x.numeric = 0;
        if (size_t(t.size()) <= x.len) {
            std::copy(t.utf16(), t.utf16() + t.size(), chars.begin() + x.off);
            garbage += x.len - size_t(t.size());
            x.len = quint32(t.size());
            return;
        }
        garbage += x.len;
        x.off = append(t);
        x.len = quint32(t.size());
        maybeCompact();
    }

    void maybeCompact()
    {
        if (garbage < 65536 || garbage * 2 < chars.size()) return;
        std::vector<char16_t> next;
        next.reserve(chars.size() - garbage);
        for (Cell &x : cells) {
            const quint32 off = quint32(next.size());
            next.insert(next.end(), chars.begin() + x.off, chars.begin() + x.off + x.len);
            x.off = off;
        }
        chars.swap(next);
        garbage = 0;
    }

    const CellFormat *format(int r, int c) const
    {
        const quint32 f = at(r, c).fmt;
        return f ? &formats[f] : nullptr;
    }

    void release(quint32 f)
    {
        if (f == 0 || --formats[f].refs > 0) return;
        formats[f] = CellFormat();
        freeFormats.push_back(f);
    }

    quint32 addFormat(CellFormat f, quint32 refs)
    {
        f.refs = refs;
        if (!freeFormats.empty()) {
            const quint32 i = freeFormats.back();
            freeFormats.pop_back();
            formats[i] = std::move(f);
            return i;
        }
        formats.push_back(std::move(f));
        return quint32(formats.size() - 1);
    }

    // Changes the cell's own format (copied first when shared); a format
    // left empty is dropped.
    template <class Edit>
    void editFormat(int r, int c, Edit edit)
    {
        Cell &x = at(r, c);
        CellFormat f = x.fmt ? formats[x.fmt] : CellFormat();
        edit(f);
        if (x.fmt && formats[x.fmt].refs == 1) {
            if (f.empty()) {
                release(x.fmt);
                x.fmt = 0;
            } else {
                f.refs = 1;
                formats[x.fmt] = std::move(f);
            }
            return;
        }
        release(x.fmt);
        x.fmt = f.empty() ? 0 : shareOrAdd(std::move(f));
    }

    // The same edit on every cell of rows r0…r1, columns c0…c1: the cells
    // that had one format take the one new format it gives, made once.
    template <typename Edit>
    void editFormats(int r0, int c0, int r1, int c1, Edit edit)
    {
        std::vector<std::pair<quint32, quint32>> made; // a format before the edit, and after
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                Cell &x = at(r, c);
                const quint32 before = x.fmt;
                const auto it = std::find_if(made.begin(), made.end(), [&](const auto &m) { return m.first == before; });
                if (it == made.end()) {
                    editFormat(r, c, edit);
                    made.emplace_back(before, x.fmt);
                    continue;
                }
                // Taken before the old one goes, which may be the same.
                if (it->second != 0) ++formats[it->second].refs;
                release(before);
                x.fmt = it->second;
            }
    }

    static bool sameLook(const CellFormat &a, const CellFormat &b)
    {
        return a.fore == b.fore && a.back == b.back && a.align == b.align && a.font == b.font
               && a.picture.cacheKey() == b.picture.cacheKey();
    }

    quint32 shareOrAdd(CellFormat f)
    {
        for (const quint32 i : recentFormats)
            if (i != 0 && i < formats.size() && formats[i].refs > 0 && sameLook(formats[i], f)) {
                ++formats[i].refs;
                return i;
            }
        const quint32 i = addFormat(std::move(f), 1);
        recentFormats[nextRecent++ % recentFormats.size()] = i;
        return i;
    }

    void dropCell(const Cell &x)
    {
        garbage += x.len;
        release(x.fmt);
    }

    void resize(int newRows, int newCols)
    {
        if (newCols != cols) {
            std::vector<Cell> next(size_t(newRows) * size_t(newCols));
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    if (r < newRows && c < newCols) next[size_t(r) * size_t(newCols) + size_t(c)] = at(r, c);
                    else dropCell(at(r, c));
                }
            cells.swap(next);
        } else {
            for (int r = newRows; r < rows; ++r)
                for (int c = 0; c < cols; ++c) dropCell(at(r, c));
            cells.resize(size_t(newRows) * size_t(newCols));
        }
        rowInfo.resize(size_t(newRows));
        colInfo.resize(size_t(newCols));
        rows = newRows;
        cols = newCols;
        maybeCompact();
    }

    void insertRow(int r)
    {
        cells.insert(cells.begin() + qsizetype(r) * cols, size_t(cols), Cell());
        rowInfo.insert(rowInfo.begin() + r, RowInfo());
        ++rows;
    }

    void removeRow(int r)
    {
        for (int c = 0; c < cols; ++c) dropCell(at(r, c));
        cells.erase(cells.begin() + qsizetype(r) * cols, cells.begin() + qsizetype(r + 1) * cols);
        rowInfo.erase(rowInfo.begin() + r);
        --rows;
        maybeCompact();
    }

    // Texts and formats go; the shape and the row and column settings stay.
    void clearCells()
    {
        std::fill(cells.begin(), cells.end(), Cell());
        chars.clear();
        garbage = 0;
        formats.assign(1, CellFormat());
        freeFormats.clear();
    }

    // Rows r0 … r0 + order.size() − 1 become the rows order[i] were.
    void permuteRows(int r0, const std::vector<int> &order)
    {
        std::vector<Cell> moved(order.size() * size_t(cols));
        std::vector<RowInfo> info(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            std::copy_n(cells.begin() + qsizetype(order[i]) * cols, cols, moved.begin() + qsizetype(i) * cols);
            info[i] = std::move(rowInfo[size_t(order[i])]);
        }
        std::copy(moved.begin(), moved.end(), cells.begin() + qsizetype(r0) * cols);
        std::move(info.begin(), info.end(), rowInfo.begin() + r0);
    }
};

// The model the view reads: texts and the cells' own formats. Defaults
// (the grid's font, colours and alignments) are the grid's.
class FlexGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    CellStore store;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : store.rows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : store.cols;
    }
    Qt::ItemFlags flags(const QModelIndex &) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int r = index.row(), c = index.column();
        if (!index.isValid() || !store.contains(r, c)) return QVariant();
        if (role == Qt::DisplayRole || role == Qt::EditRole) return store.text(r, c);
        const CellFormat *f = store.format(r, c);
        if (!f) return QVariant();
        switch (role) {
        case Qt::ForegroundRole: return f->fore.isValid() ? QVariant(QBrush(f->fore)) : QVariant();
        case Qt::BackgroundRole: return f->back.isValid() ? QVariant(QBrush(f->back)) : QVariant();
        case Qt::FontRole: return f->font ? QVariant(*f->font) : QVariant();
        case Qt::DecorationRole: return f->picture.isNull() ? QVariant() : QVariant(f->picture);
        default: return QVariant();
        }
    }

    // The protected announcements, for the grid.
    void beginRows(bool insert, int first, int last)
    {
        if (insert) beginInsertRows(QModelIndex(), first, last);
        else beginRemoveRows(QModelIndex(), first, last);
    }
    void endRows(bool insert)
    {
        if (insert) endInsertRows();
        else endRemoveRows();
    }
    void beginCols(bool insert, int first, int last)
    {
        if (insert) beginInsertColumns(QModelIndex(), first, last);
        else beginRemoveColumns(QModelIndex(), first, last);
    }
    void endCols(bool insert)
    {
        if (insert) endInsertColumns();
        else endRemoveColumns();
    }
};

// ---- Rows for a bulk fill -------------------------------------------------------

FlexGridRows::FlexGridRows(int cols) : m_cols(std::max(cols, 0)), m_pictures(size_t(m_cols)) {}

void FlexGridRows::reserve(int rows, int charsPerCell)
{
    m_rowData.reserve(size_t(rows));
    m_cells.reserve(size_t(rows) * size_t(m_cols));
    m_chars.reserve(size_t(rows) * size_t(m_cols) * size_t(std::max(charsPerCell, 0)));
}

void FlexGridRows::addRow(const QVariant &data)
{
    m_rowData.push_back(data);
    m_cells.resize(m_cells.size() + size_t(m_cols));
}

void FlexGridRows::setText(int col, QStringView text)
{
    if (col < 0 || col >= m_cols || m_rowData.empty()) return;
    Span &s = m_cells[(m_rowData.size() - 1) * size_t(m_cols) + size_t(col)];
    s.off = quint32(m_chars.size());
    s.len = quint32(text.size());
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
}

void FlexGridRows::appendText(int col, QStringView text)
{
    if (col < 0 || col >= m_cols || m_rowData.empty()) return;
    Span &s = m_cells[(m_rowData.size() - 1) * size_t(m_cols) + size_t(col)];
    if (s.len == 0) {
        s.off = quint32(m_chars.size());
    } else if (size_t(s.off) + s.len != m_chars.size()) {
        // Another cell was written since: the text so far moves to the end.
        const size_t from = s.off;
        s.off = quint32(m_chars.size());
        m_chars.resize(m_chars.size() + s.len);
        std::copy_n(m_chars.begin() + std::ptrdiff_t(from), s.len, m_chars.begin() + std::ptrdiff_t(s.off));
    }
    s.len += quint32(text.size());
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
}

void FlexGridRows::setColumnPicture(int col, const QPixmap &picture)
{
    if (col >= 0 && col < m_cols) m_pictures[size_t(col)] = picture;
}

QString FlexGridRows::text(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols) return QString();
    const Span &s = m_cells[size_t(row) * size_t(m_cols) + size_t(col)];
    return QStringView(m_chars.data() + s.off, qsizetype(s.len)).toString();
}

// Draws cells with the grid's alignments, the fixed background and pictures.
class FlexGridDelegate : public QStyledItemDelegate {
public:
    FlexGridDelegate(FlexGrid *grid, const FlexGridModel *model)
        : QStyledItemDelegate(grid), m_grid(grid), m_model(model),
          m_margin(grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1)
    {
    }

    // While the view paints the scrolled cells, the fixed ones are left to
    // the grid, which draws them over at their unscrolled places.
    bool skipFixed = false;
    // The text's distance from each side of its cell.
    int margin() const { return m_margin; }
    // The room a cell's text has, in the rectangle the view gives the cell:
    // the cell less the margins and the picture drawn before the text.
    QRect textRoom(const QRect &rect, const CellFormat *f, bool hasText) const
    {
        QRect textRect = rect;
        if (f && !f->picture.isNull() && hasText) {
            QSize size = f->picture.deviceIndependentSize().toSize();
            if (size.width() > rect.width() || size.height() > rect.height())
                size.scale(rect.size(), Qt::KeepAspectRatio);
            textRect.setLeft(textRect.left() + size.width() + m_margin);
        }
        return textRect.adjusted(m_margin, 0, -m_margin, 0);
    }
    // What a text too wide for a room that wide, in `font`, shows instead.
    std::optional<QString> cut(QStringView text, const QFont &font, int room) const
    {
        if (!m_advances || m_advances->font() != font) m_advances = std::make_unique<TextAdvances>(font);
        return cutToRoom(text, *m_advances, room);
    }

    // Whether paint, given a cell's rectangle `rect` on a device of that
    // DPI, draws the cell's `text` in `font` cut: a line ending in an
    // ellipsis, a word wider than a wrapped cell, or lines (of a text with
    // line breaks, or wrapped) that run past the cell's bottom. A single line
    // in a row a little lower than the font's height is read whole.
    bool drawnCut(const QRect &rect, const CellFormat *f, QStringView text, const QFont &font, bool wrap, int dpi) const
    {
        if (text.isEmpty()) return false;
        const QRect inner = textRoom(rect, f, true);
        const int flags = Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
        if (const PlainGlyphs *glyphs = PlainGlyphs::of(font); glyphs && glyphs->holds(dpi, inner, flags, text))
            return false;
        // A line is cut where it ends in an ellipsis; a wrapped one where its
        // word runs past the side (by a pixel, as a line is measured).
        if (!wrap && cut(text, font, inner.width())) return true;
        QString drawn = text.toString();
        drawn.replace(u'\n', QChar::LineSeparator);
        int lines = int(text.count(u'\n')) + 1;
        if (wrap) {
            QTextLayout layout(drawn, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            lines = 0;
            qreal widest = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(inner.width());
                widest = std::max(widest, line.naturalTextWidth());
                ++lines;
            }
            layout.endLayout();
            if (qRound(widest) > inner.width()) return true;
        }
        // Lines past the bottom: a text of more than one line only.
        return lines > 1 && QFontMetrics(font).boundingRect(inner, flags, drawn).height() > inner.height();
    }

protected:
    void initStyleOption(QStyleOptionViewItem *opt, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(opt, index);
        const int r = index.row(), c = index.column();
        opt->displayAlignment = qtAlignment(m_grid->cellAlignment(r, c), opt->text);
        opt->textElideMode = Qt::ElideNone;
        if (m_grid->isFixedCell(r, c)) {
            if (!index.data(Qt::BackgroundRole).isValid())
                opt->backgroundBrush = m_grid->BackColorFixed();
            opt->state &= ~QStyle::State_Selected;
        }
    }

    // Cells are drawn directly from the store (background, picture, text),
    // not through the style's item-view element nor the model's values: a
    // page of a long list is hundreds of cells.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CellStore &s = m_model->store;
        const int r = index.row(), c = index.column();
        if (index.model() != m_model || !s.contains(r, c)) return;
        const bool fixed = m_grid->isFixedCell(r, c);
        if (fixed && skipFixed) return;
        const CellFormat *f = s.format(r, c);
        const QStringView view = s.view(r, c);
        const QString text = QString::fromRawData(reinterpret_cast<const QChar *>(view.utf16()), view.size());
        const bool selected = !fixed && (option.state & QStyle::State_Selected);
        const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        const QRect rect = option.rect;
        if (selected)
            p->fillRect(rect, option.palette.brush(group, QPalette::Highlight));
        else if (f && f->back.isValid())
            p->fillRect(rect, f->back);
        else if (fixed)
            p->fillRect(rect, m_grid->BackColorFixed());
        const Qt::Alignment align = alignment(r, c, view);
        if (f && !f->picture.isNull()) {
            const QPixmap &pm = f->picture;
            QSize size = pm.deviceIndependentSize().toSize();
            if (size.width() > rect.width() || size.height() > rect.height())
                size.scale(rect.size(), Qt::KeepAspectRatio);
            if (text.isEmpty()) {
                // A picture without text stands where the cell's alignment puts it.
                p->drawPixmap(QStyle::alignedRect(option.direction, align, size, rect), pm);
                return;
            }
            // With text: the picture on the left, the text after it.
            const QRect inner = rect.adjusted(m_margin, 0, -m_margin, 0);
            p->drawPixmap(QStyle::alignedRect(option.direction, Qt::AlignLeft | Qt::AlignVCenter, size, inner), pm);
        }
        if (text.isEmpty())
            return;
        std::optional<QFont> ownFont;
        if (f && f->font) ownFont = f->font->resolve(option.font);
        const QFont &font = ownFont ? *ownFont : option.font;
        QColor pen;
        if (selected) pen = option.palette.color(group, QPalette::HighlightedText);
        else if (f && f->fore.isValid()) pen = f->fore;
        else pen = option.palette.color(group, QPalette::Text);
        int flags = int(align);
        if (option.features & QStyleOptionViewItem::WrapText)
            flags |= Qt::TextWordWrap;
        const QRect inner = textRoom(rect, f, true);
        if (!m_glyphsKnown || font != m_glyphsFont) {
            m_glyphsFont = font;
            m_glyphs = PlainGlyphs::of(font);
            m_glyphsKnown = true;
        }
        const PlainGlyphs *glyphs = m_glyphs;
        p->setPen(pen);
        if (glyphs && glyphs->draw(p, inner, flags, view))
            return;
        // A text too wide for its cell ends in an ellipsis.
        std::optional<QString> shorter;
        if (!(flags & Qt::TextWordWrap))
            shorter = cut(view, font, inner.width());
        QString drawn = shorter ? *shorter : text;
        p->save();
        p->setFont(font);
        // Line breaks as the item views show them.
        p->drawText(inner, flags, drawn.contains(u'\n') ? drawn.replace(u'\n', QChar::LineSeparator) : drawn);
        p->restore();
    }

private:
    // The cell's alignment; a general one is worked out from the text once.
    Qt::Alignment alignment(int r, int c, QStringView text) const
    {
        const int flex = m_grid->cellAlignment(r, c);
        if (flex != FlexGrid::flexAlignGeneral && flex >= FlexGrid::flexAlignLeftTop && flex <= FlexGrid::flexAlignRightBottom)
            return qtAlignment(flex, QString());
        const CellStore::Cell &cell = m_model->store.at(r, c);
        if (cell.numeric == 0) {
            // Digits alone are a number; anything else is read as the old grid read it.
            const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar ch) {
                return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
            });
            cell.numeric = digits || vb::IsNumeric(text.toString()) ? 2 : 1;
        }
        return (cell.numeric == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }

    FlexGrid *m_grid;
    const FlexGridModel *m_model;
    // The glyphs of the font drawn last.
    mutable QFont m_glyphsFont;
    mutable const PlainGlyphs *m_glyphs = nullptr;
    mutable bool m_glyphsKnown = false;
    // The advances of the font a text was last fitted in.
    mutable std::unique_ptr<TextAdvances> m_advances;
    int m_margin;   // the text's distance from the cell's sides, as the style keeps it
};

struct FlexGrid::Impl {
    FlexGridModel *model = nullptr;
    FlexGridDelegate *delegate = nullptr;
    int fixedRows = 1, fixedCols = 1;
    int row = 1, col = 1, rowSel = 1, colSel = 1;
    // Row/Col were put into the fixed area by code (not by clamping).
    bool rowInFixedByCode = false, colInFixedByCode = false;
    int selectionMode = flexSelectionFree;
    int mergeMode = flexMergeNever;
    bool redraw = true;
    bool syncing = false;
    // Merges: the block index of each cell (-1 = none) and the blocks.
    bool mergeDirty = false, layoutQueued = false;
    QVector<int> blockOf;
    QVector<QRect> blocks;   // x = left column, y = top row
    int blockRows = 0, blockCols = 0;
    // Word wrap: rows grow to their texts when the texts or widths change.
    bool wordWrap = false, heightsDirty = false;
    QColor fixedBack;
    int mouseRow = 0, mouseCol = 0;
    int pressRow = -1, pressCol = -1;
    bool dragging = false;
    int rowHeightMinPx = 0;
    // User resizing: allowed directions, and the border being dragged.
    int userResizing = flexResizeNone;
    int resizeCol = -1, resizeRow = -1;
    int resizeFrom = 0, resizeStartSize = 0;
    // Widths of characters in the grid's font and in the last other font a
    // width was asked in, measured once each.
    mutable std::unique_ptr<TextAdvances> advances, otherAdvances;
    TextAdvances &advancesIn(const QFont &font, const QFont &gridFont) const
    {
        std::unique_ptr<TextAdvances> &cache = font == gridFont ? advances : otherAdvances;
        if (!cache || cache->font() != font) cache = std::make_unique<TextAdvances>(font);
        return *cache;
    }

    CellStore &store() const { return model->store; }
};

// A column's widest value while its cells are read: the largest of its
// values' advances added up and the row holding it, and the width of those
// measured whole (texts whose advances do not add up, cells of a font or a
// picture of their own).
struct FlexGrid::ValueScan {
    qint64 bound = 0;
    int row = -1;
    int measured = 0;
    bool shown = false;
};

FlexGrid::FlexGrid(QWidget *parent) : QTableView(parent), d(new Impl)
{
    // The view is set up before it gets the model: with the headers hidden
    // and the sizes and modes set, the model's arrival lays the view out
    // once, without measuring header sections nobody sees.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(TwipsToPixelsX(960));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);   // the grid selects; the view only draws
    QTableView::setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setAutoScroll(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    viewport()->setMouseTracking(true);
    d->model = new FlexGridModel(this);
    d->model->store.resize(2, 2);
    setModel(d->model);
    d->fixedBack = vb::colorFromVb(vb::vbButtonFace);
    d->delegate = new FlexGridDelegate(this, d->model);
    setItemDelegate(d->delegate);
    // Its cells drawn cut show their whole text through viewportEvent.
    ShowsOwnItemTips(d->delegate);

    // Someone moved the view's current cell directly (setCurrentIndex): follow.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur) {
                if (!d->syncing && cur.isValid())
                    moveCurrent(cur.row(), cur.column(), true);
            });
    syncSelection();
}

FlexGrid::~FlexGrid()
{
    // The selection model's last signals reach nothing of ours once the
    // private data goes. The model, its selection model and the delegate are
    // children of the view and go with it, as a table widget's do: handing
    // the view an empty model first would rewire the view and both headers
    // to it only to tear them down (most of a grid's destruction).
    disconnect(selectionModel(), nullptr, this, nullptr);
    delete d;
    d = nullptr;
}

// ---- Shape -----------------------------------------------------------------

int FlexGrid::Rows() const { return d->store().rows; }

void FlexGrid::setRowCountTo(int n)
{
    const int old = d->store().rows;
    if (n == old) return;
    const bool grow = n > old;
    unfollowed(d->syncing, [&] {
        d->model->beginRows(grow, grow ? old : n, (grow ? n : old) - 1);
        d->store().resize(n, d->store().cols);
        d->model->endRows(grow);
    });
    markMergesDirty();
}

void FlexGrid::insertRowAt(int row)
{
    unfollowed(d->syncing, [&] {
        d->model->beginRows(true, row, row);
        d->store().insertRow(row);
        d->model->endRows(true);
    });
    markMergesDirty();
}

void FlexGrid::setRows(int n)
{
    setRowCountTo(std::max(n, 0));
    d->fixedRows = std::min(d->fixedRows, Rows());
    clampCurrent();
}

int FlexGrid::Cols() const { return d->store().cols; }

void FlexGrid::setCols(int n)
{
    n = std::max(n, 0);
    const int old = Cols();
    if (n != old) {
        const bool grow = n > old;
        unfollowed(d->syncing, [&] {
            d->model->beginCols(grow, grow ? old : n, (grow ? n : old) - 1);
            d->store().resize(d->store().rows, n);
            d->model->endCols(grow);
        });
        markMergesDirty();
    }
    d->fixedCols = std::min(d->fixedCols, n);
    clampCurrent();
}

int FlexGrid::FixedRows() const { return d->fixedRows; }

void FlexGrid::setFixedRows(int n)
{
    d->fixedRows = std::clamp(n, 0, Rows());
    d->rowInFixedByCode = false;
    clampCurrent();
    markMergesDirty();
    viewport()->update();
}

int FlexGrid::FixedCols() const { return d->fixedCols; }

void FlexGrid::setFixedCols(int n)
{
    d->fixedCols = std::clamp(n, 0, Cols());
    d->colInFixedByCode = false;
    clampCurrent();
    markMergesDirty();
    viewport()->update();
}

bool FlexGrid::isFixedCell(int row, int col) const
{
    return row < d->fixedRows || col < d->fixedCols;
}

void FlexGrid::clampCurrent()
{
    auto clampOne = [](int v, int fixed, int count, bool inFixedByCode) {
        if (count <= 0) return 0;
        v = std::clamp(v, 0, count - 1);
        if (v < fixed && count > fixed && !inFixedByCode) v = fixed;
        return v;
    };
    const int rows = Rows(), cols = Cols();
    d->row = clampOne(d->row, d->fixedRows, rows, d->rowInFixedByCode);
    d->col = clampOne(d->col, d->fixedCols, cols, d->colInFixedByCode);
    d->rowSel = std::clamp(d->rowSel, 0, std::max(rows - 1, 0));
    d->colSel = std::clamp(d->colSel, 0, std::max(cols - 1, 0));
    if (rows <= d->fixedRows) d->rowSel = d->row;
    if (cols <= d->fixedCols) d->colSel = d->col;
    syncSelection();
}

// ---- Text ---------------------------------------------------------------------

// After texts or formats of cells changed: merges and wrapped heights follow,
// and the view repaints them unless Redraw is off (it repaints all then).
void FlexGrid::textsChanged(int row0, int col0, int row1, int col1)
{
    markMergesDirty();
    if (d->redraw && row0 <= row1 && col0 <= col1)
        Q_EMIT d->model->dataChanged(d->model->index(row0, col0), d->model->index(row1, col1));
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    return d->store().contains(row, col) ? d->store().text(row, col) : QString();
}

QStringView FlexGrid::TextView(int row, int col) const
{
    return d->store().contains(row, col) ? d->store().view(row, col) : QStringView();
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    CellStore &s = d->store();
    if (!s.contains(row, col)) return;
    if (s.view(row, col) == text) return;
    s.setText(row, col, text);
    growForValue(row, col);
    textsChanged(row, col, row, col);
}

QString FlexGrid::Text() const { return TextMatrix(d->row, d->col); }
void FlexGrid::setText(const QString &text) { setTextMatrix(d->row, d->col, text); }

void FlexGrid::AddItem(const QString &tabSeparated, int index)
{
    if (index < 0 || index > Rows()) index = Rows();
    insertRowAt(index);
    const QStringList parts = tabSeparated.split(u'\t');
    for (int c = 0; c < std::min<int>(int(parts.size()), Cols()); ++c)
        if (!parts[c].isEmpty()) {
            d->store().setText(index, c, parts[c]);
            growForValue(index, c);
        }
    textsChanged(index, 0, index, Cols() - 1);
    clampCurrent();
}

void FlexGrid::RemoveItem(int row)
{
    if (row < 0 || row >= Rows()) return;
    unfollowed(d->syncing, [&] {
        d->model->beginRows(false, row, row);
        d->store().removeRow(row);
        d->model->endRows(false);
    });
    markMergesDirty();
    d->fixedRows = std::min(d->fixedRows, Rows());
    clampCurrent();
}

void FlexGrid::Clear()
{
    CellStore &s = d->store();
    s.clearCells();
    // No text is left: no column holds a value.
    for (int c = 0; c < s.cols; ++c) {
        s.colInfo[size_t(c)].valuePx = 0;
        applyColWidth(c);
    }
    textsChanged(0, 0, Rows() - 1, Cols() - 1);
    syncSelection();
}

void FlexGrid::Fill(const FlexGridRows &rows) { fill(rows, nullptr); }

void FlexGrid::Fill(FlexGridRows &&rows)
{
    fill(rows, &rows.m_chars);
    rows = FlexGridRows(rows.cols());
}

void FlexGrid::fill(const FlexGridRows &rows, std::vector<char16_t> *owned)
{
    CellStore &s = d->store();
    const int fixed = d->fixedRows, n = rows.rows(), cols = s.cols;
    const int take = std::min(cols, rows.cols());
    TextAdvances &advances = d->advancesIn(font(), font());
    std::vector<ValueScan> scan(static_cast<size_t>(cols));
    // The body rows go and come back new: fresh heights, no hidden rows.
    unfollowed(d->syncing, [&] {
        if (s.rows > fixed) {
            d->model->beginRows(false, fixed, s.rows - 1);
            s.resize(fixed, cols);
            d->model->endRows(false);
        }
        // The fixed rows' texts first, then the rows' buffer as it is; or,
        // taking the rows' buffer over, the fixed rows' texts after it.
        std::vector<char16_t> chars;
        quint32 base = 0;
        const auto keepFixed = [&] {
            for (int r = 0; r < fixed; ++r)
                for (int c = 0; c < cols; ++c) {
                    CellStore::Cell &x = s.at(r, c);
                    const quint32 off = quint32(chars.size());
                    chars.insert(chars.end(), s.chars.begin() + x.off, s.chars.begin() + x.off + x.len);
                    x.off = off;
                }
        };
        if (owned) {
            chars = std::move(*owned);
            owned->clear();
            keepFixed();
        } else {
            chars.reserve(rows.m_chars.size() + size_t(fixed) * size_t(cols) * 8);
            keepFixed();
            base = quint32(chars.size());
            chars.insert(chars.end(), rows.m_chars.begin(), rows.m_chars.end());
        }
        s.chars.swap(chars);
        s.garbage = 0;
        if (n == 0) return;
        d->model->beginRows(true, fixed, fixed + n - 1);
        s.cells.resize(size_t(fixed + n) * size_t(cols));
        s.rowInfo.resize(size_t(fixed + n));
        s.rows = fixed + n;
        std::vector<quint32> pictures(size_t(cols), 0);
        for (int c = 0; c < take; ++c) {
            const QPixmap &pm = rows.m_pictures[size_t(c)];
            if (!pm.isNull()) {
                CellFormat f;
                f.picture = pm;
                pictures[size_t(c)] = s.addFormat(std::move(f), quint32(n));
            }
        }
        // Each body cell's value is measured as the cell is filled: the
        // columns' widest values are known when the last row is in.
        const char16_t *text = s.chars.data() + base;
        std::vector<char> shown(static_cast<size_t>(take));
        for (int c = 0; c < take; ++c) shown[size_t(c)] = !isColumnHidden(c);
        for (int i = 0; i < n; ++i) {
            const int r = fixed + i;
            s.rowInfo[size_t(r)].data = rows.m_rowData[size_t(i)];
            if (take == 0) // a grid of no columns holds rows without cells
                continue;
            CellStore::Cell *out = &s.at(r, 0);
            const FlexGridRows::Span *in = rows.m_cells.data() + size_t(i) * size_t(rows.cols());
            for (int c = 0; c < take; ++c) {
                const FlexGridRows::Span cell = in[c];
                out[c] = CellStore::Cell{base + cell.off, cell.len, pictures[size_t(c)], 0};
                if (cell.len == 0 || !shown[size_t(c)]) continue;
                ValueScan &w = scan[size_t(c)];
                const qint64 b = advances.widestValueLine(text + cell.off, qsizetype(cell.len));
                if (b == TextAdvances::kNotValue) continue;
                if (pictures[size_t(c)]) w.measured = std::max(w.measured, cellValuePx(r, c));
                else if (b == TextAdvances::kUnknown) w.measured = std::max(w.measured, valueRoomPx(advances.measure(s.view(r, c))));
                else if (b > w.bound) w.bound = b, w.row = r;
            }
        }
        d->model->endRows(true);
    });
    markMergesDirty();
    // The columns as wide as the values they hold now: the fixed rows are
    // read with what the body's held.
    fitValueWidths(-1, 0, fixed, &scan);
    clampCurrent();
    if (d->redraw) viewport()->update();
}

// ---- Sizes --------------------------------------------------------------------

int FlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= Cols() || isColumnHidden(col)) return 0;
    const ColInfo &info = d->store().colInfo[size_t(col)];
    return sectionTwips(info.twips, info.px, columnWidth(col), PixelsToTwipsX);
}

void FlexGrid::setColWidth(int col, int twips)
{
    twips = std::max(twips, 0);
    const int px = std::max(TwipsToPixelsX(twips), 1);
    forIndex(col, Cols(), [&](int i) {
        const bool wasHidden = isColumnHidden(i);
        setColumnHidden(i, twips == 0);
        if (twips == 0) return;
        ColInfo &info = d->store().colInfo[size_t(i)];
        info.twips = twips;
        info.px = px;
        // A column shown again has its values measured again.
        if (wasHidden) fitValueWidths(i);
        else applyColWidth(i);
    });
    if (d->wordWrap) markMergesDirty();
}

int FlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= Rows() || isRowHidden(row)) return 0;
    ensureRowHeights();
    const RowInfo &info = d->store().rowInfo[size_t(row)];
    return sectionTwips(info.twips, info.px, rowHeight(row), PixelsToTwipsY);
}

void FlexGrid::setRowHeight(int row, int twips)
{
    twips = std::max(twips, 0);
    const int px = std::max({TwipsToPixelsY(twips), d->rowHeightMinPx, 1});
    forIndex(row, Rows(), [&](int i) {
        setRowHidden(i, twips == 0);
        if (twips == 0) return;
        RowInfo &info = d->store().rowInfo[size_t(i)];
        info.twips = twips;
        info.px = px;
        QTableView::setRowHeight(i, px);
    });
    if (d->wordWrap) markMergesDirty();
}

void FlexGrid::setRowHeightMin(int twips)
{
    d->rowHeightMinPx = std::max(TwipsToPixelsY(twips), 0);
    applyDefaultRowHeight();
    for (int r = 0; r < Rows(); ++r)
        if (!isRowHidden(r) && rowHeight(r) < d->rowHeightMinPx)
            QTableView::setRowHeight(r, d->rowHeightMinPx);
    if (d->wordWrap) markMergesDirty();
}

int FlexGrid::RowHeightMin() const { return PixelsToTwipsY(d->rowHeightMinPx); }

void FlexGrid::applyDefaultRowHeight()
{
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height() + 4, d->rowHeightMinPx));
}

int FlexGrid::ColAlignment(int col) const
{
    return col >= 0 && col < Cols() ? d->store().colInfo[size_t(col)].align : int(flexAlignGeneral);
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    forIndex(col, Cols(), [&](int i) { d->store().colInfo[size_t(i)].align = alignment; });
    viewport()->update();
}

int FlexGrid::ColAlignmentFixed(int col) const
{
    if (col < 0 || col >= Cols()) return flexAlignGeneral;
    const int a = d->store().colInfo[size_t(col)].fixedAlign;
    return a >= 0 ? a : ColAlignment(col);
}

void FlexGrid::setColAlignmentFixed(int col, int alignment)
{
    forIndex(col, Cols(), [&](int i) { d->store().colInfo[size_t(i)].fixedAlign = alignment; });
    viewport()->update();
}

int FlexGrid::widestText(int col, int fromRow) const { return widestText(col, font(), fromRow); }

int FlexGrid::widestText(int col, const QFont &font, int fromRow) const
{
    const CellStore &s = d->store();
    if (col < 0 || col >= s.cols) return 0;
    TextAdvances &advances = d->advancesIn(font, this->font());
    // Each text's advances added up bound its width from above; the widest
    // is measured whole, then any other whose bound still passes the widest
    // measured so far (a kerned text measures narrower than its bound).
    // A cell of a font of its own is measured in it (resolved against
    // `font`, as it is drawn against the grid's), a picture before a text
    // counts with the room the text leaves it.
    const int first = std::max(fromRow, 0);
    std::vector<qint64> bounds(size_t(std::max(s.rows - first, 0)));
    qint64 top = 0;
    int topRow = -1, own = 0;
    for (int r = first; r < s.rows; ++r) {
        const QStringView text = s.view(r, col);
        if (text.isEmpty()) continue;
        if (const CellFormat *f = s.at(r, col).fmt ? s.format(r, col) : nullptr; f && (f->font || !f->picture.isNull())) {
            int px = f->font ? TextAdvances(f->font->resolve(font)).measure(text) : advances.measure(text);
            if (!f->picture.isNull()) px += f->picture.deviceIndependentSize().toSize().width() + d->delegate->margin();
            own = std::max(own, px);
            continue;
        }
        const qint64 b = advances.widestLine(text);
        bounds[size_t(r - first)] = b;
        if (b > top) { top = b; topRow = r; }
    }
    int widest = std::max(own, topRow >= 0 ? advances.measure(s.view(topRow, col)) : 0);
    auto pixels = [](qint64 b) { return int((b + 32) >> 6); };
    std::vector<int> rest;
    for (int r = first; r < s.rows; ++r) {
        const qint64 b = bounds[size_t(r - first)];
        if (r != topRow && (b == TextAdvances::kUnknown || pixels(b) > widest)) rest.push_back(r);
    }
    std::sort(rest.begin(), rest.end(), [&](int a, int b) { return bounds[size_t(a - first)] > bounds[size_t(b - first)]; });
    for (int r : rest) {
        const qint64 b = bounds[size_t(r - first)];
        if (b == TextAdvances::kUnknown || pixels(b) > widest) widest = std::max(widest, advances.measure(s.view(r, col)));
    }
    return PixelsToTwipsX(widest);
}

// ---- Values shown whole ---------------------------------------------------------

bool FlexGrid::measuredAsValue(int row, int col, QStringView text) const
{
    if (text.isEmpty() || !isValueText(text)) return false;
    // A text merged across its row's cells has the room of all of them.
    const CellStore &s = d->store();
    if (d->mergeMode != flexMergeNever && s.rowInfo[size_t(row)].merge
        && ((col > 0 && s.view(row, col - 1) == text) || (col + 1 < s.cols && s.view(row, col + 1) == text)))
        return false;
    return true;
}

int FlexGrid::valueRoomPx(int px) const
{
    return px == 0 ? 0 : px + 2 * d->delegate->margin() + (showGrid() ? 1 : 0);
}

int FlexGrid::ValueWidth(int col) const
{
    if (col < 0 || col >= Cols() || isColumnHidden(col)) return 0;
    return PixelsToTwipsX(d->store().colInfo[size_t(col)].valuePx);
}

int FlexGrid::cellPaddingTwips() const { return PixelsToTwipsX(valueRoomPx(1) - 1); }

// The pixels one cell's value needs, in its own font, after its picture.
int FlexGrid::cellValuePx(int row, int col) const
{
    const CellStore &s = d->store();
    const QStringView t = s.view(row, col);
    if (!measuredAsValue(row, col, t)) return 0;
    const CellFormat *f = s.format(row, col);
    const bool picture = f && !f->picture.isNull();
    int px = 0;
    if (f && f->font) {
        px = TextAdvances(f->font->resolve(font())).measure(t);
    } else {
        // A text whose advances added up already fit needs no measuring.
        TextAdvances &a = d->advancesIn(font(), font());
        const qint64 bound = a.widestLine(t);
        if (!picture && bound != TextAdvances::kUnknown
            && valueRoomPx(int((bound + 32) >> 6)) <= s.colInfo[size_t(col)].valuePx)
            return 0;
        px = a.measure(t);
    }
    if (picture) px += f->picture.deviceIndependentSize().toSize().width() + d->delegate->margin();
    return valueRoomPx(px);
}

void FlexGrid::applyColWidth(int col)
{
    if (isColumnHidden(col)) return;
    const ColInfo &info = d->store().colInfo[size_t(col)];
    const int given = info.px >= 0 ? info.px : horizontalHeader()->defaultSectionSize();
    const int px = std::max(given, info.valuePx);
    if (columnWidth(col) != px) setColumnWidth(col, px);
}

void FlexGrid::fitValueWidths(int col) { fitValueWidths(col, 0, s_rowsEnd, nullptr); }

void FlexGrid::fitValueWidths(int col, int fromRow, int toRow, std::vector<ValueScan> *scanned)
{
    CellStore &s = d->store();
    const int first = col < 0 ? 0 : col, last = col < 0 ? s.cols - 1 : std::min(col, s.cols - 1);
    if (first > last) return;
    TextAdvances &advances = d->advancesIn(font(), font());
    const bool merging = d->mergeMode != flexMergeNever;
    std::vector<ValueScan> own;
    std::vector<ValueScan> &widest = scanned ? *scanned : own;
    widest.resize(size_t(last - first + 1));
    for (int c = first; c <= last; ++c) widest[size_t(c - first)].shown = !isColumnHidden(c);
    // Row by row, as the texts lie in the store: one pass over them.
    for (int r = std::max(fromRow, 0); r < std::min(toRow, s.rows); ++r)
        for (int c = first; c <= last; ++c) {
            ValueScan &w = widest[size_t(c - first)];
            const CellStore::Cell &cell = s.at(r, c);
            if (!w.shown || cell.len == 0) continue;
            const qint64 b = advances.widestValueLine(s.chars.data() + cell.off, qsizetype(cell.len));
            if (b == TextAdvances::kNotValue) continue;
            const QStringView t = s.view(r, c);
            if (merging && !measuredAsValue(r, c, t)) continue;
            if (const CellFormat *f = cell.fmt ? s.format(r, c) : nullptr; f && (f->font || !f->picture.isNull())) {
                w.measured = std::max(w.measured, cellValuePx(r, c));
                continue;
            }
            if (b == TextAdvances::kUnknown) w.measured = std::max(w.measured, valueRoomPx(advances.measure(t)));
            else if (b > w.bound) w.bound = b, w.row = r;
        }
    for (int c = first; c <= last; ++c) {
        const ValueScan &w = widest[size_t(c - first)];
        ColInfo &info = s.colInfo[size_t(c)];
        if (!w.shown) {
            info.valuePx = 0;
            continue;
        }
        // The widest by its advances, as drawn, or by the advances rounded up
        // where that is more (a value whose advances add up to a little more
        // is never drawn wider than they are).
        const int px = w.row < 0 ? 0 : std::max(advances.measure(s.view(w.row, c)), int((w.bound + 63) >> 6));
        info.valuePx = std::max(valueRoomPx(px), w.measured);
        applyColWidth(c);
    }
}

void FlexGrid::growForValue(int row, int col)
{
    if (!d->store().contains(row, col) || isColumnHidden(col)) return;
    ColInfo &info = d->store().colInfo[size_t(col)];
    const int px = cellValuePx(row, col);
    if (px <= info.valuePx) return;
    info.valuePx = px;
    applyColWidth(col);
}

QString FlexGrid::shownText(int row, int col) const
{
    if (!d->store().contains(row, col)) return QString();
    const QRect range = mergedRange(row, col);
    const CellStore &s = d->store();
    const QStringView text = s.view(range.y(), range.x());
    if (text.isEmpty() || d->wordWrap) return text.toString();
    QRect rect = cellRectViewport(range.y(), range.x());
    if (showGrid()) rect.adjust(0, 0, -1, -1);
    const CellFormat *f = s.format(range.y(), range.x());
    const QRect room = d->delegate->textRoom(rect, f, true);
    const QFont cellFont = f && f->font ? f->font->resolve(font()) : font();
    const std::optional<QString> cut = d->delegate->cut(text, cellFont, room.width());
    return cut ? *cut : text.toString();
}

bool FlexGrid::isTextCut(int row, int col) const
{
    const CellStore &s = d->store();
    if (!s.contains(row, col) || itemDelegate() != d->delegate) return false;
    const QRect range = mergedRange(row, col);
    const QStringView text = s.view(range.y(), range.x());
    if (text.isEmpty()) return false;
    // The rectangle the view paints the cell (its merged block) in.
    QRect rect = cellRectViewport(range.y(), range.x());
    if (showGrid()) rect.adjust(0, 0, -1, -1);
    const CellFormat *f = s.format(range.y(), range.x());
    const QFont cellFont = f && f->font ? f->font->resolve(font()) : font();
    return d->delegate->drawnCut(rect, f, text, cellFont, d->wordWrap, viewport()->logicalDpiY());
}

bool FlexGrid::viewportEvent(QEvent *e)
{
    if (e->type() != QEvent::ToolTip || itemDelegate() != d->delegate)
        return QTableView::viewportEvent(e);
    // Where the pointer rests on a cell drawn cut (fixed cells too), its
    // whole text; nothing elsewhere. Only that cell is looked at.
    const auto *help = static_cast<QHelpEvent *>(e);
    const QPoint cell = cellAtViewport(help->pos());
    if (cell.y() < 0 || !isTextCut(cell.y(), cell.x())) {
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    const QRect range = mergedRange(cell.y(), cell.x());
    // A text that reads like markup is shown as it is, not as markup.
    QToolTip::showText(help->globalPos(), PlainTextTip(d->store().text(range.y(), range.x())), viewport(),
                       cellRectViewport(range.y(), range.x()));
    return true;
}

int FlexGrid::fittedTextWidth(int col, int fromRow, int paddingTwips) const
{
    return fittedTextWidth(col, font(), fromRow, paddingTwips);
}

int FlexGrid::fittedTextWidth(int col, const QFont &font, int fromRow, int paddingTwips) const
{
    return widestText(col, font, fromRow) + std::max(paddingTwips, cellPaddingTwips());
}

void FlexGrid::fitColumnWidth(int col, int paddingTwips, int minTwips, int fromRow)
{
    if (col < 0 || col >= Cols() || isColumnHidden(col)) return;
    setColWidth(col, std::max(fittedTextWidth(col, fromRow, paddingTwips), minTwips));
}

bool FlexGrid::WordWrap() const { return d->wordWrap; }

void FlexGrid::setWordWrap(bool on)
{
    d->wordWrap = on;
    QTableView::setWordWrap(on);
    if (on) {
        d->heightsDirty = true;
        markMergesDirty();
    }
    viewport()->update();
}

void FlexGrid::ensureRowHeights() const
{
    if (!d->wordWrap || !d->heightsDirty) return;
    d->heightsDirty = false;
    const_cast<FlexGrid *>(this)->fitRowHeights(0, Rows() - 1);
}

// Each visible row of from … to as high as its tallest wrapped text, at
// least the height it was given (or the default) and RowHeightMin.
void FlexGrid::fitRowHeights(int from, int to)
{
    const CellStore &s = d->store();
    const QFont gridFont = font();
    const QFontMetrics fm(gridFont);
    TextAdvances &gridAdvances = d->advancesIn(gridFont, gridFont);
    const int base = verticalHeader()->defaultSectionSize();
    // The text room of each shown column, read once; hidden ones have none.
    constexpr int kHidden = std::numeric_limits<int>::min();
    std::vector<int> widths(size_t(std::max(s.cols, 0)), kHidden);
    for (int c = 0; c < s.cols; ++c)
        if (!isColumnHidden(c)) widths[size_t(c)] = columnWidth(c) - 2 * CellMarginPx;
    // Widths in the grid's font, each text measured once: lists repeat
    // their texts (numbers, states) down a column.
    QHash<QString, int> advances;
    for (int r = std::max(from, 0); r <= std::min(to, s.rows - 1); ++r) {
        if (isRowHidden(r)) continue;
        const RowInfo &info = s.rowInfo[size_t(r)];
        int h = std::max(info.px >= 0 ? info.px : base, d->rowHeightMinPx);
        for (int c = 0; c < s.cols; ++c) {
            const QStringView t = s.view(r, c);
            const int width = widths[size_t(c)];
            if (t.isEmpty() || width == kHidden) continue;
            const CellFormat *f = s.format(r, c);
            const bool ownFont = f && f->font;
            const bool oneLine = !t.contains(u'\n');
            // A line whose characters' advances added up fit the room fits
            // as drawn (it is never wider than that sum): no measuring.
            if (oneLine) {
                TextAdvances &a = ownFont ? d->advancesIn(*f->font, gridFont) : gridAdvances;
                const qint64 bound = a.widestLine(t);
                if (bound != TextAdvances::kUnknown && int((bound + 32) >> 6) <= width) continue;
            }
            const QFontMetrics cellFm = ownFont ? QFontMetrics(*f->font) : fm;
            if (oneLine) {
                const QString text = t.toString();
                int advance = 0;
                if (ownFont) {
                    advance = cellFm.horizontalAdvance(text);
                } else {
                    const auto known = advances.constFind(text);
                    advance = known != advances.cend() ? *known : *advances.insert(text, fm.horizontalAdvance(text));
                }
                if (advance <= width) continue;
            }
            const QRect need = cellFm.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20),
                                                   Qt::AlignLeft | Qt::TextWordWrap, t.toString());
            h = std::max(h, need.height() + 2 * 2);
        }
        if (rowHeight(r) != h) QTableView::setRowHeight(r, h);
    }
}

void FlexGrid::setFormatString(const QString &format)
{
    const qsizetype semi = format.indexOf(u';');
    const QString colPart = semi < 0 ? format : format.left(semi);
    const QString rowPart = semi < 0 ? QString() : format.mid(semi + 1);
    const QStringList cols = colPart.split(u'|');
    if (!colPart.isEmpty()) {
        setCols(int(cols.size()));
        if (Rows() == 0) setRows(1);
        const QFontMetrics fm(font());
        for (int c = 0; c < cols.size(); ++c) {
            QString s = cols[c];
            int align = -1;
            if (s.startsWith(u'<')) align = flexAlignLeftCenter;
            else if (s.startsWith(u'^')) align = flexAlignCenterCenter;
            else if (s.startsWith(u'>')) align = flexAlignRightCenter;
            if (align >= 0) {
                s.remove(0, 1);
                setColAlignment(c, align);
                setColAlignmentFixed(c, align);
            }
            setTextMatrix(0, c, vb::RTrim(s));
            setColWidth(c, PixelsToTwipsX(fm.horizontalAdvance(s) + 2 * CellMarginPx));
        }
    }
    if (!rowPart.isEmpty()) {
        const QStringList rows = rowPart.split(u'|');
        if (Rows() < d->fixedRows + rows.size()) setRows(d->fixedRows + int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            setTextMatrix(d->fixedRows + i, 0, rows[i]);
    }
}

// ---- Row and column data ------------------------------------------------------

QVariant FlexGrid::RowData(int row) const
{
    return row >= 0 && row < Rows() ? d->store().rowInfo[size_t(row)].data : QVariant();
}

void FlexGrid::setRowData(int row, const QVariant &v)
{
    if (row >= 0 && row < Rows()) d->store().rowInfo[size_t(row)].data = v;
}

QVariant FlexGrid::ColData(int col) const
{
    return col >= 0 && col < Cols() ? d->store().colInfo[size_t(col)].data : QVariant();
}

void FlexGrid::setColData(int col, const QVariant &v)
{
    if (col >= 0 && col < Cols()) d->store().colInfo[size_t(col)].data = v;
}

// ---- The table-widget names ------------------------------------------------

int FlexGrid::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
int FlexGrid::currentColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

void FlexGrid::setCurrentCell(int row, int col)
{
    if (d->store().contains(row, col)) setCurrentIndex(d->model->index(row, col));
}

QList<QTableWidgetSelectionRange> FlexGrid::selectedRanges() const
{
    QList<QTableWidgetSelectionRange> out;
    if (!selectionModel()) return out;
    for (const QItemSelectionRange &r : selectionModel()->selection())
        out.append(QTableWidgetSelectionRange(r.top(), r.left(), r.bottom(), r.right()));
    return out;
}

void FlexGrid::scrollToCell(int row, int col) { ensureCellVisible(row, col); }

// ---- Current cell and selection -------------------------------------------

int FlexGrid::Row() const { return d->row; }

void FlexGrid::setRow(int row)
{
    if (row < 0 || row >= Rows()) return;
    d->rowInFixedByCode = row < d->fixedRows;
    moveCurrent(row, d->col, true);
}

int FlexGrid::Col() const { return d->col; }

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= Cols()) return;
    d->colInFixedByCode = col < d->fixedCols;
    moveCurrent(d->row, col, true);
}

int FlexGrid::RowSel() const { return d->rowSel; }

void FlexGrid::setRowSel(int row)
{
    if (row < 0 || row >= Rows()) return;
    d->rowSel = row;
    syncSelection();
}

int FlexGrid::ColSel() const { return d->colSel; }

void FlexGrid::setColSel(int col)
{
    if (col < 0 || col >= Cols()) return;
    d->colSel = col;
    syncSelection();
}

void FlexGrid::setSelectionModeFlex(int mode)
{
    d->selectionMode = mode;
    syncSelection();
}

void FlexGrid::moveCurrent(int row, int col, bool collapse)
{
    if (row == d->row && col == d->col) {
        if (collapse) { d->rowSel = row; d->colSel = col; }
        syncSelection();
        return;
    }
    Q_EMIT LeaveCell();
    d->row = row;
    d->col = col;
    if (collapse) { d->rowSel = row; d->colSel = col; }
    syncSelection();
    Q_EMIT EnterCell();
    Q_EMIT RowColChange();
}

// Mirrors Row/Col/RowSel/ColSel into the view: its current index and the
// selected range, clipped to the non-fixed cells.
void FlexGrid::syncSelection()
{
    QItemSelectionModel *sm = selectionModel();
    if (!sm) return;
    const QScopedValueRollback guard(d->syncing, true);
    const int rows = Rows(), cols = Cols();
    if (rows == 0 || cols == 0) {
        sm->clear();
        return;
    }
    sm->setCurrentIndex(model()->index(d->row, d->col), QItemSelectionModel::NoUpdate);
    int r0 = std::min(d->row, d->rowSel), r1 = std::max(d->row, d->rowSel);
    int c0 = std::min(d->col, d->colSel), c1 = std::max(d->col, d->colSel);
    if (d->selectionMode == flexSelectionByRow) { c0 = 0; c1 = cols - 1; }
    if (d->selectionMode == flexSelectionByColumn) { r0 = 0; r1 = rows - 1; }
    r0 = std::max(r0, d->fixedRows);
    c0 = std::max(c0, d->fixedCols);
    if (r0 <= r1 && c0 <= c1 && r1 < rows && c1 < cols)
        sm->select(QItemSelection(model()->index(r0, c0), model()->index(r1, c1)),
                   QItemSelectionModel::ClearAndSelect);
    else
        sm->clearSelection();
}

int FlexGrid::fixedHeightPx() const
{
    int h = 0;
    for (int r = 0; r < std::min(d->fixedRows, Rows()); ++r)
        if (!isRowHidden(r)) h += rowHeight(r);
    return h;
}

int FlexGrid::fixedWidthPx() const
{
    int w = 0;
    for (int c = 0; c < std::min(d->fixedCols, Cols()); ++c)
        if (!isColumnHidden(c)) w += columnWidth(c);
    return w;
}

int FlexGrid::TopRow() const
{
    const int r = rowAt(fixedHeightPx());
    if (r < 0) return std::min(d->fixedRows, std::max(Rows() - 1, 0));
    return std::max(r, d->fixedRows);
}

void FlexGrid::setTopRow(int row)
{
    if (row < d->fixedRows || row >= Rows()) return;
    ensureRowHeights();
    updateGeometries();
    verticalScrollBar()->setValue(verticalHeader()->sectionPosition(row) - fixedHeightPx());
}

int FlexGrid::LeftCol() const
{
    const int c = columnAt(fixedWidthPx());
    if (c < 0) return std::min(d->fixedCols, std::max(Cols() - 1, 0));
    return std::max(c, d->fixedCols);
}

void FlexGrid::setLeftCol(int col)
{
    if (col < d->fixedCols || col >= Cols()) return;
    updateGeometries();
    horizontalScrollBar()->setValue(horizontalHeader()->sectionPosition(col) - fixedWidthPx());
}

void FlexGrid::ensureCellVisible(int row, int col)
{
    ensureRowHeights();
    updateGeometries();
    if (row >= d->fixedRows && row < Rows() && !isRowHidden(row)) {
        const int top = rowViewportPosition(row), h = rowHeight(row);
        const int fh = fixedHeightPx(), vh = viewport()->height();
        QScrollBar *sb = verticalScrollBar();
        if (top < fh) sb->setValue(sb->value() - (fh - top));
        else if (top + h > vh) sb->setValue(sb->value() + std::min(top + h - vh, top - fh));
    }
    if (col >= d->fixedCols && col < Cols() && !isColumnHidden(col)) {
        const int left = columnViewportPosition(col), w = columnWidth(col);
        const int fw = fixedWidthPx(), vw = viewport()->width();
        QScrollBar *sb = horizontalScrollBar();
        if (left < fw) sb->setValue(sb->value() - (fw - left));
        else if (left + w > vw) sb->setValue(sb->value() + std::min(left + w - vw, left - fw));
    }
}

void FlexGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid()) return;
    if (hint == PositionAtTop) setTopRow(index.row());
    else ensureCellVisible(index.row(), index.column());
}

// ---- Formats ---------------------------------------------------------------------

QColor FlexGrid::CellForeColor() const { return cellForeColor(d->row, d->col); }
void FlexGrid::setCellForeColor(const QColor &c) { setCellForeColor(d->row, d->col, c); }
QColor FlexGrid::CellBackColor() const { return cellBackColor(d->row, d->col); }
void FlexGrid::setCellBackColor(const QColor &c) { setCellBackColor(d->row, d->col, c); }
bool FlexGrid::CellFontBold() const { return cellFont(d->row, d->col).bold(); }
bool FlexGrid::CellFontUnderline() const { return cellFont(d->row, d->col).underline(); }
QString FlexGrid::CellFontName() const { return cellFont(d->row, d->col).family(); }
double FlexGrid::CellFontSize() const { return cellFont(d->row, d->col).pointSizeF(); }

void FlexGrid::setCellFontBold(bool on)
{
    QFont f = cellFont(d->row, d->col);
    f.setBold(on);
    setCellFont(d->row, d->col, f);
}

void FlexGrid::setCellFontUnderline(bool on)
{
    QFont f = cellFont(d->row, d->col);
    f.setUnderline(on);
    setCellFont(d->row, d->col, f);
}

void FlexGrid::setCellFontName(const QString &name)
{
    QFont f = cellFont(d->row, d->col);
    f.setFamily(name);
    setCellFont(d->row, d->col, f);
}

void FlexGrid::setCellFontSize(double points)
{
    QFont f = cellFont(d->row, d->col);
    if (points > 0) f.setPointSizeF(points);
    setCellFont(d->row, d->col, f);
}

void FlexGrid::setCellAlignment(int alignment) { setCellAlignment(d->row, d->col, alignment); }
void FlexGrid::setCellPicture(const QPixmap &picture) { setCellPicture(d->row, d->col, picture); }
QPixmap FlexGrid::CellPicture() const { return cellPicture(d->row, d->col); }

namespace {

// The cell's format when it has one of its own; nullptr otherwise or outside.
const CellFormat *formatOf(const CellStore &s, int row, int col)
{
    return s.contains(row, col) ? s.format(row, col) : nullptr;
}

} // namespace

void FlexGrid::setCellForeColor(int row, int col, const QColor &c)
{
    if (!d->store().contains(row, col)) return;
    d->store().editFormat(row, col, [&](CellFormat &f) { f.fore = c; });
    textsChanged(row, col, row, col);
}

void FlexGrid::setCellBackColor(int row, int col, const QColor &c)
{
    if (!d->store().contains(row, col)) return;
    d->store().editFormat(row, col, [&](CellFormat &f) { f.back = c; });
    textsChanged(row, col, row, col);
}

namespace {

// Cuts rows row0…row1, columns col0…col1 to the grid; false when nothing is left.
bool clampRange(const CellStore &s, int &row0, int &col0, int &row1, int &col1)
{
    row0 = std::max(row0, 0), col0 = std::max(col0, 0);
    row1 = std::min(row1, s.rows - 1), col1 = std::min(col1, s.cols - 1);
    return row0 <= row1 && col0 <= col1;
}

} // namespace

void FlexGrid::setCellForeColor(int row0, int col0, int row1, int col1, const QColor &c)
{
    if (!clampRange(d->store(), row0, col0, row1, col1)) return;
    d->store().editFormats(row0, col0, row1, col1, [&](CellFormat &f) { f.fore = c; });
    textsChanged(row0, col0, row1, col1);
}

void FlexGrid::setCellBackColor(int row0, int col0, int row1, int col1, const QColor &c)
{
    if (!clampRange(d->store(), row0, col0, row1, col1)) return;
    d->store().editFormats(row0, col0, row1, col1, [&](CellFormat &f) { f.back = c; });
    textsChanged(row0, col0, row1, col1);
}

QColor FlexGrid::cellBackColor(int row, int col) const
{
    const CellFormat *f = formatOf(d->store(), row, col);
    if (f && f->back.isValid()) return f->back;
    return isFixedCell(row, col) ? d->fixedBack : BackColor();
}

QColor FlexGrid::cellForeColor(int row, int col) const
{
    const CellFormat *f = formatOf(d->store(), row, col);
    return f && f->fore.isValid() ? f->fore : ForeColor();
}

void FlexGrid::setCellFont(int row, int col, const QFont &font)
{
    if (!d->store().contains(row, col)) return;
    d->store().editFormat(row, col, [&](CellFormat &f) {
        f.font = font;
    });
    growForValue(row, col);
    textsChanged(row, col, row, col);
}

QFont FlexGrid::cellFont(int row, int col) const
{
    const CellFormat *f = formatOf(d->store(), row, col);
    return f && f->font ? *f->font : font();
}

void FlexGrid::setCellAlignment(int row, int col, int alignment)
{
    if (!d->store().contains(row, col)) return;
    d->store().editFormat(row, col, [&](CellFormat &f) { f.align = alignment; });
    textsChanged(row, col, row, col);
}

int FlexGrid::cellAlignment(int row, int col) const
{
    const CellFormat *f = formatOf(d->store(), row, col);
    if (f && f->align >= 0) return f->align;
    return isFixedCell(row, col) ? ColAlignmentFixed(col) : ColAlignment(col);
}

void FlexGrid::setCellPicture(int row, int col, const QPixmap &picture)
{
    if (!d->store().contains(row, col)) return;
    d->store().editFormat(row, col, [&](CellFormat &f) { f.picture = picture; });
    growForValue(row, col);
    textsChanged(row, col, row, col);
}

QPixmap FlexGrid::cellPicture(int row, int col) const
{
    const CellFormat *f = formatOf(d->store(), row, col);
    return f ? f->picture : QPixmap();
}

void FlexGrid::setBackColorFixed(const QColor &c)
{
    d->fixedBack = c;
    viewport()->update();
}

QColor FlexGrid::BackColorFixed() const { return d->fixedBack; }

void FlexGrid::setBackColor(const QColor &c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, c);
    setPalette(pal);
}

QColor FlexGrid::BackColor() const { return palette().color(QPalette::Base); }

void FlexGrid::setForeColor(const QColor &c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, c);
    setPalette(pal);
}

QColor FlexGrid::ForeColor() const { return palette().color(QPalette::Text); }

// ---- Sorting ------------------------------------------------------------------------

void FlexGrid::Sort(int setting)
{
    const int rows = Rows();
    if (setting == flexSortNone || rows <= d->fixedRows) return;
    int r0 = std::min(d->row, d->rowSel), r1 = std::max(d->row, d->rowSel);
    if (r0 == r1) { r0 = d->fixedRows; r1 = rows - 1; }
    r0 = std::max(r0, d->fixedRows);
    if (r0 >= r1) return;
    const int c0 = std::min(d->col, d->colSel), c1 = std::max(d->col, d->colSel);
    const bool descending = setting % 2 == 0;
    // The keys, read once: a number where the setting compares numbers.
    struct Key { QString text; double number = 0; bool numeric = false; };
    const int keys = c1 - c0 + 1, n = r1 - r0 + 1;
    std::vector<Key> key(size_t(n) * size_t(keys));
    const bool generic = setting == flexSortGenericAscending || setting == flexSortGenericDescending;
    const bool numeric = setting == flexSortNumericAscending || setting == flexSortNumericDescending;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < keys; ++k) {
            Key &x = key[size_t(i) * size_t(keys) + size_t(k)];
            x.text = TextMatrix(r0 + i, c0 + k);
            if (generic) x.number = vb::CDbl(x.text, &x.numeric);
            else if (numeric) x.number = vb::Val(x.text);
        }
    auto compare = [&](const Key &a, const Key &b) -> int {
        if (generic) {
            // Numbers by value before texts by their characters: a strict order.
            if (a.numeric && b.numeric) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
            if (a.numeric != b.numeric) return a.numeric ? -1 : 1;
            return a.text.compare(b.text);
        }
        if (numeric) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        if (setting == flexSortStringNoCaseAscending || setting == flexSortStringNoCaseDescending)
            return a.text.compare(b.text, Qt::CaseInsensitive);
        return a.text.compare(b.text);
    };
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (int k = 0; k < keys; ++k) {
            const int c = compare(key[size_t(a) * size_t(keys) + size_t(k)], key[size_t(b) * size_t(keys) + size_t(k)]);
            if (c != 0) return descending ? c > 0 : c < 0;
        }
        return false;
    });
    // Rows move whole: cells, formats, row data, heights and hidden state.
    std::vector<int> px(static_cast<size_t>(n));
    std::vector<char> hidden(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        px[size_t(i)] = rowHeight(r0 + i);
        hidden[size_t(i)] = isRowHidden(r0 + i);
    }
    std::vector<int> from(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) from[size_t(i)] = r0 + order[size_t(i)];
    d->store().permuteRows(r0, from);
    const QScopedValueRollback guard(d->syncing, true);
    for (int i = 0; i < n; ++i) {
        const int src = order[size_t(i)];
        if (px[size_t(src)] != px[size_t(i)]) QTableView::setRowHeight(r0 + i, px[size_t(src)]);
        if (hidden[size_t(src)] != hidden[size_t(i)]) setRowHidden(r0 + i, hidden[size_t(src)]);
    }
    textsChanged(r0, 0, r1, Cols() - 1);
}

// ---- Merging -------------------------------------------------------------------------

int FlexGrid::MergeCellsMode() const { return d->mergeMode; }

void FlexGrid::setMergeCells(int mode)
{
    const bool changed = mode != d->mergeMode;
    d->mergeMode = mode;
    markMergesDirty();
    // Texts merged across a row measure no column of their own.
    if (changed) fitValueWidths(-1);
}

bool FlexGrid::MergeRow(int row) const { return row >= 0 && row < Rows() && d->store().rowInfo[size_t(row)].merge; }

void FlexGrid::setMergeRow(int row, bool on)
{
    CellStore &s = d->store();
    std::vector<bool> remeasure(size_t(s.cols), false);
    forIndex(row, Rows(), [&](int i) {
        if (s.rowInfo[size_t(i)].merge == on) return;
        s.rowInfo[size_t(i)].merge = on;
        // The columns whose cell of the row merges with a neighbour measure again.
        for (int c = 0; c + 1 < s.cols; ++c)
            if (!s.view(i, c).isEmpty() && s.view(i, c) == s.view(i, c + 1))
                remeasure[size_t(c)] = remeasure[size_t(c + 1)] = true;
    });
    markMergesDirty();
    if (d->mergeMode == flexMergeNever) return;
    for (int c = 0; c < s.cols; ++c)
        if (remeasure[size_t(c)]) fitValueWidths(c);
}

bool FlexGrid::MergeCol(int col) const { return col >= 0 && col < Cols() && d->store().colInfo[size_t(col)].merge; }

void FlexGrid::setMergeCol(int col, bool on)
{
    forIndex(col, Cols(), [&](int i) { d->store().colInfo[size_t(i)].merge = on; });
    markMergesDirty();
}

// Merges (and, with word wrap, row heights) are worked out again before the
// next paint or query, or soon after the change when Redraw is on.
void FlexGrid::markMergesDirty()
{
    if (d->wordWrap) d->heightsDirty = true;
    const bool merges = !(d->mergeMode == flexMergeNever && d->blocks.isEmpty() && !d->mergeDirty);
    if (merges) d->mergeDirty = true;
    if (!merges && !d->heightsDirty) return;
    if (d->redraw && !d->layoutQueued) {
        d->layoutQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            d->layoutQueued = false;
            if (d->redraw) {
                ensureMerges();
                ensureRowHeights();
            }
        }, Qt::QueuedConnection);
    }
}

void FlexGrid::ensureMerges() const
{
    if (!d->mergeDirty) return;
    d->mergeDirty = false;
    const_cast<FlexGrid *>(this)->computeMerges();
}

void FlexGrid::computeMerges()
{
    const CellStore &s = d->store();
    const int R = s.rows, C = s.cols;
    QVector<QRect> blocks;
    QVector<int> blockOf;
    const bool active = d->mergeMode != flexMergeNever && R > 0 && C > 0;
    if (active) {
        QVector<char> mergeRow(R), mergeCol(C);
        for (int r = 0; r < R; ++r) mergeRow[r] = s.rowInfo[size_t(r)].merge;
        for (int c = 0; c < C; ++c) mergeCol[c] = s.colInfo[size_t(c)].merge;
        auto text = [&s, C](qsizetype i) { return s.view(int(i / C), int(i % C)); };
        auto at = [C](int r, int c) { return qsizetype(r) * C + c; };
        const bool restrictRows = d->mergeMode == flexMergeRestrictRows || d->mergeMode == flexMergeRestrictAll;
        const bool restrictCols = d->mergeMode == flexMergeRestrictColumns || d->mergeMode == flexMergeRestrictAll;
        const int fr = d->fixedRows, fc = d->fixedCols;

        // Runs along merged rows.
        QVector<int> hStart(qsizetype(R) * C), hEnd(qsizetype(R) * C);
        int prevMergedRow = -1;
        for (int r = 0; r < R; ++r) {
            for (int c = 0; c < C; ++c) hStart[at(r, c)] = hEnd[at(r, c)] = c;
            if (!mergeRow[r]) continue;
            for (int c = 0; c < C;) {
                int e = c;
                while (e + 1 < C) {
                    const QStringView a = text(at(r, e)), b = text(at(r, e + 1));
                    if (a.isEmpty() || a != b || ((e < fc) != (e + 1 < fc))) break;
                    if (restrictRows && prevMergedRow >= 0
                        && hStart[at(prevMergedRow, e)] != hStart[at(prevMergedRow, e + 1)])
                        break;
                    ++e;
                }
                for (int k = c; k <= e; ++k) { hStart[at(r, k)] = c; hEnd[at(r, k)] = e; }
                c = e + 1;
            }
            prevMergedRow = r;
        }
        // Runs down merged columns, left to right; a run of a row is one
        // unit and merges with the identical run above it.
        QVector<int> vTop(qsizetype(R) * C);
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c) vTop[at(r, c)] = r;
        int prevMergedCol = -1;
        for (int c = 0; c < C; ++c) {
            for (int r = 1; r < R; ++r) {
                if (hStart[at(r, c)] != c) continue;
                const int e = hEnd[at(r, c)];
                if (hStart[at(r - 1, c)] != c || hEnd[at(r - 1, c)] != e) continue;
                if ((r - 1 < fr) != (r < fr)) continue;
                const QStringView t = text(at(r, c));
                if (t.isEmpty() || t != text(at(r - 1, c))) continue;
                bool allowed = true;
                for (int k = c; k <= e && allowed; ++k) allowed = mergeCol[k];
                if (!allowed) continue;
                if (restrictCols && prevMergedCol >= 0
                    && vTop[at(r - 1, prevMergedCol)] != vTop[at(r, prevMergedCol)])
                    continue;
                for (int k = c; k <= e; ++k) vTop[at(r, k)] = vTop[at(r - 1, c)];
            }
            if (mergeCol[c]) prevMergedCol = c;
        }
        blockOf.fill(-1, qsizetype(R) * C);
        for (int r = 0; r < R; ++r) {
            for (int c = 0; c < C; ++c) {
                if (hStart[at(r, c)] != c || vTop[at(r, c)] != r) continue;
                const int e = hEnd[at(r, c)];
                int b = r;
                while (b + 1 < R && vTop[at(b + 1, c)] == r && hStart[at(b + 1, c)] == c) ++b;
                if (b == r && e == c) continue;
                const QRect block(c, r, e - c + 1, b - r + 1);
                for (int rr = r; rr <= b; ++rr)
                    for (int cc = c; cc <= e; ++cc) blockOf[at(rr, cc)] = int(blocks.size());
                blocks.append(block);
            }
        }
    }
    d->blockRows = R;
    d->blockCols = C;
    d->blockOf = blockOf;
    if (blocks != d->blocks) {
        d->blocks = blocks;
        clearSpans();
        for (const QRect &b : std::as_const(d->blocks))
            setSpan(b.y(), b.x(), b.height(), b.width());
    }
}

QRect FlexGrid::mergedRange(int row, int col) const
{
    ensureMerges();
    if (row >= 0 && col >= 0 && row < d->blockRows && col < d->blockCols && !d->blockOf.isEmpty()) {
        const int b = d->blockOf[qsizetype(row) * d->blockCols + col];
        if (b >= 0) return d->blocks[b];
    }
    return QRect(col, row, 1, 1);
}

// ---- Geometry --------------------------------------------------------------------------

QRect FlexGrid::cellRectViewport(int row, int col) const
{
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return QRect();
    ensureRowHeights();
    const QRect range = mergedRange(row, col);
    auto span = [](int first, int count, auto hidden, auto size) {
        int total = 0;
        for (int i = first; i < first + count; ++i)
            if (!hidden(i)) total += size(i);
        return total;
    };
    const int x = range.x() < d->fixedCols ? horizontalHeader()->sectionPosition(range.x())
                                           : columnViewportPosition(range.x());
    const int y = range.y() < d->fixedRows ? verticalHeader()->sectionPosition(range.y())
                                           : rowViewportPosition(range.y());
    const int w = span(range.x(), range.width(), [this](int c) { return isColumnHidden(c); },
                       [this](int c) { return columnWidth(c); });
    const int h = span(range.y(), range.height(), [this](int r) { return isRowHidden(r); },
                       [this](int r) { return rowHeight(r); });
    return QRect(x, y, w, h);
}

QRect FlexGrid::cellRectPixels(int row, int col) const
{
    const QRect r = cellRectViewport(row, col);
    return r.isNull() ? r : r.translated(viewport()->geometry().topLeft());
}

int FlexGrid::CellLeft() const { return PixelsToTwipsX(cellRectPixels(d->row, d->col).x()); }
int FlexGrid::CellTop() const { return PixelsToTwipsY(cellRectPixels(d->row, d->col).y()); }
int FlexGrid::CellWidth() const { return PixelsToTwipsX(cellRectPixels(d->row, d->col).width()); }
int FlexGrid::CellHeight() const { return PixelsToTwipsY(cellRectPixels(d->row, d->col).height()); }

// ---- Redraw -------------------------------------------------------------------------------

bool FlexGrid::Redraw() const { return d->redraw; }

void FlexGrid::setRedraw(bool on)
{
    if (on == d->redraw) return;
    d->redraw = on;
    setUpdatesEnabled(on);
    if (on) {
        ensureMerges();
        ensureRowHeights();
        viewport()->update();
    }
}

int FlexGrid::MouseRow() const { return d->mouseRow; }
int FlexGrid::MouseCol() const { return d->mouseCol; }

// ---- Painting ------------------------------------------------------------------------------

void FlexGrid::paintEvent(QPaintEvent *e)
{
    ensureMerges();
    ensureRowHeights();
    const bool ownCells = itemDelegate() == d->delegate;
    const bool overpaint = d->fixedRows > 0 || d->fixedCols > 0;
    d->delegate->skipFixed = ownCells && overpaint;
    QTableView::paintEvent(e);
    d->delegate->skipFixed = false;
    if (!overpaint) return;
    // The fixed rows and columns are drawn again over the scrolled cells at
    // their unscrolled places: left strip, top strip, then the corner.
    QPainter p(viewport());
    const int fh = fixedHeightPx(), fw = fixedWidthPx();
    const QRect vr = viewport()->rect();
    const int rows = Rows(), cols = Cols();
    auto lastVisible = [](int at, int count) { return at < 0 ? count - 1 : at; };
    const int firstRow = std::max(rowAt(fh), d->fixedRows);
    const int lastRow = lastVisible(rowAt(vr.height() - 1), rows);
    const int firstCol = std::max(columnAt(fw), d->fixedCols);
    const int lastCol = lastVisible(columnAt(vr.width() - 1), cols);
    const QColor gridColor = QColor::fromRgba(static_cast<QRgb>(
        style()->styleHint(QStyle::SH_Table_GridLineColor, nullptr, this)));

    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    auto paintArea = [&](const QRect &clip, int r0, int r1, int c0, int c1) {
        if (clip.isEmpty() || r0 > r1 || c0 > c1) return;
        p.save();
        p.setClipRect(clip);
        QSet<qint64> done;
        for (int r = r0; r <= r1; ++r) {
            if (isRowHidden(r)) continue;
            for (int c = c0; c <= c1; ++c) {
                if (isColumnHidden(c)) continue;
                const QRect range = mergedRange(r, c);
                const qint64 key = qint64(range.y()) * cols + range.x();
                if (done.contains(key)) continue;
                done.insert(key);
                const QRect rect = cellRectViewport(range.y(), range.x());
                if (rect.isEmpty()) continue;
                opt.rect = showGrid() ? rect.adjusted(0, 0, -1, -1) : rect;
                p.fillRect(rect, palette().brush(QPalette::Base));
                itemDelegate()->paint(&p, opt, model()->index(range.y(), range.x()));
                if (showGrid()) {
                    p.setPen(gridColor);
                    p.drawLine(rect.topRight(), rect.bottomRight());
                    p.drawLine(rect.bottomLeft(), rect.bottomRight());
                }
            }
        }
        p.restore();
    };
    paintArea(QRect(0, fh, fw, vr.height() - fh), firstRow, lastRow, 0, d->fixedCols - 1);
    paintArea(QRect(fw, 0, vr.width() - fw, fh), 0, d->fixedRows - 1, firstCol, lastCol);
    paintArea(QRect(0, 0, fw, fh), 0, d->fixedRows - 1, 0, d->fixedCols - 1);
}

void FlexGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (d->fixedRows > 0 || d->fixedCols > 0) viewport()->update();
    Q_EMIT Scroll();
}

void FlexGrid::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) {
        applyDefaultRowHeight();
        d->advances.reset();
    }
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange) fitValueWidths(-1);
}

// ---- Mouse and keyboard -------------------------------------------------------------------

void FlexGrid::setAllowUserResizing(int setting) { d->userResizing = setting; }
int FlexGrid::AllowUserResizing() const { return d->userResizing; }

QPoint FlexGrid::resizeBorderAt(const QPoint &pos) const
{
    constexpr int Grip = 3;
    QPoint hit(-1, -1);
    if ((d->userResizing & flexResizeColumns) && pos.y() < fixedHeightPx()) {
        for (int c = 0; c < Cols(); ++c) {
            if (isColumnHidden(c)) continue;
            const int left = c < d->fixedCols ? horizontalHeader()->sectionPosition(c) : columnViewportPosition(c);
            if (c >= d->fixedCols && left + columnWidth(c) < fixedWidthPx()) continue;   // under the fixed columns
            if (std::abs(left + columnWidth(c) - pos.x()) <= Grip) hit.setX(c);
        }
    }
    if ((d->userResizing & flexResizeRows) && pos.x() < fixedWidthPx()) {
        for (int r = 0; r < Rows(); ++r) {
            if (isRowHidden(r)) continue;
            const int top = r < d->fixedRows ? verticalHeader()->sectionPosition(r) : rowViewportPosition(r);
            if (r >= d->fixedRows && top + rowHeight(r) < fixedHeightPx()) continue;
            if (top > viewport()->height()) break;
            if (std::abs(top + rowHeight(r) - pos.y()) <= Grip) hit.setY(r);
        }
    }
    return hit;
}

QPoint FlexGrid::cellAtViewport(const QPoint &pos) const
{
    auto locate = [](int p, int fixedExtent, int fixed, int count, auto hidden, auto position, auto size, auto at) {
        if (p < fixedExtent) {
            for (int i = 0; i < std::min(fixed, count); ++i)
                if (!hidden(i) && p >= position(i) && p < position(i) + size(i)) return i;
            return -1;
        }
        const int i = at(p);
        return i >= fixed ? i : -1;
    };
    const int r = locate(pos.y(), fixedHeightPx(), d->fixedRows, Rows(),
                         [this](int i) { return isRowHidden(i); },
                         [this](int i) { return verticalHeader()->sectionPosition(i); },
                         [this](int i) { return rowHeight(i); }, [this](int y) { return rowAt(y); });
    const int c = locate(pos.x(), fixedWidthPx(), d->fixedCols, Cols(),
                         [this](int i) { return isColumnHidden(i); },
                         [this](int i) { return horizontalHeader()->sectionPosition(i); },
                         [this](int i) { return columnWidth(i); }, [this](int x) { return columnAt(x); });
    return (r < 0 || c < 0) ? QPoint(-1, -1) : QPoint(c, r);
}

void FlexGrid::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::LeftButton && d->userResizing != flexResizeNone) {
        const QPoint border = resizeBorderAt(e->position().toPoint());
        if (border.x() >= 0 || border.y() >= 0) {
            d->resizeCol = border.x();
            d->resizeRow = border.x() >= 0 ? -1 : border.y();
            d->resizeFrom = d->resizeCol >= 0 ? int(e->position().x()) : int(e->position().y());
            d->resizeStartSize = d->resizeCol >= 0 ? columnWidth(d->resizeCol) : rowHeight(d->resizeRow);
            d->pressRow = d->pressCol = -1;
            return;
        }
    }
    const QPoint cell = cellAtViewport(e->position().toPoint());
    d->pressRow = cell.y();
    d->pressCol = cell.x();
    d->dragging = false;
    if (cell.y() < 0) return;
    d->mouseRow = cell.y();
    d->mouseCol = cell.x();
    if (e->button() != Qt::LeftButton || isFixedCell(cell.y(), cell.x())) return;
    if (e->modifiers() & Qt::ShiftModifier) {
        d->rowSel = cell.y();
        d->colSel = cell.x();
        syncSelection();
    } else {
        d->rowInFixedByCode = d->colInFixedByCode = false;
        moveCurrent(cell.y(), cell.x(), true);
    }
    d->dragging = true;
}

void FlexGrid::mouseMoveEvent(QMouseEvent *e)
{
    if (d->resizeCol >= 0 || d->resizeRow >= 0) {
        const int now = d->resizeCol >= 0 ? int(e->position().x()) : int(e->position().y());
        const int size = std::max(1, d->resizeStartSize + now - d->resizeFrom);
        if (d->resizeCol >= 0) {
            // The user's width, never below the column's values.
            ColInfo &info = d->store().colInfo[size_t(d->resizeCol)];
            info.px = size;
            info.twips = PixelsToTwipsX(size);
            applyColWidth(d->resizeCol);
        }
        else QTableView::setRowHeight(d->resizeRow, size);
        if (d->wordWrap && d->resizeCol >= 0) markMergesDirty();
        return;
    }
    if (d->userResizing != flexResizeNone && !(e->buttons() & Qt::LeftButton)) {
        const QPoint border = resizeBorderAt(e->position().toPoint());
        if (border.x() >= 0) viewport()->setCursor(Qt::SplitHCursor);
        else if (border.y() >= 0) viewport()->setCursor(Qt::SplitVCursor);
        else viewport()->unsetCursor();
    }
    const QPoint cell = cellAtViewport(e->position().toPoint());
    if (cell.y() >= 0) {
        d->mouseRow = cell.y();
        d->mouseCol = cell.x();
    }
    if (d->dragging && (e->buttons() & Qt::LeftButton) && cell.y() >= 0
        && !isFixedCell(cell.y(), cell.x())
        && (cell.y() != d->rowSel || cell.x() != d->colSel)) {
        d->rowSel = cell.y();
        d->colSel = cell.x();
        syncSelection();
    }
}

void FlexGrid::mouseReleaseEvent(QMouseEvent *e)
{
    d->dragging = false;
    d->resizeCol = d->resizeRow = -1;
    const int r = d->pressRow, c = d->pressCol;
    d->pressRow = d->pressCol = -1;
    if (r < 0 || e->button() != Qt::LeftButton) return;
    Q_EMIT clicked(model()->index(r, c));
    Q_EMIT Click(r, c);
    if (isFixedCell(r, c)) Q_EMIT HeaderClick(r, c);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QPoint cell = cellAtViewport(e->position().toPoint());
    if (cell.y() < 0 || e->button() != Qt::LeftButton) return;
    d->mouseRow = cell.y();
    d->mouseCol = cell.x();
    Q_EMIT doubleClicked(model()->index(cell.y(), cell.x()));
    Q_EMIT DblClick(cell.y(), cell.x());
}

void FlexGrid::keyPressEvent(QKeyEvent *e)
{
    int key = 0;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = 13; break;
    case Qt::Key_Backspace: key = 8; break;
    case Qt::Key_Escape: key = 27; break;
    default:
        if (!e->text().isEmpty() && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab)
            key = e->text().at(0).unicode();
    }
    if (key != 0) {
        Q_EMIT KeyPress(key);
        if (key == 0) { e->accept(); return; }
    }
    const int rows = Rows(), cols = Cols();
    if (rows <= d->fixedRows || cols <= d->fixedCols) { e->ignore(); return; }
    auto step = [](int from, int delta, int fixed, int count, auto hidden) {
        int v = from;
        for (int i = from + delta; i >= fixed && i < count; i += delta)
            if (!hidden(i)) { v = i; break; }
        return v;
    };
    auto rowHidden = [this](int r) { return isRowHidden(r); };
    auto colHidden = [this](int c) { return isColumnHidden(c); };
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    int r = extend ? d->rowSel : d->row, c = extend ? d->colSel : d->col;
    const int page = std::max(1, (viewport()->height() - fixedHeightPx()) / std::max(1, rowHeight(r)));
    switch (e->key()) {
    case Qt::Key_Up: r = step(r, -1, d->fixedRows, rows, rowHidden); break;
    case Qt::Key_Down: r = step(r, 1, d->fixedRows, rows, rowHidden); break;
    case Qt::Key_Left: c = step(c, -1, d->fixedCols, cols, colHidden); break;
    case Qt::Key_Right: c = step(c, 1, d->fixedCols, cols, colHidden); break;
    case Qt::Key_PageUp: for (int i = 0; i < page; ++i) r = step(r, -1, d->fixedRows, rows, rowHidden); break;
    case Qt::Key_PageDown: for (int i = 0; i < page; ++i) r = step(r, 1, d->fixedRows, rows, rowHidden); break;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) r = step(d->fixedRows - 1, 1, d->fixedRows, rows, rowHidden);
        c = step(d->fixedCols - 1, 1, d->fixedCols, cols, colHidden);
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) r = step(rows, -1, d->fixedRows, rows, rowHidden);
        c = step(cols, -1, d->fixedCols, cols, colHidden);
        break;
    default:
        e->ignore();
        return;
    }
    r = std::clamp(r, d->fixedRows, rows - 1);
    c = std::clamp(c, d->fixedCols, cols - 1);
    if (extend) {
        d->rowSel = r;
        d->colSel = c;
        syncSelection();
    } else {
        d->rowInFixedByCode = d->colInFixedByCode = false;
        moveCurrent(r, c, true);
    }
    ensureCellVisible(r, c);
    e->accept();
}

} // namespace platform
