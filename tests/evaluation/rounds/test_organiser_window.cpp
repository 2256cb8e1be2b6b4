#include "evaluation/rounds/organiser.h"
#include "evaluation/rounds/ui/organiser_window.h"
#include "evaluation/scheme_setup.h"
#include "round_screen_fixture.h"

#include <QMdiSubWindow>

using evaluation::rounds::gui::frm考评;

class OrganiserWindowTest : public RoundScreenTest {
protected:
    frm考评 *w = nullptr;

    void openAs(const QString &job)
    {
        ASSERT_TRUE(session.login(job));
        w = dynamic_cast<frm考评 *>(session.open(QStringLiteral("组织考评")));
        ASSERT_NE(w, nullptr);
    }

    void choose(const QString &schemeNumber)
    {
        for (int i = 0; i < w->List1->count(); ++i)
            if (w->List1->item(i)->text().startsWith(schemeNumber + QLatin1Char(' '))) {
                QTest::mouseClick(w->List1->viewport(), Qt::LeftButton, {}, w->List1->visualItemRect(w->List1->item(i)).center());
                return;
            }
        ADD_FAILURE() << "no scheme " << schemeNumber.toStdString();
    }

    int sheets(const QString &round) { return count(QStringLiteral("SELECT COUNT(*) FROM 考评表索引 WHERE 考评表名称 = ?"), {round}); }
    int scoringRows(const QString &round)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM 考评打分表 WHERE 考评表名称 = ?"), {round});
    }
};

