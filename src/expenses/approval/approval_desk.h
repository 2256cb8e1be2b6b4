// The claim approval desk's data side: the approver's posts, the worklist of
// pending routing steps, the approval identity, the routing history and the
// reviewed claims. The decisions are in approval_decisions.h.
//
// The modules show nothing themselves; refusals come back as Notices and
// database failures are thrown as db::Error.
#pragma once

#include "common/searchtext.h"
#include "expenses/claim_types.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace expenses::approval {

// The user acting on the desk.
struct Approver {
    QString employeeNo;   // written as Czydh; compared with a post holder's 工号
    QString employeeName; // written as 审批人 and in the delegation remark
    QString deptNo;
    QString postNo;

    static Approver fromSession();
};

// The posts the desk acts for: those that delegate "报销单审批" to `postNo`
// at `moment`, then `postNo` itself.
QStringList ApproverPosts(const db::Db &db, const QString &postNo, const QDateTime &moment);

// One pending routing step with its claim (a worklist row).
struct PendingStep {
    qint64 claimId = 0;
    QString claimNo;
    QString nature;        // 报销类型
    QDate claimDate;       // 报销日期
    QDateTime submitted;   // 报批日期
    QString paymentMethod; // 付款方式
    QString summary;       // the smallest line summary
    int stepNo = 0;        // 审批环节序号
    QString claimant;      // 报销人
    QString kind;          // 报销单类型
    QString deptName;      // the claim department's name
    Money amount;          // the lines' amounts plus taxes (a NULL tax counts 0)
    QString category;      // 报销费用类别
    QString stepDept;      // the step's 部门代号
    QString stepPost;      // the step's 岗位代号
    qint64 stepId = 0;     // the step's ID
    QDateTime lastDecision; // when the claim's latest decided step was decided (invalid: none)

    // "送达时间": the latest decision as "yyyy-MM-dd HH:mm", else the
    // submission date as "yyyy-MM-dd".
    QString arrivalText() const;
};

// When the claim's latest decided step was decided (invalid: none decided).
QDateTime LastDecisionTime(const db::Db &db, qint64 claimId);

enum class WorklistOrder { ByDepartment, BySubmissionDate };

// The pending steps of `posts` on claims that are not void and have lines
// and a known department; by department name then claim date, or by
// submission date. One query.
QList<PendingStep> LoadPendingSteps(const db::Db &db, const QStringList &posts, WorklistOrder order);
// The worklist's statement on `engine` (posts not empty).
ListStatement PendingStepsStatement(db::Engine engine, const QStringList &posts, WorklistOrder order);

// The approval identity of a step's post: empty when the post is held by
// `employeeNo` (job numbers are compared) or unknown; otherwise the caption
// "你现在的审批身份：" + department + " " + post + " " + holder, with the
// holder's name kept apart for the delegation remark.
struct ApprovalIdentity {
    QString caption;
    QString holderName;
    bool isDelegated() const { return !caption.isEmpty(); }
};
ApprovalIdentity IdentityForPost(const db::Db &db, const QString &postCode, const QString &employeeNo);

// One row of the routing history (desk form).
struct HistoryRow {
    int number = 0;
    QString dept;     // 职能部门名称
    QString approver; // who decided, else the post's present holder
    QString date;     // "yyyy/MM/dd", "" while pending
    QString opinion;  // with its line breaks
    bool agreed = false;
    int stepNo = 0;
    bool pending = false;
};
// The claim's steps by step number; steps whose post or department is
// unknown are left out.
QList<HistoryRow> LoadRoutingHistory(const db::Db &db, qint64 claimId);
// Its statement.
ListStatement RoutingHistoryStatement(qint64 claimId);

// The opinion the approver saved on the claim's step `stepNo` (own
// department and post, still pending), or "".
QString SavedOpinion(const db::Db &db, qint64 claimId, int stepNo, const Approver &approver);

// The claim state word from its own columns: "已作废", "未审核", "审核中",
// "审核通过", "审核未通过", or "" when 审批通过 is NULL after a decision.
QString ClaimStateWord(const ClaimStatus &status);

// A reviewed claim: a step of one of `posts` already decided.
struct ReviewedClaim {
    qint64 claimId = 0;
    QString claimNo;
    QString deptName;
    QDateTime submitted;
    QString claimant;
    QString category;
    QString nature;
    QString kind;
    QString paymentMethod;
    QString summary;
    QDateTime decided;  // the step's decision
    Money amount;       // amounts plus taxes, as on the worklist
    QString stateWord;  // the claim's state word
};

