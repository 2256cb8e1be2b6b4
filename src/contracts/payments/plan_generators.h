// The plan generators of the plan window: a whole payment or receipt plan
// computed from the contract's total, its dates and a few parameters. Five
// ways: equal amounts (每次相同金额), a ratio text with dates (按比例生成计划),
// ratios on the contract's performance nodes (按节点生成计划), the total
// shared over every month, quarter or year (按周期生成计划) and a long-term
// contract's fixed instalments (按长期合同).
//
// Every generator either returns all its rows or none with the message that
// says why; the rows of a generated plan (but the long-term one) add up to
// the total.
#pragma once

#include "common/money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace contracts::payments {

enum class GeneratorMode { EqualAmounts, Ratios, ByPeriod, LongTerm };

// The generator panel's fields.
struct GeneratorInput {
    QString totalText;              // 总金额 (Text8)
    QDate start, end;               // 起始, 终止 (DTPicker2, DTPicker3)
    // 每次相同金额
    QString countText = QStringLiteral("1");   // 计划次数 (Text4)
    QString payDayText = QStringLiteral("25"); // 付款日期 (Text10)
    int decimals = 0;               // 元 0, 角 1, 分 2 (Combo1)
    bool payAfter = false;          // 先做后付 (Check2)
    bool lastTakesDifference = false; // 最后一次收/付款补差 (Check1)
    // 按比例确定每次金额
    QString ratioText;              // Text7, e.g. 30[20090108]/70[20090408]
    // 按周期计算次数和金额
    bool byNodes = false;           // 控制节点 chosen
    int periodMonths = 1;           // 按月 1, 按季度 3, 按年 12
    QList<QDate> nodeDates;         // the selected nodes' dates, in list order
    QString nodeRatioText;          // Text9, e.g. 20/70/10
    // 长期合同
    QDate longStart;                // DTPicker4
    int longPeriodMonths = 1;
    QString longCountText = QStringLiteral("1"); // 计划次数 (Text6)
    QString longAmountText;         // 计划每次金额 (Text5)
};

// The field a refusal puts the focus into.
enum class GeneratorField { None, Count, LongAmount, LongCount };

struct GeneratedRow {
    QString dateText;
    Money amount; // the balance is the same
};

struct GeneratorResult {
    bool ok = false;
    QList<GeneratedRow> rows;
    QString message;        // shown when not ok
    bool information = false; // the box carries the information icon
    GeneratorField focus = GeneratorField::None;
};

// 生成计划: the checks of the chosen mode, then its generator.
GeneratorResult GeneratePlan(GeneratorMode mode, const GeneratorInput &in);

// The generators themselves (GeneratePlan runs them after its checks).
GeneratorResult 每次相同金额(const GeneratorInput &in);
GeneratorResult 按比例生成计划(const GeneratorInput &in);
GeneratorResult 按节点生成计划(const GeneratorInput &in);
GeneratorResult 按周期生成计划(const GeneratorInput &in);
GeneratorResult 按长期合同(const GeneratorInput &in);

// a / b rounded to the nearest whole number, a half to the even one (b > 0).
qint64 RoundHalfEvenDiv(qint64 a, qint64 b);

} // namespace contracts::payments
