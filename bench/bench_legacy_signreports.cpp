// The legacy sign-reports on a large database: 20,000 households (the first
// estate's 5,000 rooms in 100 buildings), 1,000,000 ledger lines
// (TAVRIN_BENCH_SCALE scales them down). The room tree of the 5,000-room
// estate and a household's former standards as the windows fill them, beside
// their statements run raw; a save with 20 standards; each apply
// routine on a household with five fee items and 24 months to catch up or
// settle; the fee-standard adjustment over 500 household lines. SQLite by
// default; PostgreSQL when TAVRIN_BENCH_PG_PORT names a server.
#include "bench_database.h"
#include "bench_quiet.h"
#include "cold_cache.h"

#include "app/fullschema.h"
#include "common/db.h"
#include "common/lookups.h"
#include "signreports/legacy/legacy_apply.h"
#include "signreports/legacy/legacy_form.h"
#include "signreports/legacy/legacy_records.h"
#include "signreports/legacy/legacy_save.h"
#include "signreports/legacy/ui/legacy_widgets.h"
#include "platform/flexgrid.h"

#include <QComboBox>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

using namespace signreports::legacy;

// Times the sign-report routines and the window fills on one generated database, which world()
// builds at first use and all the benchmarks share. The read benchmarks query it as it stands. The
// apply benchmarks first write a report header and its lines with the timer paused, then time the
// routine that carries the report out. An applied report changes its household, so Measure moves
// on to another pooled household for each run, and the pool has to cover the iterations of all its
// callers.
const QString Op = QStringLiteral("B1");
// Pool is the number of runs of each benchmark that goes through Measure, and also sizes the pool
// of prepared households in build().
constexpr int Items = 5, Months = 24, Pool = 40;

struct World {
    // Members are initialised in the order they are declared, so the benchmark database exists
    // before db::main() is called for the next one.
    BenchDatabase base{QStringLiteral("legacy_signreports")};
    db::Db db = db::main();
    QuietDialogs silent;
    int households = 0, ledger = 0, serial = 0;
    QDate today;
    QStringList months; // the pool's 24 months, ending last month
    // Both only move forward: nextPooled is the household of the next Measure run, nextEmpty the
    // next room without a household, set once build() knows how many households there are.
    qint64 nextPooled = 1, nextEmpty = 0;

    World()
    {
        ui::setDialogs(&silent);
        app::CreateFullSchema(db);
        const double s = BenchScale();
        // The lower limits keep small scales usable. With 1,000 households the last 500, used by
        // the adjustment, stay clear of the 320 pooled ones, and 50,000 ledger lines still exceed
        // the 38,400 written for the pool.
        households = qMax(1000, int(20000 * s));
        ledger = qMax(50000, int(1000000 * s));
        today = common::ServerDateTime(db).date();
        // On 2024-03-15 this is 2024-02-01, and the loop below fills months from 202203 to 202402,
        // oldest first.
        const QDate last = QDate(today.year(), today.month(), 1).addMonths(-1);
        for (int m = Months - 1; m >= 0; --m)
            months << last.addMonths(-m).toString(QStringLiteral("yyyyMM"));
        db.transaction([&] { build(); });
        SettleWorld(db);
    }

