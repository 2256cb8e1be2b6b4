/*
 * Reads approval worklists, report details and household lines from the database, and records a
 * decision on an approval step. The readers only select: rows become plain structs, or views
 * handed to a callback. Agree and Disagree both go through decide, which in one transaction dates
 * the step, then either inserts the next main step or closes the report. An auxiliary step is only
 * dated; the main step sharing its 流程序 cannot be decided while an auxiliary one is undated.
 * StepButtons applies the same rule beforehand for display, and decide checks it again when the
 * decision is recorded.
 */
#include "approval.h"

#include "signreports/drafting/drafting.h"
#include "signreports/record.h"
#include "signreports/routing.h"

#include "common/dialect.h"
#include "common/digits.h"

namespace signreports::approval {

namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

// Returns a reference to the one function-local hook, so SetAfterStepRecordedHook can assign it
// and decide can call it. An empty function means no hook; decide tests for that first, because
// calling an empty std::function throws.
std::function<void()> &afterStepHook()
{
    static std::function<void()> hook;
    return hook;
}

// A money column of a household line as AmountText gives it ("0.00", "" for
// NULL), written into `buf`.
QStringView householdAmount(const db::Cursor &r, int column, Money::TextBuffer &buf)
{
    const QVariant v = r.value(column);
    // NULL gives an empty view rather than a zero amount, so a missing amount stays
    // distinguishable from "0.00".
    if (v.isNull())
        return {};
    return Money::fromVariant(v).formatInto(buf);
}

// A key column of a household line as str() gives it: a whole number the
// driver hands as one is written digit by digit into `digits`, any other
// value's text kept in `spare`.
QStringView householdKey(const db::Cursor &r, int column, char16_t (&digits)[24], QString &spare)
{
    const QVariant v = r.value(column);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return common::WholeNumberText(v.toLongLong(), digits);
    // The view returned next points into spare, so the caller must keep spare alive and unchanged
    // while it uses the key.
    spare = r.str(column);
    return spare;
}

} // namespace

// With number "A1", kind "K" and title "T" this gives "A1 K(T)", the same pattern as
// ReportHeader::caption.
QString WorkStep::nodeText() const
{
    return number + QLatin1Char(' ') + kind + QLatin1Char('(') + title + QLatin1Char(')');
}

// Three comma-separated fields: 流程序, 1 for an auxiliary step or 0 for a main one, then 顺序. A main
// step with flowOrder 3 and order 1 gives "3,0,1".
QString WorkStep::tag() const
{
    return QString::number(flowOrder) + QLatin1Char(',') + (auxiliary ? QLatin1Char('1') : QLatin1Char('0'))
           + QLatin1Char(',') + QString::number(order);
}

