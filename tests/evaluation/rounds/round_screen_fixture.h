// The demo database with the round windows registered, for driving the
// organiser and the scoring window from the main window's menus.
#pragma once

#include "demo_screen_fixture.h"
#include "evaluation/rounds/ui/rounds_screens.h"
#include "platform/flexgrid.h"

#include <QTest>

class RoundScreenTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { evaluation::rounds::RegisterRoundScreens(); }

    // A user's click on a grid cell (scrolled into view first).
    static void clickCell(platform::FlexGrid *grid, int row, int col)
    {
        QRect cell = grid->cellRectPixels(row, col);
        if (cell.isNull() || !grid->viewport()->geometry().contains(cell.center())) {
            grid->setTopRow(row);
            cell = grid->cellRectPixels(row, col);
        }
        ASSERT_FALSE(cell.isNull()) << row << "," << col;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center() - grid->viewport()->geometry().topLeft());
    }
};
