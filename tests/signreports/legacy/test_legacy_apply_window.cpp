// The apply routines as members of frmQVT签报审批, opened from the menu by
// the operations manager (1004), on the demo's reports ready to apply: each
// applies once, the move-out asks first, refusals are said in words.
#include "demo_screen_fixture.h"
#include "signreports/approval/ui/approval_screens.h"
#include "signreports/approval/ui/approval_window.h"
#include "signreports/legacy/legacy_apply.h"
#include "signreports/legacy/ui/legacy_screens.h"
#include "signreports/legacy/ui/nature_change_window.h"
#include "signreports/legacy/ui/property_change_window.h"

#include <QComboBox>
#include <QLineEdit>

using signreports::gui::frmQVT签报审批;

namespace {

// Drives the apply routines through the approval window and judges them by the dialogs recorded
// and the rows left in the demo database. A test opens the window, looks up the number of a report
// still to be applied, calls a routine with it, then reads the report's 自动修改 mark and the
// household, room or fee rows. The number must be fetched before the call and kept, because an
// applied report no longer matches the search in ready().
class LegacyApplyWindowTest : public testsupport::DemoScreenTest {
protected:
    // Both sets are registered because the tests open the approval window by its title and two
    // legacy drafting windows by their class names.
    void registerScreens() override
    {
        signreports::RegisterSignReportApprovalScreens();
        signreports::legacy::RegisterLegacySignReportScreens();
    }

    // Gives nullptr when the login fails or when the screen that opens is not the approval window,
    // so callers assert the result before using it.
    frmQVT签报审批 *open()
    {
        if (!session.login(QStringLiteral("1004")))
            return nullptr;
        return dynamic_cast<frmQVT签报审批 *>(session.open(QStringLiteral("签报审批")));
    }

    // The demo's approved, unapplied report of a kind (and type detail).
    QString ready(const QString &code, const QString &detail = QStringLiteral(""))
    {
        // COALESCE lets a NULL 自动修改 count as 0, so a report whose mark was never set is found like
        // one marked 0. Ordering by ID keeps the choice repeatable when several reports match.
        return text(QStringLiteral("SELECT 文号字 || 流水号 FROM 签报情况表 WHERE 签报类型代号 = ? AND 结束 = 1 AND 作废 = 0"
                                   " AND COALESCE(自动修改, 0) = 0 AND COALESCE(类型详细, '') = ? ORDER BY ID"),
                    {code, detail});
    }
    bool applied(const QString &number)
    {
        // A number that matches no report counts 0 and so reads as not applied.
        return count(QStringLiteral("SELECT COUNT(*) FROM 签报情况表 WHERE 文号字 || 流水号 = ? AND 自动修改 = 1"), {number}) == 1;
    }
};

TEST_F(LegacyApplyWindowTest, EveryReadyDemoReportIsAppliedOnce)
{
    frmQVT签报审批 *w = open();
    ASSERT_TRUE(w);
    using Member = bool (frmQVT签报审批::*)(const QString &);
    // Ties a kind code to the member that applies it. Code 001 stands twice, and only the type
    // detail tells its two routines apart: 一次性减免 goes to 一次性减免处理, 长期减免 to 长时减免处理.
    struct Case { const char *code, *detail; Member apply; };
    const Case cases[] = {
        {"004", "", &frmQVT签报审批::产权变更处理},
        {"005", "", &frmQVT签报审批::房屋性质变更处理},
        {"001", "一次性减免", &frmQVT签报审批::一次性减免处理},
        {"001", "长期减免", &frmQVT签报审批::长时减免处理},
        {"002", "", &frmQVT签报审批::收费标准调整处理},
        {"003", "", &frmQVT签报审批::业户更名签报自动修改},
        {"008", "", &frmQVT签报审批::新进户签报自动修改},
    };
    // The cases share one database, so their effects add up; the household counts after the loop
    // rely on 004 and 003 having been applied here.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code + std::string(" ") + c.detail);
        // The codes are plain digits, but the details are Chinese and must be read as UTF-8, or
        // the comparison with 类型详细 would fail.
        const QString number = ready(QString::fromLatin1(c.code), QString::fromUtf8(c.detail));
        ASSERT_FALSE(number.isEmpty());
        // Drops the refusal left by the previous case's second call, which would otherwise break
        // the check that a first apply shows no message.
        dialogs.clear();
        EXPECT_TRUE((w->*c.apply)(number)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_TRUE(applied(number));
        // A second time: said in words, nothing written.
        EXPECT_FALSE((w->*c.apply)(number));
        // Comparing the whole list also proves that the refusal is the only dialog since the
        // clear, as the successful first call added none.
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("签报“%1”已经处理过，不能再次处理").arg(number)});
        EXPECT_EQ(dialogs.messages.last().icon(), ui::Icon::Information);
    }
    // The property-right change moved 陈静 in; the rename renamed 郑丽.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 业主表 WHERE 姓名 = '陈静' AND 说明 = '新进户' AND 备注 = '自动修改'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 业主表 WHERE 姓名 = '郑丽华' AND 说明 = '新进户'")), 1);
}

