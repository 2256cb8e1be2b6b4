/*
 * Turns the typed fields of GeneratorInput into dated amounts, purely in memory. GeneratePlan runs
 * the checks that belong to a mode and calls one generator, which reads its texts again itself and
 * returns through refuse at the first problem, so rows collected so far are dropped with the local
 * result. Amounts are rounded row by row, and where a total is shared out one row takes what
 * rounding left over, which keeps the sum exact. Dates built from typed digits are tested with
 * ReadPlanDate of the plan store; dates computed as QDate are formatted directly.
 */
#include "plan_generators.h"

#include "plan_store.h"
#include "platform/vb.h"

#include <cmath>
#include <stdexcept>

namespace contracts::payments {

namespace {

GeneratorResult refuse(const QString &text, bool information = false, GeneratorField focus = GeneratorField::None)
{
    // ok keeps its default false and rows stay empty, so a refusal never carries part of a plan.
    GeneratorResult r;
    r.message = text;
    r.information = information;
    r.focus = focus;
    return r;
}

// The leading number of a text as an amount both engines keep.
std::optional<Money> amountOf(const QString &text)
{
    try {
        // An out_of_range thrown here falls through the empty handler to the same nullopt as an
        // amount that is not storable.
        const Money m = Money::fromDouble(vb::Val(text)).rounded(4);
        if (m.isStorable())
            return m;
    } catch (const std::out_of_range &) {
    }
    return std::nullopt;
}

// A count typed into a box: a whole number above 0, or nothing.
std::optional<int> wholeCount(const QString &text)
{
    const double v = vb::Val(text);
    // The upper bound limits the number of rows and keeps the conversion to int in range; 2.5
    // fails the floor test.
    if (v < 1 || v > 10000 || v != std::floor(v))
        return std::nullopt;
    return int(v);
}

Money twoDecimals(double v) { return Money::fromDouble(v).rounded(2); }

QString slashDate(const QDate &d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

const QString TooMuchRatio = QStringLiteral("收/付款比例合计超过100%，请核对");
const QString NotWhole = QStringLiteral("请输入整数！");

// Strictly read percentages: each part must be a number of its own.
bool readRatio(const QString &part, double &value, QString &message)
{
    bool ok = false;
    value = vb::CDbl(part.trimmed(), &ok);
    if (!ok) {
        message = QStringLiteral("比例“") + part + QStringLiteral("”不是数字，请核对");
        return false;
    }
    return true;
}

// The number of a bracket text laid out as 0000/00/00 (20090108 gives
// 2009/01/08); the text is read as a whole number and padded with zeros.
QString DigitDateText(const QString &text)
{
    // 90108 is padded to 00090108 and gives 0009/01/08. A negative number or one of more than
    // eight digits gives an empty text, which ReadPlanDate turns into an invalid date, so the
    // caller refuses it.
    const double v = std::trunc(vb::Val(text));
    if (v < 0 || v > 99999999)
        return QString();
    const QString digits = QString::number(qint64(v)).rightJustified(8, QLatin1Char('0'));
    return digits.left(4) + QLatin1Char('/') + digits.mid(4, 2) + QLatin1Char('/') + digits.mid(6, 2);
}

} // namespace

qint64 RoundHalfEvenDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    qint64 r = a % b;
    // C++ division truncates toward zero: -5 / 2 gives q = -2 and r = -1, which become -3 and 1
    // here. The tie test below relies on 0 <= r < b.
    if (r < 0) { // floor division
        q -= 1;
        r += b;
    }
    const qint64 twice = 2 * r;
    // Comparing 2r with b finds the exact half without fractions: 5 / 2 stays 2, 7 / 2 goes from 3
    // to 4, -5 / 2 from -3 to -2.
    if (twice > b || (twice == b && (q % 2 != 0)))
        ++q;
    return q;
}

GeneratorResult 每次相同金额(const GeneratorInput &in)
{
    const auto total = amountOf(in.totalText);
    if (!total)
        return refuse(QStringLiteral("总金额超出范围"));
    const auto count = wholeCount(in.countText);
    if (!count)
        return refuse(NotWhole, true, GeneratorField::Count);
    const int n = *count;
    const double payDay = vb::Val(in.payDayText);
    // Days 1 to 28 exist in every month, so they can be a fixed monthly day; 0 or more than 28
    // switches to counting days. The next test refuses negative days and fractions such as 2.5.
    const bool byMonths = payDay != 0 && payDay <= 28;
    if (payDay < 0 || (byMonths && payDay != std::floor(payDay)))
        return refuse(QStringLiteral("请输入正确的付款日期（1至28日按月付款，0或大于28按天计算）"));
    if (in.end < in.start)
        return refuse(QStringLiteral("终止日期早于起始日期，请核对"));

    // The equal amount, rounded to 元, 角 or 分 with halves to even.
    const int dec = qBound(0, in.decimals, 2);
    // The number of Money units (ten-thousandths) in the chosen rounding step: 10000 for 元, 1000
    // for 角, 100 for 分.
    qint64 step = 1;
    for (int i = dec; i < 4; ++i)
        step *= 10;
    // Dividing by step * n and multiplying back rounds once, in whole numbers: 1000 over 3
    // payments in 元 is 10,000,000 / 30,000, so 333, times 10,000 units.
    const Money equal = Money::fromUnits(RoundHalfEvenDiv(total->units(), step * n) * step);

    qint64 interval;
    if (byMonths) {
        // Only year and month count. January to December is 11 months; over 4 payments that is
        // 2.75, rounded to 3.
        const int months = (in.end.year() - in.start.year()) * 12 + (in.end.month() - in.start.month());
        interval = RoundHalfEvenDiv(months, n);
    } else {
        // The + 1 counts both end days: 1 to 30 January is 30 days, so 3 payments lie 10 days
        // apart. In either branch a span short against the count can round to 0, which puts every
        // row on the same date.
        interval = RoundHalfEvenDiv(in.start.daysTo(in.end) + 1, n);
    }
    GeneratorResult r;
    for (int k = 1; k <= n; ++k) {
        // With payAfter the whole series moves one interval later; without it the first row falls
        // at the start.
        const qint64 offset = (in.payAfter ? k : k - 1) * interval;
        QString text;
        if (byMonths) {
            // The day is appended as typed, so 5 gives a text like 2009-06-5, which ReadPlanDate
            // accepts. The check below stops a text whose leading number passed but which forms no
            // date.
            text = in.start.addMonths(int(offset)).toString(QStringLiteral("yyyy-MM")) + QLatin1Char('-') + in.payDayText;
            if (!ReadPlanDate(text).isValid())
                return refuse(QStringLiteral("付款日期“") + in.payDayText + QStringLiteral("”不能组成日期，请核对"));
        } else {
            text = in.start.addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
        }
        r.rows << GeneratedRow{text, equal};
    }
    // For 1000 over 3 at 333 the difference is 1 and one row becomes 334. It can be negative: 2
    // over 3 rounds to 1 each, and the corrected row gets 0.
    const Money difference = *total - equal * n;
    GeneratedRow &takes = in.lastTakesDifference ? r.rows.last() : r.rows.first();
    takes.amount = equal + difference;
    r.ok = true;
    return r;
}

GeneratorResult 按比例生成计划(const GeneratorInput &in)
{
    const auto total = amountOf(in.totalText);
    if (!total)
        return refuse(QStringLiteral("总金额超出范围"));
    const QString &text = in.ratioText;
    QList<int> opens, closes, slashes;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'[')
            opens << i;
        else if (text[i] == u']')
            closes << i;
        else if (text[i] == u'/')
            slashes << i;
    }
    if (opens.size() != closes.size())
        return refuse(QStringLiteral("“[”和“]”不匹配"));
    // Neighbouring groups share one slash. Slashes inside brackets count too, so a lone group
    // dated 2009/01/08 is refused here.
    if (opens.size() - 1 != slashes.size())
        return refuse(QStringLiteral("分割符“/”数量不匹配"));
    if (opens.isEmpty())
        return refuse(QStringLiteral("请输入比例和日期"));
    GeneratorResult r;
    QList<double> ratios;
    double sum = 0;
    for (int m = 0; m < opens.size(); ++m) {
        const int from = m == 0 ? 0 : slashes[m - 1] + 1;
        // Equal counts do not prove the order. Each "[" must follow its group's slash and each "]"
        // its "[", which also keeps the lengths cut out below from going negative.
        if (opens[m] < from || closes[m] < opens[m])
            return refuse(QStringLiteral("“[”和“]”不匹配"));
        double ratio = 0;
        QString problem;
        if (!readRatio(text.mid(from, opens[m] - from), ratio, problem))
            return refuse(problem);
        const QString dateText = text.mid(opens[m] + 1, closes[m] - opens[m] - 1);
        const QString laid = DigitDateText(dateText);
        if (!ReadPlanDate(laid).isValid())
            return refuse(QStringLiteral("日期“") + dateText + QStringLiteral("”不正确，请按年月日八位数字输入，如20090108"));
        sum += ratio;
        ratios << ratio;
        // The amount is filled in only after the sum of the ratios has passed.
        r.rows << GeneratedRow{laid, Money()};
    }
    // The small margin absorbs binary rounding when fractional ratios are added.
    if (sum > 100.0000001)
        return refuse(TooMuchRatio);
    Money before;
    for (int m = 0; m < r.rows.size(); ++m) {
        // The last row takes the rest instead of its own percentage: 30 and 70 of 100.01 give
        // 30.00 and 70.01.
        if (m + 1 == r.rows.size()) {
            r.rows[m].amount = *total - before;
        } else {
            r.rows[m].amount = twoDecimals(ratios[m] * total->toDouble() / 100.0);
            before += r.rows[m].amount;
        }
    }
    r.ok = true;
    return r;
}

