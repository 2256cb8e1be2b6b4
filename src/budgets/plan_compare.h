// Comparing two budget plans subject by subject: the lines of both plans for
// every account code that both carry, ordered by account and plan number,
// with the account names of 财务科目.
//
// A comparison writes its rows into 预算比较结果表 under a key of its own, in
// one transaction that also empties the table of earlier comparisons and
// reads the rows back, so two workstations comparing at once each see their
// own run and a failed comparison leaves nothing behind.
#pragma once

#include "plan_records.h"

namespace budgets {

// The rows of the comparison: PlanLine with planNo, account, accountName (from
// 财务科目), amounts, remark and control (of the line's plan's scheme); lines
// whose account is missing from 财务科目 or whose plan has no scheme row are
// left out, identical lines appear once. A plan compared with itself shows
// each of its lines once.
QList<PlanLine> ComparePlans(const db::Db &db, const QString &planNo, const QString &otherPlanNo);
// Its statements under the run key `run`, run in order in one transaction:
// emptying the table, writing the run's rows, reading them back (by
// position: 计划编号, 科目代码, 年度预算总额, 一月 … 十二月, 备注, 科目名称,
// 预算控制).
QList<db::Statement> ComparePlansStatements(db::Engine engine, const QString &run, const QString &planNo,
                                            const QString &otherPlanNo);

} // namespace budgets
