#include "evaluation/rounds/item_score.h"
#include "evaluation/rounds/round_demo.h"
#include "platform/vb.h"
#include "evaluation/rounds/ui/scoring_window.h"
#include "round_screen_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>

using evaluation::rounds::gui::frm考评数据输入;

class ScoringWindowTest : public RoundScreenTest {
protected:
    frm考评数据输入 *w = nullptr;
    const QString round = QString::fromUtf8(evaluation::rounds::DemoRoundName);

    void openAs(const QString &job)
    {
        ASSERT_TRUE(session.login(job));
        w = dynamic_cast<frm考评数据输入 *>(session.open(QStringLiteral("考评数据输入")));
        ASSERT_NE(w, nullptr);
    }

    // The evaluee-list row of a demo round's sheet by its evaluee code.
    int rowOf(const QString &code)
    {
        for (int r = 1; r < w->MS1->Rows(); ++r)
            if (w->MS1->TextMatrix(r, 1) == round && w->MS1->TextMatrix(r, 4) == code)
                return r;
        return -1;
    }

    qint64 sheetOf(const QString &code)
    {
        return d.scalar(QStringLiteral("SELECT 考评表ID FROM 考评表索引 WHERE 考评表名称 = ? AND 考评对象编号 = ?"), {round, code})
            .toLongLong();
    }

    // Clicks the evaluee's row of the demo round and checks its sheet is
    // loaded; the sheet.
    qint64 loadSheetOf(const QString &code)
    {
        const int row = rowOf(code);
        EXPECT_GT(row, 0);
        if (row <= 0)
            return 0;
        clickCell(w->MS1, row, 2);
        const qint64 sheet = sheetOf(code);
        EXPECT_EQ(w->loadedSheet(), sheet);
        return sheet;
    }

    void pressEnter(QWidget *box) { QTest::keyClick(box, Qt::Key_Return); }
};