    // Lets the database generate the rows in bulk from a number series instead of sending them one
    // at a time. Ids are assigned explicitly, so that buildings, rooms and households can be
    // matched by arithmetic on n.
    void build()
    {
        // Yields n = 1, 2, … up to the count put in for %1. The first SELECT is unconditional, so
        // even a count of 0 gives one row.
        const QString series = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) ");
        const bool pg = db.engine() == db::Engine::PostgreSQL;
        // Pads n to eight digits in either dialect: 42 becomes 00000042.
        const QString pad8 = pg ? QStringLiteral("LPAD(CAST(n AS TEXT), 8, '0')") : QStringLiteral("substr('00000000' || n, -8)");
        db.exec(QStringLiteral("INSERT INTO 签报文号规则 (流水号位数) VALUES (6)"));
        db.exec(QStringLiteral("INSERT INTO 签报流转列表 (签报类型代号, 用户代号, 用户名, 顺序) VALUES ('004', 'B2', '审批人', 1)"));
        db.exec(QStringLiteral("INSERT INTO FWXZK (FWXZ_DH, FWXZ_XZ) VALUES ('01', '住宅'), ('02', '商铺')"));
        for (int e = 0; e < 4; ++e)
            db.exec(QStringLiteral("INSERT INTO 设置管理处 (GYD_DH, GYD_Name) VALUES (?, ?)"),
                    {QStringLiteral("E%1").arg(e), QStringLiteral("小区%1").arg(e)});
        for (int i = 1; i <= Items; ++i)
            db.exec(QStringLiteral("INSERT INTO SETUPSFXM (DH, XM) VALUES (?, ?)"),
                    {QStringLiteral("0%1").arg(i), QStringLiteral("收费项目%1").arg(i)});
        // 50 rooms to a building; the first 5,000 rooms in estate E0. Rooms
        // above the households stay empty for new households.
        const int rooms = households + 200;
        // Buildings 1 to 100 belong to E0 and later ones are dealt out over E1 to E3: building 101
        // goes to E3, as 101 % 3 is 2. The extra building leaves room for a remainder when the
        // rooms do not divide by 50.
        db.exec(series.arg(rooms / 50 + 1)
                + QStringLiteral("INSERT INTO 楼表 (L_ID, 管理处, 路, 弄, 号, SC) SELECT n, CASE WHEN n <= 100 THEN 'E0' ELSE 'E' || (1 + n % 3) END,"
                                 " '翠湖路', '0', CAST(n AS VARCHAR(20)), 0 FROM s"));
        // The integer division puts rooms 1 to 50 in building 1 and room 51 in building 2, so room
        // 5,000 is the last one of building 100 and of estate E0.
        db.exec(series.arg(rooms) + QStringLiteral("INSERT INTO 室表 (S_ID, L_ID, 室, 房屋性质, sc) SELECT n, 1 + (n - 1) / 50,"
                                                   " CAST(100 + n % 50 AS VARCHAR(20)), '01', 0 FROM s"));
        // Household n lives in room n. The benchmarks rely on this when they pass a household
        // number to line(), which stores it as a room id.
        db.exec(series.arg(households) + QStringLiteral("INSERT INTO 业主表 (ZH_ID, S_ID, 姓名, 说明, sc, 进户日期, 开始收费日期)"
                                                        " SELECT n, n, '业主' || n, '新进户', 0, ?, ? FROM s"),
                {today.addYears(-3), today.addYears(-3)});
        if (pg) {
            // Rows inserted with explicit ids do not advance a PostgreSQL sequence. Without this,
            // the next household given a default id would collide with an existing one; now it
            // gets households + 1.
            db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('业主表', 'zh_id'), ?)"), {households});
        }
        nextEmpty = households + 1;
        // Every household gets item 01 here, which is why the loop for the pool below starts at
        // item 2.
        db.exec(series.arg(households) + QStringLiteral("INSERT INTO WYDJ (ZH_ID, DH, BZ, JE, Histroy) SELECT n, '01', 200, 200, 0 FROM s"));
        // The pool: households 1 .. 8 × Pool with five items and 24 months.
        const int pooled = 8 * Pool;
        for (int i = 2; i <= Items; ++i)
            db.exec(series.arg(pooled) + QStringLiteral("INSERT INTO WYDJ (ZH_ID, DH, BZ, JE, Histroy) SELECT n, ?, 50, 45, 0 FROM s"),
                    {QStringLiteral("0%1").arg(i)});
        int written = 0;
        for (int i = 1; i <= Items; ++i)
            for (int m = 0; m < Months; ++m) {
                // One statement writes one item and month for the whole pool. The older 12 months
                // carry a date in ZJ_SKRQ and the newer 12 a null one, so the apply routines meet
                // both kinds of line.
                db.exec(series.arg(pooled) + QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ, FWXZ_DH, ZJ_HM)"
                                                            " SELECT n, ?, ?, 45, ?, '01', NULL FROM s"),
                        {months[m], QStringLiteral("0%1").arg(i),
                         m < Months / 2 ? QVariant(today.addDays(-3)) : QVariant(QMetaType::fromType<QDate>())});
                // Ends at 5 items × 24 months × 320 households = 38,400, which is taken off the
                // ledger's target size below.
                written += pooled;
            }
        // The rest of the ledger spread over every household.
        const int rest = qMax(0, ledger - written);
        // At full scale this adds 961,600 lines, all for month 201001 and item 01, each with its
        // own number in ZJ_HM, where the pool's lines have null.
        db.exec(series.arg(rest) + QStringLiteral("INSERT INTO WYZJ (ZH_ID, ZJ_CNY, ZJ_LX, ZJ_JE, ZJ_SKRQ, FWXZ_DH, ZJ_HM) SELECT ")
                    + QString::number(pooled) + QStringLiteral(" + n % ") + QString::number(households - pooled)
                    + QStringLiteral(", '201001', '01', 200, NULL, '01', ") + pad8 + QStringLiteral(" FROM s"));
    }

    // Writes a report's header row, marked as ended and not void, and returns its full number: the
    // kind's name followed by six digits. The serial is shared by all kinds and never reset, so no
    // two reports of a run get the same number. The row stores the two parts separately, cut six
    // characters from the end.
    QString header(const QString &code)
    {
        const QString number = QStringLiteral("%1%2").arg(KindName(code)).arg(++serial, 6, 10, QLatin1Char('0'));
        db.exec(QStringLiteral("INSERT INTO 签报情况表 (文号字, 流水号, 签报类型代号, 签报类型, 结束, 作废) VALUES (?, ?, ?, ?, 1, 0)"),
                {number.left(number.size() - 6), number.right(6), code, KindName(code)});
        return number;
    }
    // Adds one room to a report and returns the id that standards() needs to attach fee rows. The
    // text in columns must start with a comma and name exactly as many columns as more has values,
    // in the same order, since one placeholder is added for each value.
    qint64 line(const QString &number, qint64 room, const db::Params &more = {}, const QString &columns = QString())
    {
        db::Params p{number, room};
        p += more;
        return db.insert(QStringLiteral("INSERT INTO 签报业主表 (签报文号, s_ID") + columns + QStringLiteral(") VALUES (?, ?")
                             + QString(QStringLiteral(", ?")).repeated(more.size()) + QLatin1Char(')'),
                         p);
    }
    // Attaches one row per fee item to a report line, with a standard of 50 and an actual amount
    // of 40. It serves both the former and the new standards table: the caller names the date
    // column, and the remark column is chosen from the table name. Without a remark the text is
    // 调整.
    void standards(const char *table, qint64 line, const QString &dateColumn, const QVariant &date, const QVariant &remark = {})
    {
        for (int i = 1; i <= Items; ++i)
            db.exec(QStringLiteral("INSERT INTO %1 (签报业主表ID, 费用项目代号, 费用项目名称, 标准金额, 实收金额, %2, %3) VALUES (?, ?, ?, 50, 40, ?, ?)")
                        .arg(QString::fromUtf8(table), dateColumn,
                             QString::fromUtf8(table) == QStringLiteral("签报原收费标准情况表") ? QStringLiteral("备注") : QStringLiteral("说明")),
                    {line, QStringLiteral("0%1").arg(i), QStringLiteral("收费项目%1").arg(i), date,
                     remark.isValid() ? remark : QVariant(QStringLiteral("调整"))});
    }
    // Turns the oldest pool month back into a date: 202203 gives 2022-03-01.
    QDate first() const { return QDate(months.first().left(4).toInt(), months.first().right(2).toInt(), 1); }
};

