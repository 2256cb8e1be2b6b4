/*
 * Creates the punch, roster, holiday, matching and planner tables from one list of statements,
 * each table ahead of its own indexes. The tables are tied by plain values without foreign keys,
 * so readers must cope with codes that have no counterpart. None of the indexes is unique, so
 * duplicate rows are accepted as well.
 */
#include "attendance_schema.h"

#include "common/schema.h"

namespace attendance {

// The job number is called CodeNo in the punches, 员工编号 in 员工考勤部门设置 and 工号 in the other tables that
// carry it, so joins must pair different names.
void CreateAttendanceTables(const db::Db &db)
{
    // Roster times carry their own date because a night shift ends the next day: 20:00 on 5 March
    // 2024 is "20240305 20:00", exactly the 14 characters allowed, and its end is "20240306
    // 08:00". Punches and matching results use {DATETIME} instead, so comparing them with the
    // roster needs a conversion. 年度假期设置 splits a date in two: 1 May 2024 is 年月 202405 and 日期 1.
    common::createTables(db, {
        // Punches: the job number, the moment, the clock.
        QStringLiteral("CREATE TABLE 考勤机数据 (CodeNo VARCHAR(20), 时间 {DATETIME}, 考勤机编号 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_考勤机数据_员工 ON 考勤机数据 (CodeNo, 时间)"),
        QStringLiteral("CREATE TABLE 考勤机对应部门设置 (考勤机编号 VARCHAR(20), 安装地点 VARCHAR(100), 终止日期 {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_考勤机对应部门设置_编号 ON 考勤机对应部门设置 (考勤机编号)"),
        // The roster: 日期 "YYYYMMDD", times "YYYYMMDD HH:MM".
        QStringLiteral("CREATE TABLE 员工工作时间表 ("
                       " 工号 VARCHAR(20), 日期 VARCHAR(8), 上班时间 VARCHAR(14), 下班时间 VARCHAR(14),"
                       " 班次代号 VARCHAR(20), 休假 INTEGER)"),
        QStringLiteral("CREATE INDEX IX_员工工作时间表_员工 ON 员工工作时间表 (工号, 日期)"),
        QStringLiteral("CREATE INDEX IX_员工工作时间表_日期 ON 员工工作时间表 (日期)"),
        QStringLiteral("CREATE TABLE 员工考勤部门设置 (员工编号 VARCHAR(20), 常日班 INTEGER, 设置日期 {DATETIME},"
                       " 终止日期 {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_员工考勤部门设置_员工 ON 员工考勤部门设置 (员工编号)"),
        // The regular day shift's hours, "HH:MM".
        QStringLiteral("CREATE TABLE 常日班上下班时间设置 (上班时间 VARCHAR(8), 下班时间 VARCHAR(8))"),
        QStringLiteral("CREATE TABLE 年度假期设置 (年月 INTEGER, 日期 INTEGER, 类型 VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_年度假期设置_年月 ON 年度假期设置 (年月, 日期)"),
        QStringLiteral("CREATE TABLE 班次设置 (班次代号 VARCHAR(20), 班次名称 VARCHAR(50), 上班时间 VARCHAR(20),"
                       " 下班时间 VARCHAR(20), 颜色 INTEGER, 终止日期 {DATETIME})"),
        QStringLiteral("CREATE TABLE 考勤项目 (考勤项目编号 VARCHAR(20), 考勤项目 VARCHAR(50), 考勤方式 VARCHAR(20),"
                       " 考勤类别 VARCHAR(20))"),
        QStringLiteral("CREATE TABLE 考勤类别 (考勤类别编号 VARCHAR(20), 类别 VARCHAR(50), 扣减 VARCHAR(20),"
                       " 调休单 VARCHAR(20))"),
        QStringLiteral("CREATE TABLE 考勤机数据匹配信息 (id {ID}, 工号 VARCHAR(20), 考勤日期 {DATETIME},"
                       " 实际上班 {DATETIME}, 实际下班 {DATETIME}, 匹配情况 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_考勤机数据匹配信息_员工 ON 考勤机数据匹配信息 (工号, 考勤日期)"),
        QStringLiteral("CREATE TABLE 考勤机数据匹配信息详细 (匹配ID INTEGER, 考勤项目代号 VARCHAR(20), 数量 VARCHAR(20),"
                       " 情况说明 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_考勤机数据匹配信息详细_匹配 ON 考勤机数据匹配信息详细 (匹配ID)"),
        // The day planner: memos (留言 0) and out-of-office notes (留言 1).
        QStringLiteral("CREATE TABLE 留言板 (ID {ID}, 工号 VARCHAR(20) NOT NULL, 日期 {DATETIME} NOT NULL,"
                       " 开始时间 VARCHAR(5) NOT NULL, 结束时间 VARCHAR(5), 事由 {TEXT}, 标志 INTEGER, 留言 INTEGER)"),
        QStringLiteral("CREATE INDEX IX_留言板_员工日期 ON 留言板 (工号, 日期, 留言)"),
    });
}

} // namespace attendance