TEST_F(LegacyApplyWindowTest, ADatabaseFailureShowsTheErrorBoxAndAppliesNothing)
{
    // The report is looked up while the tables are still whole; dropping WYZJ_TZ afterwards makes
    // the apply itself fail in the database.
    frmQVT签报审批 *w = open();
    ASSERT_TRUE(w);
    const QString number = ready(QStringLiteral("004"));
    d.exec(QStringLiteral("DROP TABLE WYZJ_TZ"));
    EXPECT_FALSE(w->产权变更处理(number));
    ASSERT_EQ(dialogs.messages.size(), 1);
    // Only the fixed wording is compared, since the error number and description between and after
    // it come from the database.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("错误号："))) << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("\r\n错误描述：")));
    EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Information);
    EXPECT_FALSE(applied(number));
}

TEST_F(LegacyApplyWindowTest, TheMoveOutAsksFirstAndYesAbandonsIt)
{
    frmQVT签报审批 *w = open();
    ASSERT_TRUE(w);
    const QString number = ready(QStringLiteral("006"));
    ASSERT_FALSE(number.isEmpty());
    // Taken before anything is asked, as the base for both outcomes: unchanged after Yes, one
    // lower after No.
    const int current = count(QStringLiteral("SELECT COUNT(*) FROM 业主表 WHERE 说明 = '新进户'"));
    // Enter answers Yes, the default: settle the account first, nothing applied.
    EXPECT_FALSE(w->迁出处理(number));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("是否要迁出")));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("1501 阳光科技有限公司?\r\n迁出之前最好做好结账处理")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].buttons(), int(ui::vbYesNo));
    EXPECT_EQ(dialogs.messages[0].icon(), ui::Icon::Exclamation);
    EXPECT_FALSE(applied(number));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 业主表 WHERE 说明 = '新进户'")), current);

    dialogs.clear();
    // The queued answer replaces the default. No is the answer that carries the move-out through,
    // so this second call on the same report succeeds.
    dialogs.answers << ui::vbNo;
    EXPECT_TRUE(w->迁出处理(number));
    EXPECT_TRUE(applied(number));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 业主表 WHERE 说明 = '新进户'")), current - 1);
    // Asked again: refused before any question.
    dialogs.clear();
    EXPECT_FALSE(w->迁出处理(number));
    // Had the question been put again, its text would stand in this list too.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("签报“%1”已经处理过，不能再次处理").arg(number)});
}

