/*
 * Computes a formula's value while reading it, with no tree built: each parse method consumes its
 * part of the text from the shared position m_pos and returns a double. The methods call one
 * another from the weakest operator (parseOr) down to parsePrimary, which goes back up to parseOr
 * for a bracket and, through parseFunction, for arguments. A failure is thrown as Fail and ends
 * the reading; EvaluateFormula turns it into a result. Because values are computed on the way,
 * both sides of And and Or are evaluated, and "1/0+" reports the division by zero, not the missing
 * operand.
 */
#include "formula.h"

#include "platform/vb.h"

#include <QByteArray>

#include <cmath>
#include <charconv>
#include <cstdint>
#include <limits>

namespace evaluation::objective {

namespace {

struct Fail {
    FormulaFault fault;
};

// Good for one run over one text: m_pos starts at 0 and is never set back. The text is only
// viewed, so it must outlive the parser.
class Parser {
public:
    explicit Parser(QStringView s) : m_s(s) {}

    double run()
    {
        skipBlanks();
        if (atEnd())
            throw Fail{FormulaFault::Syntax};
        const double v = parseOr();
        skipBlanks();
        // What is left over decides the fault: "2 x" and "2 [Y-000001]" give UnknownToken, "2 3"
        // and "1,2" give Syntax.
        if (!atEnd())
            throw Fail{peekWordStart() ? FormulaFault::UnknownToken : faultAt()};
        return v;
    }

private:
    QStringView m_s;
    qsizetype m_pos = 0;
    int m_depth = 0;

    // Counts one level of recursion for as long as it lives. Brackets, function calls, signs and
    // Not share the one count, which bounds the stack for any text; chains such as 1+1+1 run in
    // loops and cost no level. If the constructor throws, the destructor does not run and the
    // count stays raised, which does no harm because the parser is given up then.
    struct Deeper {
        explicit Deeper(int &d) : depth(d)
        {
            if (++depth > MaxFormulaDepth)
                throw Fail{FormulaFault::Syntax};
        }
        ~Deeper() { --depth; }
        int &depth;
    };

