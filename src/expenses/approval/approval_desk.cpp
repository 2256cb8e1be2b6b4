/*
 * Supplies the expense approval desk with its data by building SQL for SQLite or PostgreSQL and
 * turning the rows into plain structs. Lists come in pairs: a statement builder fixes the SQL,
 * column order and parameters, and a loader runs it and reads those columns, so the two must
 * change together. The posts worked out from the approver's own post feed the pending worklist and
 * the reviewed claims; a chosen claim's ID then leads to its history, saved opinion and sheet. No
 * state is kept between calls apart from the session values copied into an Approver. The code
 * writes only to the phrase table, where each change is tied to the owner's job number.
 */
#include "approval_desk.h"

#include "common/capitals.h"
#include "common/lookups.h"
#include "common/session.h"
#include "expenses/claim_internal.h"


namespace expenses::approval {

// Copies the session values at the moment of the call, so an Approver already made does not follow
// a later change of the session.
Approver Approver::fromSession()
{
    return Approver{SessionEmployeeNo, SessionEmployeeName, SessionDeptNo, SessionPostNo};
}

QStringList ApproverPosts(const db::Db &db, const QString &postNo, const QDateTime &moment)
{
    QStringList posts = common::DelegatingPostsAt(db, common::delegation::ExpenseApproval, {postNo}, moment);
    // Removing before appending leaves the own post in the list exactly once and at the end, even
    // if the lookup returned it too: {A, P} for post P stays {A, P}, and no delegation at all
    // gives {P}. The result is therefore never empty.
    posts.removeAll(postNo);
    posts.append(postNo);
    return posts;
}

QString PendingStep::arrivalText() const
{
    // A claim with an earlier decision arrived when that decision was made, so the minute is
    // shown. At its first step there is none, and the submission stands in with its day only; with
    // neither, the text is empty.
    if (lastDecision.isValid())
        return lastDecision.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return submitted.isValid() ? submitted.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDateTime LastDecisionTime(const db::Db &db, qint64 claimId)
{
    // MAX over no decided steps still yields one row, holding NULL, which becomes an invalid time
    // rather than an error.
    return db.scalar(QStringLiteral("SELECT MAX(审批日期) FROM 报销单审批 WHERE 报销单ID = ? AND 审批日期 IS NOT NULL"), {claimId})
        .toDateTime();
}

namespace {

// The line total and smallest summary of each listed step's claim, reading
// only the listed claims' lines (by the lines' claim index), in the shape
// each engine runs fastest: SQLite looks them up per step from its covering
// index; PostgreSQL joins the lines to the steps and groups per step. Only
// steps whose claim has lines are listed.
struct StepLines {
    QString summary; // a column expression
    QString total;   // a column expression
    QString join;    // after the other joins
    QString where;   // after the other conditions
    QString groupBy; // before the order
};

// The pieces rely on the caller's aliases: a for the step, c for the claim, d for the department.
// Each non-empty clause begins with a space so that it can be appended directly, and an empty one
// adds nothing.
StepLines stepLines(db::Engine engine)
{
    // The subqueries alone would give NULL for a claim without lines and still list its step. The
    // EXISTS condition drops such steps, as the INNER JOIN does for PostgreSQL below, so both
    // engines list the same rows.
    if (engine == db::Engine::SQLite)
        return {QStringLiteral("(SELECT MIN(m.摘要) FROM 报销单明细 m WHERE m.报销单ID = a.报销单ID)"),
                QStringLiteral("(SELECT SUM(m.金额 + COALESCE(m.税额, 0)) FROM 报销单明细 m WHERE m.报销单ID = a.报销单ID)"),
                QString(), QStringLiteral(" AND EXISTS (SELECT 1 FROM 报销单明细 e WHERE e.报销单ID = a.报销单ID)"), QString()};
    // Grouping by the step's ID keeps two steps of one claim apart, each with the full total.
    // PostgreSQL lets the other columns of a and c go ungrouped only because their primary keys
    // are grouped; the department name is not covered by a key here, so it is named itself.
    return {QStringLiteral("MIN(m.摘要)"), QStringLiteral("SUM(m.金额 + COALESCE(m.税额, 0))"),
            QStringLiteral(" INNER JOIN 报销单明细 m ON m.报销单ID = a.报销单ID"), QString(),
            QStringLiteral(" GROUP BY a.ID, c.报销单ID, d.职能部门名称")};
}

} // namespace

// The pieces are joined in the order SQL demands: joins, conditions, grouping, sorting. The claim
// ID ends both sort orders, so claims with equal dates keep a steady order between loads.
ListStatement PendingStepsStatement(db::Engine engine, const QStringList &posts, WorklistOrder order)
{
    const QString orderBy = order == WorklistOrder::ByDepartment
                                ? QStringLiteral(" ORDER BY d.职能部门名称, c.报销日期, c.报销单ID")
                                : QStringLiteral(" ORDER BY c.报批日期, c.报销单ID");
    // The arrival time is read in the same statement: the latest decision
    // among the claim's steps, by the (报销单ID, 审批日期) index.
    const StepLines l = stepLines(engine);
    // LoadPendingSteps reads these columns by position, 0 for the claim ID up to 16 for the
    // arrival time. A column added in the middle shifts those after it, and the reader must be
    // changed with it.
    return {QStringLiteral("SELECT c.报销单ID, c.报销单编号, c.报销类型, c.报销日期, c.报批日期, c.付款方式, %1, a.审批环节序号,"
                           " a.ID AS SPID, c.报销人, c.报销单类型, d.职能部门名称, %2, c.报销费用类别,"
                           " a.部门代号 AS SpBm, a.岗位代号 AS SpGw,"
                           " (SELECT MAX(p.审批日期) FROM 报销单审批 p WHERE p.报销单ID = a.报销单ID AND p.审批日期 IS NOT NULL) AS 送达"
                           " FROM 报销单审批 a"
                           " INNER JOIN 报销单表 c ON c.报销单ID = a.报销单ID"
                           " INNER JOIN 职能部门new d ON d.职能部门编号 = c.部门代号")
                    .arg(l.summary, l.total)
                + l.join
                + QStringLiteral(" WHERE a.岗位代号 IN (%1) AND a.审批日期 IS NULL AND c.作废日期 IS NULL")
                      .arg(common::Placeholders(posts.size()))
                + l.where + l.groupBy + orderBy,
            detail::params(posts)};
}

QList<PendingStep> LoadPendingSteps(const db::Db &db, const QStringList &posts, WorklistOrder order)
{
    QList<PendingStep> out;
    // Without posts there is nothing to put in the IN list, so the database is not asked.
    if (posts.isEmpty())
        return out;
    const ListStatement st = PendingStepsStatement(db.engine(), posts, order);
    detail::forEachRow(db, st.sql, st.values, [&](const db::Cursor &q) {
        PendingStep s;
        s.claimId = q.value(0).toLongLong();
        s.claimNo = q.value(1).toString();
        s.nature = q.value(2).toString();
        s.claimDate = q.date(3);
        s.submitted = q.dateTime(4);
        s.paymentMethod = q.value(5).toString();
        s.summary = q.value(6).toString();
        s.stepNo = q.value(7).toInt();
        s.stepId = q.value(8).toLongLong();
        s.claimant = q.value(9).toString();
        s.kind = q.value(10).toString();
        s.deptName = q.value(11).toString();
        s.amount = Money::fromVariant(q.value(12));
        s.category = q.value(13).toString();
        s.stepDept = q.value(14).toString();
        s.stepPost = q.value(15).toString();
        s.lastDecision = q.dateTime(16);
        out.append(std::move(s));
    });
    return out;
}

ApprovalIdentity IdentityForPost(const db::Db &db, const QString &postCode, const QString &employeeNo)
{
    const auto row = db.queryOne(
        QStringLiteral("SELECT g.岗位名称, d.职能部门名称, e.姓名, g.工号 FROM 岗位信息new g"
                       " INNER JOIN 职能部门new d ON g.职能部门代号 = d.职能部门编号"
                       " LEFT OUTER JOIN 员工档案 e ON g.工号 = e.工号 WHERE g.岗位代号 = ?"),
        {postCode});
    // The inner joins mean that a post whose department is missing also ends here, with the same
    // empty identity as an unknown post.
    if (!row)
        return {};
    // An empty caption tells the caller that the approver acts in their own name. A vacant post,
    // whose 工号 is NULL, belongs to nobody and goes on to get a caption, whatever employeeNo holds.
    if (!row->isNull(QStringLiteral("工号")) && row->str(QStringLiteral("工号")) == employeeNo)
        return {};
    ApprovalIdentity id;
    id.holderName = row->str(QStringLiteral("姓名"));
    // The caption is never empty from here on, which is what isDelegated() tests. For a post
    // without a holder's name it ends in two spaces: the separator and the blank standing in for
    // the name.
    id.caption = QStringLiteral("你现在的审批身份：") + row->str(QStringLiteral("职能部门名称")) + QLatin1Char(' ')
                 + row->str(QStringLiteral("岗位名称")) + QLatin1Char(' ')
                 + (id.holderName.isEmpty() ? QStringLiteral(" ") : id.holderName);
    return id;
}

// The department is the one stored on the step, while the employee is whoever holds the post now.
// The outer join keeps steps of vacant posts in the list, and the step ID settles the order of
// steps sharing a number.
ListStatement RoutingHistoryStatement(qint64 claimId)
{
    return {QStringLiteral("SELECT d.职能部门名称, a.审批人, e.姓名, a.审批日期, a.审批意见, a.同意, a.审批环节序号"
                           " FROM 报销单审批 a"
                           " INNER JOIN 岗位信息new g ON g.岗位代号 = a.岗位代号"
                           " INNER JOIN 职能部门new d ON d.职能部门编号 = a.部门代号"
                           " LEFT OUTER JOIN 员工档案 e ON e.工号 = g.工号"
                           " WHERE a.报销单ID = ? ORDER BY a.审批环节序号, a.ID"),
            {claimId}};
}

QList<HistoryRow> LoadRoutingHistory(const db::Db &db, qint64 claimId)
{
    QList<HistoryRow> out;
    const ListStatement st = RoutingHistoryStatement(claimId);
    const db::Rows rows = db.query(st.sql, st.values);
    for (const db::Row &r : rows) {
        HistoryRow h;
        // Counts the rows shown, starting at 1, and can differ from the step number: if the step
        // numbered 2 is left out by the joins, step 3 gets number 2.
        h.number = out.size() + 1;
        h.dept = r.str(QStringLiteral("职能部门名称"));
        // The recorded name comes first, so a decided step still shows who decided it after the
        // post has passed to someone else. The present holder only fills in where no name was
        // recorded.
        h.approver = r.isNull(QStringLiteral("审批人")) || r.str(QStringLiteral("审批人")).isEmpty()
                         ? r.str(QStringLiteral("姓名"))
                         : r.str(QStringLiteral("审批人"));
        h.pending = r.isNull(QStringLiteral("审批日期"));
        h.date = h.pending ? QString() : r.dateTime(QStringLiteral("审批日期")).toString(QStringLiteral("yyyy/MM/dd"));
        h.opinion = r.str(QStringLiteral("审批意见"));
        h.agreed = r.flag(QStringLiteral("同意"));
        h.stepNo = r.toInt(QStringLiteral("审批环节序号"));
        out.append(h);
    }
    return out;
}

QString SavedOpinion(const db::Db &db, qint64 claimId, int stepNo, const Approver &approver)
{
    // Matches the approver's own department and post, not the delegating posts that ApproverPosts
    // adds. Once the step is decided its 审批日期 is set and the text is no longer returned here.
    return db
        .scalar(QStringLiteral("SELECT 审批意见 FROM 报销单审批 WHERE 报销单ID = ? AND 部门代号 = ? AND 岗位代号 = ?"
                               " AND 审批环节序号 = ? AND 审批日期 IS NULL"),
                {claimId, approver.deptNo, approver.postNo, stepNo})
        .toString();
}

QString ClaimStateWord(const ClaimStatus &s)
{
    // The order of the tests matters: a void claim may also be submitted and decided, and must
    // still read as void. Each later test relies on the earlier ones having failed.
    if (s.voided)
        return QStringLiteral("已作废");
    if (!s.submitted)
        return QStringLiteral("未审核");
    if (!s.decided)
        return QStringLiteral("审核中");
    if (s.approved == 1)
        return QStringLiteral("审核通过");
    if (s.approved == 0)
        return QStringLiteral("审核未通过");
    // Reached when approved is neither 1 nor 0, such as the -1 that ReadReviewedClaims sets for a
    // NULL result.
    return QString();
}

QString ReviewedFilterRefusal(const SearchCriteria &criteria)
{
    // An unset text means the box is not ticked and passes; only a ticked box that is blank after
    // trimming is refused, and the first such box decides the message. ReviewedClaimsStatement
    // does not repeat this check: an empty text there becomes the pattern "%%", which matches any
    // name that is not NULL.
    if (criteria.dept && criteria.dept->trimmed().isEmpty())
        return QStringLiteral("请输入职能部门名称");
    if (criteria.claimant && criteria.claimant->trimmed().isEmpty())
        return QStringLiteral("请输入报销人姓名");
    if (criteria.claimNo && criteria.claimNo->trimmed().isEmpty())
        return QStringLiteral("请输入报销单编号");
    return {};
}

namespace {

// "%text%" with the LIKE wildcards and the escape character of `text`
// escaped (the query says ESCAPE '\').
QString containsPattern(const QString &text)
{
    QString t = text;
    // The backslash must be doubled first, or the backslashes added for "%" and "_" would be
    // doubled as well. For example, 5%_a becomes %5\%\_a%, which finds the literal text 5%_a
    // anywhere in the column.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// The reviewed list's sort keys, each with its direction.
struct SortKey {
    QString expression;
    bool descending = false;
};

QList<SortKey> reviewedOrderKeys(db::Engine engine, ReviewedOrder order)
{
    switch (order) {
    case ReviewedOrder::None: break;
    case ReviewedOrder::ByDepartment:
        // d.名序 exists only in the ranked department subquery that ReviewedClaimsStatement joins
        // for PostgreSQL, so the two must agree on the engine. The step ID comes last in each
        // order to separate rows that are otherwise equal.
        return {{engine == db::Engine::SQLite ? QStringLiteral("d.职能部门名称") : QStringLiteral("d.名序")},
                {QStringLiteral("c.报销日期")},
                {QStringLiteral("a.ID")}};
    case ReviewedOrder::BySubmissionDate: return {{QStringLiteral("c.报批日期"), true}, {QStringLiteral("a.ID"), true}};
    case ReviewedOrder::ByDecisionDate: return {{QStringLiteral("a.审批日期"), true}, {QStringLiteral("a.ID"), true}};
    }
    return {};
}

// How many sort keys lead the reviewed list's row. PostgreSQL sorts 20,000
// rows and compares the keys after the first by reading each row up to
// them, which is quick only when no text column comes before them; SQLite
// keeps its sort keys apart from the row and needs none in front.
qsizetype reviewedLeadingKeys(db::Engine engine, ReviewedOrder order)
{
    // On PostgreSQL this gives 3 for ByDepartment, 2 for the two date orders and 0 for None. The
    // statement builder and ReadReviewedClaims both call it, which keeps the columns written and
    // the columns read in line.
    return engine == db::Engine::SQLite ? 0 : reviewedOrderKeys(engine, order).size();
}

} // namespace

std::optional<ListStatement> ReviewedClaimsStatement(db::Engine engine, const QStringList &posts,
                                                     const ReviewedFilter &filter)
{
    // A missing statement means an empty list, not a failure; ReadReviewedClaims then returns
    // without running a query.
    if (posts.isEmpty() || filter.criteria.findsNothing())
        return std::nullopt;
    // Parameters are bound by position, so they are added in the order their question marks appear
    // in the WHERE text: posts, then ticked texts, then the period. A new condition must extend
    // both together.
    db::Params params = detail::params(posts);
    QString where = QStringLiteral(" WHERE a.岗位代号 IN (%1) AND a.审批日期 IS NOT NULL").arg(common::Placeholders(posts.size()));
    const SearchCriteria &c = filter.criteria;
    // Each pair points at an optional: *text asks whether the box is ticked and **text is what was
    // typed. The typed text travels only as a parameter; just the fixed column names enter the
    // SQL.
    for (const auto &[text, column] : {std::pair{&c.dept, QStringLiteral("d.职能部门名称")},
                                       std::pair{&c.claimant, QStringLiteral("c.报销人")},
                                       std::pair{&c.claimNo, QStringLiteral("c.报销单编号")}})
        if (*text) {
            where += QStringLiteral(" AND ") + column + QStringLiteral(" LIKE ? ESCAPE '\\'");
            params << containsPattern(**text);
        }
    if (filter.period) {
        const auto &[first, last] = *filter.period;
        if (!first.isValid() || !last.isValid() || first > last)
            return std::nullopt;
        where += QStringLiteral(" AND a.审批日期 >= ? AND a.审批日期 < ?");
        // The end is the start of the day after the last one, excluded, so the last day counts
        // whole. A period from the 3rd to the 5th runs up to, but not including, midnight at the
        // start of the 6th.
        params << first.startOfDay() << last.addDays(1).startOfDay();
    }
    // Tens of thousands of rows on PostgreSQL: each step's lines are summed
    // by a lateral lookup (no sort of the joined lines to group them), and the
    // rows are sorted by their department's rank by name, a number, instead
    // of comparing the names under the database's collation row by row (the
    // same order: equal names share a rank).
    StepLines l = stepLines(engine);
    QString depts = QStringLiteral("职能部门new d");
    if (engine != db::Engine::SQLite) {
        // An aggregate without GROUP BY returns one row even for a claim with no lines, so the
        // cross join alone would keep such steps. The count exists to filter them out, and the
        // grouping piece stays empty because each step already has a single row.
        l = {QStringLiteral("l.摘要"), QStringLiteral("l.金额"),
             QStringLiteral(" CROSS JOIN LATERAL (SELECT MIN(m.摘要) AS 摘要, SUM(m.金额 + COALESCE(m.税额, 0)) AS 金额,"
                            " count(*) AS 行数 FROM 报销单明细 m WHERE m.报销单ID = a.报销单ID) l"),
             QStringLiteral(" AND l.行数 > 0"), QString()};
        // The subquery takes the alias d and keeps the department's number and name, so the join,
        // the name filter and the select list work the same for both engines. Departments named A,
        // A, B get the ranks 1, 1, 3.
        depts = QStringLiteral("(SELECT 职能部门编号, 职能部门名称, rank() OVER (ORDER BY 职能部门名称) AS 名序"
                               " FROM 职能部门new) d");
    }
    // Leading keys are selected in front and sorted by position.
    QString keys, order;
    const QList<SortKey> orderKeys = reviewedOrderKeys(engine, filter.order);
    const bool leading = reviewedLeadingKeys(engine, filter.order) > 0;
    // For ByDepartment on PostgreSQL, keys becomes "d.名序, c.报销日期, a.ID, " and order becomes "
    // ORDER BY 1, 2, 3". On SQLite keys stays empty and order spells out the expressions.
    // ReviewedOrder::None leaves both empty, so the rows come in no promised order.
    for (qsizetype i = 0; i < orderKeys.size(); ++i) {
        if (leading)
            keys += orderKeys[i].expression + QStringLiteral(", ");
        order += (i ? QStringLiteral(", ") : QStringLiteral(" ORDER BY "))
                 + (leading ? QString::number(i + 1) : orderKeys[i].expression)
                 + (orderKeys[i].descending ? QStringLiteral(" DESC") : QString());
    }
    // After the sort keys come 15 columns in the order ReadReviewedClaims expects. Two decision
    // dates are among them: a.审批日期 is when this step was decided, c.审批日期 belongs to the claim as a
    // whole and feeds its state word.
    return ListStatement{
        QStringLiteral("SELECT %4c.报销单ID, c.报销单编号, d.职能部门名称, c.报批日期, c.报销人, c.报销费用类别, c.报销类型,"
                       " c.报销单类型, c.付款方式, %1, a.审批日期 AS 决定, %2, c.审批日期, c.审批通过, c.作废日期"
                       " FROM 报销单审批 a"
                       " INNER JOIN 报销单表 c ON c.报销单ID = a.报销单ID"
                       " INNER JOIN %3 ON d.职能部门编号 = c.部门代号")
                .arg(l.summary, l.total, depts, keys)
            + l.join + where + l.where + l.groupBy + order,
        params};
}

QList<ReviewedClaim> LoadReviewedClaims(const db::Db &db, const QStringList &posts, const ReviewedFilter &filter)
{
    QList<ReviewedClaim> out;
    // The copy is needed because the reader refills one and the same object for every row.
    ReadReviewedClaims(db, posts, filter, [&](const ReviewedClaim &r) { out.append(r); });
    return out;
}

void ReadReviewedClaims(const db::Db &db, const QStringList &posts, const ReviewedFilter &filter,
                        const std::function<void(const ReviewedClaim &)> &claim)
{
    const std::optional<ListStatement> st = ReviewedClaimsStatement(db.engine(), posts, filter);
    if (!st)
        return;
    // The row's own columns follow its sort keys.
    const int k = int(reviewedLeadingKeys(db.engine(), filter.order));
    // One object serves all rows, so the callback's reference holds the claim only until the
    // callback returns. Every field is assigned for each row; a field added later must be too, or
    // it would show the previous claim's value.
    ReviewedClaim r;
    detail::forEachRow(db, st->sql, st->values, [&](const db::Cursor &q) {
        // All positions are shifted by the sort keys in front: with k = 3 the claim ID is in
        // column 3 and the amount in column 14.
        r.claimId = q.value(k).toLongLong();
        r.claimNo = q.value(k + 1).toString();
        r.deptName = q.value(k + 2).toString();
        r.submitted = q.dateTime(k + 3);
        r.claimant = q.value(k + 4).toString();
        r.category = q.value(k + 5).toString();
        r.nature = q.value(k + 6).toString();
        r.kind = q.value(k + 7).toString();
        r.paymentMethod = q.value(k + 8).toString();
        r.summary = q.value(k + 9).toString();
        r.decided = q.dateTime(k + 10);
        r.amount = Money::fromVariant(q.value(k + 11));
        // The state's dates are only tested for NULL: converting them would
        // cost a zone lookup each on PostgreSQL.
        ClaimStatus st;
        // These flags describe the claim, not the listed step, so a step decided long ago can
        // stand beside a claim that is still under review.
        st.submitted = !q.isNull(k + 3);
        st.decided = !q.isNull(k + 12);
        st.approved = q.isNull(k + 13) ? -1 : q.toInt(k + 13);
        st.voided = !q.isNull(k + 14);
        r.stateWord = ClaimStateWord(st);
        claim(r);
    });
}

// Returns one hit at a time. To go on after a hit at index 2, the caller passes 3 as `from`; the
// search does not wrap round to the start.
FindResult FindInWorklist(const QList<PendingStep> &steps, const SearchCriteria &criteria, int from,
                          const QSet<qint64> &skip)
{
    FindResult r;
    // A negative start counts as the first row. A start past the end, or an empty list, gives
    // NotFound even when no box is ticked, since this is tested before the criteria.
    from = std::max(from, 0);
    if (from >= steps.size())
        return r;
    if (!criteria.any()) {
        r.outcome = FindOutcome::NoCriterion;
        return r;
    }
    if (criteria.findsNothing())
        return r;
    for (int i = from; i < steps.size(); ++i) {
        const PendingStep &s = steps[i];
        // Steps are skipped by step ID rather than claim ID, so another pending step of the same
        // claim can still be found.
        if (skip.contains(s.stepId))
            continue;
        // All ticked texts must match the same row, and an unticked one is not tested. A ticked
        // but empty text matches every row, because any string contains the empty string.
        if (criteria.dept && !s.deptName.contains(*criteria.dept))
            continue;
        if (criteria.claimant && !s.claimant.contains(*criteria.claimant))
            continue;
        if (criteria.claimNo && !s.claimNo.contains(*criteria.claimNo))
            continue;
        r.outcome = FindOutcome::Found;
        r.index = i;
        return r;
    }
    return r;
}

QList<ListStatement> SheetViewStatements(qint64 claimId)
{
    // The outer join lets the sheet open even when the claim's department is unknown. The lines
    // below use an inner join on the account instead, so a line without a known account is not
    // returned.
    return {{QStringLiteral("SELECT c.*, d.职能部门名称 FROM 报销单表 c LEFT OUTER JOIN 职能部门new d"
                            " ON d.职能部门编号 = c.部门代号 WHERE c.报销单ID = ?"),
             {claimId}},
            {QStringLiteral("SELECT m.ID, m.摘要, m.科目代号, k.科目名称, m.金额, m.税额 FROM 报销单明细 m"
                            " INNER JOIN 财务科目 k ON k.科目代号 = m.科目代号"
                            " WHERE m.报销单ID = ? ORDER BY m.ID"),
             {claimId}}};
}

std::optional<SheetView> LoadSheetView(const db::Db &db, qint64 claimId)
{
    // The statements are taken by position: 0 is the claim, 1 its lines. The lines are queried
    // only after the claim has been found.
    const QList<ListStatement> sts = SheetViewStatements(claimId);
    const auto h = db.queryOne(sts[0].sql, sts[0].values);
    if (!h)
        return std::nullopt;
    SheetView v;
    v.claimId = claimId;
    v.claimNo = h->str(QStringLiteral("报销单编号"));
    v.deptName = h->str(QStringLiteral("职能部门名称")).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    v.claimDate = h->date(QStringLiteral("报销日期"));
    v.submitted = h->dateTime(QStringLiteral("报批日期"));
    v.category = h->str(QStringLiteral("报销费用类别"));
    v.nature = h->str(QStringLiteral("报销类型"));
    v.paymentMethod = h->str(QStringLiteral("付款方式"));
    v.claimant = h->str(QStringLiteral("报销人"));
    v.maker = h->str(QStringLiteral("制单人"));
    v.kind = h->str(QStringLiteral("报销单类型"));
    v.oneMatter = h->flag(QStringLiteral("一事一报"));
    v.payee = h->str(QStringLiteral("对方单位名称"));
    for (const db::Row &r : db.query(sts[1].sql, sts[1].values)) {
        SheetLine l{r.toLong(QStringLiteral("ID")), r.str(QStringLiteral("摘要")), r.str(QStringLiteral("科目代号")),
                    r.str(QStringLiteral("科目名称")), r.money(QStringLiteral("金额")), r.money(QStringLiteral("税额"))};
        // The totals add up just the lines placed on the sheet, so they agree with what is listed;
        // a claim without such lines keeps the initial totals.
        v.amountTotal += l.amount;
        v.taxTotal += l.tax;
        v.lines.append(l);
    }
    return v;
}

QList<Phrase> LoadPhrases(const db::Db &db, const QString &employeeNo)
{
    QList<Phrase> out;
    // Sorting by ID shows the phrases in the order they were added, and an edited phrase keeps its
    // place.
    for (const db::Row &r :
         db.query(QStringLiteral("SELECT ID, 关联信息 FROM 个性化设置 WHERE 员工编号 = ? ORDER BY ID"), {employeeNo}))
        out.append(Phrase{r.toLong(QStringLiteral("ID")), r.str(QStringLiteral("关联信息"))});
    return out;
}

qint64 AddPhrase(const db::Db &db, const QString &employeeNo, const QString &text)
{
    // The text is stored as given and is not compared with the owner's other phrases, so adding
    // the same text twice makes two rows with different IDs.
    return db.insert(QStringLiteral("INSERT INTO 个性化设置 (员工编号, 关联信息) VALUES (?, ?)"), {employeeNo, text});
}

void UpdatePhrase(const db::Db &db, const QString &employeeNo, qint64 id, const QString &text)
{
    // With another owner's ID, or one already deleted, the condition matches no row: nothing
    // changes, and the caller is not told.
    db.exec(QStringLiteral("UPDATE 个性化设置 SET 关联信息 = ? WHERE ID = ? AND 员工编号 = ?"), {text, id, employeeNo});
}

void DeletePhrase(const db::Db &db, const QString &employeeNo, qint64 id)
{
    // Needs the owner's number as well as the ID for the same reason as UpdatePhrase; deleting a
    // phrase that is already gone has no effect.
    db.exec(QStringLiteral("DELETE FROM 个性化设置 WHERE ID = ? AND 员工编号 = ?"), {id, employeeNo});
}

QString SheetView::deskTotalLine() const
{
    // The capitals drop the sign; the figure keeps it.
    const QString figure = total().format();
    // Capitals and figure are made from the same formatted text, so they cannot disagree on the
    // amount: amounts of 100 and taxes of 6 give 106 in both places.
    return QStringLiteral("总计：人民币（") + GetAmountInCapitals2(figure) + QStringLiteral("   ￥") + figure
           + QStringLiteral("）");
}

// Uses GetAmountInCapitals where the desk line uses GetAmountInCapitals2, along with different
// wording and brackets, so the two lines are not interchangeable.
QString SheetView::queryTotalLine() const
{
    const QString figure = total().format();
    return QStringLiteral("总计(大写)：") + GetAmountInCapitals(figure) + QStringLiteral(" (￥") + figure + QStringLiteral(")");
}

} // namespace expenses::approval
