// The seal step of a document: a routing row (顺序 -1, 盖章环节 1) for the
// post that keeps the seal named in the document's 印章名称. Approval and
// circulation documents get it after their last step; notices and
// announcements get it when they are sent, before their recipients.
// The desk's decisions and the drafting window's send share this.
#pragma once

#include "routing_batch.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace documents {

// A row of the seal register XZ印章设置.
struct SealEntry {
    qint64 id = 0;
    QString number; // 编号: names the picture
    QString name;   // 名称
    QString dept;   // the keeper's department
    QString post;   // the keeper's post: the seal step is delivered to it
    bool voided = false;
};

// The seal in use (作废日期 NULL) of this name, the first by ID.
std::optional<SealEntry> FindSealInUse(const db::Db &db, const QString &sealName);
// Any register row of this name, voided ones included (for stamping), the
// ones in use first.
std::optional<SealEntry> FindSealAny(const db::Db &db, const QString &sealName);
// The seal picture (文件) of a register row; empty when none.
QByteArray SealPicture(const db::Db &db, qint64 sealId);

// Whether the document already has its seal row.
bool HasSealRow(const db::Db &db, qint64 documentId);

// Adds the seal step's insert to the batch (顺序 -1, 是否主送 1, 是否查阅 0,
// 盖章环节 1, 送达时间 = now) for the keeper's department and post.
void AddSealStep(RoutingBatch &batch, qint64 documentId, const SealEntry &seal, const QDateTime &now);

// What 设置盖章环节 decided.
enum class SealStepOutcome {
    None = 0,  // no seal step: approving, the user chose to go on without it;
               // sending, the seal is missing and the send must stop
    Added = 1, // the seal step is in the batch
    Wait = 2,  // approving, the user chose to wait: store nothing
};

// The message when a sealed notice or announcement is sent with its seal
// missing or voided.
QString SealMissingOnSendText(const QString &sealName);
// The Yes/No question when the last approval finds the seal missing.
QString SealMissingOnApproveText(const QString &sealName);

// 设置盖章环节: looks the seal up (in use only) and, when found, adds the seal
// step to the batch. When it is missing: sending says so (OK box) and
// answers None; approving asks whether to go on without the seal (Yes: None,
// No: Wait).
SealStepOutcome 设置盖章环节(const db::Db &db, RoutingBatch &batch, qint64 documentId, const QString &sealName,
                         bool sending, const QDateTime &now);
inline SealStepOutcome SetSealStep(const db::Db &db, RoutingBatch &batch, qint64 documentId, const QString &sealName,
                                   bool sending, const QDateTime &now)
{
    return 设置盖章环节(db, batch, documentId, sealName, sending, now);
}

} // namespace documents
