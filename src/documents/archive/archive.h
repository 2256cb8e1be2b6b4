// Finished documents found again: the read-only view of one document (its
// header, body, routing path, replies and attachments), the cabinet's
// listings by file type and period, and its criteria search.
#pragma once

#include "common/db.h"
#include "common/searchtext.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace documents::archive {

// ---- the read-only viewer ----------------------------------------------------

struct ViewedReply {
    qint64 routingId = 0;
    QString item;  // dept "-" post "  (" names ")  " TAB date
    QString reply; // 回复内容, "" when NULL
};

struct ViewedDocument {
    bool found = false;        // the record with its kind, type, drafter, department and post
    QString titleLine;         // 类型名称 "-" 文件名称
    QString number, urgency, title, drafter, draftDate, sendDate, department, post, dueDate;
    bool htmlBody = false;
    QString body;              // the HTML page or the RTF text
    bool multiLevel = false;
    QString flowType;          // "单级流转" / "多级流转"; "流转类型" without routing rows
    QString state;             // "处理结束", "流转结束", "流转中", "尚未全部查阅或回复"; "状态" without rows
    QString pathText;          // ends with "结束"
    QList<ViewedReply> replies;
};

// 文件信息显示 without a window. Every routing row shows once: a post with no
// current holder shows an empty name, one with several holders their names
// joined. The seal step (顺序 −1) does not decide the flow type.
ViewedDocument LoadViewedDocument(const db::Db &db, qint64 fileId);

struct ViewedAttachment {
    qint64 id = 0;
    QString item; // "附件" n "." 附件标题
};
// 附件列表, in key order.
QList<ViewedAttachment> ListAttachments(const db::Db &db, qint64 fileId);

// "yyyy年MM月dd日"
QString ChineseDate(const QDateTime &dt);

// The urgency word of a level: 1 "紧急", 2 "较紧急", 3 "一般", else "".
// (The viewer shows the stored urgency text as it is.)
QString UrgencyWord(int level);

// ---- the cabinet -------------------------------------------------------------

struct TreeNode {
    QString key;  // "K", "L$" + 类型编号, "$" + 文件编号
    QString text;
    QString parentKey;
};
// 加载类型树: all documents, then each type (by 类型编号) with its kinds in force.
QList<TreeNode> CabinetTree(const db::Db &db);

struct CabinetRow {
    qint64 id = 0;
    QString number, title, drafter, kind;
    QString sent; // "yyyy-MM-dd HH:mm:ss", "" for none
};

enum class Period { Day, Week, Month };
// The period of the browse panel: "日" unticked → month; "日" and "周" → week;
// "日" alone → day.
Period PeriodOf(bool dayTicked, bool weekTicked);
// The bounds [from, to) of a period around `date`. A week is the seven whole
// days ending with the end of `date`, for every node.
std::pair<QDateTime, QDateTime> PeriodBounds(Period p, const QDate &date);

// 文件柜刷新: the finished, not voided documents of the node sent in the period,
// ordered by kind and number parts.
QList<CabinetRow> CabinetList(const db::Db &db, const QString &nodeKey, Period period, const QDate &date);
// Its statement (for measuring it bare).
db::Statement CabinetListStatement(const QString &nodeKey, Period period, const QDate &date);
// The rows of a cabinet statement one at a time, as they are read (the
// cabinet window makes each its list item at once).
void ReadCabinetRows(const db::Db &db, const db::Statement &st, const std::function<void(CabinetRow &&)> &fn);

// "文件数量：" n " 份"
QString CountText(int n);

// The criteria of the search panel; an unset optional is an unticked box.
struct SearchCriteria {
    std::optional<QString> number;     // equals the trimmed text
    std::optional<QString> title{};    // contains the trimmed text (its % and _ act as wildcards)
    std::optional<QString> drafter{};  // job number
    std::optional<QDate> draftDate{};
    std::optional<QDate> sendDate{};
    std::optional<QString> department{}; // department number
    bool any() const { return number || title || drafter || draftDate || sendDate || department; }
    // A typed text holds a NUL: the search finds nothing.
    bool findsNothing() const { return common::AnyHasNul(number, title, drafter, department); }
};
// 搜索结果刷新: every document not voided that meets the ticked criteria (drafts
// and documents in routing too); nothing when none is ticked.
QList<CabinetRow> CabinetSearch(const db::Db &db, const SearchCriteria &c);

struct Choice {
    QString key, text;
};
// The department box: departments in force, by code length and code.
QList<Choice> SearchDepartments(const db::Db &db);
// The staff box for a department: current staff holding a post of it.
QList<Choice> SearchStaff(const db::Db &db, const QString &deptNo);

// Demo rows: finished documents over the last three months with their
// routing, replies, a picture and attachments; a personal and two public
// custom paths.
void FillArchiveDemo(const db::Db &db);

} // namespace documents::archive

// Its members move as plain bytes: a growing list moves them by one copy of
// its memory.
Q_DECLARE_TYPEINFO(documents::archive::CabinetRow, Q_RELOCATABLE_TYPE);
