/*
 * Lists the approval steps of parking-fee discount requests by post, reads what a chosen request
 * shows, and records decisions. PendingSteps and DecidedSteps write a filter, StepsStatement wraps
 * it in SQL, and readSteps turns the rows into tree entries whose text also carries the request
 * number. Agree and Disagree settle the opinion and pass it to decide, which finds the following
 * step through 继续审批 or closes the request. 获取审批路径 works out a path from a discount rate and writes
 * nothing to the database. The one changeable state kept between calls is the hook that decide
 * runs.
 */
#include "parking.h"

#include "signreports/attachments.h"
#include "signreports/record.h"

#include "common/blob.h"
#include "common/dialect.h"
#include "common/money.h"
#include "platform/storedfile.h"
#include "platform/ui.h"
#include "platform/paths.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace signreports::parking {

namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

// An amount as its stored value reads: no trailing zeros ("50", "12.5").
QString moneyText(const db::Row &r, const QString &column)
{
    // NULL gives an empty text, so a missing amount stays distinct from a stored zero, which reads
    // "0".
    if (r.isNull(column))
        return QString();
    QString s = r.money(column).format(4);
    // The trimming counts on format(4) writing decimals: "50.0000" shrinks to "50." here and the
    // bare point goes next, while "12.5000" stops at "12.5". Without a point in the text, the zero
    // of 50 itself would be cut.
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// A number as its plain text: no exponent, no trailing zeros.
QString plainNumber(double v)
{
    // Format 'f' keeps exponents out; ten decimals are kept, so 12.5 starts as "12.5000000000" and
    // ends as "12.5".
    QString s = QString::number(v, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative value rounds to "-0.0000000000", which the trimming leaves as "-0"; the sign
    // is dropped here.
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

// Holds the hook in a function-local static, so the setter and decide share one object for the
// whole process. It starts empty, which decide tests before calling it.
std::function<void()> &afterStepHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

// Builds the list SQL in one of two forms. Both return the same seven columns in the same order,
// because readSteps takes them by position: a column added or moved here must be changed there
// too. `where` may use the aliases s and r in either form.
QString StepsStatement(db::Engine engine, const QString &where)
{
    // The node text of step s of request `r`, put together by the statement,
    // so that a list of many rows reads few values.
    const auto node = [](const QString &r) {
        // Each field is wrapped in COALESCE because joining NULL with || would make the whole text
        // NULL. A NULL 车位 fails the comparison and takes the ELSE branch. Both branches put the
        // number first and then " 《有关", the mark at which ParkingStep::number() cuts.
        return QStringLiteral("CASE WHEN ") + r + QStringLiteral("车位 = '非固定车位' THEN COALESCE(s.编号, '')")
               + QStringLiteral(" || ' 《有关非固定车位的登记人 ' || COALESCE(") + r
               + QStringLiteral("登记人, '') || ' 车牌【' || COALESCE(") + r
               + QStringLiteral("车牌号, '') || '】的停车费优惠签报》' ELSE COALESCE(s.编号, '') || ' 《有关' || COALESCE(") + r
               + QStringLiteral("车位, '') || '号车位的登记人 ' || COALESCE(") + r
               + QStringLiteral("登记人, '') || ' 车牌【' || COALESCE(") + r
               + QStringLiteral("车牌号, '') || '】的停车费优惠签报》' END AS 节点");
    };
    if (engine != db::Engine::PostgreSQL)
        return QStringLiteral("SELECT s.ID, s.编号, s.序, r.管理处, g.GYD_DH, g.GYD_Name, ") + node(QStringLiteral("r."))
               + QStringLiteral(" FROM 停车费优惠签报审批单 s JOIN 停车费优惠签报记录 r ON r.编号 = s.编号"
                                " LEFT JOIN 设置管理处 g ON g.GYD_DH = r.管理处")
               + where + QStringLiteral(" ORDER BY COALESCE(r.管理处, ''), r.编号, s.序, s.ID");
    // PostgreSQL: each of the post's steps takes its request by the request's
    // number. Joined as sets, the server hashes every request there is (not
    // only the post's) to meet the steps, and that table outgrows the
    // processor's caches as the requests grow. OFFSET 0 keeps the server from
    // folding the subqueries back into one join.
    return QStringLiteral("SELECT s.ID, s.编号, s.序, s.管理处, g.GYD_DH, g.GYD_Name, ") + node(QStringLiteral("s."))
           + QStringLiteral(" FROM (SELECT s.ID, s.编号, s.序, r.管理处, r.车位, r.登记人, r.车牌号 FROM 停车费优惠签报审批单 s"
                            " CROSS JOIN LATERAL (SELECT * FROM 停车费优惠签报记录 WHERE 停车费优惠签报记录.编号 = s.编号 OFFSET 0) AS r")
           + where
           + QStringLiteral(" OFFSET 0) AS s LEFT JOIN 设置管理处 g ON g.GYD_DH = s.管理处"
                            " ORDER BY COALESCE(s.管理处, ''), s.编号, s.序, s.ID");
}

namespace {

// Reads the columns of StepsStatement by position: the lists run to tens of
// thousands of rows, so only what the tree needs is read (the number is the
// node text's start; an estate's name is read with its first step).
QList<ParkingStep> readSteps(const db::Db &db, const QString &sql, const db::Params &params)
{
    QList<ParkingStep> out;
    // The estate code is looked at in a buffer kept from row to row: the
    // steps of one estate share its code's and name's strings.
    QString estate;
    // The rows arrive ordered by estate code, so comparing with the row before is enough to find a
    // repeated estate.
    db.read(sql, params, [&](const db::Cursor &c) {
        // The buffer is emptied before each row because the code is appended to it; otherwise the
        // codes of successive rows would run together.
        estate.resize(0);
        c.appendText(3, estate);
        ParkingStep &s = out.emplaceBack();
        s.stepId = c.toLong(0);
        s.order = c.toInt(2);
        // Taken after emplaceBack on purpose: growing the list may move its elements, and a
        // pointer fetched earlier could then dangle.
        const ParkingStep *previous = out.size() > 1 ? &out[out.size() - 2] : nullptr;
        if (previous && previous->estate == estate) {
            // Assigning a QString shares its data, so a run of steps in one estate holds a single
            // copy of the code and the name.
            s.estate = previous->estate;
            s.estateKnown = previous->estateKnown;
            s.estateName = previous->estateName;
        } else {
            s.estate = c.str(3);
            // Column 4 is the estate table's own code, which the LEFT JOIN leaves NULL when no
            // estate row matches; the request's code in column 3 is kept either way.
            s.estateKnown = !c.isNull(4);
            s.estateName = c.str(5);
        }
        s.text = c.str(6);
    });
    return out;
}

} // namespace

// Cuts at the first mark, so "A12 《有关…" gives "A12" and a later " 《有关" inside a holder's name
// changes nothing. Changing the node text in StepsStatement changes what this returns.
QString ParkingStep::number() const { return text.left(text.indexOf(u8(" 《有关"))); }

QString ParkingStep::key() const { return QStringLiteral("Y|") + number(); }

QString EstateNodeText(const ParkingStep &step)
{
    return step.estateKnown ? step.estate + QLatin1Char(' ') + step.estateName : step.estate;
}

QString StepOpinion(const db::Db &db, qint64 stepId)
{
    return db.scalar(QStringLiteral("SELECT 审批意见 FROM 停车费优惠签报审批单 WHERE ID = ?"), {stepId}).toString();
}

QList<ParkingStep> PendingSteps(const db::Db &db, const QString &postNo)
{
    // A step that decide inserts shows up here because it has no 审批时间 yet, and drops out once its
    // decision is recorded.
    return readSteps(db, StepsStatement(db.engine(), QStringLiteral(" WHERE s.岗位 = ? AND s.审批时间 IS NULL")), {postNo});
}

QList<ParkingStep> DecidedSteps(const db::Db &db, const QString &postNo, const DecidedFilter &filter)
{
    QString where = QStringLiteral(" WHERE s.岗位 = ? AND s.审批时间 IS NOT NULL");
    // The values are bound by position: the post comes first, and each filter below must add its
    // condition and its values together, in the same order.
    db::Params params{postNo};
    // Whole days: from the first day's start to before the day after the last.
    const auto dayRange = [&](const QString &column, const QDate &from, const QDate &to) {
        where += QStringLiteral(" AND ") + column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?");
        // For 1 to 31 March the bounds are >= 1 March and < 1 April, so a time late on the 31st
        // still counts. An invalid date is bound as a NULL of date type; no comparison with NULL
        // holds, so the list comes back empty rather than unfiltered.
        params << (from.isValid() ? QVariant(from) : QVariant(QMetaType::fromType<QDate>()))
               << (to.isValid() ? QVariant(to.addDays(1)) : QVariant(QMetaType::fromType<QDate>()));
    };
    if (filter.byStart)
        dayRange(QStringLiteral("r.调整时间"), filter.startFrom, filter.startTo);
    if (filter.byPlate) {
        where += QStringLiteral(" AND r.车牌号 = ?");
        // An empty box asks for the empty plate, not for none.
        params << (filter.plate.isNull() ? QStringLiteral("") : filter.plate);
    }
    if (filter.byDecided)
        dayRange(QStringLiteral("s.审批时间"), filter.decidedFrom, filter.decidedTo);
    return readSteps(db, StepsStatement(db.engine(), where), params);
}

// ---- The request shown ------------------------------------------------------------

QString ParkingRequest::title() const
{
    return u8(" 《有关") + space + u8("号车位，") + holder + u8(" 车牌【") + plate + u8("】的停车费优惠签报》");
}

QString ParkingRequest::startText() const
{
    // The day is dropped: 2024-03-15 reads "2024年03月".
    return start.isValid() ? start.toString(QStringLiteral("yyyy")) + u8("年") + start.toString(QStringLiteral("MM")) + u8("月")
                           : QString();
}

QString ParkingRequest::draftedText() const
{
    if (!drafted.isValid())
        return QString();
    return drafted.time() == QTime(0, 0) ? drafted.toString(QStringLiteral("yyyy-MM-dd"))
                                         : drafted.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<ParkingRequest> ReadRequest(const db::Db &db, const QString &number)
{
    // The fields are picked by column name, so the order of this list doesn't matter, unlike in
    // StepsStatement.
    auto r = db.queryOne(QStringLiteral("SELECT ID, 编号, 日期, 事由, 车库, 车位, 车牌号, 登记人, 地址, DJ_ID, 收费项目, 收费标准,"
                                        " 当前收费标准, 实收金额, 调整幅度, 管理处, 签报人, 调整时间, 提交时间, 审批时间, 审批通过,"
                                        " 数据处理时间, 数据处理人, 流水号, 作废日期, 作废人"
                                        " FROM 停车费优惠签报记录 WHERE 编号 = ?"),
                         {number});
    if (!r)
        return std::nullopt;
    ParkingRequest q;
    q.number = r->str(QStringLiteral("编号"));
    q.reason = r->str(QStringLiteral("事由"));
    q.garage = r->str(QStringLiteral("车库"));
    q.space = r->str(QStringLiteral("车位"));
    q.plate = r->str(QStringLiteral("车牌号"));
    q.holder = r->str(QStringLiteral("登记人"));
    q.address = r->str(QStringLiteral("地址"));
    q.feeItem = r->str(QStringLiteral("收费项目"));
    q.drafter = r->str(QStringLiteral("签报人"));
    q.standard = moneyText(*r, QStringLiteral("收费标准"));
    q.current = moneyText(*r, QStringLiteral("当前收费标准"));
    q.charged = moneyText(*r, QStringLiteral("实收金额"));
    // NULL is tested first so that a missing rate shows as blank and not as "0".
    q.rate = r->isNull(QStringLiteral("调整幅度")) ? QString() : plainNumber(r->toDouble(QStringLiteral("调整幅度")));
    q.drafted = r->dateTime(QStringLiteral("日期"));
    q.start = r->date(QStringLiteral("调整时间"));
    return q;
}

QString FeeItemText(const db::Db &db, const QString &code)
{
    auto r = db.queryOne(QStringLiteral("SELECT DH, XM FROM SETUPSFXM WHERE DH = ?"), {code});
    return r ? r->str(QStringLiteral("DH")) + QLatin1Char(' ') + r->str(QStringLiteral("XM")) : QString();
}

QList<ParkingAttachment> Attachments(const db::Db &db, const QString &number)
{
    QList<ParkingAttachment> out;
    db.forEach(QStringLiteral("SELECT ID, 编号, 附件名称 FROM 停车费优惠签报记录附件 WHERE 编号 = ? ORDER BY ID"), {number},
               [&](const db::Row &r) { out.append({r.toLong(QStringLiteral("ID")), r.str(QStringLiteral("附件名称"))}); });
    return out;
}

bool OpenParkingAttachment(const db::Db &db, qint64 id)
{
    std::optional<db::Row> row;
    try {
        row = db.queryOne(QStringLiteral("SELECT ID, 编号, 附件名称 FROM 停车费优惠签报记录附件 WHERE ID = ?"), {id});
    } catch (const db::Error &e) {
        ui::MsgBox(e.description());
        return false;
    }
    // The list on screen may be older than the table, so a row deleted since then is an expected
    // case and gets its own message.
    if (!row) {
        ui::MsgBox(u8("附件不存在，可能已被删除。"));
        return false;
    }
    const QString name = row->str(QStringLiteral("附件名称"));
    // The row read above supplies just the name. The content is named by table, key column, id and
    // content column, and is left to OpenStoredCopy to fetch.
    return OpenStoredCopy({QStringLiteral("停车费优惠签报记录附件"), QStringLiteral("ID"), id, QStringLiteral("附件"), db}, name,
                          name);
}

// ---- The discount rate ------------------------------------------------------------

double LeadingNumber(const QString &text)
{
    // Takes an optional sign, digits and one decimal point and ignores what follows: " 12.5元"
    // gives 12.5, ".5" gives 0.5 and "1,200" gives 1. Exponents aren't part of the pattern, so
    // "1e3" gives 1.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return 0;
    const double v = m.captured(1).toDouble();
    // A run of digits too long for a double overflows to infinity, which counts as 0 so that it
    // can't spread into the rate.
    return std::isfinite(v) ? v : 0;
}

std::optional<QString> DiscountRate(const QString &standardText, const QString &chargedText)
{
    const double standard = LeadingNumber(standardText);
    // Guards the division below. A blank or non-numeric standard ends up here too, since
    // LeadingNumber reads it as 0.
    if (standard == 0)
        return std::nullopt;
    // With a standard of 200, charging 150 gives 25 and charging 250 gives -25. A blank charge
    // counts as 0 and gives 100.
    const double rate = (standard - LeadingNumber(chargedText)) / standard * 100;
    // Format 'g' with 15 digits drops trailing zeros: 25 stays "25", while 300 charged at 200
    // gives "33.3333333333333".
    return QString::number(rate, 'g', 15);
}

// ---- Decisions ----------------------------------------------------------------------

QString StaleStepMessage() { return u8("该审批环节已经处理或已不存在，不能再审批！请重新打开本窗口刷新列表。"); }
QString ClosedRequestMessage() { return u8("该停车费优惠签报已经审批结束，不能再审批！"); }
QString MissingRequestMessage() { return u8("该停车费优惠签报已不存在，不能审批！"); }
QString BlankOpinionMessage() { return u8("请输入审批意见"); }

// The hook stays in place for later decisions until it is replaced; setting an empty function
// turns it off.
void SetAfterStepRecordedHook(std::function<void()> hook) { afterStepHook() = std::move(hook); }

std::optional<PathEntry> 继续审批(const db::Db &db, const QString &number, int order)
{
    // Looks for the smallest 序 strictly above `order`, so gaps don't matter: with entries 1 and 3,
    // order 1 leads to 3. Where entries share a 序, the lowest ID is taken, and a later call with
    // that 序 passes over the others.
    auto r = db.queryOne(QStringLiteral("SELECT 部门, 岗位, 序 FROM 停车费优惠签报审批路径 WHERE 编号 = ? AND 序 > ?"
                                        " ORDER BY 序, ID ")
                             + db::sql::limit(1),
                         {number, order});
    if (!r)
        return std::nullopt;
    return PathEntry{r->toInt(QStringLiteral("序")), r->str(QStringLiteral("部门")), r->str(QStringLiteral("岗位"))};
}

namespace {

// Carries out both kinds of decision. Each refusal is thrown inside the transaction, so what was
// already written is undone, and is turned into a result message outside it. Other exceptions are
// not caught here and reach the caller.
DecisionResult decide(const db::Db &db, qint64 stepId, const QString &opinion, bool agree, const QString &approver)
{
    DecisionResult result;
    try {
        db.transaction([&] {
            auto step = db.queryOne(QStringLiteral("SELECT 编号, 序 FROM 停车费优惠签报审批单 WHERE ID = ?"), {stepId});
            if (!step) {
                result.stale = true;
                throw Refusal(StaleStepMessage());
            }
            const QString number = step->str(QStringLiteral("编号"));
            const int order = step->toInt(QStringLiteral("序"));
            auto request = db.queryOne(QStringLiteral("SELECT 审批时间 FROM 停车费优惠签报记录 WHERE 编号 = ?"), {number});
            if (!request) {
                result.stale = true;
                throw Refusal(MissingRequestMessage());
            }
            // Checked early so that nothing is written for a request already closed; the condition
            // in the closing UPDATE covers one that closes after this read.
            if (!request->isNull(QStringLiteral("审批时间"))) {
                result.stale = true;
                throw Refusal(ClosedRequestMessage());
            }
            // Read once from the server, so the last step and the request it closes carry the same
            // time and workstation clocks play no part.
            const QDateTime now = db::toDateTime(db.scalar(QStringLiteral("SELECT ") + db::sql::serverNow(db.engine())));
            // Recording the step first takes its row: a second workstation
            // deciding the same step waits here and then finds it decided.
            const int n = db.exec(QStringLiteral("UPDATE 停车费优惠签报审批单 SET 审批意见 = ?, 审批时间 = ?, 审批结果 = ?, 审批人 = ?"
                                                 " WHERE ID = ? AND 审批时间 IS NULL"),
                                  {opinion, now, agree ? 1 : 0, approver, stepId});
            // No row changed means that the step was decided or removed after it was read above.
            if (n != 1) {
                result.stale = true;
                throw Refusal(StaleStepMessage());
            }
            if (afterStepHook())
                afterStepHook()();
            if (agree) {
                // Looked up on agreement alone: a disagreement goes straight on to close the
                // request, whatever path entries remain.
                if (const auto next = 继续审批(db, number, order)) {
                    db.exec(QStringLiteral("INSERT INTO 停车费优惠签报审批单 (编号, 部门, 岗位, 序) VALUES (?, ?, ?, ?)"),
                            {number, next->dept, next->post, next->order});
                    result.nextStep = true;
                    // Leaves just the lambda. The transaction then ends normally, the request
                    // stays open and `done` is set below.
                    return;
                }
            }
            // Reached by a disagreement, or by an agreement with no path entry left; 审批通过 tells
            // the two apart. The NULL condition keeps an outcome that is already recorded from
            // being overwritten.
            const int closed = db.exec(QStringLiteral("UPDATE 停车费优惠签报记录 SET 审批时间 = ?, 审批通过 = ?"
                                                      " WHERE 编号 = ? AND 审批时间 IS NULL"),
                                       {now, agree ? 1 : 0, number});
            // Throwing here also takes back the step recorded above, so no step is left decided
            // against a request closed elsewhere.
            if (closed != 1) {
                result.stale = true;
                throw Refusal(ClosedRequestMessage());
            }
            result.closed = true;
        });
    } catch (const Refusal &r) {
        // Flags set before the refusal describe work that was rolled back, so they are cleared.
        // `stale` is kept, because it tells the caller that the list is out of date.
        result.done = result.nextStep = result.closed = false;
        result.message = r.text;
        return result;
    }
    result.done = true;
    return result;
}

} // namespace

DecisionResult Agree(const db::Db &db, qint64 stepId, const QString &opinion, const QString &approverName)
{
    // Trimming serves the blank test alone; an opinion with text in it is stored as typed, outer
    // blanks included.
    return decide(db, stepId, opinion.trimmed().isEmpty() ? u8("同意") : opinion, true, approverName);
}

DecisionResult Disagree(const db::Db &db, qint64 stepId, const QString &opinion, const QString &approverName)
{
    // Refused before the database is touched. `stale` stays false, so the caller can tell this
    // from a step that is gone.
    if (opinion.trimmed().isEmpty()) {
        DecisionResult r;
        r.message = BlankOpinionMessage();
        return r;
    }
    return decide(db, stepId, opinion, false, approverName);
}

// ---- Opinions panel -----------------------------------------------------------------

QString OpinionRow::dateText() const
{
    return decided ? decidedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString OpinionRow::mark() const
{
    // `agreed` is false for a pending step as well, so `decided` has to be tested first or the
    // step would be marked as rejected.
    if (!decided)
        return QString();
    return agreed ? u8("√") : u8("×");
}

QList<OpinionRow> Opinions(const db::Db &db, const QString &number)
{
    QList<OpinionRow> out;
    // The inner joins leave out steps whose department or post row is missing, while the LEFT JOIN
    // keeps a post that has no matching employee; its name then comes back NULL.
    db.forEach(QStringLiteral("SELECT s.ID, s.编号, s.部门, s.岗位, s.审批人, s.序, s.审批意见, s.审批时间, s.审批结果,"
                              " d.职能部门名称, p.岗位名称, e.姓名"
                              " FROM 停车费优惠签报审批单 s"
                              " JOIN 职能部门new d ON d.职能部门编号 = s.部门"
                              " JOIN 岗位信息new p ON p.岗位代号 = s.岗位"
                              " LEFT JOIN 员工档案 e ON e.工号 = p.工号"
                              " WHERE s.编号 = ? ORDER BY s.序, s.ID"),
               {number}, [&](const db::Row &r) {
                   OpinionRow o;
                   // The recorded approver comes first, so a later change of the post's holder
                   // doesn't alter a decided row. Until a name is recorded, the post's present
                   // holder is shown.
                   const QString person = !r.isNull(QStringLiteral("审批人")) ? r.str(QStringLiteral("审批人"))
                                                                             : r.str(QStringLiteral("姓名"));
                   o.approver = r.str(QStringLiteral("职能部门名称")) + QLatin1Char(' ') + r.str(QStringLiteral("岗位名称"))
                                + QStringLiteral(" (") + person + QLatin1Char(')');
                   o.opinion = r.str(QStringLiteral("审批意见"));
                   o.decided = !r.isNull(QStringLiteral("审批时间"));
                   o.decidedAt = r.dateTime(QStringLiteral("审批时间"));
                   o.agreed = r.flag(QStringLiteral("审批结果"));
                   out.append(o);
               });
    return out;
}

// ---- Choosing a path by the discount rate -------------------------------------------

std::optional<PathEntry> 查找部门主管(const db::Db &db, const QString &estateChoice)
{
    // Accepts the form that EstateNodeText produces: "01 Name" gives "01", and a code without a
    // blank is taken whole.
    const QString estate = estateChoice.section(QLatin1Char(' '), 0, 0);
    // A post that has ended is held by nobody: it is never the head step.
    auto r = db.queryOne(QStringLiteral("SELECT p.岗位代号, p.职能部门代号, p.部门主管, g.GYD_DH"
                                        " FROM 岗位信息new p JOIN 设置管理处 g ON p.职能部门代号 = g.对应部门代号"
                                        " WHERE g.GYD_DH = ? AND p.部门主管 = 1 AND p.终止日期 IS NULL"
                                        " ORDER BY p.岗位代号 ")
                             + db::sql::limit(1),
                         {estate});
    if (!r)
        return std::nullopt;
    return PathEntry{0, r->str(QStringLiteral("职能部门代号")), r->str(QStringLiteral("岗位代号"))};
}

// Checks the rate, the garage, the head post and finally the steps; the first one that fails
// decides the message.
bool 获取审批路径(const db::Db &db, const QString &rateText, const QString &garage, const QList<Garage> &garages,
                  const QString &estateChoice, QList<PathEntry> &path, QString &message)
{
    path.clear();
    bool numeric = false;
    // The whole text must be a number, unlike in LeadingNumber: "25" and " 25 " pass, while "25%"
    // and an empty text are refused.
    const double x = rateText.trimmed().toDouble(&numeric);
    std::optional<db::Row> setting;
    if (numeric && std::isfinite(x))
        setting = db.queryOne(QStringLiteral("SELECT 编号 FROM 停车费优惠签报审批路径设置 WHERE 大于 <= ? AND 小于 > ? ORDER BY ID ")
                                  + db::sql::limit(1),
                              {x, x});
    if (!setting) {
        message = u8("未找到调整幅度") + rateText + u8("适合的审批路径设置，暂时不能提交审批");
        return false;
    }
    const auto steps = db.query(QStringLiteral("SELECT 编号, 序, 部门, 岗位 FROM 停车费优惠签报审批路径设置详细 WHERE 编号 = ?"
                                               " ORDER BY 序, ID"),
                                {setting->str(QStringLiteral("编号"))});
    // The path is gathered in a local list and handed over at the end, so a refusal halfway leaves
    // the caller's list empty, not half filled.
    QList<PathEntry> built;
    const auto found = std::find_if(garages.begin(), garages.end(), [&](const Garage &g) { return g.name == garage; });
    if (found == garages.end()) {
        message = u8("车库不存在了，不能再提交审批");
        return false;
    }
    if (found->needsHead) {
        const auto head = 查找部门主管(db, estateChoice);
        if (!head) {
            message = u8("需要部门主管审批，但部门主管没有设置，暂时不能提交审批");
            return false;
        }
        built.append(*head);
    }
    for (const db::Row &r : steps)
        built.append({r.toInt(QStringLiteral("序")), r.str(QStringLiteral("部门")), r.str(QStringLiteral("岗位"))});
    // Happens when the setting has no steps and the garage needs no head; a head step alone
    // already makes a valid path.
    if (built.isEmpty()) {
        message = u8("没有具体路径设置，请核对。暂时不能提交审批");
        return false;
    }
    path = built;
    message.clear();
    return true;
}

} // namespace signreports::parking
