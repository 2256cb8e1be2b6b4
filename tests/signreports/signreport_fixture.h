// A fresh database with the organisation and sign-report tables and a few
// rows made directly, for the sign-report module tests.
#pragma once

#include "signreports/record.h"
#include "signreports/signreport_schema.h"

#include "common/db.h"
#include "common/schema.h"
#include "testdb.h"

#include <QDate>
#include <QSqlDatabase>
#include <barrier>
#include <mutex>
#include <thread>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QChar &c, std::ostream *os) { *os << '\'' << QString(c).toStdString() << '\''; }

inline QString U(const char *s) { return QString::fromUtf8(s); }

// The day the module tests act on.
inline const QDate kToday(2012, 3, 15);

// Runs fn(connection, i) for i = 0 and 1 at the same moment, each on a
// connection of its own opened in its own thread (two workstations). fn must
// not throw.
template <typename F>
void Race(testsupport::TestDatabase &tdb, const QString &tag, F fn)
{
    std::mutex open;
    std::barrier start(2);
    auto run = [&](int i) {
        const QString name = tag + QString::number(i);
        db::Db mine;
        {
            std::lock_guard lock(open);
            mine = tdb.openSecond(name);
            mine.transaction([] {});
        }
        start.arrive_and_wait();
        fn(mine, i);
        QSqlDatabase::database(name).close();
    };
    std::thread t1(run, 0);
    std::thread t2(run, 1);
    t1.join();
    t2.join();
}

class SignReportTest : public ::testing::Test {
public:
    // The organisation and sign-report tables, empty.
    static const testsupport::Prepared &SignReportTables()
    {
        static const testsupport::Prepared p{QStringLiteral("signreports"), [](const db::Db &d) { FillSignReportTables(d); }, true};
        return p;
    }
    static void FillSignReportTables(const db::Db &d)
    {
        common::CreateOrgTables(d);
        signreports::CreateSignReportTables(d);
    }

protected:
    SignReportTest() : SignReportTest(SignReportTables()) {}
    // The fixture on a content of a derived fixture's own (a build that
    // starts with FillSignReportTables).
    explicit SignReportTest(const testsupport::Prepared &content) : tdb(content) {}

    testsupport::TestDatabase tdb;
    db::Db d = db::main();

    // A header row made directly; unset dates stay NULL.
    struct Report {
        QString number = U("减2012-00000001");
        QString serial = QStringLiteral("1");
        QString type = U("减免签报");
        QString user = QStringLiteral("1021");
        QString dept = QStringLiteral("03");
        QString title = U("翠湖苑9栋101室  [王建国]");
        QDate drafted = kToday;
        QDate submitted, decided;
        int agreed = -1; // -1 NULL
        int ended = 0;
        int voided = 0;
    };
    qint64 report(const Report &r)
    {
        const QVariant noDate(QMetaType::fromType<QDate>());
        return d.insert(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型, 用户代号, 部门编号, 签报标题, 拟稿日期,"
                                       " 提交日期, 审批日期, 同意修改, 结束, 作废) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {r.number, r.serial, r.type, r.user, r.dept, r.title, r.drafted,
                         r.submitted.isValid() ? QVariant(r.submitted) : noDate,
                         r.decided.isValid() ? QVariant(r.decided) : noDate,
                         r.agreed < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(r.agreed), r.ended, r.voided});
    }
};
