// Fee-standard adjustment sign-reports: the households' old and new
// standards worked out from the change log, the checks, the save (number,
// header, one line per household and attachments in one transaction; a
// re-save rewrites the header and replaces the lines) and the reading back.
#pragma once

#include "drafting.h"

#include "common/money.h"

#include <QDate>
#include <QSet>
#include <functional>
#include <optional>

namespace signreports {

// The scope captions (类型详细 and 签报标题) and the method captions.
QStringList AdjustmentScopes();
QString UnitPriceMethod();  // "按单价*建筑面积"
QString FixedAmountMethod(); // "按固定金额"
// The precisions "元", "角", "分" and a value written with 0, 1 or 2 decimals.
QStringList Precisions();
QString FormatByPrecision(const Money &value, int precision);
// The number at the start of a text ("12.5x" → 12.5; none → 0).
Money LeadingAmount(const QString &text);

struct AdjustmentLine {
    QString address;  // building address and room
    QString name;     // 姓名, "" when NULL
    QString oldStandard, oldCharged; // "0.00", or "0" when the room has none
    QDate date;       // 调整日期
    QString newStandard, newCharged;
    qint64 householdId = 0;
    qint64 roomId = 0;
};

struct AdjustmentInput {
    QString estate;        // estate code
    QString feeItem;       // code
    QString nature;        // house nature code
    bool unitPrice = true; // else a fixed amount
    QString amount;        // Text4 as typed
    int precision = 0;
    QDate date;
};
// The checks before the household panel opens; empty when they pass.
EntryCheck CheckAdjustmentInput(const AdjustmentInput &in);
// One line per ticked room of the estate that has a current household and
// the house nature, by address and room; old values from the room's latest
// change-log row when it is of the fee item.
QList<AdjustmentLine> CalculateAdjustment(const db::Db &db, const AdjustmentInput &in, const QSet<qint64> &rooms);
// The same, with `made` called with each line as it is added to the list.
QList<AdjustmentLine> CalculateAdjustment(const db::Db &db, const AdjustmentInput &in, const QSet<qint64> &rooms,
                                          const std::function<void(const AdjustmentLine &line)> &made);
// The same into `out`, whose lines are written over (their texts keep the
// room they had) and cut to the lines made. After a failed read `out` holds
// what was written so far over what it held: lines not to be shown.
void CalculateAdjustmentInto(const db::Db &db, const AdjustmentInput &in, const QSet<qint64> &rooms, QList<AdjustmentLine> &out,
                             const std::function<void(const AdjustmentLine &line)> &made);
// The statement CalculateAdjustment runs on `engine`, with "新进户", the
// estate and the house nature bound.
QString AdjustmentRoomsSql(db::Engine engine);

struct AdjustmentEntry {
    QString reason;
    QString estate;     // estate code
    QString drafter;
    QString userNo;
    QString scope;      // 类型详细 and 签报标题
    QDate date;         // 调整日期
    QString natureText; // "code name"
    QString amount;     // Text4
    QString method;
    QString feeItemText; // "DH XM"
    QString precision;
};
EntryCheck CheckAdjustmentSave(const QString &reason, int lines);
SaveOutcome SaveAdjustment(const db::Db &db, const AdjustmentEntry &e, const QList<AdjustmentLine> &lines,
                           const QString &number, const QList<AttachmentItem> &attachments, const QDate &today);

struct AdjustmentRecord {
    AdjustmentEntry entry;
    QList<AdjustmentLine> lines; // in saved order
};
std::optional<AdjustmentRecord> LoadAdjustment(const db::Db &db, qint64 reportId);

} // namespace signreports
