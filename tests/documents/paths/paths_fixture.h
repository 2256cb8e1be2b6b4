// Departments and posts (one with a blank and "[" in its name, one vacant)
// and the path tables.
#pragma once

#include "common/schema.h"
#include "common/session.h"
#include "documents/core/schema.h"
#include "documents/paths/custom_paths.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <gtest/gtest.h>

// Gives each test a database with the same small organisation and the helpers that read a path
// back as plain lists, so that a whole order can be compared in one line.
class CustomPaths : public ::testing::Test {
public:
    // The organisation and document tables with two employees, two departments
    // and three posts.
    static const testsupport::Prepared &Tables()
    {
        // A function-local static, so the description of the data is built on the first call and
        // shared by the tests after it.
        static const testsupport::Prepared p{QStringLiteral("doc_paths"), [](const db::Db &d) {
            common::CreateOrgTables(d);
            documents::CreateDocumentTables(d);
            // Employees and posts refer to each other: 1001 holds P1 and 1002 holds P2, entered on
            // both sides. P3 has no holder and 1002 has no English name, which supplies the NULL
            // cases.
            d.batch({
                QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 英文名, 岗位编号) VALUES ('1001', '张伟', 'Zhang Wei', 'P1')"),
                QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 英文名, 岗位编号) VALUES ('1002', '王芳', NULL, 'P2')"),
                QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('10', '总经理 办公室')"),
                QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('11', '财务部')"),
                QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('P1', '主任 [兼]', '10', '1001')"),
                QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('P2', '会计', '11', '1002')"),
                QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('P3', '出纳', '11', NULL)"),
            });
        }, true};
        return p;
    }

protected:
    CustomPaths() : tdb(Tables()) {}

    void SetUp() override
    {
        // The session's employee is a global, so it is set again before each test.
        SessionEmployeeNo = QStringLiteral("1001");
    }
    // Returns the stored numbers in the order ListSteps delivers them, so a gap or a wrong order
    // shows.
    QList<int> numbers(qint64 path)
    {
        QList<int> out;
        for (const auto &s : documents::paths::ListSteps(db, path))
            out << s.number;
        return out;
    }
    QStringList posts(qint64 path)
    {
        QStringList out;
        for (const auto &s : documents::paths::ListSteps(db, path))
            out << s.postCode;
        return out;
    }
    testsupport::TestDatabase tdb;
    // Initialised from tdb, so it must stay declared after it.
    db::Db db = tdb.db();
    ScriptedDialogs dialogs;
};