// 1012 opens the window from the menu, loads a service centre's sheet, types
// a score with the checks, chooses a grade, writes an opinion and saves.
TEST_F(ScoringWindowTest, ScorerLoadsASheetScoresAndSaves)
{
    openAs(QStringLiteral("1012"));
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(w->MyPosts, QStringList{QStringLiteral("P006")});
    const int row = rowOf(QStringLiteral("100802"));
    ASSERT_GT(row, 0);
    EXPECT_TRUE(w->MS1->TextMatrix(row, 3).contains(QStringLiteral(" 至 ")));
    {
        // The sheet's line: number, round, evaluee, period, code and sheet key.
        const qint64 id = sheetOf(QStringLiteral("100802"));
        const auto s = d.queryOne(QStringLiteral("SELECT 考评表名称, 考评对象, 考评起始日期, 考评终止日期 FROM 考评表索引 WHERE 考评表ID = ?"), {id});
        ASSERT_TRUE(s);
        EXPECT_EQ(w->MS1->TextMatrix(row, 0), QString::number(row));
        EXPECT_EQ(w->MS1->TextMatrix(row, 1), s->str(QStringLiteral("考评表名称")));
        EXPECT_EQ(w->MS1->TextMatrix(row, 2), s->str(QStringLiteral("考评对象")).remove(QStringLiteral("\r\n")));
        EXPECT_EQ(w->MS1->TextMatrix(row, 3), s->date(QStringLiteral("考评起始日期")).toString(QStringLiteral("yyyy-MM-dd"))
                                                  + QStringLiteral(" 至 ")
                                                  + s->date(QStringLiteral("考评终止日期")).toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(w->MS1->TextMatrix(row, 4), QStringLiteral("100802"));
        EXPECT_EQ(w->MS1->TextMatrix(row, 5), QString::number(id));
    }

    clickCell(w->MS1, row, 2);
    const qint64 sheet = sheetOf(QStringLiteral("100802"));
    EXPECT_EQ(w->loadedSheet(), sheet);
    EXPECT_TRUE(w->Label2->text().startsWith(round + QStringLiteral("  [金桂园服务中心] 考评日期范围：")));
    // Item 01 is graded (MS2), item 03 is typed (MS3); the objective item 02 has no rows.
    ASSERT_EQ(w->MS2->Rows(), 2);
    ASSERT_EQ(w->MS3->Rows(), 2);
    EXPECT_EQ(w->MS2->TextMatrix(1, 1), QStringLiteral("业主满意度"));
    EXPECT_EQ(w->MS3->TextMatrix(1, 8), QStringLiteral("10"));
    EXPECT_EQ(w->TabStrip1->currentIndex(), 0);
    EXPECT_EQ(w->panels->currentWidget(), w->Picture5);
    EXPECT_GT(w->MS2->RowHeight(1), w->MS2->RowHeight(0)); // a three-line standard

    // Typed scores: not a number, above the full mark, then one that passes.
    clickCell(w->MS3, 1, 4);
    ASSERT_TRUE(w->Text1->isVisible());
    const struct {
        const char *typed;
        const char *message; // "" passes
    } typed[] = {{"abc", "请输入数字！"}, {"12abc", "请输入数字！"}, {"1e999", "请输入数字！"},
                 {"10.5", "您输入的分值不能大于满分值！"}, {"-3", ""}, {"10", ""}};
    for (const auto &t : typed) {
        dialogs.clear();
        clickCell(w->MS3, 1, 4);
        w->Text1->setText(QString::fromUtf8(t.typed));
        pressEnter(w->Text1);
        EXPECT_EQ(dialogs.lastText(), QString::fromUtf8(t.message)) << t.typed;
        EXPECT_EQ(w->Text1->isVisible(), *t.message != 0) << t.typed;
    }
    EXPECT_EQ(w->MS3->TextMatrix(1, 4), QStringLiteral("10"));
    clickCell(w->MS3, 1, 5);
    ASSERT_TRUE(w->Text4->isVisible());
    w->Text4->setPlainText(QStringLiteral("全年无事故"));
    pressEnter(w->Text4);
    EXPECT_FALSE(w->Text4->isVisible());
    EXPECT_EQ(w->MS3->TextMatrix(1, 5), QStringLiteral("全年无事故"));

    // A grade from the choice list.
    w->TabStrip1->setCurrentIndex(1);
    w->TabStrip1_Click();
    EXPECT_EQ(w->panels->currentWidget(), w->Picture4);
    clickCell(w->MS2, 1, 4);
    ASSERT_TRUE(w->com1->isVisible());
    ASSERT_GE(w->com1->count(), 2);
    w->com1->setCurrentIndex(1);
    Q_EMIT w->com1->activated(1);
    EXPECT_FALSE(w->com1->isVisible());
    const QString grade = w->MS2->TextMatrix(1, 4);
    EXPECT_EQ(grade, w->com1->itemText(1));
    EXPECT_EQ(w->MS2->TextMatrix(1, 6), vb::CStr(w->GradeScores[1]));

    w->Text2->setPlainText(QStringLiteral("服务到位 ' 继续保持"));
    dialogs.clear();
    w->Command3->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评打分表 WHERE 考评索引ID = ? AND 岗位编号 = 'P006' AND 已打分 = 1"), {sheet}), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT 等级 FROM 考评打分表 WHERE 考评索引ID = ? AND 岗位编号 = 'P006' AND 项目编号 = '01'"), {sheet}),
              grade);
    EXPECT_EQ(text(QStringLiteral("SELECT 打分说明 FROM 考评打分表 WHERE 考评索引ID = ? AND 岗位编号 = 'P006' AND 项目编号 = '03'"),
                   {sheet}),
              QStringLiteral("全年无事故"));
    EXPECT_EQ(text(QStringLiteral("SELECT 考评意见 FROM 考评意见 WHERE 考评表索引ID = ? AND 岗位编号 = 'P006'"), {sheet}),
              QStringLiteral("服务到位 ' 继续保持"));
    // The item score follows the counted rows.
    const qint64 typedItem = d.scalar(QStringLiteral("SELECT ID FROM 考评表 WHERE 考评表索引ID = ? AND 项目编号 = '03'"), {sheet}).toLongLong();
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT 分值 FROM 考评表 WHERE ID = ?"), {typedItem}).toDouble(),
                     vb::RoundHalfUp(evaluation::rounds::ItemScore(evaluation::rounds::CountedScores(d, typedItem)), 2));

    // A zero without explanation stops the save before anything is written.
    w->TabStrip1->setCurrentIndex(0);
    w->TabStrip1_Click();
    clickCell(w->MS3, 1, 5);
    ASSERT_TRUE(w->Text4->isVisible());
    w->Text4->setPlainText(QString());
    pressEnter(w->Text4);
    w->MS3->setTextMatrix(1, 4, QStringLiteral("0"));
    dialogs.clear();
    w->Command3->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("输入0分必须输入说明")});
    EXPECT_EQ(text(QStringLiteral("SELECT 分值 FROM 考评打分表 WHERE 考评索引ID = ? AND 岗位编号 = 'P006' AND 项目编号 = '03'"), {sheet}).toDouble(),
              10);
}

