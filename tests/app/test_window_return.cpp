// Where a user is taken when a window closes, opened from the main window's
// menu on the demo data: a window opened from another returns the user to
// the window it was opened from (not to the desk the login opened, nor to a
// window opened after it), whichever way it closes; a window opened from a
// window of its own stands in front of that window and takes the clicks.
#include "shell_fixture.h"
#include "screen_opening.h"

#include "app/areascreens.h"
#include "documents/archive/ui/archive_windows.h"
#include "expenses/ui/claim_window.h"
#include "expenses/vouchers/payment_application_window.h"
#include "expenses/vouchers/voucher_window.h"
#include "files/ui/company_file_windows.h"
#include "platform/flexgrid.h"
#ifdef TAVRIN_HAVE_WEB
#include "platform/web/webbodyview.h"
#endif

#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <functional>

namespace {

class WindowReturnTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::RegisterAreaScreens();
        fakeScreen(QStringLiteral("另一个子窗口"));
    }
};

QMdiSubWindow *subOf(QWidget *w) { return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr; }

QWidget *desk() { return platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frmXZTavrin")); }

// The row of a list (a FlexGrid or the file list) whose cells hold `text`
// in some column, or 0.
template <class Grid>
int rowHolding(Grid *g, const QString &text)
{
    for (int r = 1; r < g->Rows(); ++r)
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (g->TextMatrix(r, c) == text)
                return r;
    return 0;
}

// 公司文件查询: 查询, then a double-click on a PDF that may be downloaded
// shows it in 公司文件浏览 inside the main window.
void openCompanyFile(QWidget *opener)
{
    auto *query = dynamic_cast<files::gui::Frm公司文件查询 *>(opener);
    ASSERT_TRUE(query);
    query->comLook->click();
    const int row = rowHolding(query->MSFlexGrid1, QStringLiteral("员工手册"));
    ASSERT_GT(row, 0);
    query->MSFlexGrid1->setRow(row);
    Q_EMIT query->MSFlexGrid1->DblClick(row, 1);
    QApplication::processEvents();
}

// 文件柜: the month's documents listed, then a double-click on a document
// whose body is of that kind ("RTF" or "HTML") opens it.
void openCabinetDocumentOfKind(QWidget *opener, const QString &kind)
{
    auto *cabinet = dynamic_cast<documents::archive::gui::frmXZ文件柜 *>(opener);
    ASSERT_TRUE(cabinet);
    QVariantList ids;
    for (const db::Row &r :
         db::main().query(QStringLiteral("SELECT UniqueID FROM XZ文件记录 WHERE UPPER(模板类型) = ?"), {kind}))
        ids << r.value(QStringLiteral("UniqueID")).toLongLong();
    cabinet->chkDay->setChecked(false);
    cabinet->TreeView1->setCurrentItem(cabinet->TreeView1->topLevelItem(0));
    cabinet->Command1->click();
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < cabinet->ListView1->topLevelItemCount() && !item; ++i) {
        QTreeWidgetItem *it = cabinet->ListView1->topLevelItem(i);
        if (ids.contains(it->data(0, Qt::UserRole).toString().mid(1).toLongLong()))
            item = it;
    }
    ASSERT_TRUE(item) << "a document of the kind in the cabinet's list";
    cabinet->ListView1->setCurrentItem(item);
    Q_EMIT cabinet->ListView1->itemDoubleClicked(item, 0);
    QApplication::processEvents();
}

void openCabinetDocument(QWidget *opener) { openCabinetDocumentOfKind(opener, QStringLiteral("RTF")); }

