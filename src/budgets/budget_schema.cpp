/*
 * Defines the budget tables and their indexes as one list of DDL texts handed to
 * common::createTables. Column types that depend on the database are written as tokens such as
 * {ID} and {MONEY}, which are not SQL, so the texts cannot be run directly. The tables refer to
 * one another by plain ID or number columns without foreign keys: the database neither checks that
 * a parent exists nor removes children with it, and code that writes them has to keep the links
 * right.
 */
#include "budget_schema.h"

#include "common/schema.h"

namespace budgets {

namespace {

// The twelve month columns of a plan line, as DDL.
QString monthColumns()
{
    // These names become real column names. Statements that list the months by name, such as the
    // insert of demo plan lines, must use the same twelve, so a change here has to be made there
    // as well.
    static const char *months[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                   "七月", "八月", "九月", "十月", "十一月", "十二月"};
    QString out;
    // Each piece starts with a space and ends with a comma, for example " 一月 {MONEY} NOT NULL
    // DEFAULT 0,". The result can therefore be spliced in after a column that ends with a comma,
    // but another column must follow it, or the closing bracket would come right after a comma.
    for (const char *m : months)
        out += QStringLiteral(" %1 {MONEY} NOT NULL DEFAULT 0,").arg(QString::fromUtf8(m));
    // The comparison table strips the text " NOT NULL DEFAULT 0" from this result to make its
    // months nullable. If the wording or spacing above changes, that replacement matches nothing
    // and the months there silently become NOT NULL.
    return out;
}

} // namespace

// Whether a step is pending rests on 审核日期 being NULL, so that column must stay nullable and
// without a default in both step tables; 是否通过 defaults to 0 and cannot tell pending from refused.
// Plan amounts are NOT NULL with default 0, while the amounts of adjustment lines may be NULL,
// which the reading side keeps apart from zero as an empty value.
void CreateBudgetTables(const db::Db &db)
{
    // An index has to come after its table in this list, because CREATE INDEX needs the table to
    // exist. Plan numbers and scheme codes are unique by key or index, but the index on 调整单编号 is
    // not, so the database accepts a repeated sheet number. The step indexes that combine the post
    // with 审核日期 suit the search for a post's pending steps, and the path indexes lead with the
    // path's key and then the step number, which suits finding the next step.
    common::createTables(db, {
        QStringLiteral("CREATE TABLE 预算体系索引 ("
                       " ID {ID},"
                       " 体系编号 VARCHAR(50) NOT NULL,"
                       " 部门类别代号 VARCHAR(20),"
                       " 起始日期 {DATETIME},"
                       " 终止日期 {DATETIME},"
                       " 平行审批 {BIT} NOT NULL DEFAULT 0,"
                       " 预算控制 VARCHAR(50))"),
        QStringLiteral("CREATE UNIQUE INDEX UX_预算体系索引_编号 ON 预算体系索引 (体系编号)"),
        QStringLiteral("CREATE TABLE 预算体系明细表 ("
                       " 体系ID INTEGER NOT NULL,"
                       " 明细科目代号 VARCHAR(50),"
                       " 科目名称 VARCHAR(200))"),
        QStringLiteral("CREATE INDEX IX_预算体系明细表_体系 ON 预算体系明细表 (体系ID)"),
        QStringLiteral("CREATE INDEX IX_预算体系明细表_科目 ON 预算体系明细表 (明细科目代号)"),
        QStringLiteral("CREATE TABLE 预算审核路径设置 ("
                       " 体系ID INTEGER NOT NULL,"
                       " 环节序号 INTEGER,"
                       " 部门编号 VARCHAR(20),"
                       " 岗位编号 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_预算审核路径设置_体系 ON 预算审核路径设置 (体系ID, 环节序号)"),
        QStringLiteral("CREATE TABLE 预算计划 ("
                       " 计划编号 VARCHAR(50) NOT NULL PRIMARY KEY,"
                       " 部门代号 VARCHAR(20),"
                       " 年度 VARCHAR(4),"
                       " 预算体系编号 VARCHAR(50),"
                       " 审核状态 VARCHAR(50),"
                       " 审核通过 {BIT},"
                       " 审核完成日期 {DATETIME},"
                       " 审批环节序号 INTEGER,"
                       " updatedate {DATETIME},"
                       " czydh VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_预算计划_部门 ON 预算计划 (部门代号, 年度)"),
        QStringLiteral("CREATE TABLE 预算详细 ("
                       " ID {ID},"
                       " 计划编号 VARCHAR(50) NOT NULL,"
                       " 序 INTEGER NOT NULL DEFAULT 0,"
                       " 科目代码 VARCHAR(50),"
                       " 公式 VARCHAR(500),"
                       " 数据代号 VARCHAR(50),"
                       " 数据来源 VARCHAR(20),"
                       " 年度预算总额 {MONEY} NOT NULL DEFAULT 0,")
            + monthColumns() + QStringLiteral(" 备注 VARCHAR(500))"),
        QStringLiteral("CREATE INDEX IX_预算详细_计划 ON 预算详细 (计划编号, 科目代码)"),
        QStringLiteral("CREATE TABLE 预算计划审批 ("
                       " ID {ID},"
                       " 计划编码 VARCHAR(50) NOT NULL,"
                       " 环节序号 INTEGER,"
                       " 部门代号 VARCHAR(20),"
                       " 岗位代号 VARCHAR(20),"
                       " 审批记录 {TEXT},"
                       " 是否通过 {BIT} DEFAULT 0,"
                       " 审核日期 {DATETIME},"
                       " updatedate {DATETIME},"
                       " czydh VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_预算计划审批_计划 ON 预算计划审批 (计划编码)"),
        QStringLiteral("CREATE INDEX IX_预算计划审批_岗位 ON 预算计划审批 (部门代号, 岗位代号, 审核日期)"),

        QStringLiteral("CREATE TABLE 预算调整审批单 ("
                       " ID {ID},"
                       " 调整单编号 VARCHAR(50),"
                       " 状态 VARCHAR(50),"
                       " 预算计划编号 VARCHAR(50),"
                       " 部门代号 VARCHAR(20),"
                       " 类型 VARCHAR(50),"
                       " 事由 {TEXT},"
                       " 拟调整科目代号 VARCHAR(50),"
                       " 拟调整月份 VARCHAR(20),"
                       " 制单人 VARCHAR(100),"
                       " 提交审批日期 {DATETIME},"
                       " 追加支出金额 {MONEY},"
                       " 追加收入金额 {MONEY},"
                       " 年度利润 {MONEY},"
                       " 年度利润变动额 {MONEY},"
                       " 审批路径编号 VARCHAR(50),"
                       " 是否通过 {BIT},"
                       " 审批日期 {DATETIME},"
                       " 备注 {TEXT},"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_预算调整审批单_编号 ON 预算调整审批单 (调整单编号)"),
        QStringLiteral("CREATE INDEX IX_预算调整审批单_计划 ON 预算调整审批单 (预算计划编号)"),
        QStringLiteral("CREATE TABLE 预算调整详细 ("
                       " ID {ID},"
                       " 预算调整ID INTEGER NOT NULL,"
                       " 调整单编号 VARCHAR(50),"
                       " 科目代码 VARCHAR(50),"
                       " 科目名称 VARCHAR(200),"
                       " 月份 VARCHAR(10),"
                       " 原预算金额 {MONEY},"
                       " 累计预算余额 {MONEY},"
                       " 拟调整预算额 {MONEY},"
                       " 支出增减额 {MONEY},"
                       " 收入增减额 {MONEY},"
                       " 支出项 {BIT})"),
        QStringLiteral("CREATE INDEX IX_预算调整详细_调整 ON 预算调整详细 (预算调整ID, 科目代码)"),
        QStringLiteral("CREATE INDEX IX_预算调整详细_编号 ON 预算调整详细 (调整单编号)"),
        QStringLiteral("CREATE TABLE 预算调整审批路径 ("
                       " 审批路径编号 VARCHAR(50),"
                       " 审批序号 INTEGER,"
                       " 部门编号 VARCHAR(20),"
                       " 岗位编号 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_预算调整审批路径_编号 ON 预算调整审批路径 (审批路径编号, 审批序号)"),
        QStringLiteral("CREATE TABLE 预算调整审批 ("
                       " ID {ID},"
                       " 预算调整ID INTEGER NOT NULL,"
                       " 审批路径编号 VARCHAR(50),"
                       " 审批环节序号 INTEGER,"
                       " 部门代号 VARCHAR(20),"
                       " 岗位代号 VARCHAR(20),"
                       " 审批记录 {TEXT},"
                       " 是否通过 {BIT} DEFAULT 0,"
                       " 审核日期 {DATETIME},"
                       " 备注 {TEXT},"
                       " 审批人 VARCHAR(100),"
                       " CzyDH VARCHAR(20),"
                       " updatedate {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_预算调整审批_调整 ON 预算调整审批 (预算调整ID)"),
        // The rows of the latest plan comparison; each run's rows carry the
        // run's own key, so two workstations comparing at once keep theirs.
        QStringLiteral("CREATE TABLE 预算比较结果表 ("
                       " 计划编号 VARCHAR(50),"
                       " 科目代码 VARCHAR(50),"
                       " 年度预算总额 {MONEY},")
            + monthColumns().replace(QStringLiteral(" NOT NULL DEFAULT 0"), QString())
            + QStringLiteral(" 备注 VARCHAR(500),"
                             " 比较批次 VARCHAR(40))"),
        QStringLiteral("CREATE INDEX IX_预算比较结果表_批次 ON 预算比较结果表 (比较批次, 科目代码)"),
        QStringLiteral("CREATE INDEX IX_预算调整审批_岗位 ON 预算调整审批 (岗位代号, 审核日期)"),
    });
}

} // namespace budgets