// The search panel's criteria: a text for each ticked box, as typed.
struct SearchCriteria {
    std::optional<QString> dept;     // part of the department name
    std::optional<QString> claimant; // part of the claimant's name
    std::optional<QString> claimNo;  // part of the claim number
    bool any() const { return dept || claimant || claimNo; }
    // A typed text holds a NUL: the search finds nothing.
    bool findsNothing() const { return common::AnyHasNul(dept, claimant, claimNo); }
};

enum class ReviewedOrder { None, ByDepartment, BySubmissionDate, ByDecisionDate };

struct ReviewedFilter {
    SearchCriteria criteria;
    // Decision days from `first` to `last`, both whole; unset: any time.
    std::optional<std::pair<QDate, QDate>> period;
    ReviewedOrder order = ReviewedOrder::ByDepartment;
};

// Why a reviewed query cannot run: a ticked box holding only blanks
// ("请输入职能部门名称", "请输入报销人姓名", "请输入报销单编号"); "" when it can.
QString ReviewedFilterRefusal(const SearchCriteria &criteria);

// Every decided step of `posts` (void claims too; claims without lines or
// with an unknown department are left out) whose claim's department name,
// claimant and number contain the ticked texts (matched as typed: "%", "_"
// and quotes match themselves), decided within the period; by department
// name then claim date, by submission date (newest first) or by decision
// (newest first). A period that ends before it starts lists nothing.
QList<ReviewedClaim> LoadReviewedClaims(const db::Db &db, const QStringList &posts, const ReviewedFilter &filter);
// The same claims handed over one by one as they are read (a list filled
// straight from them keeps no copy).
void ReadReviewedClaims(const db::Db &db, const QStringList &posts, const ReviewedFilter &filter,
                        const std::function<void(const ReviewedClaim &)> &claim);
// Its statement on `engine`; nullopt where nothing can be listed.
std::optional<ListStatement> ReviewedClaimsStatement(db::Engine engine, const QStringList &posts,
                                                     const ReviewedFilter &filter);

// The desk's search in the worklist: the first position from `from` on
// (0-based) whose department, claimant and claim number contain the
// ticked texts (case-sensitive, untrimmed); steps in `skip` are passed by.
enum class FindOutcome { Found, NoCriterion, NotFound };
struct FindResult {
    FindOutcome outcome = FindOutcome::NotFound;
    int index = -1;
};
FindResult FindInWorklist(const QList<PendingStep> &steps, const SearchCriteria &criteria, int from,
                          const QSet<qint64> &skip = {});

// A claim as the claim sheet shows it.
struct SheetLine {
    qint64 id = 0;
    QString summary;
    QString account;
    QString accountName;
    Money amount;
    Money tax;
};
struct SheetView {
    qint64 claimId = 0;
    QString claimNo;
    QString deptName;      // line breaks removed
    QDate claimDate;
    QDateTime submitted;
    QString category;
    QString nature;
    QString paymentMethod;
    QString claimant;
    QString maker;
    QString kind;
    bool oneMatter = false;
    QString payee;         // 对方单位名称
    QList<SheetLine> lines; // lines whose account is known, in stored order
    Money amountTotal;
    Money taxTotal;
    Money total() const { return amountTotal + taxTotal; }
    // The desk sheet's total line: "总计：人民币（" + capitals + "   ￥" + total + "）".
    QString deskTotalLine() const;
    // The query sheet's total row: "总计(大写)：" + capitals + " (￥" + total + ")".
    QString queryTotalLine() const;
};
// The claim, or nullopt when it no longer exists.
std::optional<SheetView> LoadSheetView(const db::Db &db, qint64 claimId);
// Its statements: the claim with its department, then its lines.
QList<ListStatement> SheetViewStatements(qint64 claimId);

// The approver's phrases in stored order.
struct Phrase {
    qint64 id = 0;
    QString text;
};
QList<Phrase> LoadPhrases(const db::Db &db, const QString &employeeNo);
// Adds a phrase; returns its ID.
qint64 AddPhrase(const db::Db &db, const QString &employeeNo, const QString &text);
// Changes or deletes one of the owner's own phrases (others' are left alone).
void UpdatePhrase(const db::Db &db, const QString &employeeNo, qint64 id, const QString &text);
void DeletePhrase(const db::Db &db, const QString &employeeNo, qint64 id);

} // namespace expenses::approval

// The lists' rows hold only relocatable members: a growing list moves them
// as memory.
Q_DECLARE_TYPEINFO(expenses::approval::PendingStep, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(expenses::approval::ReviewedClaim, Q_RELOCATABLE_TYPE);
