/*
 * Checks, saves, reloads and applies reports that change an owner's name. The save writes the
 * header first, then one row of 签报更名信息 found by the report number, so saving again updates that
 * row instead of adding another. Applying goes by the stored rows and not by the entry: it closes
 * the report, takes the room and the new name from the row, and renames the room's current
 * household. Within the processing, a step calls the whole thing off by throwing a Refusal.
 */
#include "namechange.h"

namespace signreports {

namespace {
QString n8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// The first failing test decides the answer, so the order below is the order in which the user is
// told. The second value names the control to focus; an empty one names none.
EntryCheck CheckNameChange(const NameChangeEntry &e)
{
    if (e.reason.trimmed().isEmpty() && !e.reason.contains(QLatin1Char('\n')))
        return {n8("事由不能为空"), QStringLiteral("Text4")};
    if (e.estate.isEmpty())
        return {n8("请选择管理处！"), QString()};
    if (e.oldName.isEmpty())
        return {n8("请选择业户！"), QString()};
    if (e.newName.trimmed().isEmpty())
        return {n8("请输入新业户姓名！"), QString()};
    return {};
}

SaveOutcome SaveNameChange(const db::Db &db, const NameChangeEntry &e, const QString &number,
                           const QList<AttachmentItem> &attachments, const QDate &today)
{
    HeaderValues v;
    v.title = e.title;
    v.kindType = kindInfo(Kind::NameChange).typeValue;
    v.estate = e.estate;
    v.deptCategory = e.deptCategory;
    v.reason = e.reason;
    v.drafter = e.drafter;
    v.userNo = e.userNo;
    return RunSave(db, attachments, [&](SaveOutcome &out) {
        SaveHeader(db, Kind::NameChange, number, v, today, out);
        // Read after SaveHeader, because on a first save `number` is empty and the report's number
        // is the one in out.number.
        const QString &no = out.number;
        auto existing = db.queryOne(QStringLiteral("SELECT ID FROM 签报更名信息 WHERE 文号 = ? ORDER BY ID"), {no});
        // A reused or a new row ends up as lineId, and the one UPDATE below then writes the fields
        // for both cases.
        const qint64 lineId = existing ? existing->toLong(QStringLiteral("ID"))
                                       : db.insert(QStringLiteral("INSERT INTO 签报更名信息 (文号) VALUES (?)"), {no});
        db.exec(QStringLiteral("UPDATE 签报更名信息 SET S_ID = ?, 更改日期 = ?, 原业户姓名 = ?, 现业户姓名 = ?, Updatedate = ?,"
                               " czyDH = ? WHERE ID = ?"),
                {e.roomId, e.changeDate, e.oldName, e.newName, today, e.userNo, lineId});
    });
}

std::optional<NameChangeRecord> LoadNameChange(const db::Db &db, const QString &number)
{
    auto r = db.queryOne(QStringLiteral("SELECT S_ID, 原业户姓名, 现业户姓名 FROM 签报更名信息 WHERE 文号 = ? ORDER BY ID"),
                         {number});
    if (!r)
        return std::nullopt;
    return NameChangeRecord{r->toLong(QStringLiteral("S_ID")), r->str(QStringLiteral("原业户姓名")),
                            r->str(QStringLiteral("现业户姓名"))};
}

QString NoCurrentHouseholdMessage() { return n8("该房间已没有当前业户（新进户），无法更名，签报仍为未处理！"); }

ProcessOutcome ProcessNameChange(const db::Db &db, qint64 reportId, const QString &processedBy, const QDate &today)
{
    ProcessOutcome out = RunProcess(db, [&] {
        // Closing comes first, so a report that may not be processed is refused before its rows
        // are read.
        CloseReport(db, reportId, processedBy, today);
        auto header = db.queryOne(QStringLiteral("SELECT 文号字, 拟稿日期 FROM 签报情况表 WHERE ID = ?"), {reportId});
        const QString number = header->str(QStringLiteral("文号字"));
        auto line = db.queryOne(QStringLiteral("SELECT S_ID, 现业户姓名 FROM 签报更名信息 WHERE 文号 = ? ORDER BY ID"), {number});
        // The empty Refusal still undoes the closing above, but leaves the user without a message.
        if (!line || line->isNull(QStringLiteral("S_ID")))
            throw Refusal(QString());
        const qint64 roomId = line->toLong(QStringLiteral("S_ID"));
        const QString newName = line->str(QStringLiteral("现业户姓名"));
        // A room can hold several current rows: the lowest ZH_ID stands for them in the single
        // history row, while the UPDATE at the end renames them all.
        auto first = db.queryOne(QStringLiteral("SELECT ZH_ID FROM 业主表 WHERE S_ID = ? AND 说明 = ? ORDER BY ZH_ID"),
                                 {roomId, n8("新进户")});
        if (!first)
            throw Refusal(NoCurrentHouseholdMessage());
        db.exec(QStringLiteral("INSERT INTO 业主信息变更 (ZH_ID, S_ID, 变更日期, 说明, 签报文号, 姓名, updatedate)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {first->toLong(QStringLiteral("ZH_ID")), roomId, header->date(QStringLiteral("拟稿日期")), n8("更名"), number,
                 newName, today});
        db.exec(QStringLiteral("UPDATE 业主表 SET 姓名 = ? WHERE S_ID = ? AND 说明 = ?"), {newName, roomId, n8("新进户")});
    });
    if (out.done)
        out.message = n8("自动修改处理成功！");
    return out;
}

} // namespace signreports