GeneratorResult 按节点生成计划(const GeneratorInput &in)
{
    const auto total = amountOf(in.totalText);
    if (!total)
        return refuse(QStringLiteral("总金额超出范围"));
    if (in.nodeDates.isEmpty())
        return refuse(QStringLiteral("请选择控制节点（至少选一个）"));
    if (in.nodeRatioText.isEmpty())
        return refuse(QStringLiteral("请输入收/付款比例"));
    const QStringList parts = in.nodeRatioText.split(QLatin1Char('/'));
    const int j = parts.size() - 1;
    if (j + 1 != in.nodeDates.size())
        return refuse(QStringLiteral("输入的支付比例与选择的节点数量不匹配，请核对"));
    QList<double> ratios;
    double sum = 0;
    // Stops before the last part, whose amount is the remainder: of 20/70/10 only 20 and 70 are
    // read and summed.
    for (int k = 0; k < j; ++k) {
        double ratio = 0;
        QString problem;
        if (!readRatio(parts[k], ratio, problem))
            return refuse(problem);
        ratios << ratio;
        sum += ratio;
    }
    if (sum > 100.0000001)
        return refuse(TooMuchRatio);
    GeneratorResult r;
    Money before;
    for (int k = 0; k <= j; ++k) {
        // 1000 at 20/70/10 gives 200, 700 and 1000 - 900 = 100. The count check above keeps k
        // valid for nodeDates.
        Money amount = k < j ? twoDecimals(ratios[k] * total->toDouble() / 100.0) : *total - before;
        before += amount;
        r.rows << GeneratedRow{in.nodeDates[k].toString(QStringLiteral("yyyy-MM-dd")), amount};
    }
    r.ok = true;
    return r;
}

