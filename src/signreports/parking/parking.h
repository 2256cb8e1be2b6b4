// Parking-fee discount approval: the steps of a post (pending, or decided
// with filters), what a chosen request shows, its attachments, and the
// decisions on a pending step along the request's record path.
//
// A decision is one transaction and acts only on a step that is still
// pending (checked in the writing statement: exactly one row changed, or
// refuse) of a request that is still open (审批时间 NULL). Agreement records
// the step and inserts the next step of the record path or passes the
// request; disagreement records the step and rejects the request. The
// request number and step number are read from the step's own row, never
// taken from the window. Otherwise nothing is written and the result says why.
#pragma once

#include "common/db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace signreports::parking {

// ---- Worklists --------------------------------------------------------------

// One step of the post with its request.
struct ParkingStep {
    qint64 stepId = 0;
    int order = 0;       // 序
    QString estate;      // 停车费优惠签报记录.管理处
    QString estateName;  // 设置管理处.GYD_Name; empty when the estate has no row
    bool estateKnown = false;
    // 编号 " 《有关" 车位 "号车位的登记人 " 登记人 " 车牌【" 车牌号
    // "】的停车费优惠签报》"; a non-fixed space reads " 《有关非固定车位的登记人 ".
    QString text;

    QString nodeText() const { return text; }
    // 编号: the node text up to " 《有关".
    QString number() const;
    // "Y|" 编号
    QString key() const;
};

} // namespace signreports::parking

Q_DECLARE_TYPEINFO(signreports::parking::ParkingStep, Q_RELOCATABLE_TYPE);

namespace signreports::parking {

// The text of an estate node: code " " name; the code alone when the estate
// has no 设置管理处 row.
QString EstateNodeText(const ParkingStep &step);

// The statement of the worklists: the steps that `where` (" WHERE …" over the
// step `s` and its request `r`) picks, with their estates and node texts, by
// estate code, request number and step.
QString StepsStatement(db::Engine engine, const QString &where);

// The pending steps (审批时间 NULL) of post `postNo`, by estate code, request
// number and step. Requests of an estate without a 设置管理处 row are listed
// under their estate code.
QList<ParkingStep> PendingSteps(const db::Db &db, const QString &postNo);

// The opinion a step was decided with ("" when none or the step is gone).
QString StepOpinion(const db::Db &db, qint64 stepId);

// The filters of the decided list; each ticked one narrows it further. Date
// ranges are whole days, both ends included.
struct DecidedFilter {
    bool byStart = false;   // 调整时间 within [startFrom, startTo]
    QDate startFrom, startTo;
    bool byPlate = false;   // 车牌号 equals plate exactly
    QString plate;
    bool byDecided = false; // the step's 审批时间 within [decidedFrom, decidedTo]
    QDate decidedFrom, decidedTo;
};

// The steps post `postNo` decided, under the filter, in the order of
// PendingSteps. A request decided at two steps is listed twice.
QList<ParkingStep> DecidedSteps(const db::Db &db, const QString &postNo, const DecidedFilter &filter);

// ---- The request shown --------------------------------------------------------

struct ParkingRequest {
    QString number, reason, garage, space, plate, holder, address, feeItem, drafter;
    QString standard, current, charged; // as stored ("50", "12.5"); "" when NULL
    QString rate;                       // 调整幅度 as a plain number; "" when NULL
    QDateTime drafted;                  // 日期
    QDate start;                        // 调整时间

