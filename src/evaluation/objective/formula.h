// The objective-data formula evaluator: one expression text, in which the
// collection has already put each raw value in place of its token, gives a
// number or a failure. It is a small arithmetic language, never a script
// engine, since stored formulas and query values both end up in it:
//
//   numbers      digits with an optional fraction (".5", "5." too) and an
//                optional exponent (E or e, optional sign); True (-1), False (0)
//   brackets     ( … ), nested at most MaxFormulaDepth deep
//   operators    strongest first: ^ (left to right, stronger than a leading
//                minus: -2^2 = -4; its right operand may carry a sign: 2^-1);
//                unary + and - (repeatable: 10--3 = 13); * /; \; Mod; + -;
//                = <> < > <= >= (-1 true, 0 false); Not; And; Or
//   functions    Abs, Int (down), Fix (toward zero), Sgn, Sqr, Round(x) and
//                Round(x, n) (halves to even, 0 <= n <= 15), in either case
//
// \, Mod, Not, And and Or work on whole 32-bit numbers (halves to even); \ cuts
// toward zero and Mod keeps the dividend's sign. Blanks and tabs may stand
// between tokens. Everything else fails: other words, square brackets (a
// token that was not replaced), quotes, line breaks, empty text, a comma
// outside Round(…), a division by zero, 0 to a negative power, a negative
// base to a fractional power, Sqr of a negative, an infinite result.
#pragma once

#include <QString>
#include <QStringView>

namespace evaluation::objective {

inline constexpr int MaxFormulaDepth = 100;

enum class FormulaFault {
    None,
    Syntax,         // the text is not an expression of the language
    UnknownToken,   // a word or "[…]" token the language does not know
    DivisionByZero, // /, \ or Mod by zero
    Invalid,        // a value out of range: overflow, Sqr(-1), 0^-1, (-8)^0.5
};

struct FormulaResult {
    bool ok = false;
    double value = 0;
    FormulaFault fault = FormulaFault::None;
};

FormulaResult EvaluateFormula(QStringView text);

// The reason a collection row took its default, in the users' words.
QString FormulaFaultText(FormulaFault fault);

} // namespace evaluation::objective
