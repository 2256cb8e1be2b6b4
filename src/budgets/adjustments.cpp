/*
 * Reads budget adjustment sheets, their lines and their approval steps from the database, and
 * records approval decisions. A step counts as open while its 审核日期 is null; the pending list, the
 * opinion draft and the decision all rest on that test. AdjustmentApproverPosts yields the posts a
 * user may act for, LoadPendingSheets lists their open steps, and the step ID found there is what
 * DecideAdjustment takes. A decision either ends the sheet or inserts the next step of its path,
 * which then shows up as pending for another post. The loaders read columns by position, so a
 * select list and its indexes must change together.
 */
#include "adjustments.h"

#include "common/dialect.h"
#include "common/digits.h"
#include "common/lookups.h"

namespace budgets {

namespace {

// Keeps a database NULL apart from a real zero, so that a missing amount is not calculated with or
// shown as 0.
std::optional<Money> moneyOrNull(const db::Cursor &r, int i)
{
    if (r.isNull(i))
        return std::nullopt;
    return r.money(i);
}

std::optional<int> intOrNull(const db::Cursor &r, int i)
{
    if (r.isNull(i))
        return std::nullopt;
    return r.toInt(i);
}

// Thrown inside the transaction callback of DecideAdjustment to abandon the work; the catch there
// turns its text into the result's message.
struct AdjustRefusal {
    QString text;
};

} // namespace

// Starts from four decimals and strips what carries no value: 1200.5000 becomes "1200.5", and
// 100.0000 becomes "100." and then "100". The zero-stripping loop relies on the decimal point to
// stop it; on a bare "100" it would go on to "1". A negative zero ends as "-0" and is returned as
// "0".
QString PlainNumber(const Money &m)
{
    QString s = m.format(4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// The posts that delegate budget adjustments to this post at the given time, followed by the post
// itself. Removing it before appending keeps it in the list exactly once and last, even if the
// lookup already returned it, so the result is never empty.
QStringList AdjustmentApproverPosts(const db::Db &db, const QString &sessionPost, const QDateTime &now)
{
    QStringList posts = common::DelegatingPostsAt(db, common::delegation::BudgetAdjustment, {sessionPost}, now);
    posts.removeAll(sessionPost);
    posts.append(sessionPost);
    return posts;
}

// Needs at least one post, since the IN list gets one placeholder per post; LoadPendingSheets
// returns early on an empty list for this reason. The rows are steps, not sheets: a sheet with two
// open steps among these posts appears twice, with different SPID values.
db::Statement PendingSheetsStatement(const QStringList &posts)
{
    db::Params params;
    for (const QString &p : posts)
        params << p;
    return {QStringLiteral("SELECT s.ID, s.调整单编号, s.状态, s.预算计划编号, s.类型, s.事由, s.制单人, s.提交审批日期,"
                           " s.追加支出金额, s.追加收入金额, s.年度利润, s.年度利润变动额, s.审批路径编号,"
                           " t.ID AS SPID, t.部门代号, t.岗位代号, t.审批环节序号"
                           " FROM 预算调整审批单 s INNER JOIN 预算调整审批 t ON s.ID = t.预算调整ID"
                           " WHERE t.岗位代号 IN (%1) AND t.审核日期 IS NULL"
                           " ORDER BY s.调整单编号, s.ID, t.审批环节序号, t.ID")
                .arg(common::Placeholders(int(params.size()))),
            params};
}

QList<PendingSheet> LoadPendingSheets(const db::Db &db, const QStringList &posts)
{
    QList<PendingSheet> out;
    if (posts.isEmpty())
        return out;
    const db::Statement st = PendingSheetsStatement(posts);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        PendingSheet p;
        p.sheetId = r.toLong(0);
        r.appendText(1, p.sheetNo);
        r.appendText(2, p.state);
        r.appendText(3, p.planNo);
        r.appendText(4, p.type);
        r.appendText(5, p.reason);
        r.appendText(6, p.writer);
        // The day alone when the time is midnight.
        const QDateTime submitted = r.dateTime(7);
        if (submitted.isValid() && submitted.time() == QTime(0, 0))
            common::AppendIsoDate(p.submitted, submitted.date());
        else
            common::AppendIsoDateTime(p.submitted, submitted);
        p.spend = r.money(8);
        p.income = r.money(9);
        p.profit = r.money(10);
        p.profitChange = r.money(11);
        r.appendText(12, p.pathNo);
        p.stepId = r.toLong(13);
        r.appendText(14, p.stepDept);
        r.appendText(15, p.stepPost);
        // Stays empty for a step without a sequence number, which DecideAdjustment treats as
        // having no successor.
        p.stepNo = intOrNull(r, 16);
        out.append(std::move(p));
    });
    return out;
}

// Positive for an increase: 1000 adjusted to 1200 gives 200, and to 800 gives -200. If either
// amount is missing there is no value, which is different from a change of 0.
std::optional<Money> AdjustLine::change() const
{
    if (!proposed || !original)
        return std::nullopt;
    return *proposed - *original;
}

db::Statement SheetLinesStatement(const QString &sheetNo)
{
    return {QStringLiteral("SELECT ID, 科目代码, 科目名称, 月份, 原预算金额, 累计预算余额, 拟调整预算额,"
                           " 支出增减额, 收入增减额, 支出项 FROM 预算调整详细 WHERE 调整单编号 = ? ORDER BY ID"),
            {sheetNo}};
}

QList<AdjustLine> SheetLines(const db::Db &db, const QString &sheetNo)
{
    QList<AdjustLine> out;
    const db::Statement st = SheetLinesStatement(sheetNo);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        AdjustLine l;
        l.id = r.toLong(0);
        l.account = r.str(1);
        l.accountName = r.str(2);
        l.month = r.str(3);
        l.original = moneyOrNull(r, 4);
        l.balance = moneyOrNull(r, 5);
        l.proposed = moneyOrNull(r, 6);
        l.spendChange = moneyOrNull(r, 7);
        l.incomeChange = moneyOrNull(r, 8);
        l.expense = r.toInt(9) != 0;
        out.append(std::move(l));
    });
    return out;
}

