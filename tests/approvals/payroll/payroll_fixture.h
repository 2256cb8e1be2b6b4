// A small payroll world: three departments and posts with holders, a
// payroll type "01" with a path, and helpers to add sheets, steps and rows.
#pragma once

#include "approvals/payroll/payroll.h"
#include "common/schema.h"
#include "testdb.h"

#include <QDate>
#include <gtest/gtest.h>
#include <ostream>

// Gives each payroll test a database with an organisation and one payroll type, plus short helpers
// that insert the rows a case needs. PayrollTables describes the common content, the constructor
// hands it to tdb, and helpers and tests then work through d. No path, sheet or step exists at the
// start, so a test adds its own before it decides anything. PrintTo makes QString values readable
// in failed googletest expectations.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

class PayrollTest : public ::testing::Test {
public:
    // The organisation and payroll tables with three departments, five
    // posts and their holders, and the payroll type 01.
    static const testsupport::Prepared &PayrollTables()
    {
        // A function-local static: the description is built on first use, and the same object
        // serves each later test in the process.
        static const testsupport::Prepared p{QStringLiteral("payroll"), [](const db::Db &d) {
            common::CreateOrgTables(d);
            approvals::payroll::CreatePayrollTables(d);
            for (auto [no, name] : {std::pair{"D1", "财务部"}, {"D2", "总经办"}, {"D10", "翠湖苑服务中心"}})
                d.exec("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES (?, ?)", {no, name});
            for (auto [no, name] : {std::pair{"E1", "马俊"}, {"E2", "杨静"}, {"E3", "周志远"}, {"E4", "唐明"},
                                    {"E5", "谢文"}})
                d.exec("INSERT INTO 员工档案 (工号, 姓名) VALUES (?, ?)", {no, name});
            for (auto [post, name, dept, holder] :
                 {std::tuple{"P1", "财务主管", "D1", "E1"}, {"P2", "财务部经理", "D1", "E2"}, {"P3", "总经理", "D2", "E3"},
                  {"P4", "客服专员", "D10", "E4"}, {"P5", "客服主管", "D10", "E5"}})
                d.exec("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES (?, ?, ?, ?)",
                       {post, name, dept, holder});
            d.exec("INSERT INTO 工资单类型 (类型编号, 类型名称) VALUES ('01', '月度工资')");
        }, true};
        return p;
    }

protected:
    PayrollTest() : tdb(PayrollTables()) {}

    testsupport::TestDatabase tdb;
    // Declared after tdb because members are initialised in declaration order: db::main() is
    // called only once tdb has been constructed.
    db::Db d = db::main();
    const QDate today{2026, 11, 20};

    // The tables and rows come with the content.
    void SetUp() override {}

    // Without `ended` a null 终止日期 is stored, so the step has no end date.
    void addPath(int step, const QString &dept, const QString &post, const QVariant &ended = QVariant())
    {
        d.exec("INSERT INTO 工资审批路径 (工资单类别编号, 审批环节序号, 部门代号, 岗位代号, 终止日期) VALUES ('01', ?, ?, ?, ?)",
               {step, dept, post, ended});
    }
    void addSheet(const QString &no, int payDay = 15, const QVariant &note = QVariant())
    {
        d.exec("INSERT INTO 工资单 (工资单编号, 工资单类别编号, 发放日期, 说明) VALUES (?, '01', ?, ?)", {no, payDay, note});
    }
    // Returns the new row's ID, with which a test can mark the step decided or recognise it in
    // History.
    qint64 addStep(const QString &sheet, int step, const QString &dept, const QString &post)
    {
        return d.insert("INSERT INTO 工资单审批 (工资单编号, 审批环节, 部门编号, 岗位编号) VALUES (?, ?, ?, ?)",
                        {sheet, step, dept, post});
    }
    int count(const QString &sql, const db::Params &p = {}) { return d.scalar(sql, p).toInt(); }
};
