// A demo user at the office desk opening a draft as users do: 办公 from the
// menu, 草稿箱, a double click on the draft's row; and the window's command
// links pressed with the mouse. The demo's HTML letter gets a planned path,
// so that its send gets as far as its body.
//
// The drafting window waits for its page in event loops of its own: the main
// window closed at a session's end must not end every such loop of the test
// program afterwards, so the program does not quit with its last window.
#pragma once

#include "demo_screen_fixture.h"

#include "app/areascreens.h"
#include "documents/core/body.h"
#include "documents/desk/desk_window.h"
#include "documents/drafting/ui/drafting_window.h"
#include "grid_rows.h"

#include <QApplication>
#include <QTest>

namespace draftsbox {

using documents::desk::DeskList;
using documents::desk::frmXZTavrin;
using documents::drafting::gui::frmXZ文件草稿箱New;

// The demo's draft of 李晓梅 (login 1012) with an HTML body and its picture.
inline const QString kLetter = QStringLiteral("关于办公区域节能降耗的函（草稿）");

// The command links of the window.
enum Link { Save = 1, Send = 2 };

class DraftsBoxTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override { app::RegisterAreaScreens(); }

    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        DemoScreenTest::SetUp();
        letterId = d.scalar(QStringLiteral("SELECT UniqueID FROM XZ文件记录 WHERE 文件标题 = ?"), {kLetter}).toLongLong();
        ASSERT_GT(letterId, 0);
        d.exec(QStringLiteral("DELETE FROM XZ文件流转路径 WHERE 文件ID = ?"), {letterId});
        d.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送, 显示收件人, 部门主管审批)"
                              " VALUES (?, '1002', 'P005', 1, 1, 0, 0)"),
               {letterId});
    }

    // The desk from the menu (opened, or brought to the front: its lists
    // are read again) with its drafts list shown.
    frmXZTavrin *deskWithDrafts()
    {
        auto *desk = dynamic_cast<frmXZTavrin *>(session.open(QStringLiteral("办公")));
        if (desk)
            desk->Label1_Click(32); // 草稿箱
        return desk;
    }

    // The rows of the drafts list reading `title`.
    int draftsListed(const QString &title)
    {
        frmXZTavrin *desk = deskWithDrafts();
        if (!desk)
            return -1;
        const platform::FlexGrid *grid = desk->grid(DeskList::Drafts);
        int rows = 0;
        for (int r = 1; r < grid->Rows(); ++r)
            for (int c = 0; c < grid->Cols(); ++c)
                if (grid->TextMatrix(r, c) == title) {
                    ++rows;
                    break;
                }
        return rows;
    }

    // Logged in as 1012 (once), the draft's row double-clicked in 草稿箱: the
    // drafting window showing it, or nullptr.
    frmXZ文件草稿箱New *openDraft(const QString &title = kLetter)
    {
        if (!session.main() && !session.login(QStringLiteral("1012")))
            return nullptr;
        frmXZTavrin *desk = deskWithDrafts();
        if (!desk)
            return nullptr;
        const int row = testsupport::RowWithText(desk->grid(DeskList::Drafts), title);
        if (row <= 0)
            return nullptr;
        desk->gridDoubleClick(DeskList::Drafts, row, 3);
        auto *w = dynamic_cast<frmXZ文件草稿箱New *>(session.activeScreen());
        return w && w->Text2[0]->text() == title ? w : nullptr;
    }

    QString body(qint64 id)
    {
        return documents::DecodeBody(
            d.queryOne(QStringLiteral("SELECT 文件内容 FROM XZ文件记录 WHERE UniqueID = ?"), {id})->bytes(QStringLiteral("文件内容")));
    }

    qint64 letterId = 0;
};

// Presses a command link of the window as the user does.
inline void press(frmXZ文件草稿箱New *w, Link link) { QTest::mouseClick(w->Label4[link], Qt::LeftButton); }

} // namespace draftsbox
