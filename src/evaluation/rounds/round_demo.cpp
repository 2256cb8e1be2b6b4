/*
 * Creates two demo rounds with scores through the same round builder and score save that real
 * rounds use, so the rows obey their rules. FillRoundDemo builds the round of each scheme, then
 * has scoreDemoSheet read one post's lines of a sheet, make up a score for each and save them
 * together with an opinion. The scores depend on a step number, not on chance, and vary from sheet
 * to sheet.
 */
#include "evaluation/rounds/round_demo.h"

#include "common/db.h"
#include "evaluation/objective/objective_demo.h"
#include "evaluation/rounds/organiser.h"
#include "evaluation/rounds/round_builder.h"
#include "evaluation/rounds/scoring.h"
#include "evaluation/scheme_setup.h"
#include "platform/clock.h"
#include "platform/vb.h"

namespace evaluation::rounds {

namespace {

QString demoText(const char *s) { return QString::fromUtf8(s); }

// Builds the round of a demo scheme for all its evaluees; returns its sheets.
QList<RoundSheet> buildDemoRound(const db::Db &db, const char *number)
{
    // Takes the scheme only while it has no end date. Without one the caller gets an empty list
    // and its scoring loop does nothing.
    const QVariant id = db.scalar(QStringLiteral("SELECT 标识ID FROM 考评体系标识 WHERE 体系编号 = ? AND 终止日期 IS NULL"),
                                  {demoText(number)});
    if (!id.isValid() || id.isNull())
        return {};
    const auto scheme = ReadScheme(db, id.toLongLong());
    if (!scheme)
        return {};
    const auto [first, last] = objective::DemoPeriod();
    RoundInput in;
    in.schemeId = scheme->id;
    in.schemeNumber = scheme->number;
    in.schemeType = scheme->type;
    in.name = demoText(DemoRoundName);
    in.first = first;
    in.last = last;
    in.evaluees = SchemeEvaluees(db, scheme->id, SchemeTypeCode(scheme->type),
                                 StaffCategoryFilter(db, scheme->categoryCodes), platform::today());
    in.deptNo = QStringLiteral("1001");
    in.postNo = QStringLiteral("P003");
    in.employeeNo = QStringLiteral("1003");
    RoundBuilder builder(db, in);
    builder.run();
    return builder.sheets();
}

// A scorer's save of a sheet: the first grade of every choosing item, the
// full mark less a step of every typed item, with an opinion.
void scoreDemoSheet(const db::Db &db, qint64 sheet, const QString &dept, const QString &post, const QString &employee,
                    int step, const QString &opinion)
{
    ScoreSave save;
    save.sheetId = sheet;
    for (const SheetLine &l : SheetLines(db, sheet, dept, post)) {
        if (l.typed()) {
            const double full = vb::Val(l.fullMarks);
            // Takes 0, 1 or 2 tenths off the full mark: for 20 and step 4, 4 % 3 = 1 and 1 * 20 /
            // 10 = 2, so 18 is saved. A positive full mark thus never falls to 0, which SaveScores
            // refuses without an explanation.
            save.typed.append({l.sheetItemId, QString(), vb::CStr(full - step % 3 * full / 10), QString()});
            continue;
        }
        const QStringList choices = ChoiceList(db, l.itemId, l.graded).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        if (choices.isEmpty())
            continue;
        // The step wraps round the choices: with 4 of them, step 5 takes index 1, the second.
        // ChoiceList writes label, % and score, so the cut is at the %.
        const QString choice = choices[step % choices.size()];
        const int at = choice.indexOf(QLatin1Char('%'));
        save.grades.append({l.sheetItemId, choice.left(at), choice.mid(at + 1), demoText("按季度工作记录评定")});
    }
    // A post without lines on the sheet leaves both score lists empty, yet its opinion is still
    // saved.
    save.opinion = opinion;
    save.posts = {post};
    save.deptNo = dept;
    save.postNo = post;
    save.employeeNo = employee;
    save.employeeName = db.scalar(QStringLiteral("SELECT 姓名 FROM 员工档案 WHERE 工号 = ?"), {employee}).toString();
    SaveScores(db, save);
}

// The post scheme lists every post in office held by a 管理人员, but the
// leaders' and the owner's.
void listDemoPostEvaluees(const db::Db &db)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT 标识ID FROM 考评体系标识 WHERE 体系编号 = 'GW-01'"));
    if (!id.isValid() || id.isNull())
        return;
    // The scheme id is bound twice, for the new rows and for the NOT EXISTS test that skips posts
    // already listed without an end date, so a second fill lists none twice.
    db.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期)"
                           " SELECT ?, p.岗位代号, p.岗位名称, ? FROM 岗位信息new p JOIN 员工档案 e ON e.工号 = p.工号"
                           " WHERE p.终止日期 IS NULL AND p.岗位代号 NOT IN ('P001', 'P002', 'P003') AND e.员工类别 = '管理人员'"
                           " AND NOT EXISTS (SELECT 1 FROM 考评对象设置 s WHERE s.体系ID = ? AND s.对象编号 = p.岗位代号"
                           "                 AND s.终止日期 IS NULL)"
                           " ORDER BY p.岗位代号"),
            {id, platform::today(), id});
}

} // namespace

void FillRoundDemo(const db::Db &db)
{
    const QList<RoundSheet> centres = buildDemoRound(db, "BM-01");
    for (int i = 0; i < centres.size(); ++i)
        scoreDemoSheet(db, centres[i].id, QStringLiteral("10"), QStringLiteral("P001"), QStringLiteral("1001"), i,
                       demoText("服务中心整体运行平稳，需继续提升业主满意度。"));
    if (!centres.isEmpty())
        scoreDemoSheet(db, centres[0].id, QStringLiteral("1002"), QStringLiteral("P006"), QStringLiteral("1012"), 1,
                       demoText("行政配合及时。"));

    // Has to precede the build, which reads the scheme's evaluees at that moment.
    listDemoPostEvaluees(db);
    const QList<RoundSheet> posts = buildDemoRound(db, "GW-01");
    for (int i = 0; i < posts.size() && i < 10; ++i)
        scoreDemoSheet(db, posts[i].id, QStringLiteral("10"), QStringLiteral("P002"), QStringLiteral("1002"), i,
                       demoText("本季度工作完成情况良好。"));
}

} // namespace evaluation::rounds
