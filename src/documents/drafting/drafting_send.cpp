/*
 * Marks a saved draft as sent and creates its first routing entries in one transaction. An HTML
 * body is filled with the send values and stored twice, once still editable and once frozen; other
 * bodies are copied as they are. Then the document goes either to the keeper of its seal or to the
 * first recipients of its path. The draft must have been saved before, as only its id leads to the
 * record.
 */
#include "drafting_send.h"

#include "drafting_body.h"

#include "documents/core/routing_seal.h"

#include "common/lookups.h"
#include "common/session.h"

namespace documents::drafting {

QString SealNotFoundText(const QString &seal)
{
    return QStringLiteral("你所要加盖的") + seal + QStringLiteral("印章未找到，可能已经被终止使用了，请选择新的印章。");
}

QDateTime SendSavedDraft(const db::Db &db, SendInput in)
{
    QDateTime now;
    db.transaction([&] {
        now = common::ServerDateTime(db);
        // The stored body is fetched only when the caller does not hand over the text it has just
        // saved.
        const auto row = db.queryOne(in.savedBody ? QStringLiteral("SELECT 发送日期 FROM XZ文件记录 WHERE UniqueID = ?")
                                                  : QStringLiteral("SELECT 文件内容, 发送日期 FROM XZ文件记录 WHERE UniqueID = ?"),
                                     {in.documentId});
        if (!row)
            throw SendError(QStringLiteral("文件已被删除，发送失败！"));
        if (!row->isNull(QStringLiteral("发送日期")))
            throw SendError(QStringLiteral("文件已经发送过了，不能再次发送！"));
        // Checked before the seal branch too, so an unresolved step stops the send even if the
        // keeper comes first.
        for (const PathStep &s : in.path)
            if (s.岗位 == UnresolvedHeadPost || s.岗位.isEmpty())
                throw SendError(QStringLiteral("请确定部门主管的具体岗位"));

        const QString stored = in.savedBody ? *in.savedBody : DecodeBody(row->bytes(QStringLiteral("文件内容")));
        if (in.html) {
            // The same moment goes into the body and into 发送日期; RestorePlaceholders later relies
            // on this to find it.
            in.values.sendTime = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QString filled = stored;
            QString frozen;
            if (in.fillAndFreeze) {
                frozen = in.fillAndFreeze(in.values.sendTime, filled);
            } else {
                filled = FillBodyPlaceholders(stored, in.values);
                frozen = FreezeFormFields(filled);
            }
            db.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件修改内容 = ?, 是否发送 = 1, 发送日期 = ?, 文件内容 = ? WHERE UniqueID = ?"),
                    {filled, now, EncodeBody(frozen), in.documentId});
        } else {
            db.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件修改内容 = ?, 是否发送 = 1, 发送日期 = ? WHERE UniqueID = ?"),
                    {stored, now, in.documentId});
        }

        // The keeper alone gets an entry here, and the planned path is not started. A missing seal
        // throws after the update above, so both must stay in one transaction.
        if (in.sealStep) {
            const auto keeper = FindSealInUse(db, in.seal);
            if (!keeper)
                throw SendError(SealNotFoundText(in.seal));
            RoutingBatch batch;
            AddSealStep(batch, in.documentId, *keeper, now);
            batch.runIn(db);
            return;
        }
        if (in.path.isEmpty())
            throw SendError(QStringLiteral("您没有确定发送对象，请定义流转路径"));
        // With a path of three steps, a single-stage send writes three rows with 顺序 0, and a
        // multi-stage one writes only the first step, with 顺序 1.
        const QList<PathStep> steps = in.singleStage ? in.path : in.path.mid(0, 1);
        QList<QVariantList> rows;
        for (const PathStep &s : steps)
            rows << QVariantList{in.documentId, s.部门, s.岗位, in.singleStage ? 0 : 1, s.是否主送 ? 1 : 0, 0, now, ::SessionEmployeeNo, now};
        InsertRows(db, QStringLiteral("XZ文件流转情况"), QStringLiteral("文件ID, 部门, 岗位, 顺序, 是否主送, 是否查阅, 送达时间, CzyDH, updatedate"), rows);
    });
    return now;
}

} // namespace documents::drafting
