// Files between the disk and a binary column, 20 MB and 50 MB (a claim
// attachment, a company file): stored with common::StoreFileInField, stored
// the plain way (the whole file read and bound as one value), fetched back to
// disk; beside them the database's own speed for the same value (one raw
// statement through the engine's client library, no program code in the way).
// SQLite; PostgreSQL when TAVRIN_BENCH_PG_PORT is set.
//
// Figures (Release, random content, 3 runs each, on a shared 8-core machine
// under load from other builds, so ±30 %):
//                              SQLite 20 / 50 MB      PostgreSQL 20 / 50 MB
//   StoreFile                  121 / 124 MB/s         37 / 23 MB/s
//   BoundValue (the old way)    79 /  69 MB/s          4.1 / 4.3 MB/s
//   RawStatement (the engine)  110 /  76 MB/s         18 / 21 MB/s
//   FetchFile                  654 / 721 MB/s        257 / 319 MB/s
// On PostgreSQL a store now runs at the server's own speed for one value of
// that size (RawStatement: one binary UPDATE through libpq); before, the
// driver's escaped-text binding made it five to nine times slower. A value
// bound the plain way now travels the same road (the data layer sends values
// of over 64 KiB apart from the statement text): BoundValue on PostgreSQL,
// 20 MB, Test build, 5.7 MB/s before, 26 MB/s after.
#include "bench_database.h"
#include "cold_cache.h"
#include "common/blob.h"
#include "common/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

enum class Way { StoreFile, BoundValue, Raw, Fetch };

void transfer(benchmark::State &state, Way way)
{
    BenchDatabase bdb(QStringLiteral("blob"));
    if (!bdb.ok()) {
        state.SkipWithError("no database");
        return;
    }
    const db::Db db = db::main();
    common::createTables(db, {QStringLiteral("CREATE TABLE 大文件 (ID {ID}, 内容 {BLOB})")});
    const qint64 id = db.insert(QStringLiteral("INSERT INTO 大文件 (内容) VALUES (NULL)"));
    const QString src = QDir(bdb.dir()).filePath(QStringLiteral("src.bin"));
    const QString out = QDir(bdb.dir()).filePath(QStringLiteral("out.bin"));
    const qint64 size = state.range(0) * 1000 * 1000;
    {
        QFile f(src);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        QRandomGenerator gen(42);
        for (qint64 written = 0; written < size; written += block.size()) {
            gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            f.write(block.constData(), std::min<qint64>(block.size(), size - written));
        }
    }
    const common::BlobField field{QStringLiteral("大文件"), QStringLiteral("ID"), id, QStringLiteral("内容")};
    common::StoreFileInField(field, src);
    const QVariant handle = db.handle().driver()->handle();
    for (auto _ : Runs(state)) {
        switch (way) {
        case Way::StoreFile:
            common::StoreFileInField(field, src);
            break;
        case Way::BoundValue: {
            QFile f(src);
            f.open(QIODevice::ReadOnly);
            db.exec(QStringLiteral("UPDATE 大文件 SET 内容 = ? WHERE ID = ?"), {f.readAll(), id});
            break;
        }
        case Way::Raw: {
            QFile f(src);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            bool ok = false;
            if (db.engine() == db::Engine::PostgreSQL) {
                PGconn *c = *static_cast<PGconn *const *>(handle.constData());
                const QByteArray key = QByteArray::number(id);
                const char *values[] = {bytes.constData(), key.constData()};
                const int lengths[] = {int(bytes.size()), 0};
                const int formats[] = {1, 0};
                PGresult *r = PQexecParams(c, "UPDATE 大文件 SET 内容 = $1 WHERE ID = $2::bigint", 2, nullptr, values,
                                           lengths, formats, 0);
                ok = PQresultStatus(r) == PGRES_COMMAND_OK;
                PQclear(r);
            } else {
                sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
                sqlite3_stmt *st = nullptr;
                sqlite3_prepare_v2(h, "UPDATE 大文件 SET 内容 = ? WHERE ID = ?", -1, &st, nullptr);
                sqlite3_bind_blob64(st, 1, bytes.constData(), bytes.size(), SQLITE_STATIC);
                sqlite3_bind_int64(st, 2, id);
                ok = sqlite3_step(st) == SQLITE_DONE;
                sqlite3_finalize(st);
            }
            if (!ok)
                state.SkipWithError("raw store failed");
            break;
        }
        case Way::Fetch:
            if (!WriteFieldToFile(field, out))
                state.SkipWithError("fetch failed");
            break;
        }
    }
    if (common::BlobSize(field) != size || (way == Way::Fetch && QFileInfo(out).size() != size))
        state.SkipWithError("wrong size");
    state.SetBytesProcessed(state.iterations() * size);
    QSqlDatabase::database(QStringLiteral("DbConnection")).close();
}

