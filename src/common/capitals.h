// Amounts in the Chinese capital numerals of financial documents:
// 101 → 壹佰零壹圆整, 0.05 → 伍分, 123456789.12 → 壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖圆壹角贰分.
#pragma once

#include "money.h"

#include <QString>

// The amount at the start of `amount` (blanks and a sign allowed before it,
// digits with at most one decimal point; what follows is ignored; no number
// counts as 0), without its sign, rounded to four decimals, in capitals down
// to 毫. A zero amount gives "". Amounts of 10^15 and more lie beyond the
// units (亿 … 佰万亿) and also give "".
QString GetAmountInCapitals(const QString &amount);
QString GetAmountInCapitals(const Money &amount);
// The same routine under its second name.
QString GetAmountInCapitals2(const QString &amount);
QString GetAmountInCapitals2(const Money &amount);

namespace common {

// Whether GetAmountInCapitals can write the amount text: a number below 10^15
// in magnitude (text that is no number counts as 0 and can be written).
bool AmountInCapitalsRange(const QString &amount);

} // namespace common