// The owner's schemes, a department scheme's evaluees with their head posts,
// ticking, the start checks in order, a run and a rerun that adds nothing.
TEST_F(OrganiserWindowTest, OwnerBuildsADepartmentRoundAndARerunAddsNothing)
{
    openAs(QStringLiteral("1003"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("考评组织处理"));
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(w->List1->count(), 4); // BM-01, GW-01, GF-01, HT-01; the voided scheme is not offered
    EXPECT_FALSE(w->Command2->isEnabled());
    EXPECT_EQ(w->DTP1[0]->date(), today);

    // The empty row of a window without a scheme is never ticked.
    w->Check1->click();
    w->Check1->click();
    clickCell(w->MS1, 1, 2);
    EXPECT_EQ(w->MS1->TextMatrix(1, 1), QString());
    EXPECT_FALSE(w->Command2->isEnabled());

    choose(QStringLiteral("BM-01"));
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("BM-01"));
    EXPECT_EQ(w->Text1[2]->text(), QStringLiteral("针对部门考核"));
    EXPECT_TRUE(w->Text1[0]->isReadOnly());
    // Each department once: 100802, with two head posts (one of them
    // ended), is listed once with the lower post code.
    ASSERT_EQ(w->MS1->Rows(), 5);
    QStringList departments;
    for (int r = 1; r < w->MS1->Rows(); ++r)
        departments << w->MS1->TextMatrix(r, 2);
    EXPECT_EQ(departments.removeDuplicates(), 0) << departments.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(w->MS1->TextMatrix(1, 2), QStringLiteral("100801"));
    EXPECT_EQ(w->MS1->TextMatrix(1, 5), QStringLiteral("P022"));
    EXPECT_EQ(w->MS1->TextMatrix(2, 2), QStringLiteral("100802"));
    EXPECT_EQ(w->MS1->TextMatrix(2, 5), QStringLiteral("P026"));
    EXPECT_EQ(w->MS1->ColWidth(5), 0);
    EXPECT_EQ(w->Text1[6]->text(), QStringLiteral("4"));
    EXPECT_TRUE(w->Command2->isEnabled());

    clickCell(w->MS1, 2, 3);
    EXPECT_EQ(w->MS1->TextMatrix(2, 1), QString());
    EXPECT_EQ(w->Text1[6]->text(), QStringLiteral("3"));
    w->Check1->click();
    EXPECT_EQ(w->Text1[6]->text(), QStringLiteral("0"));
    EXPECT_FALSE(w->Command2->isEnabled());
    w->Check1->click();
    EXPECT_EQ(w->Text1[6]->text(), QStringLiteral("4"));
    // 100802 unticked: it gets no sheet.
    clickCell(w->MS1, 2, 2);
    EXPECT_EQ(w->考评对象数量(), 3);

    // The checks before a start, in order; nothing written.
    const QString round = QStringLiteral("测试'轮次\"一");
    w->Text2->setText(QStringLiteral("   "));
    w->Command2->click();
    w->Text2->setText(round);
    w->DTP1[0]->setDate(today.addDays(1));
    w->Command2->click();
    w->DTP1[0]->setDate(today.addMonths(-3));
    dialogs.answers = {ui::vbNo};
    w->Command2->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("请输入本次考评的名称"), QStringLiteral("考评的开始日期不能晚于结束日期"),
                                            QStringLiteral("你确定要开始考评吗？")}));
    EXPECT_EQ(dialogs.messages[2].flags & 0xF0, int(ui::vbExclamation));
    EXPECT_EQ(sheets(round), 0);
    EXPECT_TRUE(w->lab_w->text().isEmpty());

    // The message that the work is done comes with the bar at its end.
    struct Watching : ScriptedDialogs {
        std::function<void(const ui::Message &)> seen;
        int message(const ui::Message &m) override
        {
            seen(m);
            return ScriptedDialogs::message(m);
        }
    };
    QList<int> shown;
    int barAtDone = -1;
    QString lineAtDone;
    {
        Watching watching;
        watching.answers = {ui::vbYes};
        watching.seen = [&](const ui::Message &m) {
            if (m.text == QStringLiteral("考评组织处理完成")) {
                barAtDone = w->PB1->value();
                lineAtDone = w->lab_w->text();
            }
        };
        const auto watch = QObject::connect(w->PB1, &QProgressBar::valueChanged, w, [&shown](int v) { shown.append(v); });
        w->Command2->click();
        QObject::disconnect(watch);
        EXPECT_EQ(watching.texts(), (QStringList{QStringLiteral("你确定要开始考评吗？"), QStringLiteral("考评组织处理完成")}));
    }
    ui::setDialogs(&dialogs);
    EXPECT_EQ(barAtDone, w->PB1->maximum());
    EXPECT_EQ(lineAtDone, QStringLiteral("操作已完成！"));
    // After the six steps the bar moves on as the evaluees' scoring rows are
    // written (three sheets), then ends full.
    const auto between = std::find_if(shown.begin(), shown.end(), [](int v) { return v > 6 && v < 3 + 6; });
    ASSERT_NE(between, shown.end()) << [&] { QStringList l; for (int v : shown) l << QString::number(v); return l.join(',').toStdString(); }();
    EXPECT_LT(shown.indexOf(6), int(between - shown.begin()));
    EXPECT_EQ(shown.last(), 3 + 6);
    EXPECT_EQ(w->lab_w->text(), QStringLiteral("操作已完成！"));
    EXPECT_EQ(w->PB1->value(), 3 + 6);
    EXPECT_EQ(w->PB1->maximum(), 3 + 6);
    EXPECT_TRUE(w->Command2->isEnabled());
    EXPECT_EQ(sheets(round), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评表索引 WHERE 考评表名称 = ? AND 考评对象编号 = '100802'"), {round}), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT 考评小结岗位 FROM 考评表索引 WHERE 考评表名称 = ? AND 考评对象编号 = '100801'"), {round}),
              QStringLiteral("P022"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评表 t JOIN 考评表索引 s ON s.考评表ID = t.考评表索引ID WHERE s.考评表名称 = ?"),
                    {round}),
              9);
    const int rows = scoringRows(round);
    EXPECT_GT(rows, 0);
    // The lower range A scorers of BM-01 include 1012's post P006.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM 考评打分表 WHERE 考评表名称 = ? AND 岗位编号 = 'P006' AND 组别 = '下评'"),
                    {round}),
              0);

    // A second start of the same round adds nothing.
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("考评组织处理完成"));
    EXPECT_EQ(sheets(round), 3);
    EXPECT_EQ(scoringRows(round), rows);

    // The result viewer is opened through the screen registry.
    dialogs.clear();
    w->Command1->click();
    if (!platform::ScreenRegistry::instance().contains(QStringLiteral("frm考评结果察看"))) {
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("该功能尚未开放"));
    }
}

