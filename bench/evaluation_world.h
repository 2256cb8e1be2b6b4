// What the evaluation benchmarks share: a fresh database with the whole
// schema and dialogs that stay quiet, the statement head that generates
// numbered rows, the departments every world starts from, and the bare read
// of a list's statements beside which each window's figure stands.
#pragma once

#include "bench_database.h"
#include "bench_quiet.h"

#include "app/fullschema.h"
#include "common/db.h"

#include <QDate>
#include <QString>
#include <benchmark/benchmark.h>

inline QString u(const char *s) { return QString::fromUtf8(s); }

// The head of an INSERT … SELECT … FROM s over the numbers 1…n (column n).
inline QString Series(int n)
{
    return QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ").arg(n);
}

struct EvaluationWorld {
    BenchDatabase base;
    db::Db db = db::main();
    QuietDialogs silent;

    explicit EvaluationWorld(const QString &name) : base(name)
    {
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
    }

    // Departments D1…Dn (部门n, shown in that order); with `parents` each but
    // D1 hangs under D(n / 10 + 1) from 2020-01-01.
    void seedDepartments(int n, bool parents) const
    {
        db.exec(Series(n) + u("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 显示协调位置) SELECT 'D' || n, '部门' || n, n FROM s"));
        if (parents)
            db.exec(Series(n) + u("INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 起始日期) SELECT 'D' || n, 'D' || (n / 10 + 1), ?"
                                  " FROM s WHERE n > 1"),
                    {QDate(2020, 1, 1).startOfDay()});
    }

    // The department tree's statements (the set-up windows' pickers), bare.
    void rawDepartmentTree() const
    {
        raw(u("SELECT 职能部门编号, 职能部门名称, 非日常 FROM 职能部门new WHERE 终止日期 IS NULL"));
        raw(u("SELECT 职能部门编号, 上级部门编号, 起始日期 FROM 上级部门new"));
    }

    // A list's statement run bare: every value read by position, nothing built.
    void raw(const QString &sql, const db::Params &params = {}) const { benchmark::DoNotOptimize(BareRead(db, sql, params)); }
};