GeneratorResult 按周期生成计划(const GeneratorInput &in)
{
    const auto total = amountOf(in.totalText);
    if (!total)
        return refuse(QStringLiteral("总金额超出范围"));
    // A step of 0 months would leave d in place and the loop below would never end.
    const int months = in.periodMonths > 0 ? in.periodMonths : 1;
    QList<QDate> dates;
    // The end date is included: monthly from 15 January to 15 March gives three dates, to 14 March
    // two.
    for (QDate d = in.start; d.isValid() && d <= in.end; d = d.addMonths(months))
        dates << d;
    if (dates.isEmpty())
        return refuse(QStringLiteral("终止日期早于起始日期，请核对"), true);
    // The empty check above also protects this division. 1000 over three dates gives 333.33 twice
    // and 333.34 last.
    const Money each = twoDecimals(total->toDouble() / dates.size());
    GeneratorResult r;
    Money before;
    for (int i = 0; i < dates.size(); ++i) {
        const Money amount = i + 1 < dates.size() ? each : *total - before;
        before += amount;
        r.rows << GeneratedRow{slashDate(dates[i]), amount};
    }
    r.ok = true;
    return r;
}

GeneratorResult 按长期合同(const GeneratorInput &in)
{
    const auto amount = amountOf(in.longAmountText);
    if (!amount)
        return refuse(QStringLiteral("计划每次金额超出范围"), true, GeneratorField::LongAmount);
    const auto count = wholeCount(in.longCountText);
    if (!count)
        return refuse(NotWhole, true, GeneratorField::LongCount);
    const int months = in.longPeriodMonths > 0 ? in.longPeriodMonths : 1;
    GeneratorResult r;
    QDate d = in.longStart;
    for (int i = 0; i < *count; ++i) {
        // No total is shared out here, so no row takes a difference. The first instalment falls on
        // longStart itself.
        r.rows << GeneratedRow{slashDate(d), amount->rounded(2)};
        d = d.addMonths(months);
    }
    r.ok = true;
    return r;
}