    bool atEnd() const { return m_pos >= m_s.size(); }
    // Past the end this gives the null character, which matches none of the tests made on it, so
    // callers may compare without asking atEnd first.
    QChar peek() const { return atEnd() ? QChar() : m_s[m_pos]; }
    void skipBlanks()
    {
        while (!atEnd() && (m_s[m_pos] == QLatin1Char(' ') || m_s[m_pos] == QLatin1Char('\t')))
            ++m_pos;
    }
    // Letters outside ASCII count too, so a Chinese word is reported as UnknownToken and not as
    // Syntax.
    static bool isLetter(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_') || c.isLetter(); }
    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
    bool peekWordStart() const { return !atEnd() && (isLetter(m_s[m_pos]) || m_s[m_pos] == QLatin1Char('[')); }
    FormulaFault faultAt() const { return FormulaFault::Syntax; }

    // The word at the position (letters, digits, underscores), not consumed.
    QStringView peekWord() const
    {
        qsizetype end = m_pos;
        if (end < m_s.size() && isLetter(m_s[end])) {
            while (end < m_s.size() && (isLetter(m_s[end]) || isDigit(m_s[end])))
                ++end;
        }
        return m_s.mid(m_pos, end - m_pos);
    }
    // Takes a whole word or none: in "5 Mod2" the word is Mod2, so Mod does not match. Blanks
    // skipped on the way stay skipped in both cases.
    bool acceptWord(QLatin1StringView word)
    {
        skipBlanks();
        const QStringView w = peekWord();
        if (!w.isEmpty() && w.compare(word, Qt::CaseInsensitive) == 0) {
            m_pos += w.size();
            return true;
        }
        return false;
    }
    // Matches a bare prefix, so a caller has to try a longer operator before a shorter one that
    // begins it.
    bool accept(QLatin1StringView op)
    {
        skipBlanks();
        if (m_s.mid(m_pos).startsWith(op)) {
            m_pos += op.size();
            return true;
        }
        return false;
    }

    // Stops infinity and NaN where they arise, so that later steps can count on finite numbers.
    static double checked(double v)
    {
        if (!std::isfinite(v))
            throw Fail{FormulaFault::Invalid};
        return v;
    }
    // A whole 32-bit number, halves to even, for \, Mod, Not, And, Or.
    static int32_t whole(double v)
    {
        const double r = std::nearbyint(v); // the default rounding mode: halves to even
        // The range is tested after rounding: 2147483647.4 passes, while 2147483647.5 becomes
        // 2147483648 and is refused. NaN would pass both comparisons, so the operand must already
        // be finite.
        if (r < double(std::numeric_limits<int32_t>::min()) || r > double(std::numeric_limits<int32_t>::max()))
            throw Fail{FormulaFault::Invalid};
        return int32_t(r);
    }

    // Works on bits: 6 Or 1 is 7. True and a comparison that holds give -1, which has all bits
    // set, so the same operator also serves as the logical one.
    double parseOr()
    {
        double v = parseAnd();
        while (acceptWord(QLatin1StringView("Or")))
            v = whole(v) | whole(parseAnd());
        return v;
    }
    double parseAnd()
    {
        double v = parseNot();
        while (acceptWord(QLatin1StringView("And")))
            v = whole(v) & whole(parseNot());
        return v;
    }
    // Stands below the comparisons, so Not 1 = 2 means Not (1 = 2) and gives -1. Not is looked for
    // only here: after an arithmetic operator, as in 1 + Not 1, parsePrimary meets it as an
    // unknown word.
    double parseNot()
    {
        if (acceptWord(QLatin1StringView("Not"))) {
            Deeper d(m_depth);
            return ~whole(parseNot());
        }
        return parseCompare();
    }
    // Comparisons chain from the left on the -1 or 0 of the one before: 3 > 2 > 1 becomes -1 > 1,
    // which is 0.
    double parseCompare()
    {
        double v = parseAdd();
        for (;;) {
            // The two-character operators must be tried before "<" and ">"; otherwise "<" would be
            // taken out of "<=" and parseAdd would fail on the "=" left behind.
            if (accept(QLatin1StringView("<>")))
                v = v != parseAdd() ? -1 : 0;
            else if (accept(QLatin1StringView("<=")))
                v = v <= parseAdd() ? -1 : 0;
            else if (accept(QLatin1StringView(">=")))
                v = v >= parseAdd() ? -1 : 0;
            else if (accept(QLatin1StringView("<")))
                v = v < parseAdd() ? -1 : 0;
            else if (accept(QLatin1StringView(">")))
                v = v > parseAdd() ? -1 : 0;
            else if (accept(QLatin1StringView("=")))
                v = v == parseAdd() ? -1 : 0;
            else
                return v;
        }
    }
    double parseAdd()
    {
        double v = parseMod();
        for (;;) {
            if (accept(QLatin1StringView("+")))
                v = checked(v + parseMod());
            else if (accept(QLatin1StringView("-")))
                v = checked(v - parseMod());
            else
                return v;
        }
    }
    double parseMod()
    {
        double v = parseIntDiv();
        while (acceptWord(QLatin1StringView("Mod"))) {
            const int32_t a = whole(v), b = whole(parseIntDiv());
            if (b == 0)
                throw Fail{FormulaFault::DivisionByZero};
            // The remainder by -1 is 0 for every dividend, and computing -2147483648 % -1 in 32
            // bits would overflow.
            v = b == -1 ? 0 : a % b;
        }
        return v;
    }
    double parseIntDiv()
    {
        double v = parseMul();
        while (accept(QLatin1StringView("\\"))) {
            const int32_t a = whole(v), b = whole(parseMul());
            if (b == 0)
                throw Fail{FormulaFault::DivisionByZero};
            v = checked(double(int64_t(a) / int64_t(b)));
        }
        return v;
    }
    double parseMul()
    {
        double v = parseUnary();
        for (;;) {
            if (accept(QLatin1StringView("*"))) {
                v = checked(v * parseUnary());
            } else if (accept(QLatin1StringView("/"))) {
                const double b = parseUnary();
                if (b == 0)
                    throw Fail{FormulaFault::DivisionByZero};
                v = checked(v / b);
            } else {
                return v;
            }
        }
    }
    // Each sign is one recursion and one level of depth: 100 signs in a row still pass, the 101st
    // is a Syntax fault.
    double parseUnary()
    {
        if (accept(QLatin1StringView("-"))) {
            Deeper d(m_depth);
            return -parseUnary();
        }
        if (accept(QLatin1StringView("+"))) {
            Deeper d(m_depth);
            return parseUnary();
        }
        return parsePow();
    }
    double parsePow()
    {
        double v = parsePrimary();
        // The right operand comes from parseSigned, not parseUnary, which would swallow the next ^
        // as well. So 2^3^2 is (2^3)^2 = 64 and not 2^9 = 512.
        while (accept(QLatin1StringView("^")))
            v = power(v, parseSigned());
        return v;
    }
    // The right operand of ^: a primary with any signs before it.
    double parseSigned()
    {
        if (accept(QLatin1StringView("-"))) {
            Deeper d(m_depth);
            return -parseSigned();
        }
        if (accept(QLatin1StringView("+"))) {
            Deeper d(m_depth);
            return parseSigned();
        }
        return parsePrimary();
    }
    static double power(double base, double exp)
    {
        // The cases with no finite real result are refused before std::pow is called. (-2)^3
        // passes because 3 is whole and gives -8; 0^0 passes and gives 1.
        if (base == 0 && exp < 0)
            throw Fail{FormulaFault::Invalid};
        if (base < 0 && exp != std::floor(exp))
            throw Fail{FormulaFault::Invalid};
        return checked(std::pow(base, exp));
    }

    double parseNumber()
    {
        const qsizetype start = m_pos;
        bool digits = false;
        while (!atEnd() && isDigit(peek())) {
            ++m_pos;
            digits = true;
        }
        if (peek() == QLatin1Char('.')) {
            ++m_pos;
            while (!atEnd() && isDigit(peek())) {
                ++m_pos;
                digits = true;
            }
        }
        // Digits on either side of the point are enough; a lone "." ends here.
        if (!digits)
            throw Fail{FormulaFault::Syntax};
        // An e right after the digits belongs to the number, so "2e" is a Syntax fault and not a 2
        // followed by an unknown word.
        if (peek() == QLatin1Char('e') || peek() == QLatin1Char('E')) {
            ++m_pos;
            if (peek() == QLatin1Char('+') || peek() == QLatin1Char('-'))
                ++m_pos;
            if (!isDigit(peek()))
                throw Fail{FormulaFault::Syntax};
            while (!atEnd() && isDigit(peek()))
                ++m_pos;
        }
        // Only ASCII digits, ".", "e" and a sign here; read without regard
        // to the workstation's locale. A value out of range is refused.
        const QByteArray latin = m_s.mid(start, m_pos - start).toLatin1();
        double v = 0;
        const auto [end, ec] = std::from_chars(latin.constData(), latin.constData() + latin.size(), v);
        if (ec != std::errc() || end != latin.constData() + latin.size())
            throw Fail{FormulaFault::Invalid};
        return checked(v);
    }

    // Reads a bracketed list of one to count expressions into args, which must have room for count
    // values, and returns how many there were. The test before each store keeps a surplus argument
    // from being written past the array. Empty brackets and a trailing comma fail in parseOr,
    // which finds no operand.
    double parseArgumentList(int count, double *args)
    {
        if (!accept(QLatin1StringView("(")))
            throw Fail{FormulaFault::Syntax};
        int n = 0;
        for (;;) {
            if (n == count)
                throw Fail{FormulaFault::Syntax};
            args[n++] = parseOr();
            if (accept(QLatin1StringView(",")))
                continue;
            if (accept(QLatin1StringView(")")))
                break;
            throw Fail{FormulaFault::Syntax};
        }
        return n;
    }

    // Called with the name already consumed, so the opening bracket comes next. The name is a view
    // into the formula text and stays valid while the arguments are parsed.
    double parseFunction(QStringView name)
    {
        Deeper d(m_depth);
        double a[2] = {0, 0};
        const auto is = [&](const char *f) { return name.compare(QLatin1StringView(f), Qt::CaseInsensitive) == 0; };
        if (is("Round")) {
            const int n = int(parseArgumentList(2, a));
            int places = 0;
            if (n == 2) {
                // The number of places is rounded before it is tested, halves to even: 2.5 means 2
                // places, and 15.4 still passes as 15.
                const double p = std::nearbyint(a[1]);
                if (p < 0 || p > 15)
                    throw Fail{FormulaFault::Invalid};
                places = int(p);
            }
            return checked(vb::Round(a[0], places));
        }
        if (parseArgumentList(1, a) != 1)
            throw Fail{FormulaFault::Syntax};
        const double x = a[0];
        if (is("Abs"))
            return std::fabs(x);
        if (is("Int"))
            return std::floor(x);
        if (is("Fix"))
            return std::trunc(x);
        if (is("Sgn"))
            return x > 0 ? 1 : (x < 0 ? -1 : 0);
        // Sqr
        if (x < 0)
            throw Fail{FormulaFault::Invalid};
        // Reached by any name not handled above. A function added to the list in parsePrimary
        // needs its own case before this point, or it would be computed as a square root.
        return std::sqrt(x);
    }

    double parsePrimary()
    {
        skipBlanks();
        if (atEnd())
            throw Fail{FormulaFault::Syntax};
        const QChar c = peek();
        if (c == QLatin1Char('(')) {
            Deeper d(m_depth);
            ++m_pos;
            const double v = parseOr();
            if (!accept(QLatin1StringView(")")))
                throw Fail{FormulaFault::Syntax};
            return v;
        }
        if (isDigit(c) || c == QLatin1Char('.'))
            return parseNumber();
        if (c == QLatin1Char('['))
            throw Fail{FormulaFault::UnknownToken};
        if (isLetter(c)) {
            const QStringView w = peekWord();
            const auto is = [&](const char *f) { return w.compare(QLatin1StringView(f), Qt::CaseInsensitive) == 0; };
            if (is("True") || is("False")) {
                m_pos += w.size();
                return is("True") ? -1 : 0;
            }
            if (is("Abs") || is("Int") || is("Fix") || is("Sgn") || is("Sqr") || is("Round")) {
                m_pos += w.size();
                return parseFunction(w);
            }
            throw Fail{FormulaFault::UnknownToken};
        }
        throw Fail{FormulaFault::Syntax};
    }
};

} // namespace

FormulaResult EvaluateFormula(QStringView text)
{
    try {
        Parser p(text);
        const double v = p.run();
        // Turns a negative zero, as from "-0" or "0*-1", into plain 0, so that no "-0" can show up
        // when the value is written as text.
        return {true, v == 0 ? 0.0 : v, FormulaFault::None};
    } catch (const Fail &f) {
        return {false, 0, f.fault};
    }
}

QString FormulaFaultText(FormulaFault fault)
{
    switch (fault) {
    case FormulaFault::None:
        return {};
    case FormulaFault::Syntax:
        return QStringLiteral("计算公式有语法错误");
    case FormulaFault::UnknownToken:
        return QStringLiteral("计算公式中有不能识别的标记");
    case FormulaFault::DivisionByZero:
        return QStringLiteral("除数为0");
    case FormulaFault::Invalid:
        return QStringLiteral("计算结果超出范围或运算无效");
    }
    return {};
}

} // namespace evaluation::objective
