// A fresh database with the organisation and work-log tables and a small
// organisation. Writers: 张三 W1 on PW1 in 行政部 D1 (category S: single-stage
// path of the three review posts PR1, PR2, PR3 of 审核部 R1) and 李四 W2 on
// PW2 in 服务中心 D2 (category M: multi-stage path, steps 1 PR1, 2 PR2, 3 PR3,
// entered out of order). Further departments, each with a post PWn held by
// W1: D3 without category, D4 category N without path, D5 category G
// (multi-stage, lowest step 2), D6 category E (single-stage, no steps), D7
// category F (单级流转 NULL), D8 category H (multi-stage, steps 10, 20:
// numbered with gaps). Reviewers: 王五 E1 (PR1), 赵六 E2 (PR2), 钱七 E3 (PR3).
#pragma once

#include "common/db.h"
#include "testdb.h"
#include "worklogs/worklog_records.h"
#include "worklogs/worklog_routing.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

class WorkLogTest : public ::testing::Test {
public:
    // The organisation and work log tables holding the departments, posts
    // and approval paths the tests use.
    static const testsupport::Prepared &WorkLogTables();
    static void FillWorkLogTables(const db::Db &d);

protected:
    WorkLogTest() : tdb(WorkLogTables()) {}

    testsupport::TestDatabase tdb;
    db::Db d = db::main();

    // 2024-06-15, a Saturday, 09:30.
    const QDateTime kNow{QDate(2024, 6, 15), QTime(9, 30, 5)};

    worklogs::Reviewer wang{"王五", "R1", "PR1"};
    worklogs::Reviewer zhao{"赵六", "R1", "PR2"};
    worklogs::Reviewer qian{"钱七", "R1", "PR3"};

    // The tables and rows come with the content.
    void SetUp() override {}

    // The writer W1 (or another) in a department on its post.
    static worklogs::Writer writer(const QString &dept, const QString &no = "W1");
    // Saves a log of `day` for a writer with the given findings.
    qint64 saveLog(const worklogs::Writer &w, const QDate &day, const QString &findings = "巡查");
    // Saves and submits a log of the writer on kNow's day.
    qint64 submittedLog(const QString &dept, const QString &no = "W1");

    int count(const QString &sql, const db::Params &params = {});
    QString text(const QString &sql, const db::Params &params = {});
};