TEST_F(WindowReturnTest, ClosingAWindowReturnsToTheWindowItWasOpenedFrom)
{
    using files::gui::Frm公司文件浏览;
    using documents::archive::gui::frmXZ已发文件箱;
    const struct {
        const char *opener;                       // the menu item
        std::function<void(QWidget *)> openChild; // what the user does in it
        std::function<QAbstractButton *(QWidget *)> leave; // the child's 退出
    } cases[] = {
        {"公司文件查询", openCompanyFile,
         [](QWidget *w) -> QAbstractButton * {
             auto *viewer = dynamic_cast<Frm公司文件浏览 *>(w);
             return viewer ? viewer->Command1 : nullptr;
         }},
        {"文件柜", openCabinetDocument,
         [](QWidget *w) -> QAbstractButton * {
             auto *viewer = dynamic_cast<frmXZ已发文件箱 *>(w);
             return viewer ? viewer->cmdExit : nullptr;
         }},
    };
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QStringLiteral("1012")));
    ASSERT_TRUE(QTest::qWaitFor([] { return desk() != nullptr; })) << "the login opens the desk";
    for (const auto &c : cases) {
        const QString item = QString::fromUtf8(c.opener);
        SCOPED_TRACE(c.opener);
        // Three ways of leaving: the window's own 退出, its frame's close
        // button (the sub-window closed), and the shared close path.
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(way);
            app::SetMenuEnabled(s.item(item), true);
            QWidget *opener = s.open(item);
            ASSERT_TRUE(opener);
            QPointer<QMdiSubWindow> openerSub = subOf(opener);
            // Another window opened after it, and the user back in it.
            QPointer<QMdiSubWindow> other = subOf(s.openByName(QStringLiteral("另一个子窗口")));
            ASSERT_TRUE(other);
            s.mdi()->setActiveSubWindow(openerSub);
            QApplication::processEvents();
            ASSERT_EQ(s.mdi()->activeSubWindow(), openerSub.data());

            c.openChild(opener);
            QWidget *child = s.activeScreen();
            ASSERT_TRUE(child && child != opener) << "the window opens in front";
            QPointer<QMdiSubWindow> childSub = subOf(child);
            ASSERT_TRUE(childSub);
            // The main window active and the focus where a user clicking in
            // the window leaves it.
            s.main()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(s.main()));
            child->setFocus();
            for (QWidget *f : child->findChildren<QWidget *>())
                if (f->isVisible() && f->isEnabled() && (f->focusPolicy() & Qt::TabFocus)) {
                    f->setFocus();
                    break;
                }
            QApplication::processEvents();

            if (way == 0) {
                QAbstractButton *exit = c.leave(child);
                ASSERT_TRUE(exit);
                QTest::mouseClick(exit, Qt::LeftButton);
            } else if (way == 1) {
                childSub->close();
            } else {
                platform::CloseScreen(child);
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return !childSub; })) << "closed";
            EXPECT_EQ(s.mdi()->activeSubWindow(), openerSub.data()) << "back in " << c.opener;
            EXPECT_NE(s.mdi()->activeSubWindow(), subOf(desk())) << "not the desk";
            EXPECT_EQ(s.mdi()->subWindowList(QMdiArea::StackingOrder).constLast(), openerSub.data()) << "in front";
            const QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(focus && openerSub && openerSub->isAncestorOf(focus)) << "the keyboard in it";

            // Every window but the desk closes for the next round.
            for (QMdiSubWindow *w : s.mdi()->subWindowList())
                if (w->widget() != desk())
                    w->close();
            QApplication::processEvents();
        }
    }
}

void clickCell(platform::FlexGrid *g, int row, int col)
{
    const QRect cell = g->cellRectPixels(row, col);
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, cell.center()));
    QApplication::processEvents();
}

// A click where the user clicks: through the window system at the button's
// place in its window (a window that a modal window blocks takes none).
void clickThroughTheWindow(QWidget *button)
{
    QWidget *window = button->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      button->mapTo(window, button->rect().center()));
}

// 报销单填报 → a one-matter claim's 凭证打印 → 财务凭证打印 (modal) →
// 付款申请书: the payment application opens in front of the voucher window
// and takes the user's clicks; its 关闭 and the voucher window's leave the
// user in 报销单处理, not on the desk.
TEST_F(WindowReturnTest, ThePaymentApplicationComesInFrontOfTheVoucherWindow)
{
    using expenses::vouchers::frm一事一报凭证打印;
    using expenses::vouchers::frm财务凭证打印;
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QStringLiteral("1012")));
    ASSERT_TRUE(QTest::qWaitFor([] { return desk() != nullptr; })) << "the login opens the desk";
    const QString claimNo = d.scalar(QStringLiteral("SELECT 报销单编号 FROM 报销单表 WHERE 一事一报 = 1 ORDER BY 报销单ID")).toString();
    ASSERT_FALSE(claimNo.isEmpty());

    app::SetMenuEnabled(s.item(QStringLiteral("报销单填报")), true);
    auto *claims = dynamic_cast<expenses::gui::frm报销单处理 *>(s.open(QStringLiteral("报销单填报")));
    ASSERT_TRUE(claims);
    QPointer<QMdiSubWindow> claimsSub = subOf(claims);
    claims->Label1[21]->click(); // 审批中
    const int row = rowHolding(claims->MSFlexGrid1, claimNo);
    ASSERT_GT(row, 0);
    clickCell(claims->MSFlexGrid1, row, 9); // 查看
    ASSERT_TRUE(claims->Picture1->isVisible());

    bool voucherShown = false, inFront = false, clicked = false;
    dialogs.onExec = [&](QDialog *dlg) {
        auto *voucher = dynamic_cast<frm财务凭证打印 *>(dlg);
        if (!voucher)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, voucher, [&, voucher] {
            voucherShown = QTest::qWaitForWindowActive(voucher);
            QPointer<frm一事一报凭证打印> application;
            if (voucher->Command7->isVisible()) {
                QTest::mouseClick(voucher->Command7, Qt::LeftButton);
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *a = dynamic_cast<frm一事一报凭证打印 *>(top); a && a->isVisible())
                        application = a;
            }
            if (application) {
                EXPECT_FALSE(s.mdi()->isAncestorOf(application)) << "not in the main window behind";
                inFront = QTest::qWaitForWindowActive(application) && application->windowHandle()
                          && application->windowHandle()->transientParent() == voucher->windowHandle();
                clickThroughTheWindow(application->Command2); // 关闭
                clicked = QTest::qWaitFor([&] { return !application; });
            }
            clickThroughTheWindow(voucher->Command3); // 退出
            if (voucher->isVisible())
                voucher->reject();
        });
        return voucher->exec();
    };
    claims->Label1[45]->click(); // 凭证打印
    EXPECT_TRUE(voucherShown);
    EXPECT_TRUE(inFront) << "付款申请书 is the active window, kept above the voucher window";
    EXPECT_TRUE(clicked) << "its 关闭 takes the click and closes it";

    ASSERT_TRUE(claimsSub);
    s.main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.main()));
    EXPECT_EQ(s.mdi()->activeSubWindow(), claimsSub.data()) << "back in 报销单处理";
    EXPECT_NE(s.mdi()->activeSubWindow(), subOf(desk())) << "not the desk";
}