// The pending check must come first: a new step is inserted with 是否通过 = 0, so by the flag alone an
// undecided step would read as 不同意.
QString AdjustStep::resultText() const
{
    if (pending())
        return QString();
    return agreed ? QStringLiteral("同意") : QStringLiteral("不同意");
}

// The outer joins keep a step in the list when its post has no holder or no employee record. Steps
// without a sequence number come last, and equal numbers fall back to the ID.
db::Statement SheetStepsStatement(qint64 sheetId)
{
    return {QStringLiteral("SELECT t.ID, t.审批环节序号, t.部门代号, t.岗位代号, t.审批记录, t.是否通过,"
                           " t.审核日期, t.备注, t.审批人, e.姓名"
                           " FROM 预算调整审批 t"
                           " LEFT JOIN 岗位信息new g ON g.岗位代号 = t.岗位代号"
                           " LEFT JOIN 员工档案 e ON e.工号 = g.工号"
                           " WHERE t.预算调整ID = ? ORDER BY t.审批环节序号 NULLS LAST, t.ID"),
            {sheetId}};
}

QList<AdjustStep> SheetSteps(const db::Db &db, qint64 sheetId)
{
    QList<AdjustStep> out;
    const db::Statement st = SheetStepsStatement(sheetId);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        AdjustStep s;
        s.id = r.toLong(0);
        s.stepNo = intOrNull(r, 1);
        s.deptCode = r.str(2);
        s.postCode = r.str(3);
        s.opinion = r.str(4);
        s.agreed = r.flag(5);
        s.decidedAt = r.dateTime(6);
        s.remark = r.str(7);
        // An open step shows whoever holds the post now; a decided one shows the name stored with
        // the decision, so a later change of holder does not alter it.
        s.name = s.pending() ? r.str(9) : r.str(8);
        out.append(std::move(s));
    });
    return out;
}

