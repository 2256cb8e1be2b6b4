/*
 * Fills a test database with departments, posts and approval paths, and gives tests short helpers
 * to save, submit and query logs. WorkLogTables wraps the fill function in a Prepared object,
 * which the fixture constructor hands to its test database. The saving helpers go through SaveLog
 * and SubmitLog, so their rows come from the code under test rather than from raw inserts.
 */
#include "worklog_fixture.h"

#include "common/schema.h"
#include "worklogs/worklog_schema.h"

using namespace worklogs;

const testsupport::Prepared &WorkLogTest::WorkLogTables()
{
    // Built on the first call; later calls return the same object.
    static const testsupport::Prepared p{QStringLiteral("worklogs"), FillWorkLogTables, true};
    return p;
}

void WorkLogTest::FillWorkLogTables(const db::Db &d)
{
    common::CreateOrgTables(d);
    CreateWorkLogTables(d);
    const QList<std::tuple<QString, QString, QVariant>> depts = {
        {"D1", "行政部", "S"}, {"D2", "服务中心", "M"}, {"D3", "无类别部", QVariant()}, {"D4", "无路径部", "N"},
        {"D5", "缺首环节部", "G"}, {"D6", "空单级部", "E"}, {"D7", "未定流转部", "F"}, {"D8", "间隔部", "H"},
        {"R1", "审核部", "S"}};
    for (const auto &[code, name, cat] : depts)
        d.exec("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 职能部门类别代号) VALUES (?, ?, ?)", {code, name, cat});
    // A category added to the departments above needs its code here too.
    for (const char *cat : {"S", "M", "N", "G", "E", "F", "H"})
        d.exec("INSERT INTO 职能部门类别 (部门类别代号, 部门类别名称) VALUES (?, ?)", {QString(cat), QString(cat) + "类"});
    for (const auto &[no, name] : QList<std::pair<QString, QString>>{
             {"W1", "张三"}, {"W2", "李四"}, {"E1", "王五"}, {"E2", "赵六"}, {"E3", "钱七"}})
        d.exec("INSERT INTO 员工档案 (工号, 姓名) VALUES (?, ?)", {no, name});
    // Writes the holder to both post tables, so the two agree.
    auto post = [&](const QString &code, const QString &name, const QString &dept, const QString &holder) {
        d.exec("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) VALUES (?, ?, ?, ?)", {code, name, dept, holder});
        d.exec("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期) VALUES (?, ?, ?)", {code, holder, QDate(2020, 1, 1)});
    };
    post("PW1", "文员", "D1", "W1");
    post("PW2", "客服", "D2", "W2");
    for (int i = 3; i <= 8; ++i)
        post(QString("PW%1").arg(i), "岗位" + QString::number(i), QString("D%1").arg(i), "W1");
    post("PR1", "主管", "R1", "E1");
    post("PR2", "经理", "R1", "E2");
    post("PR3", "总监", "R1", "E3");

    auto path = [&](const QString &cat, const QString &code, const QVariant &single) {
        return d.insert("INSERT INTO 工作日志审批路径 (部门类别代号, 路径代号, 单级流转) VALUES (?, ?, ?)", {cat, code, single});
    };
    // The department is fixed to R1, so the post must be one of PR1 to PR3.
    auto step = [&](qint64 pathId, int no, const QString &post) {
        d.exec("INSERT INTO 工作日志审批路径详细 (路径ID, 审批环节序号, 部门代号, 岗位代号) VALUES (?, ?, 'R1', ?)",
               {pathId, no, post});
    };
    const qint64 s = path("S", "S01", 1);
    step(s, 1, "PR1");
    step(s, 1, "PR2");
    step(s, 1, "PR3");
    // Inserted as 3, 1, 2: a lookup trusting insertion order would start at PR3 instead of PR1.
    const qint64 m = path("M", "M01", 0);
    step(m, 3, "PR3");
    step(m, 1, "PR1");
    step(m, 2, "PR2");
    // A second path of the category is not used.
    step(path("M", "M02", 1), 1, "PR3");
    step(path("G", "G01", 0), 2, "PR2");
    path("E", "E01", 1);
    step(path("F", "F01", QVariant()), 1, "PR1");
    const qint64 h = path("H", "H01", 0);
    // After step 10 comes 20, so finding the next step by adding one would look for 11 and miss
    // it.
    step(h, 20, "PR2");
    step(h, 10, "PR1");
}

Writer WorkLogTest::writer(const QString &dept, const QString &no)
{
    // D5 gives PW5. The holder is not checked: D2 needs W2 passed as the number, since PW2 is not
    // held by W1.
    const QString post = dept == "D2" ? "PW2" : "PW" + dept.mid(1);
    return Writer{no, dept, post};
}

qint64 WorkLogTest::saveLog(const Writer &w, const QDate &day, const QString &findings)
{
    LogSheet sheet;
    sheet.findings = findings;
    sheet.recheckDate = day;
    const SaveResult r = SaveLog(d, w, QDate(), sheet, QDateTime(day, QTime(18, 0)));
    // A refusal marks the test failed but does not stop it, so the caller still receives logId.
    EXPECT_TRUE(r.done) << r.refusal.toStdString();
    return r.logId;
}

qint64 WorkLogTest::submittedLog(const QString &dept, const QString &no)
{
    const qint64 id = saveLog(writer(dept, no), kNow.date());
    const SubmitResult r = SubmitLog(d, id, kNow.date());
    EXPECT_TRUE(r.done) << r.refusal.toStdString();
    return id;
}

// A NULL result also reads as 0.
int WorkLogTest::count(const QString &sql, const db::Params &params) { return d.scalar(sql, params).toInt(); }

QString WorkLogTest::text(const QString &sql, const db::Params &params) { return d.scalar(sql, params).toString(); }
