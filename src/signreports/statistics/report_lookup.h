// The sign-report lookup: which legacy sign-reports a user may see, in a tree
// by estate; the searches by number, address and household; one report's
// detail (address line, drafter, reason, attachments, opinions, routing line
// with the current position, result); and opening a stored attachment.
//
// Visibility: an administrator (用户.管理员 true) sees every estate and every
// legacy report; anyone else sees the estates of 操作员小区对照表 and their own
// reports whose estate part (管理处 before its first blank) is one of those
// estate codes, compared whole. A report whose estate has no node hangs under
// the root; a number seen twice is listed once. Everything here only reads.
#pragma once

#include "common/db.h"

#include <QString>
#include <QVector>
#include <optional>

namespace signreports::statistics {

inline const QString TreeRootKey = QStringLiteral("*host");
inline const QString TreeRootText = QStringLiteral("总部");

struct TreeNode {
    QString key;       // "$" + GYD_DH, or "#" + number
    QString text;      // GYD_Name, or number + " " + 签报类型
    QString parentKey; // the root's key, an estate's key, or empty (top level)
    QString number;    // the report's number; empty for an estate
};

// Whether `job` is an administrator of the legacy user list.
bool IsAdministrator(const db::Db &db, const QString &job);

// The tree of the load: the estates under the root, then the reports, each
// under its estate or the root, in key order.
struct ReportTree {
    QVector<TreeNode> estates;
    QVector<TreeNode> reports;
};
ReportTree LoadReportTree(const db::Db &db, const QString &job);

enum class SearchKind { Number, Address, Household };

struct SearchResult {
    bool anyMatch = false;    // a report or household line matched the text
    QVector<TreeNode> reports; // top-level report nodes the user may open
};
// By number: the exact whole number, whoever drafted it. By address (the room
// address contains the text, "%" and "_" literally) or household (原业户 or
// 新业户 equals the text): the user's own reports only.
SearchResult SearchReports(const db::Db &db, SearchKind kind, const QString &text, const QString &job);
// The message of a search that matched nothing.
QString NothingFoundMessage(SearchKind kind);

struct DetailEntry {
    qint64 id = 0;
    QString text;
};

struct ReportDetail {
    QString title;     // "关于" + 签报类型 + "的签报"
    QString address;   // one line: room address, a blank, 原业户; several: the first line's building
    QString drafter;
    QString draftDate;
    QString reason;
    QVector<DetailEntry> attachments; // 附件名称 + " " + 文件名
    QVector<DetailEntry> opinions;    // 用户代号 + " " + 用户名 + " 会签日期:" + 日期, decided steps
    QString routing;   // the routing box: the line of names and the position, "结束" or empty
    QString result;    // "作废", 结果, "流转中" or "未发送"
};
// The detail of report `number`; nullopt when no legacy report has it.
std::optional<ReportDetail> LoadReportDetail(const db::Db &db, const QString &number);

// The opinion of a routing step: its user's name (the box's title) and 意见;
// nullopt when the step is gone.
struct Opinion {
    QString userName;
    QString text;
};
std::optional<Opinion> LoadOpinion(const db::Db &db, qint64 stepId);

// Writes attachment `id` into the work folder "附件" under its stored name
// and hands it to the desktop's opener. A name with a path, an attachment
// without content, a program or script, or a failed opening is told in a
// message and nothing older is opened. True when the file was handed over.
bool OpenReportAttachment(const db::Db &db, qint64 id);

} // namespace signreports::statistics