// Looks for an employee who has left neither the company nor the post, with the post belonging to
// the given department. Of several holders the one with the lowest assignment ID wins; with none
// the result is empty. The parameters are bound post first, the reverse of the argument order.
QString HolderNameByPost(const db::Db &db, const QString &deptCode, const QString &postCode)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT e.姓名 FROM 岗位员工new w"
                                                " INNER JOIN 员工档案 e ON w.员工代号 = e.工号"
                                                " INNER JOIN 岗位信息new g ON g.岗位代号 = w.岗位代号"
                                                " WHERE e.离职日期 IS NULL AND w.离岗日期 IS NULL"
                                                " AND w.岗位代号 = ? AND g.职能部门代号 = ? ORDER BY w.ID")
                                     + db::sql::limit(1),
                                 {postCode, deptCode});
    return v.isNull() ? QString() : v.toString();
}

db::Statement ApprovalPhrasesStatement(const QString &employeeNo)
{
    return {QStringLiteral("SELECT 关联信息 FROM 个性化设置 WHERE 员工编号 = ?"), {employeeNo}};
}

QStringList ApprovalPhrases(const db::Db &db, const QString &employeeNo)
{
    QStringList out;
    const db::Statement st = ApprovalPhrasesStatement(employeeNo);
    db.read(st.sql, st.params, [&](const db::Cursor &r) { out << r.str(0); });
    return out;
}

QString DelegatedRemark(const QString &approverName)
{
    return QStringLiteral("经授权，由") + approverName + QStringLiteral("代为审批");
}

// Closes one open step and moves the sheet on, all in one transaction. Disagreement ends the sheet
// as 未批准; agreement opens the next step of the path, or ends the sheet as 已批准 when there is none.
// A step that is already decided or does not exist yields a result with done false and a message;
// other exceptions pass to the caller.
AdjustActionResult DecideAdjustment(const db::Db &db, qint64 stepId, const Approver &approver, bool agree,
                                    const QString &opinion, const QDateTime &now)
{
    AdjustActionResult result;
    try {
        db.transaction([&] {
            const auto step = db.queryOne(QStringLiteral("SELECT t.预算调整ID, t.审批环节序号, t.岗位代号, s.审批路径编号"
                                                         " FROM 预算调整审批 t INNER JOIN 预算调整审批单 s ON s.ID = t.预算调整ID"
                                                         " WHERE t.ID = ? AND t.审核日期 IS NULL"),
                                          {stepId});
            if (!step)
                throw AdjustRefusal{AdjustStepDecidedText};
            const qint64 sheetId = step->toLong(QStringLiteral("预算调整ID"));
            // The approver acts for someone else when the step belongs to a post other than their
            // own; the remark then records this.
            const bool delegated = step->str(QStringLiteral("岗位代号")) != approver.postNo;
            QString sql = QStringLiteral("UPDATE 预算调整审批 SET 审批记录 = ?, 是否通过 = ?, 审核日期 = ?, CzyDH = ?,"
                                         " updatedate = ?, 审批人 = ?");
            db::Params params{opinion, agree ? 1 : 0, now, approver.employeeNo, now, approver.name};
            // The placeholders are positional, so the extra column and its value must both go in
            // here, before the step ID is added for the WHERE clause.
            if (delegated) {
                sql += QStringLiteral(", 备注 = ?");
                params << DelegatedRemark(approver.name);
            }
            // The open test is repeated in the update because another user may decide the step
            // after it was read above. Zero rows changed then means refusal, which keeps the
            // earlier decision and prevents a second successor step.
            sql += QStringLiteral(" WHERE ID = ? AND 审核日期 IS NULL");
            params << stepId;
            if (db.exec(sql, params) == 0)
                throw AdjustRefusal{AdjustStepDecidedText};

            // Ends the sheet itself, as opposed to a step. The approval date is stored at
            // midnight, while updatedate keeps the full time. The state text 已批准 is the one
            // ApprovedSheetsStatement filters on.
            auto end = [&](bool approved) {
                db.exec(QStringLiteral("UPDATE 预算调整审批单 SET 是否通过 = ?, 状态 = ?, 审批日期 = ?, CzyDH = ?, updatedate = ?"
                                       " WHERE ID = ?"),
                        {approved ? 1 : 0, approved ? QStringLiteral("已批准") : QStringLiteral("未批准"),
                         QDateTime(now.date(), QTime(0, 0)), approver.employeeNo, now, sheetId});
                result.ended = true;
                result.approved = approved;
            };
            if (!agree) {
                end(false);
                return;
            }
            const QString pathNo = step->str(QStringLiteral("审批路径编号"));
            std::optional<db::Row> next;
            // Takes the nearest higher number on the path, so gaps do no harm: with steps 1, 2 and
            // 5, agreeing to 2 opens 5, and agreeing to 5 finds nothing and approves the sheet.
            // Without a path number or a step number no successor can be found, so this agreement
            // is final.
            if (!pathNo.trimmed().isEmpty() && !step->isNull(QStringLiteral("审批环节序号")))
                next = db.queryOne(QStringLiteral("SELECT 审批序号, 部门编号, 岗位编号 FROM 预算调整审批路径"
                                                  " WHERE 审批路径编号 = ? AND 审批序号 > ? ORDER BY 审批序号")
                                       + db::sql::limit(1),
                                   {pathNo, step->toInt(QStringLiteral("审批环节序号"))});
            if (!next) {
                end(true);
                return;
            }
            // The insert gives no 审核日期, as the new step is still to be decided; 是否通过 = 0 is only
            // its starting value.
            db.exec(QStringLiteral("INSERT INTO 预算调整审批 (审批路径编号, 预算调整ID, 审批环节序号, 部门代号, 岗位代号, 是否通过,"
                                   " CzyDH, updatedate) VALUES (?, ?, ?, ?, ?, 0, ?, ?)"),
                    {pathNo, sheetId, next->toInt(QStringLiteral("审批序号")), next->str(QStringLiteral("部门编号")),
                     next->str(QStringLiteral("岗位编号")), approver.employeeNo, now});
        });
    } catch (const AdjustRefusal &r) {
        // A fresh result is returned so that nothing set inside the callback carries over into a
        // refusal.
        return AdjustActionResult{false, r.text};
    }
    // Set only after the transaction call has returned, so done is not reported for work that
    // threw.
    result.done = true;
    return result;
}