// A score typed without Enter is taken by 确定 through the checks Enter runs:
// stored with its row's 说明; a refused one stops the save with the check's
// message, the box still open, and nothing is stored.
TEST_F(ScoringWindowTest, ConfirmTakesAScoreTypedWithoutEnter)
{
    openAs(QStringLiteral("1012"));
    const qint64 sheet = loadSheetOf(QStringLiteral("100803"));
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(w->MS3->Rows(), 2);
    clickCell(w->MS3, 1, 5);
    ASSERT_TRUE(w->Text4->isVisible());
    QTest::keyClicks(w->Text4, QStringLiteral("ok"));
    w->Text2->setPlainText(QStringLiteral("按期完成"));
    const QString scored = QStringLiteral("SELECT COUNT(*) FROM 考评打分表 WHERE 考评索引ID = ? AND 岗位编号 = 'P006' AND 已打分 = 1");
    const QString opinions = QStringLiteral("SELECT COUNT(*) FROM 考评意见 WHERE 考评表索引ID = ? AND 考评意见 = '按期完成'");
    const struct {
        const char *typed;
        const char *message; // "" saves
    } cases[] = {{"9a", "请输入数字！"}, {"10.5", "您输入的分值不能大于满分值！"}, {"8.5", ""}};
    for (const auto &c : cases) {
        clickCell(w->MS3, 1, 4);
        ASSERT_TRUE(w->Text1->isVisible());
        QTest::keyClicks(w->Text1, QString::fromUtf8(c.typed));
        dialogs.clear();
        w->Command3->click();
        const bool saved = *c.message == 0;
        EXPECT_EQ(dialogs.texts(), saved ? QStringList() : QStringList{QString::fromUtf8(c.message)}) << c.typed;
        EXPECT_EQ(w->Text1->isVisible(), !saved) << c.typed;
        EXPECT_EQ(count(scored, {sheet}), saved ? 1 : 0) << c.typed;
        EXPECT_EQ(count(opinions, {sheet}), saved ? 1 : 0) << c.typed;
    }
    const auto row = d.queryOne(QStringLiteral("SELECT 分值, 打分说明 FROM 考评打分表 WHERE 考评索引ID = ? AND 岗位编号 = 'P006'"
                                               " AND 项目编号 = '03'"),
                                {sheet});
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->toDouble(QStringLiteral("分值")), 8.5);
    EXPECT_EQ(row->str(QStringLiteral("打分说明")), QStringLiteral("ok"));
    EXPECT_EQ(w->MS3->TextMatrix(1, 4), QStringLiteral("8.5"));
}

