// The sign-report record: the three kinds, the state a report is in (derived
// from its header columns), the drafter's lists by state and list range, the
// sign-report number and the writing of the header row.
//
// Guarantees: a number is handed out under the series lock of 签报情况表.流水号
// inside the caller's transaction (the unique indexes stay as the net); every
// write that depends on a report's state checks that state in its own
// statement and refuses, writing nothing, when the report has moved on.
#pragma once

#include "common/db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace signreports {

// A write refused for a reason the user is told; thrown inside a
// transaction so that nothing of it stays.
struct Refusal : std::runtime_error {
    explicit Refusal(const QString &message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

enum class Kind { Reduction, NameChange, Adjustment };

struct KindInfo {
    Kind kind;
    QString typeValue;  // 签报类型
    QString prefixName; // 系统设置表.名称 of the number prefix
};
const KindInfo &kindInfo(Kind kind);

// ---- States ------------------------------------------------------------------

// The state letters of the drafter's tree: C 未提交, S 正在审批, W 未处理,
// T 审批未同意, J 处理结束, Z 作废; 0 for a report listed nowhere.
struct HeaderState {
    bool voided = false;
    bool ended = false;
    bool submitted = false;
    bool decided = false;
    std::optional<bool> agreed; // 同意修改; nullopt when NULL
};
QChar StateLetter(const HeaderState &s);
// The state of report `id` as stored now; 0 when there is no such report.
QChar ReadStateLetter(const db::Db &db, qint64 id);
// Throws Refusal(message) unless report `id` is in one of `letters`.
void RequireState(const db::Db &db, qint64 id, const QString &letters, const QString &message);

// ---- The drafter's lists -----------------------------------------------------

struct StateGroup {
    QString key;   // CG SP WCL TG JS ZF
    QString text;  // 未提交的签报 …
    QChar letter;  // C S W T J Z
    int picture;   // 1-based index of the image list
    bool rangeLimited;
};
const QList<StateGroup> &StateGroups();

struct ReportNode {
    qint64 id = 0;
    QChar letter;
    QString number;
    QString title;
    QString key() const { return QString(letter) + QString::number(id); }
    QString text() const { return number + QLatin1Char('(') + title + QLatin1Char(')'); }
};

// The reports of the three open states (C, S, W) of a drafter and kind.
QList<ReportNode> ListOpenReports(const db::Db &db, const QString &userNo, const QString &kindType);

// A pair of drafting months, "YYYYMM" each, both ends included.
struct MonthPair {
    QString first;
    QString last;
};
// The items of the list range combo, in order.
QStringList ListRangeItems();
// Whether `month` is six digits YYYYMM with a month 01 to 12.
bool IsValidMonth(const QString &month);
// The month pair of an item on `today`; `custom` stands for 自定义年月. nullopt
// for an unknown item or an invalid custom month.
std::optional<MonthPair> ListRangeMonths(const QString &item, const QDate &today, const QString &custom);
// The message for an invalid custom month.
QString InvalidMonthMessage();

// The reports of a range-limited state (T, J, Z) drafted within `range`,
// 文号字 descending.
QList<ReportNode> ListClosedReports(const db::Db &db, const QString &userNo, const QString &kindType, QChar letter,
                                    const MonthPair &range);

// ---- Numbering and the header row -------------------------------------------

struct ReportNumber {
    QString number; // 文号字
    qint64 serial = 0;
};

// The number prefix stored under `prefixName` ("" when missing or NULL).
QString ReadPrefix(const db::Db &db, const QString &prefixName);
// The number of a new report: prefix, year, "-", the serial as eight digits
// at least. The serial is the largest 流水号 of the whole table read as a
// whole number (values not all digits skipped) plus one, then the next free
// one. Must run inside the saving transaction; refuses a serial above
// 2147483647.
ReportNumber NumberNewReport(const db::Db &db, const QString &prefixName, const QDate &today);
QString FormatReportNumber(const QString &prefix, int year, qint64 serial);
QString SerialOverflowMessage();

// The header columns every save of a reduction or name change writes.
struct HeaderValues {
    QString title;       // 签报标题
    QString kindType;    // 签报类型
    QVariant detail;     // 类型详细 (NULL for a name change)
    QString estate;      // 管理处
    QString deptCategory;// 部门编号
    QString reason;      // 签报事由
    QString drafter;     // 拟稿人
    QString userNo;      // 用户代号
    QVariant nature;     // 签报性质 (fee reductions); invalid: not written
};
// Inserts the header of a new report; returns its ID.
qint64 InsertHeader(const db::Db &db, const ReportNumber &no, const HeaderValues &v, const QDate &today);
// Rewrites the header of the unsubmitted report `number` (文号字 and 流水号
// kept, 拟稿日期 = today); refuses when it is no longer unsubmitted. Returns
// its ID.
qint64 UpdateHeader(const db::Db &db, const QString &number, const HeaderValues &v, const QDate &today);
QString ResaveRefusal();

// The estate code of a combo entry "code name": the text before the first blank.
QString CodeOf(const QString &entry);
// The text after the first blank ("" when there is none).
QString NameOf(const QString &entry);

} // namespace signreports

namespace signreports {

// The header of a saved report as the display shows it.
struct HeaderRecord {
    qint64 id = 0;
    QString number;  // 文号字
    QString title;   // 签报标题 ("" when NULL)
    QString kindType;
    QString detail;  // 类型详细
    QString estate;  // 管理处
    QString reason;  // 签报事由
    QDate draftDate; // 拟稿日期
    QString nature;  // 签报性质
    bool natureNull = true;
    QChar state;     // as stored now
};
std::optional<HeaderRecord> LoadHeader(const db::Db &db, qint64 id);

// Voids report `id` of kind `kindType` (作废 = 1), only while it is
// unsubmitted or approved and unprocessed, checked in the writing statement;
// else refused with VoidRefusal() and nothing written.
void VoidReport(const db::Db &db, qint64 id, const QString &kindType);
QString VoidRefusal();

// Closes approved, unprocessed report `id` (结束 = 1, 数据修改日期 = today,
// 处理人 = name), checked in the writing statement; else throws Refusal with
// ProcessRefusal(). Runs inside the processing transaction, before its writes,
// so that a second workstation processing the same report waits and is
// refused.
void CloseReport(const db::Db &db, qint64 id, const QString &processedBy, const QDate &today);
QString ProcessRefusal();

} // namespace signreports