// Stores the opinion text without deciding the step, which stays open. Returns false when no open
// step has this ID, so a decided step's opinion cannot be overwritten here.
bool SaveAdjustmentOpinion(const db::Db &db, qint64 stepId, const QString &opinion, const QDateTime &now)
{
    return db.exec(QStringLiteral("UPDATE 预算调整审批 SET 审批记录 = ?, updatedate = ? WHERE ID = ? AND 审核日期 IS NULL"),
                   {opinion, now, stepId})
           > 0;
}

// ---- Query ------------------------------------------------------------------------------

namespace {

// A column's text (as Cursor::str gives it) added to a list item, written
// straight from the row into the list's buffer: no value or string of its
// own (on PostgreSQL decoded from the server's text where it lies).
void addText(PackedTexts &out, const db::Cursor &r, int col)
{
    out.addWith([&](QString &chars) { r.appendText(col, chars); });
}

} // namespace

db::Statement ApprovedSheetsStatement()
{
    return {QStringLiteral("SELECT 调整单编号, 状态 FROM 预算调整审批单 WHERE 状态 = '已批准' ORDER BY 调整单编号, ID"), {}};
}

QList<SheetItem> ApprovedSheets(const db::Db &db)
{
    QList<SheetItem> out;
    const db::Statement st = ApprovedSheetsStatement();
    db.read(st.sql, st.params, [&](const db::Cursor &r) { out.append({r.str(0), r.str(1)}); });
    return out;
}