// Activation clears the loaded sheet: 确定 then writes nothing; a sheet
// published while loaded takes nothing and leaves the list.
TEST_F(ScoringWindowTest, ActivationAndPublishingLeaveNothingToSave)
{
    openAs(QStringLiteral("1012"));
    const qint64 sheet = loadSheetOf(QStringLiteral("100803"));
    ASSERT_FALSE(HasFailure());
    w->Text2->setPlainText(QStringLiteral("不应写入"));

    // Another window in front, then back: the grids, caption and opinion are cleared.
    session.openByName(QStringLiteral("frm考评"));
    QWidget *back = session.open(QStringLiteral("考评数据输入"));
    ASSERT_EQ(back, w);
    EXPECT_EQ(w->loadedSheet(), 0);
    EXPECT_EQ(w->MS2->Rows(), 1);
    EXPECT_TRUE(w->Label2->text().isEmpty());
    EXPECT_TRUE(w->Text2->toPlainText().isEmpty());
    dialogs.clear();
    w->Text2->setPlainText(QStringLiteral("不应写入"));
    w->Command3->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请先在考评对象列表中选择考评对象"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评意见 WHERE 考评意见 = '不应写入'")), 0);

    // Published while loaded.
    clickCell(w->MS1, rowOf(QStringLiteral("100803")), 2);
    clickCell(w->MS3, 1, 4);
    w->Text1->setText(QStringLiteral("9"));
    pressEnter(w->Text1);
    d.exec(QStringLiteral("UPDATE 考评表索引 SET 考评结束 = 1 WHERE 考评表ID = ?"), {sheet});
    dialogs.clear();
    w->Command3->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("该考评表已经结束考评，不能再打分")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评打分表 WHERE 考评索引ID = ? AND 岗位编号 = 'P006' AND 已打分 = 1"), {sheet}), 0);
    EXPECT_EQ(rowOf(QStringLiteral("100803")), -1);
}

// The scorer types a score, clicks another application's window and comes
// back: the sheet, the highlight and the typed score are as they were, and
// 确定 saves them.
TEST_F(ScoringWindowTest, ComingBackFromAnotherApplicationKeepsTheTypedScore)
{
    openAs(QStringLiteral("1012"));
    const qint64 sheet = loadSheetOf(QStringLiteral("100802"));
    ASSERT_FALSE(HasFailure());
    clickCell(w->MS3, 1, 4);
    w->Text1->setText(QStringLiteral("8"));
    pressEnter(w->Text1);
    ASSERT_EQ(w->MS3->TextMatrix(1, 4), QStringLiteral("8"));

    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    // The program loses the focus to another application and gets it back:
    // the area reports no active child window, then this one again (as Qt
    // does on an X display).
    Q_EMIT sub->mdiArea()->subWindowActivated(nullptr);
    QApplication::processEvents();
    Q_EMIT sub->mdiArea()->subWindowActivated(sub);
    QApplication::processEvents();
    EXPECT_EQ(w->loadedSheet(), sheet);
    EXPECT_EQ(w->MS1->Row(), rowOf(QStringLiteral("100802")));
    EXPECT_EQ(w->MS3->TextMatrix(1, 4), QStringLiteral("8"));
    dialogs.clear();
    w->Command3->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT 分值 FROM 考评打分表 WHERE 考评索引ID = ? AND 岗位编号 = 'P006' AND 项目编号 = '03'"), {sheet})
                  .toDouble(),
              8);
}

// Another workstation holds the sheet while the scorer saves: 确定 says the
// lock-wait sentence alone and writes nothing; the window stays as it was,
// and once the other workstation is done the same 确定 saves.
TEST_F(ScoringWindowTest, ASaveBlockedByAnotherWorkstationSaysSoAndCanBeRepeated)
{
    if (testsupport::usingPostgres())
        tdb.writeSettings({{QStringLiteral("DBConfig/LockTimeout"), QStringLiteral("1")}});
    openAs(QStringLiteral("1012"));
    if (!testsupport::usingPostgres())
        db::main().batch({QStringLiteral("PRAGMA busy_timeout = 200")}); // 30 s in use
    const qint64 sheet = loadSheetOf(QStringLiteral("100802"));
    ASSERT_FALSE(HasFailure());
    const QString score = QStringLiteral("SELECT 分值 FROM 考评打分表 WHERE 考评索引ID = ? AND 岗位编号 = 'P006' AND 项目编号 = '03'");
    const QString stored = text(score, {sheet});
    clickCell(w->MS3, 1, 4);
    w->Text1->setText(QStringLiteral("7"));
    pressEnter(w->Text1);

    db::Db other = tdb.openSecond();
    ASSERT_TRUE(other.handle().transaction());
    other.exec(QStringLiteral("UPDATE 考评表索引 SET 考评表名称 = 考评表名称 WHERE 考评表ID = ?"), {sheet});
    dialogs.clear();
    w->Command3->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("其他用户正在修改这些数据，请稍后再试。")});
    EXPECT_FALSE(d.inTransaction());
    ASSERT_TRUE(other.handle().commit());
    EXPECT_EQ(text(score, {sheet}), stored);
    EXPECT_EQ(w->loadedSheet(), sheet);
    EXPECT_EQ(w->MS3->TextMatrix(1, 4), QStringLiteral("7"));

    dialogs.clear();
    w->Command3->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastText().toStdString();
    EXPECT_EQ(text(score, {sheet}).toDouble(), 7);
}

