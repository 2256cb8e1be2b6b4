// The claim window's state lists through their named readers and page
// fillers: a claim written after the window opened appears in its state's
// count once that state's reader ran, and the state's filler shows it.
#include "claim_fixture.h"

#include "common/session.h"
#include "expenses/ui/claim_window.h"
#include "platform/flexgrid.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <functional>
#include <memory>

using expenses::ClaimState;
using expenses::gui::frm报销单处理;

namespace {

// Puts the claim window on the fixture's database and checks what its named procedures leave in
// the labels, the category list and the grid. SetUp fills the session before a test builds its
// window, and TearDown clears it. The tests write rows behind the window's back or before it
// opens, call a reader or filler directly, then compare the widgets with what was written.
class ClaimWindowNamed : public ClaimTest {
protected:
    ScriptedDialogs dialogs;
    void SetUp() override
    {
        ClaimTest::SetUp();
        common::setSessionValues({QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("0101"),
                                  QStringLiteral("行政部"), QStringLiteral("P01A"), QStringLiteral("文员"),
                                  QStringLiteral("A"), QStringLiteral("行政"), QString(), QString()});
        SpecialAuditFlag = false;
    }
    void TearDown() override { common::clearSession(); }
};

// One row of the state table: make turns a default ClaimInput into a claim of that state, and the
// two member pointers name the reader and the page filler to call on the window, so one loop
// serves the whole table.
struct StateCase {
    ClaimState state;
    std::function<void(ClaimInput &)> make;
    void (frm报销单处理::*read)();
    void (frm报销单处理::*list)(int);
};

TEST_F(ClaimWindowNamed, EachStateIsReadAndListedByItsOwnProcedures)
{
    const QDateTime submitted(QDate(2011, 5, 11), QTime(9, 0));
    const QDateTime decided(QDate(2011, 5, 12), QTime(9, 0));
    // The filled fields decide the state: none gives New, a submission date InApproval, a decision
    // with approved 1 Paying, and with approved 0 Rejected. An approved claim with refused set is
    // Refused, and one with a payment date is Paid.
    const StateCase cases[] = {
        {ClaimState::New, [](ClaimInput &) {}, &frm报销单处理::读取新报销单, &frm报销单处理::列表新报销单},
        {ClaimState::InApproval, [&](ClaimInput &c) { c.submitted = submitted; },
         &frm报销单处理::读取审批中报销单, &frm报销单处理::列表审批中报销单},
        {ClaimState::Paying, [&](ClaimInput &c) { c.submitted = submitted; c.decided = decided; c.approved = 1; },
         &frm报销单处理::读取支付中报销单, &frm报销单处理::列表支付中报销单},
        {ClaimState::Rejected, [&](ClaimInput &c) { c.submitted = submitted; c.decided = decided; c.approved = 0; },
         &frm报销单处理::读取未批准报销单, &frm报销单处理::列表未批准报销单},
        {ClaimState::Refused,
         [&](ClaimInput &c) {
             c.submitted = submitted; c.decided = decided; c.approved = 1;
             c.refused = 1; c.refusedOn = QDateTime(QDate(2011, 5, 21), QTime(0, 0));
         },
         &frm报销单处理::读取出纳拒付报销单, &frm报销单处理::列表出纳拒付报销单},
        {ClaimState::Paid,
         [&](ClaimInput &c) {
             c.submitted = submitted; c.decided = decided; c.approved = 1;
             c.paid = QDateTime(QDate(2011, 5, 20), QTime(0, 0));
         },
         &frm报销单处理::读取已支付报销单, &frm报销单处理::列表已支付报销单},
    };
    auto w = std::make_unique<frm报销单处理>();
    w->resize(1280, 800);
    w->show();
    QApplication::processEvents();
    // The count labels stand two apart from index 20, so a state whose enum value is 3 has its
    // count in Label1[26].
    const auto countOf = [&](ClaimState s) { return w->Label1[20 + 2 * int(s)]->text(); };
    for (const StateCase &c : cases) {
        const QString name = expenses::StateName(c.state);
        ClaimInput input;
        c.make(input);
        const qint64 id = makeClaim(input);
        // The claim is already in the database here, so the count of 0 shows that the window does
        // not follow new rows until the reader runs.
        EXPECT_EQ(countOf(c.state), QStringLiteral("0 张")) << name.toStdString() << ": not read yet";
        ((*w).*c.read)();
        EXPECT_EQ(countOf(c.state), QStringLiteral("1 张")) << name.toStdString();
        ((*w).*c.list)(1);
        EXPECT_EQ(w->listState(), c.state) << name.toStdString();
        EXPECT_EQ(w->Label1[0]->text(), name);
        // The claim's ID sits in the last column, so its index is taken after the filler has laid
        // out the columns of this state.
        const int idCol = w->MSFlexGrid1->Cols() - 1;
        EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, idCol), QString::number(id)) << name.toStdString();
        // An empty ID in row 2 shows that the claims written for earlier states did not get into
        // this list.
        EXPECT_TRUE(w->MSFlexGrid1->TextMatrix(2, idCol).isEmpty()) << name.toStdString();
    }
    // Every other state's count kept what its own reader found.
    for (const StateCase &c : cases)
        EXPECT_EQ(countOf(c.state), QStringLiteral("1 张")) << expenses::StateName(c.state).toStdString();
}

TEST_F(ClaimWindowNamed, APageOfTheNewClaimsThroughItsFiller)
{
    for (int i = 0; i < 25; ++i)
        makeClaim({});
    auto w = std::make_unique<frm报销单处理>();
    w->resize(1100, 420);
    w->show();
    QApplication::processEvents();
    const int size = w->pageSize();
    // Page 2 needs at least one claim, so a page must hold fewer than 25; the low window height
    // keeps it small.
    ASSERT_LT(size, 25);
    w->列表已支付报销单(1); // another state first: the filler brings its own columns
    EXPECT_EQ(w->listState(), ClaimState::Paid);
    w->列表新报销单(2);
    EXPECT_EQ(w->listState(), ClaimState::New);
    EXPECT_EQ(w->currentPage(), 2);
    // Column 0 numbers the claims across pages: with 10 rows to a page, the first row of page 2
    // shows 11.
    EXPECT_EQ(w->MSFlexGrid1->TextMatrix(1, 0), QString::number(size + 1));
}

TEST_F(ClaimWindowNamed, CategoriesAndTheirTaxAccounts)
{
    auto w = std::make_unique<frm报销单处理>();
    const int listed = w->List3->count();
    ASSERT_GT(listed, 0);
    d.exec(QStringLiteral("INSERT INTO 科目类别 (类别, 税额科目, 终止) VALUES ('会议费', '2221', 0)"));
    EXPECT_EQ(w->List3->count(), listed) << "read at the start-up";
    w->科目类别列表();
    EXPECT_EQ(w->List3->count(), listed + 1);
    // The list box and ExpenseCategories must grow together, by the one inserted row.
    EXPECT_EQ(w->ExpenseCategories.size(), listed + 1);
    // A tax account comes back as number and name joined by a space; a category without one, or an
    // unknown category, gives an empty string.
    const struct {
        const char16_t *category;
        const char16_t *taxAccount;
    } cases[] = {
        {u"办公费", u"2221 应交税费"},
        {u"会议费", u"2221 应交税费"},
        {u"差旅费", u""},      // no tax account
        {u"无此类别", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(w->获取税额科目(QString::fromUtf16(c.category)), QString::fromUtf16(c.taxAccount))
            << QString::fromUtf16(c.category).toStdString();
}

} // namespace