void run(benchmark::State &state, Way way)
{
    try {
        transfer(state, way);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

void BM_BlobStoreFile(benchmark::State &state) { run(state, Way::StoreFile); }
void BM_BlobStoreBoundValue(benchmark::State &state) { run(state, Way::BoundValue); }
void BM_BlobStoreRawStatement(benchmark::State &state) { run(state, Way::Raw); }
void BM_BlobFetchFile(benchmark::State &state) { run(state, Way::Fetch); }

// A save as a user makes it (a claim: a row of values of 20 to 40
// characters, its number taken from a counter row, one transaction) on an
// SQLite file whose -wal another program's long read holds: the reader (a
// connection of its own, as another program's print or list) began before a
// 20 MB file was stored, so its snapshot keeps the log past 16 MB for as long
// as it reads. Arg 1: the reader holds its snapshot through every save; 0:
// it ended before them (the same log, no reader).
//
// Figures (Release, medians of 6 runs taken in turn on the loaded machine),
// per save, with the reader / without it:
//   the engine's own passive checkpoints (now, as before the log was bounded)
//                                                   0.07 / 1.6 ms
//   a truncating checkpoint on every commit past 16 MB, waiting up to 100 ms
//   for readers                                   102    / 2.1 ms
void BM_SaveBesideLongReader(benchmark::State &state)
{
    BenchDatabase bdb(QStringLiteral("reader"));
    if (!bdb.ok()) {
        state.SkipWithError("no database");
        return;
    }
    const db::Db db = db::main();
    if (db.engine() != db::Engine::SQLite) {
        state.SkipWithError("a server's readers hold no log of the workstation's");
        return;
    }
    try {
        common::createTables(db, {QStringLiteral("CREATE TABLE 大文件 (ID {ID}, 内容 {BLOB})"),
                                  QStringLiteral("CREATE TABLE 计数 (ID {ID}, n INTEGER)"),
                                  QStringLiteral("CREATE TABLE 单据 (ID {ID}, 编号 INTEGER, 报销人 VARCHAR(40), 部门 VARCHAR(40), "
                                                 "收款人 VARCHAR(40), 开户银行 VARCHAR(40), 事由 VARCHAR(200))")});
        db.exec(QStringLiteral("INSERT INTO 计数 (n) VALUES (0)"));
        const QString reader = QStringLiteral("long_reader");
        {
            QSqlDatabase r = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), reader);
            r.setDatabaseName(db.handle().databaseName());
            r.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
            if (!r.open()) {
                state.SkipWithError("no reader");
                return;
            }
            r.transaction();
            QSqlQuery q(r);
            q.exec(QStringLiteral("SELECT COUNT(*) FROM 单据"));
            q.next();
        }
        db.exec(QStringLiteral("INSERT INTO 大文件 (内容) VALUES (randomblob(20000000))"));
        if (state.range(0) == 0)
            QSqlDatabase::database(reader).commit();
        const db::Params values{QStringLiteral("王建国（行政部驻外办事处临时负责人）"), QStringLiteral("物业管理一部第三项目组综合办公室"),
                                QStringLiteral("上海浦东新区某某物业管理有限公司第二分公司"),
                                QStringLiteral("中国工商银行股份有限公司上海市浦东新区张江支行"),
                                QStringLiteral("二〇二四年三月项目现场设备维修所需零配件的采购费用报销")};
        for (auto _ : Runs(state)) {
            db.transaction([&] {
                db.exec(QStringLiteral("UPDATE 计数 SET n = n + 1"));
                db::Params row{db.scalar(QStringLiteral("SELECT n FROM 计数"))};
                row.append(values);
                db.exec(QStringLiteral("INSERT INTO 单据 (编号, 报销人, 部门, 收款人, 开户银行, 事由) VALUES (?, ?, ?, ?, ?, ?)"), row);
            });
        }
        QSqlDatabase::database(reader).commit();
        QSqlDatabase::database(reader).close();
        QSqlDatabase::removeDatabase(reader);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
    QSqlDatabase::database(QStringLiteral("DbConnection")).close();
}

#define SIZES ->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()
BENCHMARK(BM_BlobStoreFile) SIZES;
BENCHMARK(BM_BlobStoreBoundValue) SIZES;
BENCHMARK(BM_BlobStoreRawStatement) SIZES;
BENCHMARK(BM_BlobFetchFile) SIZES;
BENCHMARK(BM_SaveBesideLongReader)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

} // namespace
