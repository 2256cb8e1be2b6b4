/*
 * Reads and writes a writer's own logs in office工作日志, and builds the date list and re-checker list
 * around them. A day is matched throughout as a half-open range, from its midnight to before the
 * next, so a stored time of day does not hide a log. The list statements are built apart from the
 * functions that run them, and their readers take columns by position. SaveLog does its lookup and
 * its write in one transaction and reports through SaveResult whether it wrote, refused or needs
 * the user's answer first.
 */
#include "worklog_records.h"

namespace worklogs {

namespace {

// Empty sheet fields are stored as NULL, not as empty text.
QVariant orNull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// Shared by FindLog and LogById. Both must alias the log table as L and the staff table as E, and
// logOf reads every column named here.
const QString kLogColumns = QStringLiteral(
    "L.ID, L.日期, L.操作员工号, L.天气, L.温度, L.自查情况, L.自查时间, L.自查时间点, L.整改情况, L.复查时间,"
    " L.复查人, L.部门, L.岗位, L.审批内容, L.提交日期, L.通过, L.流转结束日期, E.姓名");

StoredLog logOf(const db::Row &r)
{
    StoredLog l;
    l.id = r.toLong(QStringLiteral("ID"));
    l.date = r.date(QStringLiteral("日期"));
    l.employeeNo = r.str(QStringLiteral("操作员工号"));
    l.writerName = r.str(QStringLiteral("姓名"));
    l.sheet.weather = r.str(QStringLiteral("天气"));
    l.sheet.temperature = r.str(QStringLiteral("温度"));
    l.sheet.findings = r.str(QStringLiteral("自查情况"));
    l.sheet.timeOfDay = r.str(QStringLiteral("自查时间"));
    l.sheet.rectification = r.str(QStringLiteral("整改情况"));
    l.sheet.recheckDate = r.date(QStringLiteral("复查时间"));
    l.sheet.rechecker = r.str(QStringLiteral("复查人"));
    // Trimmed first, because the exact HH:mm:ss format would reject padding; text that does not
    // fit gives an invalid time.
    l.checkTime = QTime::fromString(r.str(QStringLiteral("自查时间点")).trimmed(), QStringLiteral("HH:mm:ss"));
    l.deptNo = r.str(QStringLiteral("部门"));
    l.postNo = r.str(QStringLiteral("岗位"));
    l.opinion = r.str(QStringLiteral("审批内容"));
    l.submitted = r.date(QStringLiteral("提交日期"));
    l.ended = !r.isNull(QStringLiteral("流转结束日期"));
    l.passed = r.flag(QStringLiteral("通过"));
    return l;
}

} // namespace

// PeriodRange compares against these exact texts, so a renamed period must change in both places
// or it silently becomes unlimited.
QStringList PeriodNames()
{
    return {QStringLiteral("本周"), QStringLiteral("本月"), QStringLiteral("本季"),
            QStringLiteral("半年"), QStringLiteral("本年"), QStringLiteral("全部")};
}

// Works from calendar months, except for 本周, which counts back from today.
std::optional<DayRange> PeriodRange(const QString &period, const QDate &today)
{
    const int y = today.year();
    const int m = today.month();
    auto months = [&](int first, int last) {
        // The last day is found by stepping to the first of the following month and back one day,
        // which covers every month length: for February 2024 that is 1 March minus one day, 29
        // February.
        return DayRange{QDate(y, first, 1), QDate(y, last, 1).addMonths(1).addDays(-1)};
    };
    if (period == QStringLiteral("本周"))
        return DayRange{today.addDays(-7), today};
    if (period == QStringLiteral("本月"))
        return months(m, m);
    if (period == QStringLiteral("本季")) {
        // Integer division rounds down to the quarter's first month: August gives (8 - 1) / 3 * 3
        // + 1 = 7, so the range is July to September.
        const int first = (m - 1) / 3 * 3 + 1;
        return months(first, first + 2);
    }
    if (period == QStringLiteral("半年"))
        return m < 6 ? months(1, 5) : months(6, 12);
    if (period == QStringLiteral("本年"))
        return months(1, 12);
    return std::nullopt;
}

// The bound values must follow the order of the markers: the job number first, then the two limits
// if the period has any.
ListStatement LogDatesStatement(const QString &employeeNo, const QString &period, const QDate &today)
{
    ListStatement st{QStringLiteral("SELECT 日期 FROM office工作日志 WHERE 操作员工号 = ?"), {employeeNo}};
    if (const auto range = PeriodRange(period, today)) {
        // Whole days: from the first day's midnight to before the next day
        // after the last.
        st.sql += QStringLiteral(" AND 日期 >= ? AND 日期 < ?");
        st.values << range->from << range->to.addDays(1);
    }
    st.sql += QStringLiteral(" ORDER BY 日期");
    return st;
}

QStringList LogDates(const db::Db &db, const QString &employeeNo, const QString &period, const QDate &today)
{
    const ListStatement st = LogDatesStatement(employeeNo, period, today);
    QStringList out;
    db.read(st.sql, st.values, [&](const db::Cursor &r) {
        // The stored day is the first ten characters of the column's text
        // ("YYYY-MM-DD …" on either engine): no time zone is consulted for a
        // bare day, which costs a lookup for every new day of a long list,
        // and a valid day is listed as it is stored.
        QString text = r.str(0);
        if (text.size() >= 10 && QDate::fromString(QStringView(text).left(10), Qt::ISODate).isValid()) {
            text.truncate(10);
            out.append(std::move(text));
        } else {
            // Text that does not begin with a valid ISO day goes through the cursor's own date
            // conversion instead, so the row still gets an entry.
            out.append(r.date(0).toString(Qt::ISODate));
        }
    });
    return out;
}

// The staff table is left-joined, so a log is found even when its writer has no staff record.
std::optional<StoredLog> FindLog(const db::Db &db, const QString &employeeNo, const QDate &day)
{
    const auto r = db.queryOne(QStringLiteral("SELECT ") + kLogColumns
                                   + QStringLiteral(" FROM office工作日志 L LEFT JOIN 员工档案 E ON E.工号 = L.操作员工号"
                                                    " WHERE L.操作员工号 = ? AND L.日期 >= ? AND L.日期 < ?"),
                               {employeeNo, day, day.addDays(1)});
    if (!r)
        return std::nullopt;
    return logOf(*r);
}

std::optional<StoredLog> LogById(const db::Db &db, qint64 id)
{
    const auto r = db.queryOne(QStringLiteral("SELECT ") + kLogColumns
                                   + QStringLiteral(" FROM office工作日志 L LEFT JOIN 员工档案 E ON E.工号 = L.操作员工号"
                                                    " WHERE L.ID = ?"),
                               {id});
    if (!r)
        return std::nullopt;
    return logOf(*r);
}

// Takes open assignments of people still employed: both the leaving date of the post and that of
// the employment must be NULL. Sorting by length first puts "999" before "1012", which plain text
// order would reverse.
ListStatement RecheckerStatement(const QString &deptNo)
{
    return {QStringLiteral("SELECT P.工号, E.姓名 FROM 岗位员工new A"
                           " JOIN 岗位信息new P ON P.岗位代号 = A.岗位代号"
                           " JOIN 员工档案 E ON E.工号 = A.员工代号"
                           " WHERE P.职能部门代号 = ? AND A.离岗日期 IS NULL AND E.离职日期 IS NULL"
                           " ORDER BY length(E.工号), E.工号"),
            {deptNo}};
}

// Joins number and name with one blank, the separator EntryJobNo cuts at.
QStringList RecheckerEntries(const db::Db &db, const QString &deptNo)
{
    const ListStatement st = RecheckerStatement(deptNo);
    QStringList out;
    db.read(st.sql, st.values, [&](const db::Cursor &r) { out.append(r.str(0) + QLatin1Char(' ') + r.str(1)); });
    return out;
}

// An entry without a blank is returned whole, so a bare job number passes through unchanged.
QString EntryJobNo(const QString &entry)
{
    const int blank = entry.indexOf(QLatin1Char(' '));
    return blank < 0 ? entry : entry.left(blank);
}

QString ReplaceOtherLogQuestion(const QDate &day)
{
    return QString::fromUtf8("%1的工作日志已经保存过，当前显示的不是该日志。\n是否用当前内容替换该日志？")
        .arg(day.toString(Qt::ISODate));
}

// Looks for the writer's log of the target day and takes one of three ways: update it, write
// nothing and say why, or insert today's log. When nothing is written `done` stays false, and
// either refusal or otherLogId tells the caller the reason.
SaveResult SaveLog(const db::Db &db, const Writer &writer, const QDate &day, const LogSheet &sheet,
                   const QDateTime &now, std::optional<qint64> shownLogId)
{
    const QDate today = now.date();
    const QDate target = day.isValid() ? day : today;
    const QString stamp = now.time().toString(QStringLiteral("HH:mm:ss"));
    // Order matters: these values fill the same eight columns, in the same sequence, in both the
    // UPDATE and the INSERT below.
    const db::Params fields{orNull(sheet.weather), orNull(sheet.temperature), orNull(sheet.findings),
                            orNull(sheet.timeOfDay), stamp, orNull(sheet.rectification),
                            sheet.recheckDate.isValid() ? QVariant(sheet.recheckDate) : QVariant(),
                            orNull(sheet.rechecker)};
    SaveResult result;
    db.transactionWithUniqueRetry([&] {
        // The body may run again after a unique-key clash, so each run starts from a blank result
        // and keeps nothing from the attempt before.
        result = SaveResult();
        auto update = [&](qint64 id) {
            db::Params params = fields;
            params << id;
            // The condition on 提交日期 is the actual guard for submitted logs. Zero changed rows is
            // reported as a refusal, which also covers a log submitted after the sheet was opened.
            const int n = db.exec(QStringLiteral("UPDATE office工作日志 SET 天气 = ?, 温度 = ?, 自查情况 = ?, 自查时间 = ?,"
                                                 " 自查时间点 = ?, 整改情况 = ?, 复查时间 = ?, 复查人 = ?"
                                                 " WHERE ID = ? AND 提交日期 IS NULL"),
                                  params);
            if (n != 1) {
                result.refusal = QString::fromUtf8(LogSubmittedText);
                return;
            }
            result.done = true;
            result.logId = id;
        };
        auto find = [&](const QDate &d) {
            return db.queryOne(QStringLiteral("SELECT ID, 日期, 提交日期 FROM office工作日志"
                                              " WHERE 操作员工号 = ? AND 日期 >= ? AND 日期 < ?"),
                               {writer.employeeNo, d, d.addDays(1)});
        };
        if (const auto row = find(target)) {
            const qint64 id = row->toLong(QStringLiteral("ID"));
            // A shown ID of 0 (a new sheet) differs from the stored log's ID too, so a new sheet
            // does not overwrite an existing log unasked. Without shownLogId the check is skipped
            // and the log is updated.
            if (shownLogId && *shownLogId != id) {
                if (!row->isNull(QStringLiteral("提交日期"))) {
                    result.refusal = QString::fromUtf8(LogSubmittedText);
                    return;
                }
                result.otherLogId = id;
                result.otherDay = row->date(QStringLiteral("日期"));
                return;
            }
            result.day = row->date(QStringLiteral("日期"));
            update(id);
            return;
        }
        // Only today's log is ever made; a sheet for another day whose log
        // is gone must not land in today's log.
        if (target != today && find(today)) {
            result.refusal = QString::fromUtf8(TodayLogExistsText);
            return;
        }
        // Date and job number come first, then the eight sheet fields, then department and post,
        // matching the column list below.
        db::Params params{today, writer.employeeNo};
        params << fields << orNull(writer.deptNo) << orNull(writer.postNo);
        result.logId = db.insert(QStringLiteral("INSERT INTO office工作日志 (日期, 操作员工号, 天气, 温度, 自查情况, 自查时间,"
                                                " 自查时间点, 整改情况, 复查时间, 复查人, 部门, 岗位)"
                                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                 params);
        result.done = true;
        result.day = today;
    });
    return result;
}

// Captions are joined without a separator: ticking 阴 on "晴" gives "晴阴", and unticking 晴 then
// leaves "阴".
QString ToggleWeather(const QString &weather, const QString &caption, bool ticked)
{
    if (ticked)
        return weather + caption;
    QString out = weather;
    out.remove(caption, Qt::CaseSensitive);
    return out;
}

} // namespace worklogs