// Builds each list entry in place as number and state, for example "A1(已批准)". It runs the same
// statement as ApprovedSheets, so both follow the same order. startItem comes before the pieces
// because they are all added to the item it opens.
PackedTexts ApprovedSheetTexts(const db::Db &db)
{
    PackedTexts out;
    const db::Statement st = ApprovedSheetsStatement();
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        out.startItem();
        addText(out, r, 0);
        out.add(QLatin1Char('('));
        addText(out, r, 1);
        out.add(QLatin1Char(')'));
    });
    return out;
}

// Should several sheets share a number, the one with the lowest ID is taken.
db::Statement SheetByNoStatement(const QString &sheetNo)
{
    return {QStringLiteral("SELECT ID, 调整单编号, 状态, 预算计划编号, 部门代号, 类型, 事由, 拟调整科目代号,"
                           " 拟调整月份, 制单人, 备注 FROM 预算调整审批单 WHERE 调整单编号 = ? ORDER BY ID")
                + db::sql::limit(1),
            {sheetNo}};
}

std::optional<SheetHeader> SheetByNo(const db::Db &db, const QString &sheetNo)
{
    std::optional<SheetHeader> out;
    const db::Statement st = SheetByNoStatement(sheetNo);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        if (out)
            return;
        SheetHeader h;
        h.id = r.toLong(0);
        h.sheetNo = r.str(1);
        h.state = r.str(2);
        h.planNo = r.str(3);
        h.deptCode = r.str(4);
        h.type = r.str(5);
        h.reason = r.str(6);
        h.account = r.str(7);
        h.month = r.str(8);
        h.writer = r.str(9);
        h.remark = r.str(10);
        out = std::move(h);
    });
    return out;
}

// Takes the account name from 财务科目, whereas SheetLinesStatement reads the name stored on the line.
// The outer join keeps lines whose account code has no match there.
db::Statement SheetQueryLinesStatement(const QString &sheetNo)
{
    return {QStringLiteral("SELECT d.科目代码, k.科目名称, d.月份, d.原预算金额, d.累计预算余额, d.拟调整预算额, d.调整单编号"
                           " FROM 预算调整详细 d LEFT JOIN 财务科目 k ON k.科目代号 = d.科目代码"
                           " WHERE d.调整单编号 = ? ORDER BY d.ID"),
            {sheetNo}};
}

QList<QueryLine> SheetQueryLines(const db::Db &db, const QString &sheetNo)
{
    QList<QueryLine> out;
    const db::Statement st = SheetQueryLinesStatement(sheetNo);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        QueryLine l;
        l.account = r.str(0);
        l.accountName = r.str(1);
        l.month = r.str(2);
        const auto original = moneyOrNull(r, 3);
        const auto balance = moneyOrNull(r, 4);
        const auto proposed = moneyOrNull(r, 5);
        // A missing amount becomes an empty text, while a real zero is shown as "0".
        l.original = original ? PlainNumber(*original) : QString();
        l.balance = balance ? PlainNumber(*balance) : QString();
        l.proposed = proposed ? PlainNumber(*proposed) : QString();
        // The same rule as AdjustLine::change: without both amounts, no change is set.
        if (original && proposed)
            l.change = *proposed - *original;
        l.sheetNo = r.str(6);
        out.append(std::move(l));
    });
    return out;
}

// The descending order puts the highest step number first, and the later ID first among equals.
// NULLS LAST matters here: an unnumbered step is chosen only if the sheet has no numbered one.
db::Statement LastStepDeptNameStatement(qint64 sheetId)
{
    return {QStringLiteral("SELECT f.职能部门名称 FROM 预算调整审批 t"
                           " LEFT JOIN 职能部门new f ON f.职能部门编号 = t.部门代号"
                           " WHERE t.预算调整ID = ? ORDER BY t.审批环节序号 DESC NULLS LAST, t.ID DESC")
                + db::sql::limit(1),
            {sheetId}};
}

// Empty when the lookup gives null, as when the last step's department code has no match in
// 职能部门new.
QString LastStepDeptName(const db::Db &db, qint64 sheetId)
{
    const db::Statement st = LastStepDeptNameStatement(sheetId);
    const QVariant v = db.scalar(st.sql, st.params);
    return v.isNull() ? QString() : v.toString();
}

} // namespace budgets
