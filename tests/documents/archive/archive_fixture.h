// A small office: two departments, posts with none, one and two holders,
// document types and kinds, and helpers that write documents with their
// routing rows and attachments.
#pragma once

#include "common/schema.h"
#include "documents/core/schema.h"
#include "documents/routing/routing_engine.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>

// Gives each test a database prepared with the small office, plus addDoc() and route() to fill it.
// A test first adds a document, then uses the returned id to attach routing rows, and finally
// calls the code under test through db. The data folder variable points into the test's own
// scratch directory for as long as the test runs.
class Archive : public ::testing::Test {
public:
    // The organisation and document tables with the staff, departments, posts
    // and file types below.
    static const testsupport::Prepared &Tables()
    {
        // A static local, so the description is built on the first call and shared by the later
        // tests.
        static const testsupport::Prepared p{QStringLiteral("doc_archive"), [](const db::Db &d) {
            common::CreateOrgTables(d);
            documents::CreateDocumentTables(d);
            // The rows include cases that listings must tell apart: a member of staff who left, a
            // closed department 1099, a withdrawn kind 0103 and a type 03 without kinds. Post P3
            // has no holder. P4 names only 1003 in its own row but has 1003 and 1002 in 岗位员工new.
            // Code 1001 is both a staff number and a department.
            d.batch({
                QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES ('1001', '张伟')"),
                QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES ('1002', '王芳')"),
                QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES ('1003', '李强')"),
                QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 离职日期) VALUES ('1009', '离职者', '2020-01-01 00:00:00')"),
                QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('10', '办公室')"),
                QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('1001', '财务部')"),
                QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 终止日期) VALUES ('1099', '撤销部', '2020-01-01 00:00:00')"),
                QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('P1', '主任', '10', '1001')"),
                QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('P2', '会计', '1001', '1002')"),
                QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('P3', '出纳', '1001', NULL)"),
                QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES ('P4', '文员', '10', '1003')"),
                QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号) VALUES ('P1', '1001')"),
                QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号) VALUES ('P2', '1002')"),
                QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号) VALUES ('P4', '1003')"),
                QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号) VALUES ('P4', '1002')"),
                QStringLiteral("INSERT INTO XZ文件类型 (类型编号, 类型名称) VALUES ('01', '行政文件')"),
                QStringLiteral("INSERT INTO XZ文件类型 (类型编号, 类型名称) VALUES ('02', '通知公告')"),
                QStringLiteral("INSERT INTO XZ文件类型 (类型编号, 类型名称) VALUES ('03', '空类型')"),
                QStringLiteral("INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型) VALUES ('0101', '请示', '01')"),
                QStringLiteral("INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型) VALUES ('0102', '报告', '01')"),
                QStringLiteral("INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型, 撤消日期) VALUES ('0103', '旧函', '01', '2020-01-01 00:00:00')"),
                QStringLiteral("INSERT INTO XZ文件名称 (文件编号, 文件名称, 文件类型) VALUES ('0201', '通知', '02')"),
            });
        }, true};
        return p;
    }

protected:
    Archive() : tdb(Tables()) {}

    void SetUp() override
    {
        // The variable belongs to the whole process, so TearDown() clears it; a later test would
        // otherwise inherit a path into this test's scratch directory.
        qputenv("TAVRIN_DATA_DIR", QDir(tdb.scratchDir()).filePath(QStringLiteral("prog")).toUtf8());
    }
    void TearDown() override { qunsetenv("TAVRIN_DATA_DIR"); }

    // Number and title come first so that a test can write Doc{"BG-1", "title"} and change only
    // the fields it cares about.
    struct Doc {
        QString number, title, kind = QStringLiteral("0101"), drafter = QStringLiteral("1001");
        // Left invalid, this makes a draft that was never sent.
        QDateTime sent{};
        // Independent of sent: an unsent document also counts as finished unless the test says
        // otherwise.
        bool finished = true;
        bool voided = false;
        QString bodyKind = QStringLiteral("RTF");
        QString body = QStringLiteral("{\\rtf1 正文}");
        QDateTime drafted = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        QVariant due{};
    };
    // Stores the document and returns its UniqueID, which route() needs. Department 10 and post P1
    // are fixed, whoever the drafter is. The sent flag is derived from the sent date, so the two
    // cannot disagree.
    qint64 addDoc(const Doc &d)
    {
        // The bound values follow the placeholders and not the order of the struct, so the kind
        // comes before the title. Invalid dates are bound as typed nulls.
        return db.insert(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文头, 流水号, 文件类型, 文件标题, 模板类型, 文件内容, 部门, 岗位,"
                                        " 拟稿人, 拟稿日期, 发送日期, 到期日期, 紧急程度, 是否发送, 是否结束, 是否作废)"
                                        " VALUES (?, 'X', 1, ?, ?, ?, ?, '10', 'P1', ?, ?, ?, ?, '一般', ?, ?, ?)"),
                         {d.number, d.kind, d.title, d.bodyKind, documents::routing::BodyBytes(d.body), d.drafter, d.drafted,
                          d.sent.isValid() ? QVariant(d.sent) : QVariant(QMetaType(QMetaType::QDateTime)),
                          d.due.isValid() ? d.due : QVariant(QMetaType(QMetaType::QDateTime)), d.sent.isValid() ? 1 : 0,
                          d.finished ? 1 : 0, d.voided ? 1 : 0},
                         QStringLiteral("UniqueID"));
    }
    // Adds one routing row. An invalid replied value means the step is still pending, and the read
    // flag is set separately, so a row can be replied to and yet unread. Step 0 is used for
    // single-level routing, positive steps for multi-level routing and -1 for the seal step.
    void route(qint64 doc, const QString &dept, const QString &post, int step, const QVariant &replied = QVariant(),
               const QString &reply = QString(), int read = 0)
    {
        // A null QString is stored as NULL, while an empty but non-null one is stored as text.
        db.exec(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 是否查阅, 回复日期, 回复内容) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {doc, dept, post, step, read, replied.isValid() ? replied : QVariant(QMetaType(QMetaType::QDateTime)),
                 reply.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(reply)});
    }

    // Must stay declared before db, which is initialised from it; members are initialised in the
    // order of declaration.
    testsupport::TestDatabase tdb;
    db::Db db = tdb.db();
    ScriptedDialogs dialogs;
};