// A scorer whose posts hold no scoring row sees no sheet; 确定 writes nothing.
TEST_F(ScoringWindowTest, AnEmployeeWithoutRowsSeesNoSheets)
{
    d.exec(QStringLiteral("DELETE FROM 考评打分表 WHERE 岗位编号 = 'P006'"));
    openAs(QStringLiteral("1012"));
    EXPECT_EQ(w->MS1->Rows(), 1);
    QTest::mouseClick(w->MS1->viewport(), Qt::LeftButton);
    EXPECT_EQ(w->loadedSheet(), 0);
    dialogs.clear();
    w->Command3->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("请先在考评对象列表中选择考评对象"));
}

// Every open sheet of the demo can be scored by each post its rows name: the
// list names the sheet's evaluee and its code, and the sheet loads with items.
// The scorers are the employees in office holding one post (the list shows the
// sheets of every post one holds; a sheet loads the session post's items).
TEST_F(ScoringWindowTest, EveryOpenSheetOfTheDemoNamesItsEvalueeAndItsItems)
{
    const db::Rows holders = d.query(QStringLiteral(
        "SELECT DISTINCT p.工号, p.岗位代号 FROM 考评打分表 r JOIN 考评表索引 s ON s.考评表ID = r.考评索引ID"
        " JOIN 岗位信息new p ON p.岗位代号 = r.岗位编号 JOIN 员工档案 e ON e.工号 = p.工号"
        " WHERE s.考评结束 = 0 AND e.离职日期 IS NULL AND (SELECT count(*) FROM 岗位信息new q WHERE q.工号 = p.工号) = 1"
        " ORDER BY p.工号, p.岗位代号"));
    ASSERT_FALSE(holders.isEmpty());
    QSet<QString> rounds;
    for (const db::Row &h : holders) {
        const QString job = h.str(QStringLiteral("工号")), post = h.str(QStringLiteral("岗位代号"));
        SCOPED_TRACE((job + QLatin1Char(' ') + post).toStdString());
        session.end();
        ASSERT_TRUE(session.login(job, QStringLiteral("123456"), post));
        w = dynamic_cast<frm考评数据输入 *>(session.open(QStringLiteral("考评数据输入")));
        ASSERT_NE(w, nullptr);
        ASSERT_GT(w->MS1->Rows(), 1);
        for (int r = 1; r < w->MS1->Rows(); ++r) {
            SCOPED_TRACE(w->MS1->TextMatrix(r, 1).toStdString() + " " + w->MS1->TextMatrix(r, 4).toStdString());
            rounds.insert(w->MS1->TextMatrix(r, 1));
            EXPECT_NE(w->MS1->TextMatrix(r, 2), QString());
            EXPECT_NE(w->MS1->TextMatrix(r, 4), QString());
            clickCell(w->MS1, r, 2);
            EXPECT_EQ(w->loadedSheet(), w->MS1->TextMatrix(r, 5).toLongLong());
            EXPECT_GT(w->MS2->Rows() + w->MS3->Rows() - 2, 0);
        }
    }
    // Among them the month's round, which the self-score posts score.
    EXPECT_TRUE(rounds.contains(QStringLiteral("月度考核"))) << QStringList(rounds.cbegin(), rounds.cend()).join(u' ').toStdString();
}
