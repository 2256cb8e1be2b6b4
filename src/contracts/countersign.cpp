/*
 * Carries a contract through countersigning: it lists waiting steps, prepares the sheet and the
 * opinions, and records decisions. Decide drives the rest: it locks the contract, stamps the
 * actor's step, then hands over to SettleSingleStage or AdvanceMultiStage, which finish through
 * endContract. The state between calls lives in two columns: a routing row waits while its 日期 is
 * NULL, and a contract is open while its 流转通过 is NULL. The two routing functions take no lock
 * themselves, so a caller other than Decide must first call LockContractRouting in the same
 * transaction.
 */
#include "countersign.h"

#include "common/numbering.h"

#include <QRegularExpression>

namespace contracts {

namespace {

// Returning a reference to the local static lets the setter and Decide share one slot, created on
// first use. Set it while no decision is running.
std::function<void()> &afterStepHook()
{
    static std::function<void()> hook;
    return hook;
}

// Thrown inside the transaction so that leaving it undoes the work; Decide catches it and returns
// the text as the refusal. It does not derive from std::exception, so a handler for that type
// would miss it.
struct Refused {
    QString text;
};

// The actor's waiting step of the contract, read in the caller's transaction.
struct WaitingStep {
    qint64 id = 0;
    // AdvanceMultiStage looks for the next path row above this number.
    int stepNo = 0;
    // Read from the routing row, where AdvanceMultiStage copies it from the path when it opens a
    // step.
    bool decisionRight = false;
};

std::optional<WaitingStep> waitingStep(const db::Db &db, const QString &contractNo, const Actor &a)
{
    // If the post has several steps waiting, the lowest step number is taken, then the lowest ID,
    // so one call handles one step.
    const auto r = db.queryOne(QStringLiteral("SELECT ID, 环节序号, 决策权 FROM 合同流转信息表"
                                              " WHERE 合同编号 = ? AND 部门编号 = ? AND 岗位编号 = ? AND 日期 IS NULL"
                                              " ORDER BY 环节序号, ID LIMIT 1"),
                               {contractNo, a.deptNo, a.postNo});
    if (!r)
        return std::nullopt;
    return WaitingStep{r->toLong(QStringLiteral("ID")), r->toInt(QStringLiteral("环节序号")),
                       r->flag(QStringLiteral("决策权"))};
}

// Writes the outcome only while the contract has none.
bool endContract(const db::Db &db, const QString &contractNo, bool passed, const QDateTime &now)
{
    // Test and write are one UPDATE, so no other writer can slip between them. An ended or unknown
    // contract changes 0 rows and gives false, which tells the caller not to claim the outcome as
    // its own.
    return db.exec(QStringLiteral("UPDATE 合同信息 SET 流转通过 = ?, 流转结束日期 = ?"
                                  " WHERE 合同编号 = ? AND 流转通过 IS NULL"),
                   {passed ? 1 : 0, now, contractNo})
        == 1;
}

} // namespace

// An empty function removes the hook, since Decide tests it before calling.
void SetAfterStepRecordedHook(std::function<void()> hook) { afterStepHook() = std::move(hook); }

QList<WorkItem> PendingContracts(const db::Db &db, const QString &deptNo, const QString &postNo)
{
    QList<WorkItem> out;
    // DISTINCT merges waiting rows that agree in every column, but a contract with both 决策权 values
    // still comes back twice. Sorting by contract number puts those rows next to each other, which
    // the merge below depends on. Contracts whose department is not in 职能部门new are not listed.
    db.read(QStringLiteral("SELECT DISTINCT 合同信息.合同名称, 职能部门new.职能部门名称, 职能部门new.职能部门编号,"
                              " 合同信息.合同编号, 合同流转信息表.决策权"
                              " FROM 合同流转信息表"
                              " INNER JOIN 合同信息 ON 合同流转信息表.合同编号 = 合同信息.合同编号"
                              " INNER JOIN 职能部门new ON 合同信息.对应部门 = 职能部门new.职能部门编号"
                              " WHERE 合同流转信息表.岗位编号 = ? AND 合同流转信息表.部门编号 = ?"
                              " AND 合同流转信息表.日期 IS NULL"
                              " ORDER BY 职能部门new.职能部门编号, 合同信息.合同编号"),
               {postNo, deptNo}, [&](const db::Cursor &r) {
                   WorkItem w;
                   w.contractName = r.str(0);
                   w.deptName = r.str(1);
                   w.deptCode = r.str(2);
                   w.contractNo = r.str(3);
                   w.decisionRight = r.flag(4);
                   // A contract is listed once even when its flags differ.
                   if (!out.isEmpty() && out.last().contractNo == w.contractNo)
                       out.last().decisionRight = out.last().decisionRight || w.decisionRight;
                   else
                       out.append(w);
               });
    return out;
}

QString DepartmentNodeText(const QString &code, const QString &name, int count, bool blankBefore)
{
    return code + QLatin1Char(' ') + name + (blankBefore ? QStringLiteral(" (共") : QStringLiteral("(共"))
        + QString::number(count) + QStringLiteral("份)");
}

std::optional<ContractSheet> ReadContractSheet(const db::Db &db, const QString &contractNo)
{
    // Both tables have a column 合同类型: the code in the contract, the name in the type table. The
    // alias keeps the name apart from the code that 合同信息.* already brings.
    const auto r = db.queryOne(QStringLiteral("SELECT 合同信息.*, 合同类型.合同类型 AS 合同类型名称, 合同类型.合同类别"
                                              " FROM 合同信息 INNER JOIN 合同类型 ON 合同信息.合同类型 = 合同类型.合同类型编号"
                                              " WHERE 合同信息.合同编号 = ?"),
                               {contractNo});
    if (!r)
        return std::nullopt;
    ContractSheet s;
    s.id = r->value(QStringLiteral("ID"));
    s.contractNo = r->str(QStringLiteral("合同编号"));
    s.name = r->str(QStringLiteral("合同名称"));
    s.counterpart = r->str(QStringLiteral("对方单位"));
    s.qualifiedSupplier = r->flag(QStringLiteral("是否是合格供方"));
    s.typeName = r->str(QStringLiteral("合同类型名称"));
    s.category = r->str(QStringLiteral("合同类别"));
    // NULL stays empty here, so a caller can still tell it from a real zero, although
    // SheetAmountText shows both as "0.00".
    if (!r->isNull(QStringLiteral("合同金额")))
        s.amount = r->money(QStringLiteral("合同金额"));
    s.rate = r->value(QStringLiteral("约定税率"));
    s.start = r->dateTime(QStringLiteral("合同起始日期"));
    s.end = r->dateTime(QStringLiteral("合同终止日期"));
    s.clauses = r->str(QStringLiteral("主要条款"));
    s.theirSigner = r->str(QStringLiteral("对方签约人"));
    s.ourSigner = r->str(QStringLiteral("签约人"));
    s.taxIncluded = r->flag(QStringLiteral("是否含税"));
    return s;
}

QString SheetAmountText(const std::optional<Money> &amount) { return amount ? amount->format(2) : QStringLiteral("0.00"); }

QString SheetRateText(const QVariant &rate)
{
    if (rate.isNull() || !rate.isValid())
        return QStringLiteral("0");
    return Money::fromVariant(rate).format(0);
}

QString SheetDateText(const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    // Midnight is taken to mean that only a date was stored: 2024-03-05 00:00:00 shows as
    // "2024-03-05", while 08:30 that day keeps its time.
    if (value.time() == QTime(0, 0))
        return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString TaxLabelText(bool taxIncluded) { return taxIncluded ? QStringLiteral("含税金额") : QStringLiteral("不含税金额"); }

QString PlanButtonCaption(const QString &category)
{
    // Every category except 收款合同, an empty one included, gets the payment caption, whereas
    // PlanKindOf returns None for unknown ones.
    return category == QStringLiteral("收款合同") ? QStringLiteral("收款计划") : QStringLiteral("付款计划");
}

QDate ReadDateText(const QString &text)
{
    // Accepts both forms SheetDateText writes. The time part is matched only for its shape and
    // then dropped. The pattern does not check ranges; QDate does, so "2024-2-30" matches yet
    // gives an invalid date.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

std::optional<QString> DayCountText(const QString &from, const QString &to)
{
    const QDate a = ReadDateText(from), b = ReadDateText(to);
    if (!a.isValid() || !b.isValid())
        return std::nullopt;
    // daysTo leaves out the first day, hence the + 1: 2024-01-01 to 2024-01-31 is 30 + 1 = 31, and
    // a single day counts as 1.
    return QStringLiteral("共 ") + QString::number(a.daysTo(b) + 1) + QStringLiteral(" 天");
}

QList<OpinionRow> ReadOpinions(const db::Db &db, const QString &contractNo)
{
    QList<OpinionRow> out;
    // The staff table is joined with LEFT JOIN so that a step stays listed when its post has no
    // matching employee.
    db.read(QStringLiteral("SELECT 合同流转信息表.部门编号, 合同流转信息表.岗位编号, 合同流转信息表.审批人,"
                              " 合同流转信息表.日期, 合同流转信息表.意见, 合同流转信息表.同意,"
                              " 职能部门new.职能部门名称, 岗位信息new.岗位名称, 员工档案.姓名"
                              " FROM 合同流转信息表"
                              " INNER JOIN 职能部门new ON 合同流转信息表.部门编号 = 职能部门new.职能部门编号"
                              " INNER JOIN 岗位信息new ON 合同流转信息表.岗位编号 = 岗位信息new.岗位代号"
                              " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                              " WHERE 合同流转信息表.合同编号 = ?"
                              " ORDER BY 合同流转信息表.环节序号, 合同流转信息表.ID"),
               {contractNo}, [&](const db::Cursor &r) {
                   // 部门编号, 岗位编号, 审批人, 日期, 意见, 同意, 职能部门名称, 岗位名称, 姓名
                   OpinionRow o;
                   o.deptCode = r.str(0);
                   o.postCode = r.str(1);
                   o.place = r.str(6) + QLatin1Char(' ') + r.str(7);
                   // A signed step keeps the name recorded at signing, even after the post changes
                   // hands. The current holder stands in only while 审批人 is NULL.
                   o.decider = r.isNull(2) ? r.str(8) : r.str(2);
                   const QDateTime when = r.dateTime(3);
                   o.dateText = when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
                   o.opinion = r.str(4);
                   // A waiting step may already carry a saved opinion, but it shows no verdict
                   // until it is dated.
                   if (when.isValid() && !r.isNull(5))
                       o.agreedText = r.flag(5) ? QStringLiteral("同意") : QStringLiteral("不同意");
                   out.append(o);
               });
    return out;
}

void LockContractRouting(const db::Db &db, const QString &contractNo)
{
    // The number-series lock serves here as a named lock. The table name in the key sets it apart
    // from other keys, and the contract number lets different contracts proceed independently. The
    // key uses the text as given, so pass the trimmed number, as Decide and SaveOpinion do.
    common::LockNumberSeries(db, QStringLiteral("合同流转信息表|") + contractNo);
}

db::Statement SingleStageRoutingStatement(const QString &contractNo)
{
    // The path row with the lowest ID speaks for the whole path, so all rows of a contract must
    // carry the same 单级流转.
    return {QStringLiteral("SELECT 单级流转 FROM 合同实际流转路径设置 WHERE 合同编号 = ? ORDER BY ID LIMIT 1"),
            {contractNo}};
}

std::optional<bool> SingleStageRouting(const db::Db &db, const QString &contractNo)
{
    const db::Statement st = SingleStageRoutingStatement(contractNo);
    const auto mode = db.queryOne(st.sql, st.params);
    if (!mode)
        return std::nullopt;
    return mode->flag(QStringLiteral("单级流转"));
}

namespace {

bool ended(const db::Db &db, const QString &contractNo)
{
    // A contract that does not exist counts as ended, so the routing functions leave it alone.
    const auto c = db.queryOne(QStringLiteral("SELECT 流转通过 FROM 合同信息 WHERE 合同编号 = ?"), {contractNo});
    return !c || !c->isNull(QStringLiteral("流转通过"));
}

int waitingSteps(const db::Db &db, const QString &contractNo)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同流转信息表 WHERE 合同编号 = ? AND 日期 IS NULL"), {contractNo})
        .toInt();
}

} // namespace

Outcome SettleSingleStage(const db::Db &db, const QString &contractNo, const QDateTime &now)
{
    // The step just decided must already have its 日期, or it would count as waiting itself and
    // nothing would ever settle.
    if (ended(db, contractNo) || waitingSteps(db, contractNo) != 0)
        return Outcome::None;
    // Only disagreement with the decision right counts. If one of three steps disagrees without
    // that right, vetoes is 0 and the contract passes.
    const int vetoes = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同流转信息表"
                                                " WHERE 合同编号 = ? AND 同意 = 0 AND 决策权 = 1"),
                                 {contractNo})
                           .toInt();
    if (!endContract(db, contractNo, vetoes == 0, now))
        return Outcome::None;
    return vetoes == 0 ? Outcome::Passed : Outcome::Failed;
}

