// Where a user is taken when a window closes, opened from the main window's
// menu on the demo data: a window opened from another returns the user to
// the window it was opened from (not to the desk the login opened, nor to a
// window opened after it), whichever way it closes; a window opened from a
// window of its own stands in front of that window and takes the clicks.
#include "shell_fixture.h"
#include "screen_opening.h"

#include "app/areascreens.h"
#include "documents/archive/ui/archive_windows.h"
#include "documents/core/body.h"
#include "expenses/ui/claim_window.h"
#include "expenses/vouchers/payment_application_window.h"
#include "expenses/vouchers/voucher_window.h"
#include "files/ui/company_file_windows.h"
#include "platform/flexgrid.h"
#include "platform/storedfile.h"
#include "platform/ui.h"
#ifdef TAVRIN_HAVE_WEB
#include "platform/web/webbodyview.h"
#include "standin_web_engine.h"
#endif

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <cmath>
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
        // Four ways of leaving: the window's own 退出, its frame's close
        // button (the sub-window closed), the shared close path, and Ctrl+F4.
        for (int way = 0; way < 4; ++way) {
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
            } else if (way == 2) {
                platform::CloseScreen(child);
            } else {
                ASSERT_TRUE(QApplication::focusWidget());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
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

// The real dialogs of the program, as a user answers them: each modal
// window that comes up is given to the next step, and the window it came up
// over (its parent) is recorded. The desktop opens no file.
class AnsweredDialogs : public ui::QtDialogs {
public:
    using Step = std::function<void(QWidget *dialog)>;
    AnsweredDialogs(QWidget *alreadyUp, QList<Step> steps) : m_steps(std::move(steps)), m_before(&ui::dialogs())
    {
        alreadyUp->setProperty(kAnswered, true);
        ui::setDialogs(this);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }
    ~AnsweredDialogs() override { ui::setDialogs(m_before); }
    bool shellOpen(const QString &) override { return false; }

    QList<QPointer<QWidget>> over; // each dialog's parent
    QStringList kinds;             // each dialog's class
    bool allAnswered() const { return m_next == m_steps.size(); }

private:
    static constexpr char kAnswered[] = "answeredByTheTest";
    void answer()
    {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible() || dialog->property(kAnswered).toBool())
            return;
        dialog->setProperty(kAnswered, true);
        over << dialog->parentWidget();
        kinds << QString::fromLatin1(dialog->metaObject()->className());
        if (allAnswered()) {
            // One more than expected: recorded, and closed, never waited on.
            if (auto *box = qobject_cast<QDialog *>(dialog))
                box->reject();
            return;
        }
        m_steps[m_next++](dialog);
    }
    QList<Step> m_steps;
    ui::Dialogs *m_before;
    qsizetype m_next = 0;
    QTimer m_timer;
};

// 打印 in the payment application, without a printer: its PDF dialog, the
// replace question (a bare name whose PDF is there, Enter: No keeps it), the
// dialog again, the preview and the written file's message come up over the
// payment application, and the user is back in it afterwards, in front of the
// voucher window.
void printThePaymentApplication(QWidget *application, QWidget *voucher, QAbstractButton *print)
{
    const QDir documents(platform::DocumentsFolder());
    const QString there = documents.filePath(QStringLiteral("付款申请书.pdf"));
    QFile earlier(there);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier print");
    earlier.close();
    const QString fresh = documents.filePath(QStringLiteral("付款申请书二"));
    // A name typed in the save dialog once it has read its folder (its own
    // selection of the proposed file, made then, would replace what was
    // typed); Qt's question about a name as typed is left out, so that a
    // name it would ask about fails the test instead of waiting on it.
    const auto name = [](const QString &path) {
        return [path](QWidget *d) {
            auto *files = qobject_cast<QFileDialog *>(d);
            ASSERT_TRUE(files);
            auto *edit = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *listed = files->findChild<QListView *>(QStringLiteral("listView"));
            ASSERT_TRUE(edit && listed);
            EXPECT_TRUE(QTest::qWaitFor([&] { return listed->model()->rowCount(listed->rootIndex()) > 0; }, 5000));
            QApplication::processEvents();
            files->setOption(QFileDialog::DontConfirmOverwrite);
            edit->setFocus();
            edit->setText(path);
            static_cast<QDialog *>(files)->accept(); // as the dialog's own button does
        };
    };
    const auto enter = [](QWidget *d) { QTest::keyClick(d, Qt::Key_Return); };
    AnsweredDialogs answered(voucher, {name(documents.filePath(QStringLiteral("付款申请书"))), enter, name(fresh),
                                       [](QWidget *d) { static_cast<QDialog *>(d)->accept(); }, enter});
    clickThroughTheWindow(print);
    EXPECT_TRUE(answered.allAnswered()) << answered.kinds.join(u'|').toStdString();
    EXPECT_EQ(answered.kinds, (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("QMessageBox"),
                                           QStringLiteral("QFileDialog"), QStringLiteral("QDialog"),
                                           QStringLiteral("QMessageBox")}));
    for (qsizetype i = 0; i < answered.over.size(); ++i)
        EXPECT_EQ(answered.over[i].data(), application) << answered.kinds[i].toStdString() << " over the payment application";
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("an earlier print")) << "Enter keeps the old file";
    QFile written(fresh + QStringLiteral(".pdf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5).startsWith("%PDF"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == application; }))
        << "back in the payment application";
    EXPECT_EQ(application->windowHandle()->transientParent(), voucher->windowHandle()) << "in front of the voucher window";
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
                // 付款申请书 again, from the voucher window: the same window
                // comes forward, none is made beside it.
                voucher->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(voucher));
                clickThroughTheWindow(voucher->Command7);
                QList<QWidget *> shown;
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (dynamic_cast<frm一事一报凭证打印 *>(top) && top->isVisible())
                        shown << top;
                EXPECT_EQ(shown, QList<QWidget *>{application.data()}) << "brought forward, not made twice";
                EXPECT_TRUE(QTest::qWaitForWindowActive(application)) << "in front again";
                if (QPrinterInfo::availablePrinters().isEmpty())
                    printThePaymentApplication(application, voucher, application->Command1);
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

// 公共流转路径设置, a window of its own, is owned by the main window: it
// stands in front of it (a click on the main window leaves it there), and
// the menu brings the same window forward again.
TEST_F(WindowReturnTest, ThePublicPathWindowStaysInFrontOfTheMainWindow)
{
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QStringLiteral("1012")));
    QAction *item = s.item(QStringLiteral("公共流转路径设置"));
    ASSERT_TRUE(item);
    app::SetMenuEnabled(item, true);
    const auto openIt = [&] {
        item->trigger();
        QApplication::processEvents();
        return platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frm公共流转路径设置"));
    };
    QPointer<QWidget> paths = openIt();
    ASSERT_TRUE(paths);
    EXPECT_TRUE(paths->isWindow());
    EXPECT_FALSE(s.mdi()->isAncestorOf(paths)) << "not inside the main window";
    EXPECT_EQ(paths->parentWidget(), s.main()) << "owned by the main window";
    ASSERT_TRUE(QTest::qWaitForWindowActive(paths));
    EXPECT_EQ(paths->windowHandle()->transientParent(), s.main()->windowHandle()) << "kept in front of it";

    clickThroughTheWindow(s.mdi());
    EXPECT_TRUE(paths && paths->isVisible());
    EXPECT_EQ(paths->windowHandle()->transientParent(), s.main()->windowHandle());
    EXPECT_EQ(openIt(), paths.data()) << "brought forward, not made twice";
    EXPECT_TRUE(QTest::qWaitForWindowActive(paths));
    paths->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !paths; }));
}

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

