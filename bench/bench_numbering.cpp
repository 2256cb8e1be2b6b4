// Claim numbers under contention: 4 and 8 processes save claims into one
// database at once, 10,000 saves in all, each a 20-line claim saved as the
// claim window saves it. Counters: saves that went through, saves that failed,
// numbers handed out twice, saves that needed a retry, and saves per second.
// SQLite by default; PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
//
// Figures (unoptimised test tree, 8 shared cores under load), 10,000 saves:
//   SQLite      4 processes: 10,000 saved, 0 failed, 0 duplicates, 0 retried, 111 saves/s
//               8 processes: 10,000 saved, 0 failed, 0 duplicates, 0 retried, 128 saves/s
//   PostgreSQL  4 processes: 10,000 saved, 0 failed, 0 duplicates, 0 retried,  99 saves/s
//               8 processes: 10,000 saved, 0 failed, 0 duplicates, 0 retried, 129 saves/s
// (Before the series lock, PostgreSQL with 4 processes: 7,040 saved, 2,960
// failed on the unique index after five attempts, 5,658 retried.)
#include "bench_database.h"
#include "cold_cache.h"

#include "common/connection.h"
#include "common/db.h"
#include "common/schema.h"
#include "expenses/claim_save.h"
#include "expenses/claim_schema.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace expenses;

constexpr int kSaves = 10000;
constexpr int kLines = 20;

struct Tally {
    int saved = 0;
    int failed = 0;
    int retried = 0;
};

const QDateTime kNow(QDate(2011, 5, 20), QTime(9, 30));

ClaimUser clerk()
{
    return {QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("0101"), QStringLiteral("行政部"),
            QStringLiteral("A")};
}

void fillOrganisation(const db::Db &d)
{
    common::CreateOrgTables(d);
    CreateExpenseClaimTables(d);
    d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号) VALUES ('0101', '行政部', 'A')"));
    d.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES ('E01', '张三')"));
    d.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管, 起始日期)"
                          " VALUES ('P01A', '文员', '0101', 'E01', 0, ?)"),
           {QDate(2000, 1, 1)});
    d.exec(QStringLiteral("INSERT INTO 财务科目 (科目代号, 科目名称) VALUES ('6601', '办公费')"));
    d.exec(QStringLiteral("INSERT INTO 财务科目 (科目代号, 科目名称) VALUES ('2221', '应交税费')"));
    d.exec(QStringLiteral("INSERT INTO 科目类别 (类别, 税额科目) VALUES ('办公费', '2221')"));
}

ClaimSheet sheet()
{
    ClaimSheet s = NewClaimSheet(clerk(), kNow.date());
    s.category = QStringLiteral("办公费");
    s.categoryTaxAccount = QStringLiteral("2221");
    s.cardBank = QStringLiteral("工行");
    s.cardNo = QStringLiteral("6222");
    s.lines.clear();
    for (int i = 0; i < kLines; ++i) {
        ClaimLine l;
        l.summary = QStringLiteral("办公用品 %1").arg(i + 1);
        l.accountCode = QStringLiteral("6601");
        l.amount = QStringLiteral("%1.25").arg(10 + i);
        l.tax = QStringLiteral("1");
        s.lines << l;
    }
    s.lines << ClaimLine{};
    return s;
}

// One workstation: its own connection, `saves` saves one after another.
Tally work(const QString &driver, const QString &database, const QString &server, int saves)
{
    Tally t;
    {
        QSqlDatabase::removeDatabase(QStringLiteral("DbConnection"));
        if (!common::OpenDatabase(driver == QLatin1String("QPSQL") ? QStringLiteral("postgres") : QString(), QString(),
                                  database, server, driver)) {
            t.failed = saves;
            return t;
        }
        const db::Db d = db::main();
        const ClaimSheet s = sheet();
        int attempts = 0;
        SetBeforeClaimInsertHook([&](const ClaimNumber &) { ++attempts; });
        for (int i = 0; i < saves; ++i) {
            attempts = 0;
            try {
                const SaveResult r = SaveClaim(d, s, clerk(), kNow);
                r.saved ? ++t.saved : ++t.failed;
                if (!r.saved && t.failed == 1)
                    std::fprintf(stderr, "refused: %s\n", qPrintable(r.refusal.text));
            } catch (const std::exception &e) {
                if (++t.failed == 1)
                    std::fprintf(stderr, "failed: %s\n", e.what());
            }
            if (attempts > 1)
                ++t.retried;
        }
        SetBeforeClaimInsertHook({});
    }
    QSqlDatabase::removeDatabase(QStringLiteral("DbConnection"));
    return t;
}

void BM_ClaimSavesUnderContention(benchmark::State &state)
{
    const int processes = int(state.range(0));
    for (auto _ : Runs(state)) {
        BenchDatabase bdb(QStringLiteral("numbering%1").arg(processes));
        if (!bdb.ok()) {
            state.SkipWithError("no database");
            return;
        }
        const db::Db d = db::main();
        fillOrganisation(d);
        const QSqlDatabase h = d.handle();
        const QString driver = h.driverName(), database = h.databaseName();
        const QString server = h.hostName().isEmpty() ? QString() : h.hostName() + u':' + QString::number(h.port());
        // Children must not share the parent's connection: close it first.
        QSqlDatabase::database(QStringLiteral("DbConnection"), false).close();

        QElapsedTimer clock;
        clock.start();
        QList<pid_t> children;
        QList<int> pipes;
        for (int p = 0; p < processes; ++p) {
            int fd[2];
            if (pipe(fd) != 0)
                break;
            const pid_t pid = fork();
            if (pid == 0) {
                close(fd[0]);
                const Tally t = work(driver, database, server, kSaves / processes + (p < kSaves % processes ? 1 : 0));
                (void)!write(fd[1], &t, sizeof t);
                _exit(0);
            }
            close(fd[1]);
            children << pid;
            pipes << fd[0];
        }
        Tally all;
        for (int i = 0; i < children.size(); ++i) {
            Tally t;
            if (read(pipes[i], &t, sizeof t) == ssize_t(sizeof t)) {
                all.saved += t.saved;
                all.failed += t.failed;
                all.retried += t.retried;
            }
            close(pipes[i]);
            waitpid(children[i], nullptr, 0);
        }
        const double seconds = clock.nsecsElapsed() / 1e9;

        common::OpenDatabase(driver == QLatin1String("QPSQL") ? QStringLiteral("postgres") : QString(), QString(),
                             database, server, driver);
        const int rows = db::main().scalar(QStringLiteral("SELECT count(*) FROM 报销单表")).toInt();
        const int distinct = db::main().scalar(QStringLiteral("SELECT count(DISTINCT 报销单编号) FROM 报销单表")).toInt();
        state.counters["saved"] = all.saved;
        state.counters["failed"] = all.failed;
        state.counters["retried"] = all.retried;
        state.counters["duplicates"] = rows - distinct;
        state.counters["rows"] = rows;
        state.counters["saves_per_s"] = all.saved / seconds;
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ClaimSavesUnderContention)->Arg(4)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
