// A fresh database with the whole schema and a small world for contract
// payments: department D1 with two posts, an account, a contract with plan
// rows and helpers to book records and claims.
#pragma once

#include "app/fullschema.h"
#include "common/db.h"
#include "common/money.h"
#include "contracts/payments/payment_submit.h"
#include "prepared.h"
#include "testdb.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace paymenttest {

// The text must parse as an amount, because the result is dereferenced without a check.
inline QVariant money(const QString &t) { return QVariant::fromValue(*Money::parse(t)); }
// A null variant that still carries the QString type, for binding SQL NULL.
inline QVariant nullValue() { return QVariant(QMetaType::fromType<QString>()); }
inline QVariant dt(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

class PaymentTest : public ::testing::Test {
protected:
    // Declared before d, so the test database is constructed before d is taken from db::main().
    testsupport::TestDatabase tdb{testsupport::FullSchema()};
    db::Db d = db::main();
    const QDateTime now = QDateTime(QDate(2024, 3, 15), QTime(9, 0));

    // payment() names these rows: handler 9001, account 6601 in 维修类, and bank account 1234 of 甲公司
    // at 建设银行. Change the two places together.
    void SetUp() override
    {
        d.exec("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号) VALUES ('D1', '工程部', '02')");
        d.exec("INSERT INTO 员工档案 (工号, 姓名) VALUES ('9001', '王经办'), ('9002', '李出纳')");
        d.exec("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('P1', '工程主管', 'D1', '9001'),"
               " ('P2', '工程员', 'D1', '9002')");
        d.exec("INSERT INTO 财务科目 (科目代号, 科目名称, 预算, 费用类别) VALUES ('6601', '维修费', 1, '维修类')");
        // Unlike 6601, this account sets 冲成本 and 支出项 and is given no 预算 or 费用类别.
        d.exec("INSERT INTO 财务科目 (科目代号, 科目名称, 冲成本, 支出项) VALUES ('6602', '冲减', 1, 1)");
        d.exec("INSERT INTO 科目类别 (类别) VALUES ('维修类'), ('办公类')");
        d.exec("INSERT INTO 银行卡设置 (员工编号, 银行, 卡名, 卡号) VALUES ('9001', '工商银行', '借记卡', '6222')");
        d.exec("INSERT INTO 银行帐号 (对方单位, 开户银行, 银行帐号) VALUES ('甲公司', '建设银行', '1234')");
    }

    // The balance is passed in and not worked out from the amount, so a test can set up a
    // part-paid row, such as 100 with 40 left, or a NULL balance.
    qint64 planRow(const QString &no, const QVariant &date, const QVariant &amount, const QVariant &balance)
    {
        return d.insert("INSERT INTO 合同付款计划表 (合同编号, 付款日期, 付款金额, 余额) VALUES (?, ?, ?, ?)",
                        {no, date, amount, balance});
    }
    // Adds the record alone and leaves the plan row's 余额 as it is; a test that wants the two to
    // agree gives planRow the matching balance. voided is a variant so that NULL can be stored as
    // well as 0 or 1.
    void record(qint64 plan, const QString &amount, const QVariant &voided, const QString &claim = "X",
                const QVariant &slip = nullValue())
    {
        d.exec("INSERT INTO 合同付款记录 (合同付款计划ID, 付款日期, 付款金额, 凭证编号, 支付确认单编号, 作废) VALUES (?, ?, ?, ?, ?, ?)",
               {plan, dt(2024, 1, 1), money(amount), claim, slip, voided});
    }
    // The plan row must exist, since the query result is used unchecked.
    QString balanceOf(qint64 plan)
    {
        return d.queryOne("SELECT 余额 FROM 合同付款计划表 WHERE ID = ?", {plan})->money("余额").format();
    }
    int count(const QString &sql, const db::Params &params = {}) { return d.scalar(sql, params).toInt(); }

    // A bank payment of `amount` on contract C-1 paying the given rows.
    contracts::payments::ContractPayment payment(const QString &amount,
                                                 const QList<contracts::payments::PaymentPlanLine> &plan)
    {
        // The totals are fixed text, not read from the tables, and the amount is not compared with
        // the plan lines, so a test can pass figures that disagree. The payment date lies in 2023,
        // the year before now.
        contracts::payments::ContractPayment p;
        p.contractNo = "C-1";
        p.contractName = "电梯维保";
        p.totalText = "1000.00";
        p.paidText = "100.00";
        p.accountCode = "6601";
        p.deptCode = "D1";
        p.deptCategory = "02";
        p.payDate = QDate(2023, 12, 28);
        p.handler = "9001 王经办";
        p.method = "银行-网上银行";
        p.nature = "预算";
        p.category = "维修类";
        p.invoiceNo = "FP-1";
        p.counterparty = "甲公司";
        p.bank = "建设银行";
        p.bankAccount = "1234";
        p.amountText = amount;
        p.plan = plan;
        return p;
    }
};

} // namespace paymenttest