#ifdef TAVRIN_HAVE_WEB
// Runs this test program's test `name` under a real X server (xvfb-run), as
// the program runs on a desktop; true when it passed. Skips when the X
// server cannot be had.
bool passesUnderX(const char *name, QString *output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    // Under the sanitizer pass the X keyboard library and the web engine
    // need the two checks that the program's own run under an X server
    // switches off for them (test_program_process.cpp says why).
    if (QString asan = env.value(QStringLiteral("ASAN_OPTIONS")); !asan.isEmpty()) {
        asan.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral(":new_delete_type_mismatch=0"));
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                                         QCoreApplication::applicationFilePath(),
                                         QStringLiteral("--gtest_filter=*.") + QString::fromLatin1(name)});
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
    }
    *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && output->contains(QStringLiteral("[  PASSED  ] 1 test"));
}

// A web page drawn: the view's part of the screen is not one plain colour.
bool drawn(QWidget *view)
{
    const QImage shot = view->screen()->grabWindow(0).toImage();
    const QRect area = QRect(view->mapToGlobal(QPoint(0, 0)), view->size()).intersected(shot.rect());
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            if (shot.pixel(x, y) != shot.pixel(area.topLeft()))
                return true;
    return false;
}

// The first web page shown (an HTML document opened from 文件柜) leaves the
// main window where it is: Qt does not make its native window anew (which
// moves it and changes its frame on a desktop), and the page is drawn.
TEST_F(WindowReturnTest, TheFirstWebPageLeavesTheMainWindowWhereItIs)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            GTEST_SKIP() << "xvfb-run is not installed (tools/setup installs it)";
        QString output;
        EXPECT_TRUE(passesUnderX("TheFirstWebPageLeavesTheMainWindowWhereItIs", &output)) << output.toStdString();
        return;
    }
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QStringLiteral("1012")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.main()));
    ASSERT_TRUE(QTest::qWaitFor([] { return desk() != nullptr; })) << "the login opens the desk";
    QTest::qWait(100); // the desk drawn
    const WId before = s.main()->internalWinId();
    const QRect where = s.main()->geometry();
    const QSurface::SurfaceType surface = s.main()->windowHandle()->surfaceType();
    ASSERT_NE(before, WId(0));
    ASSERT_TRUE(s.main()->findChildren<platform::WebBodyView *>().isEmpty()) << "no page before";

    app::SetMenuEnabled(s.item(QStringLiteral("文件柜")), true);
    QWidget *cabinet = s.open(QStringLiteral("文件柜"));
    ASSERT_TRUE(cabinet);
    openCabinetDocumentOfKind(cabinet, QStringLiteral("HTML"));
    const auto pages = s.main()->findChildren<platform::WebBodyView *>();
    ASSERT_EQ(pages.size(), 1);
    platform::WebBodyView *page = pages.first();
    ASSERT_TRUE(page->hasEngine());
    ASSERT_TRUE(page->waitLoaded(60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn(page); }, 20000)) << "the page is drawn";

    EXPECT_EQ(s.main()->internalWinId(), before) << "the same native window";
    EXPECT_EQ(s.main()->geometry(), where);
    EXPECT_EQ(s.main()->windowHandle()->surfaceType(), surface);
}
#endif

} // namespace
