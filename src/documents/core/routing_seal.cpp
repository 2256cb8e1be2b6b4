#include "routing_seal.h"

#include "platform/ui.h"

namespace documents {

namespace {

SealEntry sealFromRow(const db::Row &r)
{
    SealEntry s;
    s.id = r.toLong(QStringLiteral("ID"));
    s.number = r.str(QStringLiteral("编号"));
    s.name = r.str(QStringLiteral("名称"));
    s.dept = r.str(QStringLiteral("部门"));
    s.post = r.str(QStringLiteral("岗位"));
    s.voided = !r.isNull(QStringLiteral("作废日期"));
    return s;
}

} // namespace

std::optional<SealEntry> FindSealInUse(const db::Db &db, const QString &sealName)
{
    const auto row = db.queryOne(QStringLiteral("SELECT ID, 编号, 名称, 部门, 岗位, 作废日期 FROM XZ印章设置"
                                                " WHERE 名称 = ? AND 作废日期 IS NULL ORDER BY ID LIMIT 1"),
                                 {sealName});
    if (!row)
        return std::nullopt;
    return sealFromRow(*row);
}

std::optional<SealEntry> FindSealAny(const db::Db &db, const QString &sealName)
{
    const auto row = db.queryOne(QStringLiteral("SELECT ID, 编号, 名称, 部门, 岗位, 作废日期 FROM XZ印章设置"
                                                " WHERE 名称 = ?"
                                                " ORDER BY CASE WHEN 作废日期 IS NULL THEN 0 ELSE 1 END, ID LIMIT 1"),
                                 {sealName});
    if (!row)
        return std::nullopt;
    return sealFromRow(*row);
}

QByteArray SealPicture(const db::Db &db, qint64 sealId)
{
    const auto row = db.queryOne(QStringLiteral("SELECT 文件 FROM XZ印章设置 WHERE ID = ?"), {sealId});
    return row ? row->bytes(QStringLiteral("文件")) : QByteArray();
}

bool HasSealRow(const db::Db &db, qint64 documentId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM XZ文件流转情况 WHERE 文件ID = ? AND 盖章环节 = 1"),
                     {documentId}).toLongLong() > 0;
}

void AddSealStep(RoutingBatch &batch, qint64 documentId, const SealEntry &seal, const QDateTime &now)
{
    batch.add(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 附加顺序, 是否主送, 是否查阅, 盖章环节, 送达时间)"
                             " VALUES (?, ?, ?, -1, NULL, 1, 0, 1, ?)"),
              {documentId, seal.dept, seal.post, now});
}

QString SealMissingOnSendText(const QString &sealName)
{
    return QStringLiteral("你所要加盖的") + sealName
         + QStringLiteral("印章未找到，可能已经被终止使用了，暂不能发送，请修改印章设置");
}

QString SealMissingOnApproveText(const QString &sealName)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("文件要加盖的") + sealName
         + QStringLiteral("印章未找到，可能已经被终止使用了或印章名称被修改了，请核对。")
         + crlf + crlf + crlf + crlf + crlf
         + QStringLiteral("您是否决定忽略盖章审批环节？") + crlf
         + QStringLiteral("【提醒】") + crlf
         + QStringLiteral("选择[是]将忽略原先设定的盖章审批环节，文件流转结束") + crlf
         + QStringLiteral("选择[否]将要等待系统管理员把相应印章设置好，然后您才能完成这个文件的审批");
}

SealStepOutcome 设置盖章环节(const db::Db &db, RoutingBatch &batch, qint64 documentId, const QString &sealName,
                            bool sending, const QDateTime &now)
{
    if (const auto seal = FindSealInUse(db, sealName)) {
        AddSealStep(batch, documentId, *seal, now);
        return SealStepOutcome::Added;
    }
    if (sending) {
        ui::MsgBox(SealMissingOnSendText(sealName), ui::vbOKOnly);
        return SealStepOutcome::None;
    }
    if (ui::MsgBox(SealMissingOnApproveText(sealName), ui::vbYesNo) == ui::vbYes)
        return SealStepOutcome::None;
    return SealStepOutcome::Wait;
}

} // namespace documents
