// A writer's own work logs: the periods of the writer's list, the stored
// logs, the re-checker list and the save. One log per writer and day: a save
// updates the log of the day it is for and inserts only today's log; it never
// changes a submitted log, and refuses with a message instead.
#pragma once

#include "common/db.h"
#include "worklogs/worklog_lists.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace worklogs {

// The periods of the writer's list, in the order the filter offers them.
QStringList PeriodNames(); // 本周 本月 本季 半年 本年 全部

// The days a period covers, both included, seen from `today`; nullopt for
// 全部 and any other text (no condition). 本周 is the eight days from
// today − 7 to today; 半年 is January–May before June, June–December after.
struct DayRange {
    QDate from;
    QDate to;
};
std::optional<DayRange> PeriodRange(const QString &period, const QDate &today);

// The days of the writer's logs in a period, oldest first, as the list
// shows them ("YYYY-MM-DD").
ListStatement LogDatesStatement(const QString &employeeNo, const QString &period, const QDate &today);
QStringList LogDates(const db::Db &db, const QString &employeeNo, const QString &period, const QDate &today);

// The fields of the sheet a writer fills.
struct LogSheet {
    QString weather;       // 天气
    QString temperature;   // 温度
    QString findings;      // 自查情况
    QString timeOfDay;     // 自查时间: 上午, 下午, 夜间 or ""
    QString rectification; // 整改情况
    QDate recheckDate;     // 复查时间
    QString rechecker;     // 复查人 (job number), "" for none
};

// One stored log.
struct StoredLog {
    qint64 id = 0;
    QDate date;         // 日期
    QString employeeNo; // 操作员工号
    QString writerName; // 员工档案.姓名 of the writer
    LogSheet sheet;
    QTime checkTime;    // 自查时间点 (invalid when NULL or not a time)
    QString deptNo;     // 部门
    QString postNo;     // 岗位
    QString opinion;    // 审批内容
    QDate submitted;    // 提交日期 (invalid: not submitted)
    bool ended = false; // 流转结束日期 set
    bool passed = false;

    bool isSubmitted() const { return submitted.isValid(); }
};

// The writer's log of a day, or nullopt.
std::optional<StoredLog> FindLog(const db::Db &db, const QString &employeeNo, const QDate &day);
// A log by its ID, or nullopt.
std::optional<StoredLog> LogById(const db::Db &db, qint64 id);

// The re-checker list: the staff on a post of the department now, each as the
// post's holder job number, a blank and the name; by job-number length, then
// job number. Someone on two posts of the department is listed twice.
QStringList RecheckerEntries(const db::Db &db, const QString &deptNo);
ListStatement RecheckerStatement(const QString &deptNo);
// The job number of an entry: its text up to the first blank.
QString EntryJobNo(const QString &entry);

// Who saves: the session's job number, department and post.
struct Writer {
    QString employeeNo;
    QString deptNo;
    QString postNo;
};

inline const char *LogSavedText = "工作日志已经保存！";
inline const char *LogSubmittedText = "该工作日志已经提交，不能再修改！";
inline const char *TodayLogExistsText = "该日的工作日志已不存在，今天的工作日志已经存在，请从列表中选择后再保存！";

struct SaveResult {
    bool done = false;
    qint64 logId = 0;
    QDate day;       // the day of the log written
    QString refusal; // why nothing was written
    // Set when nothing was written because the save would replace a stored
    // log other than the one the sheet shows: that log and its day. The
    // caller asks, and saves again naming it as the one to replace.
    qint64 otherLogId = 0;
    QDate otherDay;
};

// The question asked before a sheet replaces a stored log it does not show.
QString ReplaceOtherLogQuestion(const QDate &day);

// Saves the sheet as the writer's log of `day` (the log the sheet shows; an
// invalid day means today). When that log exists it is updated (备注 is left
// as it is), unless it is submitted. When it does not exist, today's log is
// inserted with the writer's department and post; if the sheet was for
// another day and today's log exists meanwhile, nothing is written. `now` is
// the server's moment: today's date and the 自查时间点 stamp.
// `shownLogId`, when given, is the stored log the sheet shows (0: none, a
// blank or new sheet): a save that would update any other stored log writes
// nothing and names that log in otherLogId (a submitted one is refused
// instead), also when another workstation's first save of today got in
// first. Without it (the demo's own writes) the log of the day is updated.
SaveResult SaveLog(const db::Db &db, const Writer &writer, const QDate &day, const LogSheet &sheet,
                   const QDateTime &now, std::optional<qint64> shownLogId = std::nullopt);

// Ticking a weather box appends its caption; unticking removes every
// occurrence of it.
QString ToggleWeather(const QString &weather, const QString &caption, bool ticked);

} // namespace worklogs