// The drafting windows of the legacy kinds are open with boxes typed over
// (never saved) while the approver applies: each apply writes the report's
// stored rows, never what a window shows.
TEST_F(LegacyApplyWindowTest, EachApplyWritesTheStoredReportWhateverTheWindowsHold)
{
    frmQVT签报审批 *w = open();
    ASSERT_TRUE(w);
    auto *property = dynamic_cast<signreports::legacy::gui::frmQVT产权变更签报 *>(
        session.openByName(QStringLiteral("frmQVT产权变更签报")));
    auto *nature = dynamic_cast<signreports::legacy::gui::frmQVT房屋性质变更签报 *>(
        session.openByName(QStringLiteral("frmQVT房屋性质变更签报")));
    ASSERT_TRUE(property && nature);
    // The typed values are ones the approved reports are not expected to hold, so finding 未经批准的业主
    // or 9999 in the tables later would show that a window's contents had been written.
    property->Text4->setText(QStringLiteral("未经批准的业主"));
    property->Text2->setText(QStringLiteral("9999"));
    nature->Combo2->setCurrentIndex(nature->Combo2->count() - 1);
    nature->Text2->setText(QStringLiteral("9999"));

    using Member = bool (frmQVT签报审批::*)(const QString &);
    const struct {
        const char *code;
        Member apply;
    } cases[] = {{"004", &frmQVT签报审批::产权变更处理},
                 {"005", &frmQVT签报审批::房屋性质变更处理},
                 {"002", &frmQVT签报审批::收费标准调整处理}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const QString number = ready(QString::fromLatin1(c.code));
        ASSERT_FALSE(number.isEmpty());
        // Asserted rather than expected, because the fee rows compared below exist only after a
        // successful apply.
        ASSERT_TRUE((w->*c.apply)(number)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        // The fee standards written are the report's new ones.
        const auto standards = [&](const QString &sql) {
            QStringList out;
            for (const db::Row &r : d.query(sql, {number}))
                out << r.money(QStringLiteral("JE")).format(2);
            out.sort();
            return out;
        };
        // Fee lines carry no report number of their own; they are reached through their 签报业主表
        // line. The alias JE lets the same lambda read both tables, and sorting both lists as text
        // makes row order irrelevant.
        const QStringList approved = standards(QStringLiteral("SELECT f.实收金额 AS JE FROM 签报新收费标准情况表 f"
                                                              " JOIN 签报业主表 q ON q.ID = f.签报业主表ID WHERE q.签报文号 = ?"));
        // Without this, two empty lists would compare equal and the next check would prove
        // nothing.
        EXPECT_FALSE(approved.isEmpty());
        EXPECT_EQ(standards(QStringLiteral("SELECT JE FROM WYDJ WHERE WenHao = ? AND Histroy = 0")), approved);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 业主表 WHERE 姓名 = '未经批准的业主'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WYDJ WHERE JE = 9999")), 0);
    // ready() cannot find this report any more, so it is looked up by its applied mark instead.
    const QString natureReport = text(QStringLiteral("SELECT 文号字 || 流水号 FROM 签报情况表 WHERE 签报类型代号 = '005'"
                                                     " AND 自动修改 = 1"));
    const auto line = d.queryOne(QStringLiteral("SELECT s_ID, 新房屋性质 FROM 签报业主表 WHERE 签报文号 = ?"), {natureReport});
    ASSERT_TRUE(line);
    // The report stores the new nature as text while the room keeps a code, so NatureCode turns
    // the trimmed text into the code to compare.
    EXPECT_EQ(text(QStringLiteral("SELECT 房屋性质 FROM 室表 WHERE S_ID = ?"), {line->toLong(QStringLiteral("s_ID"))}),
              signreports::legacy::NatureCode(line->str(QStringLiteral("新房屋性质")).trimmed()));
}

} // namespace

namespace {

// A household moved in by the property-right change keeps the details its
// report leaves out as empty texts, in its row and in its change record.
TEST_F(LegacyApplyWindowTest, ThePropertyChangeStoresMissingDetailsAsEmptyText)
{
    frmQVT签报审批 *w = open();
    ASSERT_TRUE(w);
    // The details are set to NULL before the apply, so the empty texts found later must come from
    // the routine and not from the report line.
    d.exec(QStringLiteral("UPDATE 签报业主表 SET 联系电话 = NULL, 身份证 = NULL, 工作单位 = NULL WHERE 新业户 = '陈静'"));
    const QString number = ready(QStringLiteral("004"));
    ASSERT_FALSE(number.isEmpty());
    ASSERT_TRUE(w->产权变更处理(number)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    for (const char *table : {"业主表", "业主信息变更"})
        for (const char *column : {"联系方式", "身份证", "工作单位"}) {
            SCOPED_TRACE(std::string(table) + " " + column);
            // Table and column names cannot be bound as parameters, so they are put into the text
            // from the fixed lists above, six combinations in all.
            const QVariant v = d.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE 姓名 = '陈静' AND 说明 = '新进户'")
                                            .arg(QString::fromUtf8(column), QString::fromUtf8(table)));
            // The check that matters: a NULL also turns into an empty string under toString, so
            // the comparison below could not tell the two apart.
            EXPECT_FALSE(v.isNull());
            EXPECT_EQ(v.toString(), QString());
        }
}

} // namespace
