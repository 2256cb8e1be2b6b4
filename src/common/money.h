// Exact money: a fixed-point amount in ten-thousandths of a yuan (the scale of
// the database's money columns). Never compared as doubles.
#pragma once

#include <QMetaType>
#include <QStringView>
#include <QString>
#include <QVariant>
#include <array>
#include <compare>
#include <cstdint>
#include <optional>

class Money {
public:
    static constexpr int64_t Scale = 10000;
    // Whole-yuan digits of an amount that both engines store exactly: SQLite
    // keeps a money column as a double, which holds 15 significant digits
    // (11 whole and 4 decimal). Entries refuse longer amounts.
    static constexpr int EntryWholeDigits = 11;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t units) { Money m; m.m_units = units; return m; }
    static Money fromCents(int64_t cents) { return fromUnits(cents * 100); }
    static Money fromYuan(int64_t yuan) { return fromUnits(yuan * Scale); }
    // Exact parse of a decimal text of ASCII digits ("-12.345", " 7 "; "1e3"
    // and full-width or other non-ASCII digits are refused). Digits beyond the
    // fourth decimal are rounded half away from zero.
    static std::optional<Money> parse(const QString &text);
    // The same parse of a text of single-byte characters (as a database
    // server sends a decimal), read where it lies.
    static std::optional<Money> parseAscii(QLatin1StringView text);
    // From a double (e.g. a SQLite REAL), rounded to the nearest unit.
    // Throws std::out_of_range for a value beyond what Money holds (or NaN).
    static Money fromDouble(double v);
    // From a database value: NULL → 0; text parsed exactly; numbers converted.
    // Throws std::out_of_range for a value beyond what Money holds.
    static Money fromVariant(const QVariant &v);
    // True when both engines read the amount back exactly as written.
    bool isStorable() const;

    constexpr int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // Rounded to `decimals` places, halves away from zero.
    Money rounded(int decimals = 2) const;
    // "0.00"-style text: fixed decimals, halves away from zero, no grouping.
    QString format(int decimals = 2) const;
    // The same text written into `buf` (a view of it), for lists that take
    // their texts without a string made per cell; up to four decimals.
    using TextBuffer = std::array<char16_t, 32>;
    QStringView formatInto(TextBuffer &buf, int decimals = 2) const;
    // Exact decimal text for binding ("-12.3400" style trimmed to 4 places).
    QString toDecimalString() const;

    Money operator-() const { return fromUnits(-m_units); }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    friend Money operator+(Money a, Money b) { return fromUnits(a.m_units + b.m_units); }
    friend Money operator-(Money a, Money b) { return fromUnits(a.m_units - b.m_units); }
    friend Money operator*(Money a, int64_t k) { return fromUnits(a.m_units * k); }
    friend auto operator<=>(const Money &, const Money &) = default;

private:
    int64_t m_units = 0;
};

Q_DECLARE_METATYPE(Money)