Outcome AdvanceMultiStage(const db::Db &db, const QString &contractNo, int decidedStep, const QDateTime &now, int *nextStep)
{
    // Any open step, whichever post it belongs to, holds the routing back; deciding the last open
    // one moves it on.
    if (ended(db, contractNo) || waitingSteps(db, contractNo) != 0)
        return Outcome::None;
    // The search asks for a higher number, not for the number plus one, so gaps do no harm: with
    // steps 1, 2 and 4, deciding 2 opens 4.
    const auto next = db.queryOne(QStringLiteral("SELECT 环节序号, 部门编号, 岗位编号, 决策权 FROM 合同实际流转路径设置"
                                                 " WHERE 合同编号 = ? AND 环节序号 > ?"
                                                 " ORDER BY 环节序号, ID LIMIT 1"),
                                  {contractNo, decidedStep});
    if (next) {
        const int stepNo = next->toInt(QStringLiteral("环节序号"));
        // 日期 is left out of the insert and so stays NULL, which is what makes the new step wait
        // and appear in PendingContracts.
        db.exec(QStringLiteral("INSERT INTO 合同流转信息表 (合同编号, 环节序号, 部门编号, 岗位编号, 决策权)"
                               " VALUES (?, ?, ?, ?, ?)"),
                {contractNo, stepNo, next->str(QStringLiteral("部门编号")), next->str(QStringLiteral("岗位编号")),
                 next->flag(QStringLiteral("决策权")) ? 1 : 0});
        // Written only when a step was opened; otherwise the caller's value stands, such as the -1
        // in DecisionResult.
        if (nextStep)
            *nextStep = stepNo;
        return Outcome::None;
    }
    // The path is used up. Earlier disagreements without the decision right do not stop the pass;
    // Decide has already dealt with those that had it.
    return endContract(db, contractNo, true, now) ? Outcome::Passed : Outcome::None;
}

