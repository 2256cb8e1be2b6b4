// The adjustment windows' named procedures: the sheet boxes emptied or
// locked by mode, the holder of a step's post, and the query's look-ups.
#include "budget_fixture.h"

#include "budgets/ui/adjust_windows.h"
#include "budgets/ui/budget_screens.h"
#include "platform/dialogregistry.h"
#include "scripted_dialogs.h"

#include <functional>

using namespace budgets;
using namespace budgets::gui;

namespace {

class AdjustNamed : public BudgetTest {
protected:
    // As a fixture member it exists before the test body opens a window and outlives the windows
    // local to that body.
    ScriptedDialogs dialogs;
};

// Fills the boxes with text, unlocked, then applies a mode.
void checkModes(const QList<QLineEdit *> &boxes, const std::function<void(int)> &setMode, const char *window)
{
    // Mode 1 empties the boxes and leaves them unlocked, mode 2 locks them and keeps the text, and
    // modes 3 and 0 change neither.
    const struct {
        int mode;
        bool emptied, locked;
    } cases[] = {{1, true, false}, {2, false, true}, {3, false, false}, {0, false, false}};
    for (const auto &c : cases) {
        // Each mode starts from the same state. Otherwise the lock left by mode 2 would still be
        // there when mode 3 expects unlocked boxes.
        for (QLineEdit *b : boxes) {
            b->setText(QStringLiteral("x"));
            b->setReadOnly(false);
        }
        setMode(c.mode);
        for (QLineEdit *b : boxes) {
            EXPECT_EQ(b->text().isEmpty(), c.emptied) << window << " mode " << c.mode;
            EXPECT_EQ(b->isReadOnly(), c.locked) << window << " mode " << c.mode;
        }
    }
}

TEST_F(AdjustNamed, SheetBoxesEmptiedOrLockedByMode)
{
    login(qian);
    frm预算调整单审批 approval;
    // Checked before checkModes, which unlocks the boxes itself.
    EXPECT_TRUE(approval.txtTZD_Number->isReadOnly()) << "locked at the start";
    checkModes({approval.txtTZD_Number, approval.txtTZD_SY, approval.txtHJ[0], approval.txtHJ[1], approval.txtZT, approval.txtZDR},
               [&](int m) { approval.SetSheetFieldsMode(m); }, "approval");
    RegisterBudgetScreens();
    // The screens must be registered before one is opened by name. The cast gives null for any
    // other window type, and the assertion then stops the test before the pointer is used.
    auto *query = dynamic_cast<frm预算调整单查询 *>(platform::ShowRegisteredWindow(AdjustQueryScreen, {}));
    ASSERT_NE(query, nullptr);
    checkModes({query->cobYS_Number, query->txtTZD_Number, query->cobYS_LX, query->cobTZ_KM, query->cobTZ_YF,
                query->txtTZD_SY, query->txtTZD_BZ, query->txtZDR, query->txtZT, query->txtHJ},
               [&](int m) { query->SetSheetFieldsMode(m); }, "query");
    delete query;
}

TEST_F(AdjustNamed, HoldersDepartmentsAndTheLastStep)
{
    login(qian);
    frm预算调整单审批 approval;
    // The last pair shows that department and post must match together: P02H is held by 钱七, but
    // under 0203, so asking with 0101 finds nobody.
    const struct {
        const char *dept, *post, *holder;
    } holders[] = {
        {"0203", "P02H", "钱七"},
        {"0101", "P01H", "王五"},
        {"10", "PVAC", ""},   // vacant
        {"0101", "P02H", ""}, // the post is not of that department
    };
    for (const auto &h : holders)
        EXPECT_EQ(approval.GetHolderNameByPost(h.dept, h.post), QString::fromUtf8(h.holder)) << h.dept << "/" << h.post;

    RegisterBudgetScreens();
    const qint64 id = makeSheet("TZ-9", "YS-1", "TZ-A", 10, "0101", "P01H");
    // Agreeing at step 10 creates the step with the next higher number in TZ-A, 20 at 财务部,
    // although the path's rows list 30 before 20.
    ASSERT_TRUE(DecideAdjustment(d, pendingStepOf(id), wang, true, "同意", kNow).done);
    auto *query = dynamic_cast<frm预算调整单查询 *>(platform::ShowRegisteredWindow(AdjustQueryScreen, {}));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->GetDeptName("0203"), "财务部");
    // An unknown department code gives an empty name.
    EXPECT_EQ(query->GetDeptName("9999"), "");
    // Steps 10 (行政部, decided) and 20 (财务部, pending) are stored; the
    // highest-numbered one counts.
    EXPECT_EQ(query->GetLastStepDeptName(id), "财务部");
    delete query;
}

} // namespace