World &world()
{
    // Built by the first benchmark that asks, not at registration. Nothing here undoes what a
    // benchmark writes, so later ones see the changes of earlier ones.
    static World w;
    return w;
}

// Runs `apply` on a report made for the next pooled household, the making
// left out of the time.
template <class Make, class Apply>
void Measure(benchmark::State &state, Make make, Apply apply)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        // A household is used up on every run, even when make ignores it, as the new-household
        // benchmark does.
        const qint64 h = w.nextPooled++;
        const QString number = make(w, h);
        state.ResumeTiming();
        const ApplyOutcome out = apply(w, number, h);
        // A refused report does none of the work to be measured, so it ends the benchmark with an
        // error instead of counting as a fast run.
        if (!out.applied) {
            state.SkipWithError(out.refusal.toStdString().c_str());
            break;
        }
    }
}

void BM_RoomTree_Raw(benchmark::State &state)
{
    World &w = world();
    int rows = 0;
    for (auto _ : Runs(state)) {
        // Assigned here and added to below, so the counter holds the rows of one run and not the
        // sum of all: 100 buildings and 5,000 rooms at full scale.
        rows = BareRead(w.db, QStringLiteral("SELECT L_ID, 路, 弄, 支弄, 号 FROM 楼表 WHERE SC = 0 AND 管理处 = ?"),
                        {QStringLiteral("E0")});
        rows += BareRead(w.db, QStringLiteral("SELECT s.S_ID, s.L_ID, s.室, yz.姓名 FROM 室表 s JOIN 业主表 yz ON yz.S_ID = s.S_ID"
                                              " JOIN 楼表 l ON l.L_ID = s.L_ID WHERE yz.说明 = '新进户' AND yz.sc = 0 AND s.sc = 0"
                                              " AND l.SC = 0 AND l.管理处 = ? ORDER BY s.S_ID, yz.ZH_ID"),
                         {QStringLiteral("E0")});
    }
    state.counters["rows"] = rows;
}
// The room tree as the windows fill it: a node per building, holding its rooms
// until it is first opened.
void BM_RoomTree(benchmark::State &state)
{
    // Called only for its effect: the database must be built before the loop, or the first fill
    // would be charged for it.
    world();
    QComboBox estates;
    estates.addItem(QStringLiteral("E0 小区"));
    estates.setCurrentIndex(0);
    QTreeWidget tree;
    tree.show();
    for (auto _ : Runs(state))
        gui::FillRoomTree(&estates, &tree);
    state.counters["buildings"] = tree.topLevelItemCount();
}

