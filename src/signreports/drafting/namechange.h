// Owner name-change sign-reports: the entry's checks, the save (number,
// header, name-change line and attachments in one transaction), the reading
// back, and the data processing that renames the room's current household.
#pragma once

#include "drafting.h"

#include <QDate>
#include <QDateTime>
#include <optional>

namespace signreports {

struct NameChangeEntry {
    QString reason;       // 事由
    QString title;        // household title
    QString estate;       // estate code
    QString drafter;
    QString userNo;
    QString deptCategory;
    qint64 roomId = 0;    // the room of the shown household
    QString oldName;      // 原业户姓名
    QString newName;      // 新业户姓名, stored as typed
    QDateTime changeDate; // the 拟稿日期 picker
};

// The checks of 确定 in order; empty when the entry passes.
EntryCheck CheckNameChange(const NameChangeEntry &e);

// Saves the entry: a first save when `number` is empty, else a re-save of
// that unsubmitted report. `today` is the server's date.
SaveOutcome SaveNameChange(const db::Db &db, const NameChangeEntry &e, const QString &number,
                           const QList<AttachmentItem> &attachments, const QDate &today);

struct NameChangeRecord {
    qint64 roomId = 0;
    QString oldName;
    QString newName;
};
std::optional<NameChangeRecord> LoadNameChange(const db::Db &db, const QString &number);

QString NoCurrentHouseholdMessage();
// Applies approved report `reportId` as it was approved, from its stored
// rows alone: every current household (说明 "新进户") of the stored room
// (签报更名信息.S_ID) gets the stored new name (现业户姓名), a history row
// (业主信息变更, 说明 "更名", the lowest ZH_ID, 变更日期 the report's stored
// 拟稿日期) records it, and the report is closed, all in one transaction.
// Refused, with nothing written, when the report is not approved and
// unprocessed, or when the room has no current household. A report without
// its name-change row writes nothing and says nothing (an empty message).
ProcessOutcome ProcessNameChange(const db::Db &db, qint64 reportId, const QString &processedBy, const QDate &today);

} // namespace signreports