int LastDecidedStep(const db::Db &db, const QString &contractNo, const Actor &a)
{
    // MAX over no rows is NULL, reported as -1. Step numbers start at 0 or 1, so passing -1 on to
    // AdvanceMultiStage starts from the first path row.
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(环节序号) FROM 合同流转信息表"
                                                " WHERE 合同编号 = ? AND 部门编号 = ? AND 岗位编号 = ? AND 日期 IS NOT NULL"),
                                 {contractNo, a.deptNo, a.postNo});
    return v.isNull() || !v.isValid() ? -1 : v.toInt();
}

QString DecisionOpinion(const QString &typed, bool agree)
{
    const QString t = typed.trimmed();
    if (!t.isEmpty())
        return t;
    return agree ? QStringLiteral("同意") : QStringLiteral("不同意");
}

QString NoWaitingStepText() { return QStringLiteral("该合同已没有等待您会签的环节，请刷新待审合同列表！"); }

DecisionResult Decide(const db::Db &db, const QString &no, const Actor &actor, bool agree, const QString &opinion,
                      const QDateTime &now)
{
    // Trimmed once, so the lock key and all the queries below use the same number.
    const QString contractNo = no.trimmed();
    DecisionResult result;
    try {
        db.transaction([&] {
            // Decisions on one contract queue behind each other.
            LockContractRouting(db, contractNo);
            // Must come after the lock: a step read earlier could be decided by someone else while
            // this call waits.
            const auto step = waitingStep(db, contractNo, actor);
            if (!step)
                throw Refused{NoWaitingStepText()};
            // The 日期 test is repeated and the row count checked, so a writer that does not take
            // the lock still cannot have its decision overwritten.
            const int n = db.exec(QStringLiteral("UPDATE 合同流转信息表 SET 意见 = ?, 日期 = ?, 同意 = ?, 审批人 = ?"
                                                 " WHERE ID = ? AND 日期 IS NULL"),
                                  {DecisionOpinion(opinion, agree), now, agree ? 1 : 0, actor.name, step->id});
            if (n != 1)
                throw Refused{NoWaitingStepText()};
            if (afterStepHook())
                afterStepHook()();

            // Without path rows there is no routing to follow. The return leaves only the lambda,
            // so the recorded step is kept and the outcome stays None.
            const auto single = SingleStageRouting(db, contractNo);
            if (!single)
                return;
            // Here even a disagreement with the decision right waits for the remaining steps;
            // SettleSingleStage counts it once the last one is decided.
            if (*single) {
                result.outcome = SettleSingleStage(db, contractNo, now);
                return;
            }
            // A veto opens no further step. If the contract already has an outcome, that one
            // stands: the decision is still recorded, but None is returned.
            if (!agree && step->decisionRight) {
                // Only while the contract has no outcome yet.
                if (endContract(db, contractNo, false, now))
                    result.outcome = Outcome::Failed;
                return;
            }
            result.outcome = AdvanceMultiStage(db, contractNo, step->stepNo, now, &result.nextStep);
        });
        // Reached only when the transaction call returns without throwing.
        result.done = true;
    } catch (const Refused &r) {
        // Drops whatever the lambda had already put into the result. Exceptions other than Refused
        // pass through to the caller.
        result = DecisionResult{};
        result.refusal = r.text;
    }
    return result;
}

QString SaveOpinion(const db::Db &db, const QString &no, const Actor &actor, const QString &opinion)
{
    const QString contractNo = no.trimmed();
    bool saved = false;
    db.transaction([&] {
        LockContractRouting(db, contractNo);
        const auto step = waitingStep(db, contractNo, actor);
        if (!step)
            return;
        // 日期 is not touched, so the step keeps waiting. Decide later overwrites 意见 with the text
        // it is given, so the caller has to pass a saved opinion in again to keep it. Unlike in
        // Decide, an empty opinion is stored empty.
        saved = db.exec(QStringLiteral("UPDATE 合同流转信息表 SET 意见 = ? WHERE ID = ? AND 日期 IS NULL"),
                        {opinion.trimmed(), step->id})
            == 1;
    });
    // saved is false both when no step was found and when the update changed no row, and the two
    // give the same refusal.
    return saved ? QStringLiteral("意见保存操作完成！") : NoWaitingStepText();
}

} // namespace contracts
