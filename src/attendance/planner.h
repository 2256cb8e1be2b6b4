// The personal day planner: the user's memos (留言 0) and out-of-office notes
// (留言 1) of a day, today's summary, the month calendar's layout, and the
// entry editor's checks, save and delete. Every write binds its values and
// touches only the user's own rows.
#pragma once

#include "attendance/attendance_statement.h"
#include "common/db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace attendance {

// The greeting of an hour: 0–10 "早上好 ", 11–13 "中午好 ", 14–17 "下午好 ",
// 18–23 "晚上好 ".
QString Greeting(int hour);

struct PlannerEntry {
    qint64 id = 0;
    QString start; // 开始时间 "HH:MM"
    QString end;   // 结束时间, "" when NULL
    QString text;  // 事由
    bool flagZero = false; // 标志 = 0: 重要安排 / 公出
};

// The user's entries of a day, by start time.
Statement DayEntriesStatement(const QString &employeeNo, const QDate &day, bool outOfOffice);
QList<PlannerEntry> DayEntries(const db::Db &db, const QString &employeeNo, const QDate &day, bool outOfOffice);

// The kind texts: out-of-office 公出/请假, memos 重要安排/一般安排.
QString KindText(bool outOfOffice, bool flagZero);
// The list's time cell: start, end (or ""), kind, joined by CR LF.
QString TimeCellText(const PlannerEntry &e, bool outOfOffice);
// 标志 of a kind line: 0 for 重要安排 and 公出, else 1.
int FlagOfKind(const QString &kind);

// "今天安排：无", "今天安排：共 n 项" or "今天安排：共 n 项 其中有 k 项重要安排".
QString SummaryText(int entries, int important);

// ---- Calendar -----------------------------------------------------------------
int DaysInMonth(int year, int month);
// The cell (0–41, six weeks of seven, Sunday first) of day 1 of a month.
int FirstCellOfMonth(int year, int month);
// The day shown in each of the 42 cells (0 for none).
QList<int> MonthCells(int year, int month);
// The title day kept across a change of month: the same day number, or the
// new month's last day where it lacks it.
int KeptTitleDay(int day, int year, int month);

// ---- Entry editor -------------------------------------------------------------
inline const char *NoTimeText = "请输入时间";
inline const char *TimesReversedText = "起止时间颠倒";
inline const char *NoContentText = "请输入留言或内容";
inline const char *HourRangeText = "只能输入0 到 23 的数字";
inline const char *MinuteRangeText = "只能输入0 到 59 的数字";
inline const char *EntryGoneText = "该记录已不存在，未做任何修改！";

// A time cell split into its lines.
struct TimeCell {
    QString start, end, kind;
};
TimeCell ParseTimeCell(const QString &cell);
// A box's text as the cell writes it: a number gets two digits; "" stays "".
QString TwoDigits(const QString &box);
// The time cell the editor writes from its four boxes and the kind caption:
// the end line is empty when the end equals the start (as texts).
QString ComposeTimeCell(const QString &startHour, const QString &startMinute, const QString &endHour,
                        const QString &endMinute, const QString &kind);

// Checks a row before saving; returns the message, or "" when it may be saved.
// A start or end with an empty hour or minute counts as no time.
QString CheckEntry(const QString &timeCell, const QString &content);

struct SaveEntryResult {
    bool done = false;
    QString refusal;
    qint64 id = 0;
};
// Inserts a new entry of `day` (id nullopt) or rewrites the user's entry
// `id` (its start, end, kind and content; its day, owner and mode stay).
SaveEntryResult SaveEntry(const db::Db &db, const QString &employeeNo, std::optional<qint64> id, const QDate &day,
                          bool outOfOffice, const QString &timeCell, const QString &content);
// Deletes the user's entry; false when there was none.
bool DeleteEntry(const db::Db &db, const QString &employeeNo, qint64 id);

} // namespace attendance
