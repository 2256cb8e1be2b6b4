// What the evaluation benchmarks share: a fresh database with the whole
// schema and dialogs that stay quiet, the statement head that generates
// numbered rows, the departments every world starts from, and the bare read
// of a list's statements beside which each window's figure stands.
#pragma once

#include "bench_database.h"
#include "bench_quiet.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "common/dialect.h"
#include "common/session.h"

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

    // The department tree's statements (the set-up windows' pickers), bare,
    // as the shared tree runs them with its usual options: each department's
    // latest parent, the live departments, the user's non-daily right.
    void rawDepartmentTree() const
    {
        raw(u("SELECT p.职能部门编号, p.上级部门编号 FROM 上级部门new p WHERE p.起始日期 = (SELECT max(q.起始日期) FROM 上级部门new q"
              " WHERE q.职能部门编号 = p.职能部门编号) ORDER BY p.ID"));
        raw(u("SELECT 职能部门编号, 职能部门名称, 非日常, 显示协调位置 FROM 职能部门new WHERE 终止日期 IS NULL"));
        raw(u("SELECT 1 AS x FROM 非日常部门权限 WHERE 终止日期 IS NULL AND 工号 = ? AND 权限 = 1") + db::sql::limit(1),
            {SessionEmployeeNo});
    }

    // The server's clock read as the windows read it (GetServerDate).
    void rawServerNow() const { raw(u("SELECT %1 AS curDate").arg(db::sql::serverNow(db.engine()))); }

    // A list's statement run bare: every value read by position, nothing built.
    void raw(const QString &sql, const db::Params &params = {}) const { benchmark::DoNotOptimize(BareRead(db, sql, params)); }
};