// Calls step once per row, ordered by estate and then report kind, so a caller can group by
// watching for a change of estate. The inner joins leave out a step whose report or estate row
// does not exist.
void ReadWorklist(const db::Db &db, const QString &postNo, bool decided, const std::function<void(const WorkStep &)> &step)
{
    // decided only picks between two fixed literals; the post number is bound as a parameter. A
    // step counts as decided once its 日期 is set.
    const QString sql = QStringLiteral("SELECT s.ID, s.签报文号, s.流程序, s.附加流程, s.顺序, r.管理处, r.签报标题, r.签报类型,"
                                       " g.GYD_Name FROM 签报流转情况表 s"
                                       " JOIN 签报情况表 r ON r.文号字 = s.签报文号"
                                       " JOIN 设置管理处 g ON g.GYD_DH = r.管理处"
                                       " WHERE s.岗位编号 = ? AND s.日期 IS ")
                        + (decided ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"))
                        + QStringLiteral(" ORDER BY r.管理处, r.签报类型, s.签报文号, s.ID");
    // One WorkStep is refilled for each row, so a callback that wants to keep it must copy it, as
    // Worklist does.
    WorkStep s;
    db.read(sql, {postNo}, [&](const db::Cursor &r) {
        s.stepId = r.toLong(0);
        s.number = r.str(1);
        s.flowOrder = r.toInt(2);
        s.auxiliary = r.toInt(3) != 0;
        s.order = r.toInt(4);
        s.estate = r.str(5);
        s.title = r.str(6);
        s.kind = r.str(7);
        s.estateName = r.str(8);
        step(s);
    });
}

QList<WorkStep> Worklist(const db::Db &db, const QString &postNo, bool decided)
{
    QList<WorkStep> out;
    ReadWorklist(db, postNo, decided, [&](const WorkStep &s) { out.append(s); });
    return out;
}

// The result ends in a space after the bracket: name "X" and count 3 give "X (3) ".
QString EstateCaption(const QString &estateName, int count)
{
    return estateName + QStringLiteral(" (") + QString::number(count) + QStringLiteral(") ");
}

QString ReportHeader::caption() const
{
    return number + QLatin1Char(' ') + kind + QLatin1Char('(') + title + QLatin1Char(')');
}

// The left join keeps a report whose 收费项目 has no match in SETUPSFXM; only the joined name is then
// NULL. Returns nullopt when no report has this number.
std::optional<ReportHeader> ReadReportHeader(const db::Db &db, const QString &number)
{
    auto r = db.queryOne(QStringLiteral("SELECT r.文号字, r.签报标题, r.签报类型, r.类型详细, r.部门编号, r.签报事由, r.拟稿人,"
                                        " r.拟稿日期, r.提交日期, r.签报性质, r.收费项目, r.调整日期, r.计算方式, r.精度, f.XM"
                                        " FROM 签报情况表 r LEFT JOIN SETUPSFXM f ON f.DH = r.收费项目 WHERE r.文号字 = ?"),
                         {number});
    if (!r)
        return std::nullopt;
    ReportHeader h;
    h.number = r->str(QStringLiteral("文号字"));
    h.title = r->str(QStringLiteral("签报标题"));
    h.kind = r->str(QStringLiteral("签报类型"));
    h.detail = r->str(QStringLiteral("类型详细"));
    h.deptCategory = r->str(QStringLiteral("部门编号"));
    h.reason = r->str(QStringLiteral("签报事由"));
    h.drafter = r->str(QStringLiteral("拟稿人"));
    h.drafted = r->date(QStringLiteral("拟稿日期"));
    h.submitted = r->date(QStringLiteral("提交日期"));
    h.nature = r->str(QStringLiteral("签报性质"));
    h.feeItem = r->str(QStringLiteral("收费项目"));
    h.feeItemName = r->str(QStringLiteral("XM"));
    h.adjustDate = r->date(QStringLiteral("调整日期"));
    h.method = r->str(QStringLiteral("计算方式"));
    h.precision = r->str(QStringLiteral("精度"));
    return h;
}

// A report may have several reduction rows; the one with the lowest ID is used. Returns nullopt
// when there is none.
std::optional<ReductionInfo> ReadReduction(const db::Db &db, const QString &number)
{
    auto r = db.queryOne(QStringLiteral("SELECT 项目代号, 项目名称, 标准金额, OLD应收金额, 应收金额, 减免方式, 减免开始日期,"
                                        " 减免结束日期, 减免金额, 减免日期 FROM 签报减免信息 WHERE 文号 = ? ORDER BY ID ")
                             + db::sql::limit(1),
                         {number});
    if (!r)
        return std::nullopt;
    ReductionInfo i;
    i.item = r->str(QStringLiteral("项目代号")) + QLatin1Char(' ') + r->str(QStringLiteral("项目名称"));
    i.date = r->date(QStringLiteral("减免日期"));
    i.from = r->date(QStringLiteral("减免开始日期"));
    i.to = r->date(QStringLiteral("减免结束日期"));
    i.standard = AmountText(*r, QStringLiteral("标准金额"));
    i.oldAmount = AmountText(*r, QStringLiteral("OLD应收金额"));
    i.amount = AmountText(*r, QStringLiteral("应收金额"));
    i.reduced = AmountText(*r, QStringLiteral("减免金额"));
    const QString method = r->str(QStringLiteral("减免方式"));
    // 减免方式 holds either a number or words. Text that parses as a number after trimming is shown in
    // money format; anything else, including empty text, is passed on exactly as stored.
    bool numeric = false;
    const double v = method.trimmed().toDouble(&numeric);
    i.method = numeric ? Money::fromDouble(v).format() : method;
    return i;
}

// As in ReadReduction, the row with the lowest ID is taken, and nullopt means the report has none.
std::optional<RenameInfo> ReadRename(const db::Db &db, const QString &number)
{
    auto r = db.queryOne(QStringLiteral("SELECT 原业户姓名, 现业户姓名, 更改日期 FROM 签报更名信息 WHERE 文号 = ? ORDER BY ID ")
                             + db::sql::limit(1),
                         {number});
    if (!r)
        return std::nullopt;
    return RenameInfo{r->str(QStringLiteral("原业户姓名")), r->str(QStringLiteral("现业户姓名")),
                      r->date(QStringLiteral("更改日期"))};
}

// Streams the lines without building strings for each one. The views in the callback's argument
// are valid only during that call, since the next row overwrites the buffers behind them;
// HouseholdLines shows how to keep the values.
void ReadHouseholdLines(const db::Db &db, const QString &number, const std::function<void(const HouseholdLineView &)> &line)
{
    // The texts of a line are written into buffers kept from line to line;
    // the views handed over point into them.
    QString address, grade, roomSpare, lineSpare;
    Money::TextBuffer amounts[4];
    char16_t roomDigits[24], lineDigits[24];
    HouseholdLineView v;
    // The callback reads columns by position, so the select list and the indexes 0 to 10 must
    // change together. COALESCE keeps one NULL address part from making the whole concatenation
    // NULL. Sorting by length before text puts "9" ahead of "10", which plain text order would
    // reverse.
    db.read(
        QStringLiteral("SELECT COALESCE(b.地址1, '') || COALESCE(b.字1, '') || COALESCE(b.地址2, '') || COALESCE(b.字2, '')"
                       " || COALESCE(b.地址3, '') || COALESCE(b.字3, '') || COALESCE(b.地址4, '') || COALESCE(b.字4, '') AS DZ,"
                       " r.S_ID, r.室, r.字, h.姓名, m.分等标准, m.单价, m.原金额, m.新金额, m.差额, m.ID"
                       " FROM 日常收费标准调整签报明细 m"
                       " JOIN 室表 r ON r.S_ID = m.S_ID"
                       " JOIN 楼表 b ON b.L_ID = r.L_ID"
                       " LEFT JOIN 业主表 h ON h.S_ID = r.S_ID"
                       " WHERE m.签报编号 = ?"
                       " ORDER BY length(b.地址1), b.地址1, length(b.地址2), b.地址2, length(b.地址3), b.地址3,"
                       " length(b.地址4), b.地址4, length(r.室), r.室, m.ID"),
        {number}, [&](const db::Cursor &r) {
            // The address in one piece: DZ 室 字, then "[" 姓名 "]" when there is one.
            address.truncate(0);
            r.appendText(0, address);
            r.appendText(2, address);
            r.appendText(3, address);
            // Only a NULL name, as from the left join when no owner row matches, drops the
            // brackets.
            if (!r.isNull(4)) {
                address.append(QLatin1Char('['));
                r.appendText(4, address);
                address.append(QLatin1Char(']'));
            }
            grade.truncate(0);
            r.appendText(5, grade);
            // The views are taken only after all appending is finished, because an append may
            // reallocate the string and leave an earlier view dangling.
            v.address = address;
            v.grade = grade;
            // All four amounts are in use at the same time when line is called, so each needs a
            // buffer of its own.
            v.unitPrice = householdAmount(r, 6, amounts[0]);
            v.oldAmount = householdAmount(r, 7, amounts[1]);
            v.newAmount = householdAmount(r, 8, amounts[2]);
            v.difference = householdAmount(r, 9, amounts[3]);
            v.roomId = householdKey(r, 1, roomDigits, roomSpare);
            v.lineId = householdKey(r, 10, lineDigits, lineSpare);
            line(v);
        });
}

// Copies each view into an owned string before the next row overwrites it. The initialiser is
// positional and follows the field order of HouseholdLine, not the order in which the view is
// filled.
QList<HouseholdLine> HouseholdLines(const db::Db &db, const QString &number)
{
    QList<HouseholdLine> out;
    ReadHouseholdLines(db, number, [&](const HouseholdLineView &l) {
        out.append(HouseholdLine{l.address.toString(), l.oldAmount.toString(), l.newAmount.toString(),
                                 l.difference.toString(), l.unitPrice.toString(), l.grade.toString(), l.roomId.toString(),
                                 l.lineId.toString()});
    });
    return out;
}

QString PendingAuxiliaryMessage()
{
    return u8("你前面还有未完成审批的流程，暂时还不能审批。\n<请查看审批情况>");
}

// Works out what the user may do with a step. Without a header the default Buttons are returned;
// with one, the opinions are available even if the step no longer exists.
Buttons StepButtons(const db::Db &db, const QString &number, bool headerFound, qint64 stepId)
{
    Buttons b;
    if (!headerFound)
        return b;
    auto step = db.queryOne(QStringLiteral("SELECT 流程序, 附加流程, 日期 FROM 签报流转情况表 WHERE ID = ? AND 签报文号 = ?"),
                            {stepId, number});
    b.opinions = true;
    if (!step)
        return b; // the step is gone: the report can be read, not decided
    if (step->toInt(QStringLiteral("附加流程")) != 0) {
        b.agree = b.disagree = true;
    } else {
        // Counts undated auxiliary steps with the same 流程序. With two of them pending at 流程序 3, the
        // main step there can neither be agreed nor disagreed, but a further step may still be
        // added.
        const int pending = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报流转情况表 WHERE 签报文号 = ? AND 附加流程 = 1"
                                                     " AND 流程序 = ? AND 日期 IS NULL"),
                                      {number, step->toInt(QStringLiteral("流程序"))})
                                .toInt();
        b.auxiliaryPending = pending > 0;
        b.agree = b.disagree = !b.auxiliaryPending;
        b.addStep = true;
    }
    // Must come last: a step that already has a date loses the buttons granted above, whichever
    // branch set them.
    if (!step->isNull(QStringLiteral("日期")))
        b.agree = b.disagree = b.addStep = false;
    return b;
}