// The former standards of a household with five fee items, as the grid shows them.
void BM_FormerStandards_Raw(benchmark::State &state)
{
    World &w = world();
    int rows = 0;
    // Household 1 in room 1 belongs to the pool, so the join finds five fee items for it.
    for (auto _ : Runs(state))
        rows = BareRead(w.db, QStringLiteral("SELECT a.DH AS 代号, a.XM AS 收费项目, b.BZ AS 标准金额, b.JE AS 实收金额, c.开始收费日期"
                                             " FROM SETUPSFXM a, WYDJ b, 业主表 c WHERE a.DH = b.DH AND b.ZH_ID = c.ZH_ID"
                                             " AND c.说明 = '新进户' AND b.Histroy = 0 AND c.S_ID = ? ORDER BY a.DH, b.ID"),
                        {qint64(1)});
    state.counters["rows"] = rows;
}
void BM_FormerStandards(benchmark::State &state)
{
    World &w = world();
    QWidget window;
    platform::FlexGrid grid(&window);
    grid.setFormatString(QStringLiteral("<序号|<收费项目|>标准金额|>实收金额|>起收日期"));
    window.show();
    for (auto _ : Runs(state))
        gui::FillFormerGrid(&grid, &window, 1, w.today, true);
    // Leaves out the header row, so that the figure compares with the counter of the raw
    // statement.
    state.counters["rows"] = grid.Rows() - 1;
}

void BM_SaveWith20Standards(benchmark::State &state)
{
    World &w = world();
    LegacyDraft d;
    d.kindCode = PropertyChangeCode;
    d.reason = QStringLiteral("产权过户");
    d.oldHousehold = QStringLiteral("业主1");
    d.room = 1;
    d.newHousehold = QStringLiteral("新业主");
    d.estateItem = QStringLiteral("E0 小区0");
    d.drafter = QStringLiteral("谢文");
    d.draftDate = d.purchase = d.moveIn = d.chargeStart = d.moveOut = d.changeDate = w.today;
    // The rows are text, as a form would hold them: four columns for a former standard, whose last
    // is the start date, and three for a new one.
    for (int i = 0; i < 20; ++i) {
        d.former << QStringList{QStringLiteral("01 物业管理费"), QStringLiteral("200"), QStringLiteral("200"), QStringLiteral("2020-1-1")};
        d.fresh << QStringList{QStringLiteral("01 物业管理费"), QStringLiteral("210.00"), QStringLiteral("205.00")};
    }
    d.currentRow = 20;
    // The same draft is saved on every run, so there is nothing to prepare and the timer is never
    // paused.
    for (auto _ : Runs(state)) {
        const SaveOutcome out = SaveDraft(w.db, d, Op, w.today.year());
        if (out.refused) {
            state.SkipWithError(out.refused->text.toStdString().c_str());
            break;
        }
    }
}

