// The hub opened from the menu by the office director (1003, post P003).
#pragma once

#include "evaluation_fixture.h"

#include "evaluation/ui/evaluation_screens.h"
#include "evaluation/ui/scheme_hub.h"
#include "menu_session.h"
#include "platform/flexgrid.h"

#include <QApplication>
#include <QDialog>

// Adds a menu session to the evaluation data. The screens are registered in SetUp, before
// openHub() asks the menu for one by its title.
class HubTest : public EvaluationTest {
protected:
    testsupport::MenuSession session;

    void SetUp() override
    {
        EvaluationTest::SetUp();
        evaluation::RegisterEvaluationScreens();
    }
    // The session ends while the test database still exists, since members are destroyed after
    // TearDown.
    void TearDown() override { session.end(); }

    evaluation::gui::Frm考评体系设置 *openHub()
    {
        // Logging in happens once; a second call reuses the main window. A failed login gives
        // nullptr, as does a window of another type, so callers check the result.
        if (!session.main() && !session.login(QStringLiteral("1003")))
            return nullptr;
        return dynamic_cast<evaluation::gui::Frm考评体系设置 *>(session.open(QStringLiteral("设置考评体系")));
    }

    static void clickRow(evaluation::gui::Frm考评体系设置 *w, int row)
    {
        // The handler reads the current row, so the row is set first.
        w->MS1->setRow(row);
        w->MS1_Click();
    }

    // Runs `body` on the modal window of type T that `open` shows.
    template <typename T> void whileModal(const std::function<void()> &open, const std::function<void(T *)> &body)
    {
        bool shown = false;
        // The script captures local variables by reference, so it must be removed before this
        // function returns.
        dialogs.onExec = [&](QDialog *dlg) {
            auto *w = dynamic_cast<T *>(dlg);
            // The lambda returns a value, which rules out ASSERT, so the wrong type is reported
            // and then left by hand.
            EXPECT_TRUE(w);
            if (!w)
                return 0;
            shown = true;
            w->show();
            QApplication::processEvents();
            body(w);
            w->hide();
            return 0;
        };
        open();
        dialogs.onExec = nullptr;
        EXPECT_TRUE(shown);
    }
};
