// The demo database with its evaluation rows removed, and helpers that add
// schemes, items and standards, for the set-up modules and windows.
#pragma once

#include "app/demo.h"
#include "app/fullschema.h"
#include "common/db.h"
#include "common/dialect.h"
#include "evaluation/scheme_setup.h"
#include "scripted_dialogs.h"
#include "prepared.h"
#include "testdb.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <ostream>

// Lets a failed comparison show the text itself. Without it the test library has no readable form
// for a QString. It is inline because the header may be included in several source files.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Gives each test its own copy of the demo data, a connection to it and scripted answers for
// message boxes. Tests build their data downwards: addScheme returns the id that addItem needs,
// and addItem the id that addStandard needs.
class EvaluationTest : public ::testing::Test {
protected:
    // Members are built in the order written, so the test database exists before db::main() is
    // called for the connection below.
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    db::Db d = db::main();
    ScriptedDialogs dialogs;

    // Tests of the demo keep its evaluation rows; the others start without.
    virtual bool keepDemo() const { return false; }

    void SetUp() override
    {
        // One transaction keeps the five deletions together. keepDemo() is asked here and not in a
        // constructor, where a derived class's override would not yet take effect.
        d.transaction([&] {
            if (!keepDemo())
                for (const char *table : {"考评体系标识", "考评项目", "项目考评标准", "考评结果评判标准", "考评对象设置"})
                    d.exec(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
        });
    }

    qint64 addScheme(const QString &number, const QString &name, const QString &type,
                     const QString &post = QStringLiteral("P003"))
    {
        // Schemes start on 1 January 2024 under department 1001, so a test that depends on dates
        // has to use later ones.
        return d.insert(QStringLiteral("INSERT INTO 考评体系标识 (体系编号, 体系名称, 类型, 启用日期, 考评负责部门代号, 考评岗位代号)"
                                       " VALUES (?, ?, ?, ?, '1001', ?)"),
                        {number, name, type, QDate(2024, 1, 1).startOfDay(), post}, QStringLiteral("标识ID"));
    }

    qint64 addItem(qint64 scheme, const QString &number, const QString &name, double weight,
                   evaluation::ScoringMode mode, const QString &fullMarks,
                   const QString &kind = evaluation::SubjectiveData, const QString &description = QStringLiteral("标准"))
    {
        // The mode becomes two flags: Direct gives 1 and 0, Grade gives 0 and 1, and any other
        // mode gives 0 and 0. Empty full marks are stored as NULL, not as an empty text.
        return d.insert(QStringLiteral("INSERT INTO 考评项目 (标识ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 权重,"
                                       " 直接打分, 等级分值, 满分值, 有小结) VALUES (?, ?, ?, ?, '无', ?, ?, ?, ?, ?, 0)"),
                        {scheme, number, name, kind, description, weight, mode == evaluation::ScoringMode::Direct ? 1 : 0,
                         mode == evaluation::ScoringMode::Grade ? 1 : 0,
                         fullMarks.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(fullMarks)},
                        QStringLiteral("项目ID"));
    }

    qint64 addStandard(qint64 item, int seq, const QVariant &grade, double score, const QVariant &from = {},
                       const QVariant &below = {})
    {
        // The range takes its lower bound and leaves out its upper one: from 80 and below 90
        // covers 80 but not 90. A grade or bound left out becomes a NULL of the column's type, so
        // a standard can have a grade, a range or both.
        return d.insert(QStringLiteral("INSERT INTO 项目考评标准 (项目ID, 序, 等级, 分值, 大于等于, 小于, czydh) VALUES (?, ?, ?, ?, ?, ?, 'X')"),
                        {item, seq, grade.isValid() ? grade : QVariant(QMetaType(QMetaType::QString)), score,
                         from.isValid() ? from : QVariant(QMetaType(QMetaType::Double)),
                         below.isValid() ? below : QVariant(QMetaType(QMetaType::Double))},
                        QStringLiteral("标准ID"));
    }

    // A NULL or a missing value reads as 0, so this can't tell "no row" from a stored zero.
    int count(const QString &sql, const db::Params &params = {}) const { return d.scalar(sql, params).toInt(); }
    QString text(const QString &sql, const db::Params &params = {}) const { return d.scalar(sql, params).toString(); }
};