// Post schemes: the holder's three codes, the post code for the summary;
// a scheme without items and a scheme voided while chosen are refused.
TEST_F(OrganiserWindowTest, PostSchemeAndRefusedStarts)
{
    openAs(QStringLiteral("1003"));
    choose(QStringLiteral("GW-01"));
    ASSERT_GE(w->MS1->Rows(), 4);
    const QString code = w->MS1->TextMatrix(1, 2);
    EXPECT_EQ(code.split(QLatin1Char(' ')).size(), 3) << code.toStdString();
    EXPECT_EQ(w->MS1->TextMatrix(1, 5), code.split(QLatin1Char(' ')).at(1));

    w->Text2->setText(QStringLiteral("岗位测试"));
    dialogs.answers = {ui::vbYes};
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("考评组织处理完成"));
    EXPECT_EQ(text(QStringLiteral("SELECT 考评小结岗位 FROM 考评表索引 WHERE 考评表名称 = '岗位测试' AND 考评对象编号 = ?"), {code}),
              code.split(QLatin1Char(' ')).at(1));

    // A scheme without items.
    d.exec(QStringLiteral("INSERT INTO 考评体系标识 (体系编号, 体系名称, 类型, 考评负责部门代号, 考评岗位代号) VALUES ('ZZ-01', '空体系', '针对部门考核', '1001', 'P003')"));
    const qint64 empty = d.scalar(QStringLiteral("SELECT 标识ID FROM 考评体系标识 WHERE 体系编号 = 'ZZ-01'")).toLongLong();
    d.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称) VALUES (?, '100801', '翠湖苑服务中心')"), {empty});
    session.main()->mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    w = dynamic_cast<frm考评 *>(session.open(QStringLiteral("组织考评")));
    ASSERT_NE(w, nullptr);
    choose(QStringLiteral("ZZ-01"));
    w->Text2->setText(QStringLiteral("空"));
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("ZZ-01 空体系 未设置考评项目，无法组织考评"));

    // Voided elsewhere while chosen.
    choose(QStringLiteral("BM-01"));
    d.exec(QStringLiteral("UPDATE 考评体系标识 SET 终止日期 = ? WHERE 体系编号 = 'BM-01'"), {today});
    w->Text2->setText(QStringLiteral("停用后"));
    dialogs.clear();
    dialogs.answers = {ui::vbYes};
    w->Command2->click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("该考评体系已经停用或删除"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 考评表索引 WHERE 考评表名称 IN ('空', '停用后')")), 0);
}

// A post that owns no scheme sees an empty list.
TEST_F(OrganiserWindowTest, APostWithoutSchemesSeesNone)
{
    openAs(QStringLiteral("1001"));
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_FALSE(w->Command2->isEnabled());
}

// Each scheme type fills the grid row by row with what the module lists for
// it: the row number, the tick, the code, the name, the type and the
// self-summary post.
TEST_F(OrganiserWindowTest, EachSchemeTypeListsTheModulesEvalueesRowByRow)
{
    openAs(QStringLiteral("1003"));
    const struct {
        QString scheme;
        int type;
    } cases[] = {{QStringLiteral("BM-01"), 1}, {QStringLiteral("GW-01"), 2}, {QStringLiteral("GF-01"), 3}, {QStringLiteral("HT-01"), 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scheme.toStdString());
        choose(c.scheme);
        const auto scheme = d.queryOne(QStringLiteral("SELECT 标识ID, 被考核岗位类别代号 FROM 考评体系标识 WHERE 体系编号 = ?"), {c.scheme});
        ASSERT_TRUE(scheme);
        const QList<evaluation::rounds::Evaluee> expected = evaluation::rounds::SchemeEvaluees(
            d, scheme->toLong(QStringLiteral("标识ID")), c.type,
            evaluation::rounds::StaffCategoryFilter(d, scheme->value(QStringLiteral("被考核岗位类别代号"))), today);
        ASSERT_FALSE(expected.isEmpty());
        ASSERT_EQ(w->MS1->Rows(), expected.size() + 1);
        for (int i = 0; i < expected.size(); ++i) {
            const int r = i + 1;
            EXPECT_EQ(w->MS1->TextMatrix(r, 0), QString::number(r));
            EXPECT_EQ(w->MS1->TextMatrix(r, 1), QStringLiteral("√"));
            EXPECT_EQ(w->MS1->TextMatrix(r, 2), expected[i].code);
            EXPECT_EQ(w->MS1->TextMatrix(r, 3), expected[i].name);
            EXPECT_EQ(w->MS1->TextMatrix(r, 4), QString::number(c.type));
            EXPECT_EQ(w->MS1->TextMatrix(r, 5), expected[i].summaryPost);
        }
        EXPECT_EQ(w->Text1[6]->text(), QString::number(expected.size()));
    }
}