    // " 《有关" 车位 "号车位，" 登记人 " 车牌【" 车牌号 "】的停车费优惠签报》"
    QString title() const;
    // 调整时间 as "YYYY年MM月"; "" when NULL.
    QString startText() const;
    // 日期 as "YYYY-MM-DD", with the time when it is not midnight.
    QString draftedText() const;
};
std::optional<ParkingRequest> ReadRequest(const db::Db &db, const QString &number);

// `DH` " " `XM` of the fee item with that code; "" when there is none.
QString FeeItemText(const db::Db &db, const QString &code);

struct ParkingAttachment {
    qint64 id = 0;
    QString name; // 附件名称
};
// The attachments of request `number`, in the order they were stored.
QList<ParkingAttachment> Attachments(const db::Db &db, const QString &number);

// Writes attachment `id` whole into the work folder "Temp" under its
// 附件名称 (replacing a file of that name) and hands it to the desktop. A name
// leading out of the folder, an empty or missing attachment or a file that
// would run as a program is refused with a message. Returns false, having
// said why, when nothing was opened.
bool OpenParkingAttachment(const db::Db &db, qint64 id);

// ---- The discount rate ----------------------------------------------------------

// The number a text begins with (blanks first skipped); 0 when it begins
// with none.
double LeadingNumber(const QString &text);

// The rate (standard − charged) / standard × 100 as a full-precision number
// text; nullopt when the standard is 0 (the shown rate stays).
std::optional<QString> DiscountRate(const QString &standardText, const QString &chargedText);

// ---- Decisions ------------------------------------------------------------------

struct DecisionResult {
    bool done = false;
    QString message;       // why nothing was written
    bool stale = false;    // the step or request is no longer there to decide
    bool nextStep = false; // agreement inserted the next step
    bool closed = false;   // the request was passed or rejected
};

QString StaleStepMessage();
QString ClosedRequestMessage();
QString MissingRequestMessage();
QString BlankOpinionMessage(); // "请输入审批意见"

// Agrees on pending step `stepId` as `approverName`: a blank opinion is
// stored as "同意". Inserts the next step of the record path, or passes the
// request when the path has none. The time is the server's.
DecisionResult Agree(const db::Db &db, qint64 stepId, const QString &opinion, const QString &approverName);
// Disagrees (a blank opinion is refused): records the step and rejects the
// request.
DecisionResult Disagree(const db::Db &db, qint64 stepId, const QString &opinion, const QString &approverName);

// The record path's first step of request `number` whose 序 is above
// `order`; nullopt when there is none (the lookup looks only at the path).
struct PathEntry {
    int order = 0; // 序
    QString dept, post;
    bool operator==(const PathEntry &) const = default;
};
std::optional<PathEntry> 继续审批(const db::Db &db, const QString &number, int order);

// Test seam: runs inside a decision's transaction after the step is
// recorded, before the next step or outcome is written (a throw undoes all).
void SetAfterStepRecordedHook(std::function<void()> hook);

// ---- Opinions panel ---------------------------------------------------------------

struct OpinionRow {
    QString approver;   // 部门名称 " " 岗位名称 " (" person ")"
    QString opinion;
    bool decided = false;
    QDateTime decidedAt;
    bool agreed = false;
    QString dateText() const; // "YYYY-MM-DD HH:MM:SS"; "" while pending
    QString mark() const;     // "√" or "×"; "" while pending
};
// The steps of request `number` by 序 whose department and post exist.
QList<OpinionRow> Opinions(const db::Db &db, const QString &number);

// ---- Choosing a path by the discount rate -------------------------------------------

// A garage and whether its requests need the department head's step first.
struct Garage {
    QString name;
    bool needsHead = false;
};

// The head post of the department running estate `estateChoice` (its code is
// the text before the first blank): a live post of that department flagged
// 部门主管, as path entry 序 0; nullopt when there is none.
std::optional<PathEntry> 查找部门主管(const db::Db &db, const QString &estateChoice);

// Chooses the path setting whose range holds `rateText` (大于 <= x < 小于)
// and builds the path: the head step (序 0) first when the garage needs it,
// then the setting's steps by 序. On false `message` holds one of the four
// refusals and `path` is left empty.
bool 获取审批路径(const db::Db &db, const QString &rateText, const QString &garage, const QList<Garage> &garages,
                  const QString &estateChoice, QList<PathEntry> &path, QString &message);

} // namespace signreports::parking