// Under an X server, as on a Linux desktop, whose close keys are Ctrl+W
// alone (Qt's child windows take no Ctrl+F4 there): every way of leaving
// above, Ctrl+F4 too, returns the user to the window they came from.
TEST_F(WindowReturnTest, UnderXClosingAWindowReturnsToTheWindowItWasOpenedFrom)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "the test above runs under X itself";
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (tools/setup installs it)";
    QString output;
    EXPECT_TRUE(passesUnderX("ClosingAWindowReturnsToTheWindowItWasOpenedFrom", &output)) << output.toStdString();
}

#ifdef TAVRIN_HAVE_WEB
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

#ifdef TAVRIN_HAVE_WEB
namespace {

// A filed document whose body carries the seal at its block's right edge,
// opened from 文件柜 at the opening size: its page view is as wide as the
// page, seal included, and the sheet holds the view, scrolling to it.
TEST_F(WindowReturnTest, AFiledDocumentsSealIsDrawnWhole)
{
    using documents::archive::gui::frmXZ已发文件箱;
    // The demo's filed HTML bodies carry the seal's block, and one as wide
    // as a converted word-processor page (21cm).
    d.exec(QStringLiteral("UPDATE XZ文件记录 SET 文件内容 = ? WHERE UPPER(模板类型) = 'HTML'"),
           {documents::EncodeBody(QStringLiteral(
               "<html><body><div id=\"GZimgdiv\" style=\"background-image: url('fileimg/01.For'); width:21cm;"
               " background-repeat: no-repeat; background-position: right bottom; min-height: 6cm;\">"
               "<p>正文</p></div></body></html>"))});
    // Pages that load, without the web engine.
    const testsupport::StandInWebEngines engines({true});
    testsupport::MenuSession s;
    ASSERT_TRUE(s.login(QStringLiteral("1012")));
    ASSERT_TRUE(QTest::qWaitFor([] { return desk() != nullptr; })) << "the login opens the desk";
    app::SetMenuEnabled(s.item(QStringLiteral("文件柜")), true);
    QWidget *cabinet = s.open(QStringLiteral("文件柜"));
    ASSERT_TRUE(cabinet);
    openCabinetDocumentOfKind(cabinet, QStringLiteral("HTML"));
    auto *viewer = dynamic_cast<frmXZ已发文件箱 *>(s.activeScreen());
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(viewer->WebBrowser1 && viewer->WebBrowser1->isVisible()) << "the body shows as a page";
    QApplication::processEvents();
    // 21cm at 96 pixels an inch, the page's margins and a scroll bar.
    const int page = int(std::ceil(21 * 96 / 2.54)) + 16 + 17;
    EXPECT_GE(viewer->WebBrowser1->width(), page);
    auto *scroll = viewer->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    QWidget *sheet = scroll->widget();
    const QRect body(viewer->WebBrowser1->mapTo(sheet, QPoint(0, 0)), viewer->WebBrowser1->size());
    EXPECT_TRUE(sheet->rect().contains(body)) << "the sheet cuts the page";
    // The sheet's right edge can be scrolled into view.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_LE(body.right() - scroll->horizontalScrollBar()->value(), scroll->viewport()->width());
}

} // namespace
#endif