// Maps a report's kind to the kind its approval path is looked up under. Only 收费标准调整 is renamed.
// An empty result means there is no path, and decide then refuses agreement on a main step.
QString PathKind(const QString &reportKind)
{
    if (reportKind == u8("收费标准调整"))
        return u8("收费标准调整签报");
    if (reportKind == u8("减免签报") || reportKind == u8("更名签报"))
        return reportKind;
    return QString();
}

QString StaleStepMessage() { return u8("该审批环节已经处理或已不存在，不能再审批！请刷新签报列表。"); }
QString ClosedReportMessage() { return u8("该签报已经审批结束，不能再审批！"); }
QString MissingReportMessage() { return u8("该签报已不存在，不能审批！"); }
QString NoPathKindMessage(const QString &kind)
{
    return u8("签报类型“") + kind + u8("”没有审批流程，不能同意；可以不同意。");
}
QString BlankDisagreeMessage() { return u8("请输入您的意见"); }

// Replaces the previous hook; passing an empty function removes it.
void SetAfterStepRecordedHook(std::function<void()> hook) { afterStepHook() = std::move(hook); }

namespace {

// Shared body of Agree and Disagree. Each failed check throws Refusal out of the transaction, and
// the catch turns it into a message. Refusals raised after the step is updated count on
// db.transaction undoing that update when the exception passes through.
DecisionResult decide(const db::Db &db, qint64 stepId, const QString &opinion, bool agree, const QDate &today)
{
    DecisionResult result;
    try {
        db.transaction([&] {
            auto step = db.queryOne(QStringLiteral("SELECT 签报文号, 流程序, 附加流程 FROM 签报流转情况表 WHERE ID = ?"), {stepId});
            if (!step) {
                // stale marks refusals where the caller's list no longer matches the database; the
                // missing path and the pending auxiliary steps leave it unset.
                result.stale = true;
                throw Refusal(StaleStepMessage());
            }
            const QString number = step->str(QStringLiteral("签报文号"));
            const int flowOrder = step->toInt(QStringLiteral("流程序"));
            const bool main = step->toInt(QStringLiteral("附加流程")) == 0;
            auto report = db.queryOne(QStringLiteral("SELECT 签报类型, 部门编号, 审批日期 FROM 签报情况表 WHERE 文号字 = ?"), {number});
            if (!report) {
                result.stale = true;
                throw Refusal(MissingReportMessage());
            }
            if (!report->isNull(QStringLiteral("审批日期"))) {
                result.stale = true;
                throw Refusal(ClosedReportMessage());
            }
            const QString pathKind = PathKind(report->str(QStringLiteral("签报类型")));
            // Only agreement on a main step needs a path to follow. Disagreement closes the report
            // and an auxiliary step moves nothing on, so both are allowed for a kind without a
            // path.
            if (main && agree && pathKind.isEmpty())
                throw Refusal(NoPathKindMessage(report->str(QStringLiteral("签报类型"))));
            // Recording the step first takes its row: a second workstation
            // deciding the same step waits here and then finds it decided.
            const int n = db.exec(QStringLiteral("UPDATE 签报流转情况表 SET 意见 = ?, 日期 = ?, 同意 = ? WHERE ID = ? AND 日期 IS NULL"),
                                  {opinion, today, agree ? 1 : 0, stepId});
            // The update matches only an undated step, so zero rows means it was decided or
            // removed before this call could record it.
            if (n != 1) {
                result.stale = true;
                throw Refusal(StaleStepMessage());
            }
            // Checked again here because auxiliary steps may have been added since StepButtons
            // ran. The step just dated is a main one, so it is not in this count.
            if (main) {
                const int pending = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 签报流转情况表 WHERE 签报文号 = ? AND 附加流程 = 1"
                                                             " AND 流程序 = ? AND 日期 IS NULL"),
                                              {number, flowOrder})
                                        .toInt();
                if (pending > 0)
                    throw Refusal(PendingAuxiliaryMessage());
            }
            // Runs inside the transaction, after the step is dated and before the report moves on.
            // A Refusal thrown by the hook is handled like the others here.
            if (afterStepHook())
                afterStepHook()();
            // An auxiliary decision ends here: done becomes true while nextStep and closed stay
            // unset.
            if (!main)
                return;
            std::optional<PathStep> next;
            // Disagreement leaves next empty, so it falls through to closing the report, just as
            // agreement does when the path has no further step.
            if (agree)
                next = NextPathStep(db, pathKind, report->str(QStringLiteral("部门编号")), flowOrder, today);
            if (next) {
                InsertMainStep(db, number, *next, next->order);
                result.nextStep = true;
                return;
            }
            // 同意修改 records the outcome, 1 for agreement and 0 for disagreement. The IS NULL
            // condition keeps an existing closing date from being overwritten.
            const int closed = db.exec(QStringLiteral("UPDATE 签报情况表 SET 审批日期 = ?, 同意修改 = ? WHERE 文号字 = ? AND 审批日期 IS NULL"),
                                       {today, agree ? 1 : 0, number});
            if (closed < 1) {
                result.stale = true;
                throw Refusal(ClosedReportMessage());
            }
            result.closed = true;
        });
    } catch (const Refusal &r) {
        // stale keeps the value set before the throw. Only Refusal is caught; any other exception
        // goes on to the caller.
        result.done = false;
        result.nextStep = result.closed = false;
        result.message = r.text;
        return result;
    }
    result.done = true;
    return result;
}

} // namespace

// An empty opinion is stored as 同意; one made only of spaces is not empty and is stored as typed.
DecisionResult Agree(const db::Db &db, qint64 stepId, const QString &opinion, const QDate &today)
{
    return decide(db, stepId, opinion.isEmpty() ? u8("同意") : opinion, true, today);
}

// Unlike Agree, an empty opinion is refused with a message before the database is touched.
DecisionResult Disagree(const db::Db &db, qint64 stepId, const QString &opinion, const QDate &today)
{
    if (opinion.isEmpty()) {
        DecisionResult r;
        r.message = BlankDisagreeMessage();
        return r;
    }
    return decide(db, stepId, opinion, false, today);
}

} // namespace signreports::approval
