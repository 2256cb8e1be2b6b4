// The demo database with the objective-data windows registered, opened from
// the main window's menu as 1003 (办公室主任 of 总经理办公室, the department
// that collects the demo items), and a click on a grid cell as a user makes it.
#pragma once

#include "demo_screen_fixture.h"
#include "evaluation/objective/ui/objective_screens.h"
#include "platform/flexgrid.h"

#include <QApplication>
#include <QTest>

class ObjectiveWindowTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { evaluation::objective::RegisterObjectiveScreens(); }

    template <typename T> T *openFromMenu(const QString &caption, const QString &job = QStringLiteral("1003"))
    {
        if (!session.main() && !session.login(job))
            return nullptr;
        return dynamic_cast<T *>(session.open(caption));
    }

    static void clickCell(platform::FlexGrid *g, int row, int col, bool twice = false)
    {
        g->scrollToCell(row, col);
        QApplication::processEvents();
        const QRect cell = g->cellRectPixels(row, col);
        ASSERT_TRUE(cell.isValid()) << "cell " << row << "," << col;
        const QPoint at = g->viewport()->mapFrom(g, cell.center());
        if (twice)
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    static int rowOf(const platform::FlexGrid *g, int col, const QString &text)
    {
        for (int r = 1; r < g->Rows(); ++r)
            if (g->TextMatrix(r, col) == text)
                return r;
        return -1;
    }
};