void BM_ApplyPropertyChange(benchmark::State &state)
{
    // Move-out and the new standards are dated today, later than all the pool's ledger months,
    // which end with last month.
    Measure(state, [](World &w, qint64 h) {
        const QString no = w.header(QStringLiteral("004"));
        const qint64 l = w.line(no, h, {QStringLiteral("业主"), QStringLiteral("新业主"), w.today}, QStringLiteral(", 原业户, 新业户, 迁出日期"));
        w.standards("签报新收费标准情况表", l, QStringLiteral("调整日期"), w.today);
        return no;
    }, [](World &w, const QString &no, qint64) { return ApplyPropertyChange(w.db, no, Op); });
}
void BM_ApplyMoveOut(benchmark::State &state)
{
    Measure(state, [](World &w, qint64 h) {
        const QString no = w.header(QStringLiteral("006"));
        w.line(no, h, {w.today}, QStringLiteral(", 迁出日期"));
        return no;
    }, [](World &w, const QString &no, qint64) {
        // The question is timed together with the apply, because its answer supplies the household
        // that ApplyMoveOut is given.
        const MoveOutQuestion q = AskMoveOut(w.db, no);
        return ApplyMoveOut(w.db, no, q.household, Op);
    });
}
void BM_ApplyNatureChangeSettling24(benchmark::State &state)
{
    Measure(state, [](World &w, qint64 h) {
        const QString no = w.header(QStringLiteral("005"));
        // The change is dated at the oldest pool month, so all 24 months of the five items, 120
        // ledger lines, lie on or after it.
        const qint64 l = w.line(no, h, {QStringLiteral("01 住宅"), QStringLiteral("02 商铺"), w.first()},
                                QStringLiteral(", 原房屋性质, 新房屋性质, 变更日期"));
        w.standards("签报新收费标准情况表", l, QStringLiteral("调整日期"), w.first());
        return no;
    }, [](World &w, const QString &no, qint64) { return ApplyNatureChange(w.db, no, Op); });
}
void BM_ApplyNatureChangeCatchingUp24(benchmark::State &state)
{
    Measure(state, [](World &w, qint64 h) {
        // Emptying the household's ledger and moving its charge start to the oldest month leaves
        // 24 months without any line up to the change date. With months from 202203 to 202402,
        // that date is 2024-03-01.
        w.db.exec(QStringLiteral("DELETE FROM WYZJ WHERE ZH_ID = ?"), {h});
        w.db.exec(QStringLiteral("UPDATE 业主表 SET 开始收费日期 = ? WHERE ZH_ID = ?"), {w.first(), h});
        const QString no = w.header(QStringLiteral("005"));
        w.line(no, h, {QStringLiteral("01 住宅"), QStringLiteral("02 商铺"), w.first().addMonths(Months)},
               QStringLiteral(", 原房屋性质, 新房屋性质, 变更日期"));
        return no;
    }, [](World &w, const QString &no, qint64) { return ApplyNatureChange(w.db, no, Op); });
}
void BM_ApplyOneTimeReduction24(benchmark::State &state)
{
    Measure(state, [](World &w, qint64 h) {
        const QString no = w.header(QStringLiteral("001"));
        const qint64 l = w.line(no, h);
        // The period's two ends travel in the former standards: the remark holds the first month
        // as text and the date column holds the last, 23 months later, which makes 24 months
        // counting both.
        w.standards("签报原收费标准情况表", l, QStringLiteral("起收日期"), w.first().addMonths(Months - 1),
                    w.first().toString(QStringLiteral("yyyy-MM-dd")));
        w.standards("签报新收费标准情况表", l, QStringLiteral("调整日期"), w.first());
        // standards() writes a fixed actual amount of 40, so the reduced amount of 10 is set
        // afterwards, for the rows of this report line only.
        w.db.exec(QStringLiteral("UPDATE 签报新收费标准情况表 SET 实收金额 = 10 WHERE 签报业主表ID = ?"), {l});
        return no;
    }, [](World &w, const QString &no, qint64) { return ApplyOneTimeReduction(w.db, no, Op); });
}
void BM_ApplyLongTermReduction24(benchmark::State &state)
{
    Measure(state, [](World &w, qint64 h) {
        const QString no = w.header(QStringLiteral("001"));
        const qint64 l = w.line(no, h);
        // Uses the same kind code as the one-time reduction, but both tables carry the oldest
        // month as their date and the former rows keep the default remark instead of an end-to-end
        // period.
        w.standards("签报原收费标准情况表", l, QStringLiteral("起收日期"), w.first());
        w.standards("签报新收费标准情况表", l, QStringLiteral("调整日期"), w.first());
        return no;
    }, [](World &w, const QString &no, qint64) { return ApplyLongTermReduction(w.db, no, Op); });
}
void BM_ApplyRename(benchmark::State &state)
{
    Measure(state, [](World &w, qint64 h) {
        const QString no = w.header(QStringLiteral("003"));
        w.line(no, h, {QStringLiteral("新名")}, QStringLiteral(", 新业户"));
        return no;
    }, [](World &w, const QString &no, qint64) { return ApplyRename(w.db, no, Op); });
}
void BM_ApplyNewHousehold(benchmark::State &state)
{
    Measure(state, [](World &w, qint64) {
        const QString no = w.header(QStringLiteral("008"));
        // The report needs a room where nobody lives, so it takes one from nextEmpty and leaves
        // the pooled household alone. The 200 spare rooms cover the 40 runs.
        const qint64 l = w.line(no, w.nextEmpty++, {QStringLiteral("新业户"), QStringLiteral("01 住宅"), QStringLiteral("02 商铺")},
                                QStringLiteral(", 原业户, 原房屋性质, 新房屋性质"));
        w.standards("签报原收费标准情况表", l, QStringLiteral("起收日期"), w.today);
        return no;
    }, [](World &w, const QString &no, qint64) { return ApplyNewHousehold(w.db, no, Op); });
}
void BM_ApplyAdjustment500Lines(benchmark::State &state)
{
    World &w = world();
    for (auto _ : Runs(state)) {
        state.PauseTiming();
        const QString no = w.header(QStringLiteral("002"));
        // Takes households 19,500 to 19,999 at full scale, outside the pool. Each run makes a new
        // report for the same 500 households, so this benchmark does not go through Measure.
        for (int h = w.households - 500; h < w.households; ++h) {
            const qint64 l = w.line(no, h);
            w.db.exec(QStringLiteral("INSERT INTO 签报原收费标准情况表 (签报业主表ID, 费用项目代号, 费用项目名称, 标准金额, 实收金额)"
                                     " VALUES (?, '01', '物业管理费', 200, 200)"),
                      {l});
            // The new standard starts on 2010-01-01, the month carried by the ledger lines spread
            // outside the pool, so each of these households has lines from that date on, about 49
            // at full scale.
            w.db.exec(QStringLiteral("INSERT INTO 签报新收费标准情况表 (签报业主表ID, 费用项目代号, 费用项目名称, 标准金额, 实收金额, 调整日期, 说明)"
                                     " VALUES (?, '01', '物业管理费', 220, 220, ?, '调整')"),
                      {l, QDate(2010, 1, 1)});
        }
        state.ResumeTiming();
        const ApplyOutcome out = ApplyStandardAdjustment(w.db, no, Op);
        if (!out.applied) {
            state.SkipWithError(out.refusal.toStdString().c_str());
            break;
        }
    }
}

} // namespace