GeneratorResult GeneratePlan(GeneratorMode mode, const GeneratorInput &in)
{
    static const QDate earliest(1990, 1, 1);
    const QString badDates = QStringLiteral("起始日期或终止日期非法，请输入正确的日期值");
    switch (mode) {
    case GeneratorMode::EqualAmounts:
        // wholeCount would refuse an empty count with the same message, but only after the date
        // and total checks; testing it here puts it first.
        if (in.countText.trimmed().isEmpty())
            return refuse(NotWhole, true, GeneratorField::Count);
        if (!in.start.isValid() || !in.end.isValid() || in.start < earliest || in.end < earliest)
            return refuse(badDates);
        return 每次相同金额(in);
    case GeneratorMode::Ratios:
        // Caught here to give the fitting message: inside the generator an empty text fails the
        // slash count first.
        if (in.ratioText.isEmpty())
            return refuse(QStringLiteral("请输入比例和日期"));
        return 按比例生成计划(in);
    case GeneratorMode::ByPeriod:
        // The node variant must pass this too, although it takes its dates from nodeDates and not
        // from start and end.
        if (!in.start.isValid() || !in.end.isValid() || in.start < earliest || in.end < earliest)
            return refuse(badDates);
        return in.byNodes ? 按节点生成计划(in) : 按周期生成计划(in);
    case GeneratorMode::LongTerm:
        // The zero amount is tested only here; 按长期合同 called directly would accept it.
        if (vb::Val(in.longAmountText) == 0)
            return refuse(QStringLiteral("请输入计划每次金额"), true, GeneratorField::LongAmount);
        if (vb::Val(in.longCountText) == 0)
            return refuse(QStringLiteral("请输入计划次数"), true, GeneratorField::LongCount);
        return 按长期合同(in);
    }
    // Reached only by a value outside the enum: not ok, and without a message.
    return {};
}

} // namespace contracts::payments
