// One row of a document list of the office desk (frmXZTavrin): the four desk
// lists, the three outbox lists, the reviewed, look-back and drafts lists and
// the query list all hold their rows as arrays of this record. Texts are never
// null (a NULL column reads as ""), dates are held as "yyyy-MM-dd HH:mm:ss"
// text, flags are 1 or 0 (`是否结束` keeps any non-zero value: "ended").
#pragma once

#include <QList>
#include <QString>

namespace documents {

struct DeskFileRecord {
    QString 文件标题;
    QString 编号;
    QString 模板类型;
    QString 部门;
    QString 岗位;
    QString 拟稿人;
    QString 拟稿日期;
    QString 发送日期;
    QString 紧急程度;
    QString 印章名称;
    qint16 是否通知 = 0;
    qint16 是否公告 = 0;
    qint16 审批文件 = 0;
    qint16 是否同意 = 0;
    qint16 是否结束 = 0;
    QString 结束日期;
    QString 到期日期;
    QString 发件人;   // sender / drafter / holder of the pending step ("岗位无人")
    QString 英文名;
    QString 发件岗位;
    QString 发件部门;
    QString 流转类型;
    qint16 允许修改 = 0;
    qint16 盖章环节 = 0;
    qint16 附加顺序 = 0;
    QString 送达时间;
    qint16 是否主送 = 0;
    qint16 是否查阅 = 0;
    QString 文件类型;  // kind name, or the kind code when the kind has no name
    qint32 流转情况ID = 0;
    qint32 顺序 = 0;
    QString 回复内容;
    qint16 FJSL = 0;   // attachment indicator (count or 1)
    QString 关联文件ID;
    qint32 UniqueID = 0;
    QString 要求回看日期;
    QString 收件岗位;
    QString 回复日期;
    qint16 统一回复 = 0;
    qint16 撤销 = 0;
    QString 撤销日期;
};

// A list's array: index 0 is the first row. (The old arrays kept one blank
// element when empty; here an empty list is an empty array.)
using DeskFileList = QList<DeskFileRecord>;

} // namespace documents

// Its members move as plain bytes: a growing list of thousands of rows moves
// them by one copy of its memory.
Q_DECLARE_TYPEINFO(documents::DeskFileRecord, Q_RELOCATABLE_TYPE);
