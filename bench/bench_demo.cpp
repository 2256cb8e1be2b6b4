// Creating the whole demo database file on SQLite (schema and data in one
// transaction). Budget: under 2 s.
#include "app/demo.h"
#include "cold_cache.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_CreateDemoDatabase(benchmark::State &state)
{
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : Runs(state)) {
        const QString file = dir.filePath(QStringLiteral("demo%1.db").arg(n++));
        QString error;
        if (!app::CreateDemoDatabase(file, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_CreateDemoDatabase)->Unit(benchmark::kMillisecond)->Iterations(10);