// Benchmarks run in the order of registration by default. The reading ones stand first, before the
// apply routines start changing the pool, whose first household is the one the former-standards
// figures read.
BENCHMARK(BM_RoomTree_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormerStandards_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormerStandards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWith20Standards)->Unit(benchmark::kMillisecond);
// The count is fixed because every run uses up a household. Eight benchmarks with Pool runs each
// take exactly the 8 × 40 = 320 that build() prepares, so another caller of Measure, or more runs,
// needs a larger pool there.
BENCHMARK(BM_ApplyPropertyChange)->Unit(benchmark::kMillisecond)->Iterations(Pool);
BENCHMARK(BM_ApplyMoveOut)->Unit(benchmark::kMillisecond)->Iterations(Pool);
BENCHMARK(BM_ApplyNatureChangeSettling24)->Unit(benchmark::kMillisecond)->Iterations(Pool);
BENCHMARK(BM_ApplyNatureChangeCatchingUp24)->Unit(benchmark::kMillisecond)->Iterations(Pool);
BENCHMARK(BM_ApplyOneTimeReduction24)->Unit(benchmark::kMillisecond)->Iterations(Pool);
BENCHMARK(BM_ApplyLongTermReduction24)->Unit(benchmark::kMillisecond)->Iterations(Pool);
BENCHMARK(BM_ApplyRename)->Unit(benchmark::kMillisecond)->Iterations(Pool);
BENCHMARK(BM_ApplyNewHousehold)->Unit(benchmark::kMillisecond)->Iterations(Pool);
BENCHMARK(BM_ApplyAdjustment500Lines)->Unit(benchmark::kMillisecond)->Iterations(3);
