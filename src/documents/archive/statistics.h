// Routing statistics of approval documents: per document its latest routing
// row, who holds that step's post, when it was answered and how many days
// have passed; and the step-by-step detail of one document.
#pragma once

#include "common/db.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace documents::archive {

struct StatisticsRow {
    QString number, title, department, sender;
    QString sent;               // "yyyy-MM-dd HH:mm:ss"
    QString approver;
    QString replied;            // the same; empty while the latest step is pending
    std::optional<int> daysRouted;  // sending → that reply
    std::optional<int> daysUntilNow; // sending → now (server clock); unfinished documents only
};

// The approval documents of the departments sent from `from` to `to` (both
// whole days), finished or unfinished, by send time. Each is listed once per
// holder of its latest step's post; a document without routing rows, or
// whose latest step's post has no holder, is not listed.
QList<StatisticsRow> RoutingStatistics(const db::Db &db, const QStringList &deptCodes, const QDate &from,
                                       const QDate &to, bool finished);
// The same rows one at a time, as they are read: a caller that copies each
// row's texts elsewhere (the statistics grid) keeps no list of them.
void ForEachRoutingStatistic(const db::Db &db, const QStringList &deptCodes, const QDate &from, const QDate &to,
                             bool finished, const std::function<void(const StatisticsRow &)> &fn);

// A stored date-time as "yyyy-MM-dd HH:mm:ss" ("" for NULL), made without a
// local date-time (which asks the time zone every time) where the engine
// hands over text in that form.
QString DateTimeText(const QVariant &stored);

// The query behind RoutingStatistics and its parameters (for measuring it raw).
QString RoutingStatisticsSql(db::Engine e, int deptCount, bool finished);
db::Params RoutingStatisticsParams(const QStringList &deptCodes, const QDate &from, const QDate &to);

// "请选择部门！" / "请选择正确的日期时段！" or "" when the run may go.
QString StatisticsRefusal(const QStringList &deptCodes, const QDate &from, const QDate &to);

// The sheet name of the export: "发送日期：" from "至" to, as yyyy-MM-dd.
QString StatisticsSheetName(const QDate &from, const QDate &to);

struct DetailHeader {
    qint64 id = 0;
    QString number, title, drafter, draftDate, sendDate, department, post, dueDate;
    QDateTime sent;
};
struct DetailStep {
    QString department, post, approver;
    QDateTime replied;
    std::optional<int> days; // from the step above (the sending for the first)
    QString reply;
    int step = 0;
};
struct Detail {
    std::optional<DetailHeader> header;
    QList<DetailStep> steps;
};
// The detail of the document numbered `number` (trimmed): its header and its
// routing rows ordered 0…9, −1, 10, 11 … with their auxiliary rows after them.
Detail RoutingDetail(const db::Db &db, const QString &number);

} // namespace documents::archive

Q_DECLARE_TYPEINFO(documents::archive::StatisticsRow, Q_RELOCATABLE_TYPE);
