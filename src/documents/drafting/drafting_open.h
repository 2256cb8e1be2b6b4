// Opening a stored document in the drafting window: the record as the modes
// read it, and the restoration of a re-drafted HTML body, whose sent values
// become their placeholders again.
#pragma once

#include "common/db.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace documents::drafting {

// The mode words of the window's tag.
inline const QString ModeDraft = QStringLiteral("草稿");
inline const QString ModeLinked = QStringLiteral("关联起草");
inline const QString ModeRedraft = QStringLiteral("重新拟稿");
inline const QString ModeForward = QStringLiteral("转发文件");

// The tag "mode|id" and back.
QString MakeOpeningTag(const QString &mode, qint64 id);
bool SplitOpeningTag(const QString &tag, QString *mode, qint64 *id);

struct OpenedDocument {
    qint64 id = 0;
    QString 编号, 文件类型, 文件标题, 流转类型, 模板类型, 紧急程度, 印章名称, 部门, 岗位, 收件岗位;
    bool 审批文件 = false, 允许修改 = false;
    QDate 拟稿日期, 到期日期;
    QDateTime 发送日期;
    qint64 关联文件ID = 0;       // 0 when NULL
    QString body;               // the body text the mode shows
    bool html = false;
};

// Reads the document; nullopt when there is no such row. An HTML body takes
// 文件修改内容 when set, else 文件内容; NULL or "RTF" 模板类型 is rich text.
std::optional<OpenedDocument> LoadOpenedDocument(const db::Db &db, qint64 id);

// The values a sent body carries, to be turned back into placeholders.
struct RestoreInput {
    QString title;             // BT
    QString drafterName;       // SessionEmployeeName
    QString draftDate;         // NGRQ as shown
    QDate draftDateValue;
    QDateTime sentAt;          // FSRQ
    QString drafterEnglish;    // 拟稿人英文名
    QString postCode;          // NGGW
    QString dueDate;           // DQRQ
    QString urgency;           // JJCD
    QString recipientPost;     // SJGW
    qint64 documentId = 0;
};

// Turns every value standing alone between two tags back into its
// placeholder (the attachment count also with "件" after it).
QString RestorePlaceholders(const db::Db &db, QString body, const RestoreInput &in);

} // namespace documents::drafting
