// The screens read at the size the program opens (the main window at
// 1024×720, the screen opened through its menu inside the MDI area): titles
// keep a readable width, links and buttons stay in view, figures show whole.
#include "shell_fixture.h"
#include "drawn_texts.h"
#include "screen_opening.h"
#include "user_captions.h"
#include "value_widths.h"

#include "app/areascreens.h"
#include "attendance/ui/monthview_window.h"
#include "budgets/ui/adjust_windows.h"
#include "common/org.h"
#include "contracts/ui/countersign_window.h"
#include "documents/desk/desk_pages.h"
#include "documents/desk/desk_window.h"
#include "expenses/allocation/ui/allocation_window.h"
#include "expenses/approval/ui/desk_window.h"
#include "expenses/approval/ui/payment_window.h"
#include "expenses/approval/ui/query_window.h"
#include "expenses/approval/ui/query_list.h"
#include "menu_session.h"
#include "platform/flexgrid.h"
#include "platform/programlocale.h"
#include "platform/twips.h"
#include "platform/valueboxes.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QPaintEngine>
#include <QRegularExpression>
#include <QSet>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include "platform/richtextbox.h"
#include "documents/drafting/ui/drafting_window.h"
#include "documents/paths/ui/format_bar.h"
#include "documents/paths/ui/path_editor.h"
#include "expenses/ui/claim_window.h"
#include "expenses/vouchers/voucher_window.h"
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include "platform/dialogregistry.h"
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

class OpeningSizeTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::RegisterAreaScreens();
    }
    testsupport::MenuSession s;

    // The posts that between them see the demo's sheets, claims, documents
    // and rounds.
    static QStringList demoUsers() { return {QStringLiteral("1003"), QStringLiteral("1014"), QStringLiteral("1004")}; }
    // Where `sheets`, also every sheet a window opens inside itself, each
    // once: 费用分摊's sheets by a double-click on its list of all, the
    // claims of 报销单填报's lists and a new one, 报销单审批's claims waiting,
    // 预算调整审批's sheets.
    void everyScreen(const std::function<QStringList(QWidget *)> &cutOf, const QStringList &users = demoUsers(),
                     const QList<QLocale> &locales = {platform::ProgramLocale(), QLocale::c()}, bool sheets = false);
    // Shows each sheet `screen` opens inside itself in turn, handing each,
    // named, to `look` (none for a window that opens none).
    void eachSheetInside(QWidget *screen, const std::function<void(const QString &)> &look);

    QWidget *openAs(const QString &job, const QString &item)
    {
        if (!s.login(job))
            return nullptr;
        EXPECT_EQ(s.main()->size(), QSize(1024, 720));
        s.open(item);
        QApplication::processEvents();
        // The screen the item shows (the desk may be open beside it).
        const app::ScreenCommand *command = app::ScreenCommandFor(item);
        return command ? platform::ScreenRegistry::instance().instanceOf(command->screen) : nullptr;
    }
};

// The right edge, in twips, of the last column with a width.
// A grid's header texts, column by column.
QStringList headersOf(const platform::FlexGrid *g)
{
    QStringList h;
    for (int c = 0; c < g->Cols(); ++c)
        h << g->TextMatrix(0, c);
    return h;
}

int usedWidth(const platform::FlexGrid *g)
{
    int right = 0, sum = 0;
    for (int c = 0; c < g->Cols(); ++c) {
        sum += g->ColWidth(c);
        if (g->ColWidth(c) > 0)
            right = sum;
    }
    return right;
}

// The 操作 links in view, or, where the values and a readable title leave
// them no room, reached by the list's scroll (its columns never squeezed
// below their values).
bool linksReachable(const platform::FlexGrid *g)
{
    QApplication::processEvents();
    const int right = platform::TwipsToPixelsX(usedWidth(g)) - 1; // the twips of each column rounded
    return right <= g->viewport()->width() + g->horizontalScrollBar()->maximum();
}

TEST_F(OpeningSizeTest, DeskListsKeepTheTitleReadableAndTheLinksInView)
{
    QWidget *desk = openAs(QStringLiteral("1005"), QStringLiteral("办公"));
    ASSERT_TRUE(desk);
    auto *g = desk->findChild<platform::FlexGrid *>(QStringLiteral("grid2")); // 审批文件
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->isVisible());
    const QStringList headers = headersOf(g);
    const int title = documents::desk::TitleColumn(headers);
    ASSERT_GE(title, 0);
    EXPECT_GE(g->ColWidth(title), documents::desk::kReadableTitleTwips);
    EXPECT_TRUE(linksReachable(g));
    EXPECT_EQ(testsupport::CutCells(g).join(u' ').toStdString(), "");
}

} // namespace

namespace {

platform::FlexGrid *gridWithHeader(QWidget *screen, int col, const QString &header)
{
    for (auto *g : screen->findChildren<platform::FlexGrid *>())
        if (g->Cols() > col && g->TextMatrix(0, col) == header)
            return g;
    return nullptr;
}

// 已审阅的文件 at the opening size: each document's number and its review
// state show whole; the title stays the widest column and the links in view.
TEST_F(OpeningSizeTest, ReviewedListShowsNumbersAndStatesWhole)
{
    QWidget *w = openAs(QStringLiteral("1005"), QStringLiteral("办公"));
    auto *desk = dynamic_cast<documents::desk::frmXZTavrin *>(w);
    ASSERT_TRUE(desk);
    desk->Label1_Click(30); // 已审阅的文件
    QApplication::processEvents();
    platform::FlexGrid *g = desk->grid(documents::desk::DeskList::Reviewed);
    ASSERT_TRUE(g->isVisible());
    ASSERT_GE(g->Rows(), 2) << "the demo user has reviewed documents";
    const QFontMetrics fm(g->font());
    for (int c : {2, 3}) {
        ASSERT_TRUE(g->TextMatrix(0, c) == QStringLiteral("审阅状态") || g->TextMatrix(0, c) == QStringLiteral("编号"));
        for (int r = 0; r < g->Rows(); ++r)
            EXPECT_GE(platform::TwipsToPixelsX(g->ColWidth(c)), fm.horizontalAdvance(g->TextMatrix(r, c)) + 7)
                << "row " << r << " column " << c << ": " << g->TextMatrix(r, c).toStdString();
    }
    const QStringList headers = headersOf(g);
    const int title = documents::desk::TitleColumn(headers);
    EXPECT_GE(g->ColWidth(title), documents::desk::kReadableTitleTwips);
    EXPECT_TRUE(linksReachable(g));
    EXPECT_EQ(testsupport::CutCells(g).join(u' ').toStdString(), "");
}

TEST_F(OpeningSizeTest, ClaimWorklistShowsTheAmountWholeAndAReadableSummary)
{
    QWidget *desk = openAs(QStringLiteral("1004"), QStringLiteral("报销单审批"));
    ASSERT_TRUE(desk);
    platform::FlexGrid *g = gridWithHeader(desk, 11, QStringLiteral("报销金额"));
    ASSERT_TRUE(g) << desk->objectName().toStdString() << " " << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_GE(g->Rows(), 2);
    ASSERT_EQ(g->TextMatrix(0, 9), QStringLiteral("摘要"));
    const QFontMetrics fm(g->font());
    // The summary holds at least ten Chinese characters.
    EXPECT_GE(platform::TwipsToPixelsX(g->ColWidth(9)), fm.horizontalAdvance(QStringLiteral("一二三四五六七八九十")));
    for (int r = 1; r < g->Rows(); ++r)
        EXPECT_LE(fm.horizontalAdvance(g->TextMatrix(r, 11)), platform::TwipsToPixelsX(g->ColWidth(11)))
            << g->TextMatrix(r, 11).toStdString();
    // Everything up to 操作 without scrolling.
    EXPECT_LE(usedWidth(g), platform::PixelsToTwipsX(g->viewport()->width()));
}

// 陈志强 (1004) holds his main post 物业运营部经理, where the demo's claims
// and adjustment sheets wait, and the part-time 丽景湾服务中心经理, where none
// does. The login lists the posts in the order the database returns them:
// where the rows of the assignments, the posts, the departments or their
// kinds lie, whichever the server's plan reads first, and on PostgreSQL
// the plan and the places change with the tables' history (places the
// server's cleanup freed, on any page). With the rows of both posts
// written again, one after the other, in each order, the sessions of these
// tests are the main post's, and its claims and sheets are listed.
TEST_F(OpeningSizeTest, TheMainPostsWorklistsWhicheverOrderThePostsAreListedIn)
{
    using budgets::gui::frm预算调整单审批;
    const auto firstListed = [this] {
        const QList<common::PostChoice> listed = common::CurrentPostChoices(d, QStringLiteral("1004"));
        return listed.size() == 2 ? listed[0].postNo : QString();
    };
    struct Post {
        const char *code, *dept, *deptCategory;
    };
    const Post mainPost{"P021", "1008", "02"}, partTime{"P030", "100803", "03"};
    // 1004's assignment to `post` written again (under a new number).
    const auto writeAssignmentAgain = [this](const char *post) {
        const qint64 id = d.scalar(QStringLiteral("SELECT ID FROM 岗位员工new WHERE 员工代号 = ? AND 岗位代号 = ?"),
                                   {QStringLiteral("1004"), QString::fromLatin1(post)})
                              .toLongLong();
        d.exec(QStringLiteral("INSERT INTO 岗位员工new (岗位代号, 员工代号, 入岗日期, 离岗日期, 主要岗位)"
                              " SELECT 岗位代号, 员工代号, 入岗日期, 离岗日期, 主要岗位 FROM 岗位员工new WHERE ID = ?"),
               {id});
        d.exec(QStringLiteral("DELETE FROM 岗位员工new WHERE ID = ?"), {id});
    };
    // The rows of `table` whose `key` is each of `keys` written again, in
    // that order.
    const auto writeAgain = [this](const QString &table, const QString &key, const QVariantList &keys) {
        d.exec(QStringLiteral("CREATE TEMP TABLE rows_written_again AS SELECT * FROM %1 WHERE %2 IN (?, ?)").arg(table, key), keys);
        d.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (?, ?)").arg(table, key), keys);
        for (const QVariant &v : keys)
            d.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM rows_written_again WHERE %2 = ?").arg(table, key), {v});
        d.exec(QStringLiteral("DROP TABLE rows_written_again"));
    };
    for (const auto &order : {std::pair{partTime, mainPost}, std::pair{mainPost, partTime}}) {
        // Named, not bound: the writes below take them into a lambda.
        const auto &first = order.first;
        const auto &second = order.second;
        SCOPED_TRACE(std::string(first.code) + " written before " + second.code);
        // Written in one go, two rows lie side by side, unless the first
        // filled its page: then once more.
        for (int i = 0; firstListed() != QString::fromLatin1(first.code); ++i) {
            ASSERT_LT(i, 20) << "the posts as they are listed follow where their rows lie";
            d.transaction([&] {
                writeAssignmentAgain(first.code);
                writeAssignmentAgain(second.code);
                writeAgain(QStringLiteral("岗位信息new"), QStringLiteral("岗位代号"),
                           {QString::fromLatin1(first.code), QString::fromLatin1(second.code)});
                writeAgain(QStringLiteral("职能部门new"), QStringLiteral("职能部门编号"),
                           {QString::fromLatin1(first.dept), QString::fromLatin1(second.dept)});
                writeAgain(QStringLiteral("职能部门类别"), QStringLiteral("部门类别代号"),
                           {QString::fromLatin1(first.deptCategory), QString::fromLatin1(second.deptCategory)});
            });
        }

        auto *desk = dynamic_cast<expenses::approval::gui::Frm报销审批处理 *>(openAs(QStringLiteral("1004"), QStringLiteral("报销单审批")));
        ASSERT_TRUE(desk);
        EXPECT_EQ(SessionPostNo, QStringLiteral("P021"));
        platform::FlexGrid *g = gridWithHeader(desk, 11, QStringLiteral("报销金额"));
        ASSERT_TRUE(g);
        EXPECT_GE(g->Rows(), 2) << "the claims waiting for 物业运营部经理";
        s.end();

        auto *sheets = dynamic_cast<frm预算调整单审批 *>(openAs(QStringLiteral("1004"), QStringLiteral("预算调整审批")));
        ASSERT_TRUE(sheets);
        EXPECT_EQ(SessionPostNo, QStringLiteral("P021"));
        EXPECT_GT(sheets->List1->count(), 0) << "the sheets waiting for 物业运营部经理";
        s.end();
    }
}

} // namespace

namespace {

QAbstractButton *buttonCaptioned(QWidget *screen, const QString &caption)
{
    for (auto *b : screen->findChildren<QAbstractButton *>())
        if (b->text() == caption && b->isVisibleTo(screen))
            return b;
    return nullptr;
}

TEST_F(OpeningSizeTest, CompanyFileUploadShowsTheNumberWhole)
{
    QWidget *w = openAs(QStringLiteral("1003"), QStringLiteral("公司文件上传"));
    ASSERT_TRUE(w);
    QAbstractButton *query = buttonCaptioned(w, QStringLiteral("查询"));
    ASSERT_TRUE(query);
    query->click();
    QApplication::processEvents();
    auto *list = w->findChild<QTableView *>();
    ASSERT_TRUE(list);
    ASSERT_GT(list->model()->rowCount(), 0);
    const QFontMetrics fm(list->font());
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        const QString number = list->model()->index(r, 1).data().toString();
        EXPECT_LE(fm.horizontalAdvance(number) + 8, list->columnWidth(1)) << number.toStdString();
    }
}

} // namespace

namespace {

TEST_F(OpeningSizeTest, CompanyFileViewerFillsTheMainWindow)
{
    ASSERT_TRUE(s.login(QStringLiteral("1012")));
    QWidget *viewer = platform::ShowRegisteredWindow(QStringLiteral("Frm公司文件浏览"), {});
    QApplication::processEvents();
    ASSERT_TRUE(viewer);
    auto *sub = qobject_cast<QMdiSubWindow *>(viewer->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_LE(sub->height(), s.mdi()->viewport()->height());
    auto *title = viewer->findChild<QLabel *>();
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->wordWrap());
}

} // namespace

namespace {

TEST_F(OpeningSizeTest, DraftingWindowShowsItsBodyEditor)
{
    ASSERT_TRUE(s.login(QStringLiteral("1012")));
    QWidget *w = s.openByName(QStringLiteral("frmXZ文件草稿箱New"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(s.mdi()->isAncestorOf(w));
    auto *drafting = dynamic_cast<documents::drafting::gui::frmXZ文件草稿箱New *>(w);
    ASSERT_TRUE(drafting);
    QTreeWidget *kinds = drafting->TreeView2;
    // The first kind whose body is rich text (its editor with the bar).
    QTreeWidgetItem *kind = nullptr;
    for (QTreeWidgetItemIterator it(kinds); *it && !kind; ++it)
        if ((*it)->childCount() == 0)
            kind = *it;
    ASSERT_TRUE(kind);
    drafting->选择文件类型(kind);
    QApplication::processEvents();
    auto *column = w->findChild<QScrollArea *>(QStringLiteral("rightColumn"));
    ASSERT_TRUE(column);
    // The rich-text editor, or the page of an HTML body.
    QWidget *body = nullptr;
    for (QWidget *c : w->findChildren<QWidget *>())
        if ((dynamic_cast<platform::RichTextBox *>(c) || c->inherits("platform::WebBodyView")) && c->isVisibleTo(w))
            body = c;
    ASSERT_TRUE(body) << "no body shown " << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_GE(body->height(), 200);
    // Scrolled to, the whole body fits in the column's view.
    QApplication::processEvents();
    column->verticalScrollBar()->setValue(body->mapTo(column->widget(), QPoint(0, 0)).y());
    QApplication::processEvents();
    const QRect shown = QRect(body->mapTo(column->viewport(), QPoint(0, 0)), body->size());
    EXPECT_TRUE(column->viewport()->rect().intersects(shown));
    EXPECT_GE(column->viewport()->rect().intersected(shown).height(), 200);
}

} // namespace

namespace {

// What of `screen` a user cannot reach: its window past either edge of the
// main window's area (a 1024-wide screen), or a button or box of it past
// its window's edges (one in a list or a column that scrolls is reached by
// its scroll).
QStringList OutOfReach(QWidget *screen, QMdiArea *area)
{
    QStringList out;
    auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
    if (!sub || sub->mdiArea() != area)
        return out;
    const QRect room = area->viewport()->rect();
    const QRect at = sub->geometry();
    if (at.left() < room.left() || at.right() > room.right() || at.top() < room.top())
        out << QStringLiteral("the window at x %1–%2, y %3 in an area of %4×%5")
                   .arg(at.left()).arg(at.right()).arg(at.top()).arg(room.width()).arg(room.height());
    const QRect inner = screen->rect();
    for (QWidget *w : screen->findChildren<QWidget *>()) {
        if (!(qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
              || qobject_cast<QAbstractSpinBox *>(w))
            || !w->isVisible() || w->isWindow())
            continue;
        // A control of a list, a scrolled column, or a page the user drags
        // about inside a smaller view (placed by its own position, no
        // layout) is reached by scrolling or dragging.
        bool scrolled = false;
        for (QWidget *p = w->parentWidget(); p && p != screen && !scrolled; p = p->parentWidget())
            scrolled = qobject_cast<QAbstractScrollArea *>(p) || qobject_cast<QComboBox *>(p)
                       || qobject_cast<QAbstractSpinBox *>(p) || p->inherits("QCalendarWidget")
                       || (p->parentWidget() && !p->parentWidget()->layout()
                           && !p->parentWidget()->rect().contains(p->geometry()));
        if (scrolled)
            continue;
        const QRect r(w->mapTo(screen, QPoint(0, 0)), w->size());
        if (!inner.contains(r))
            out << QStringLiteral("%1 at x %2–%3, y %4–%5 past its window's %6×%7")
                       .arg(testsupport::NameOf(w))
                       .arg(r.left()).arg(r.right()).arg(r.top()).arg(r.bottom())
                       .arg(inner.width()).arg(inner.height());
    }
    return out;
}

// Opens every screen and window as a user opens it at its opening size, in
// the program's locale and in C, as the posts that between them see the
// demo's sheets, claims, documents and rounds, and gives `cutOf` each one
// settled: what it returns is what the screen shows cut.
void OpeningSizeTest::everyScreen(const std::function<QStringList(QWidget *)> &cutOf, const QStringList &users,
                                  const QList<QLocale> &locales, bool sheets)
{
    const QLocale before;
    // What the screen shows cut once settled: a chain of layouts (a box,
    // its column, the column's splitter) may still be settling on a busy
    // machine; a cut that lasts is one a user sees.
    const auto settledCut = [&cutOf](QWidget *screen) {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QStringList cut = cutOf(screen);
        for (int i = 0; i < 10 && !cut.isEmpty(); ++i) {
            QTest::qWait(20);
            cut = cutOf(screen);
        }
        return cut;
    };
    QStringList sheetsSeen;
    for (const QLocale &locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        for (const QString &job : users) {
            ASSERT_TRUE(s.login(job));
            int opened = 0;
            for (const QString &name : allScreenNames()) {
                QWidget *screen = openAsAUserDoes(s, name);
                if (!screen || !screen->isVisible())
                    continue;
                ++opened;
                const QStringList cut = settledCut(screen);
                EXPECT_TRUE(cut.isEmpty()) << job.toStdString() << " " << name.toStdString() << ": "
                                           << cut.join(QStringLiteral("; ")).toStdString();
                if (sheets)
                    eachSheetInside(screen, [&](const QString &sheet) {
                        sheetsSeen << name + QStringLiteral(": ") + sheet;
                        const QStringList cut = settledCut(screen);
                        EXPECT_TRUE(cut.isEmpty()) << job.toStdString() << " " << name.toStdString() << ", "
                                                   << sheet.toStdString() << ": " << cut.join(QStringLiteral("; ")).toStdString();
                    });
                QPointer<QWidget> shown = screen;
                s.mdi()->closeAllSubWindows();
                if (shown && shown->isWindow())
                    shown->close();
                QApplication::processEvents();
            }
            EXPECT_GT(opened, 40) << job.toStdString();
            s.end();
        }
    }
    QLocale::setDefault(before);
    if (sheets) {
        // The sheets of 费用分摊 and the claims opened inside their windows
        // (报销单审批's claims and 预算调整审批's sheets where any waits).
        for (const char *window : {"frm费用分摊: sheet", "frm报销单处理: the claim listed", "frm报销单处理: a new claim"})
            EXPECT_FALSE(sheetsSeen.filter(QString::fromUtf8(window)).isEmpty()) << window << " in "
                                                                                << sheetsSeen.join(u'|').toStdString();
    }
}

void OpeningSizeTest::eachSheetInside(QWidget *screen, const std::function<void(const QString &)> &look)
{
    using budgets::gui::frm预算调整单审批;
    using expenses::allocation::gui::frm费用分摊;
    using expenses::approval::gui::Frm报销审批处理;
    using expenses::gui::frm报销单处理;
    if (auto *a = dynamic_cast<frm费用分摊 *>(screen)) {
        if (!a->Check1->isChecked())
            a->Check1->click(); // 显示所有单据
        QApplication::processEvents();
        for (int row = 1; row < a->MSFlexGrid5->Rows(); ++row) {
            a->MSFlexGrid5->setRow(row);
            Q_EMIT a->MSFlexGrid5->DblClick(row, 1);
            look(QStringLiteral("sheet ") + a->MSFlexGrid5->TextMatrix(row, 1));
        }
    } else if (auto *c = dynamic_cast<frm报销单处理 *>(screen)) {
        // A claim of the lists under approval and paid, by its 查看, and a
        // new claim paid by bank transfer.
        for (const int list : {21, 29}) {
            c->Label1[list]->click();
            QApplication::processEvents();
            platform::FlexGrid *g = c->MSFlexGrid1;
            if (g->Rows() < 2)
                continue;
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->cellRectPixels(1, 9).center()));
            look(QStringLiteral("the claim listed first under ") + c->Label1[list]->text());
        }
        c->Label1[31]->click(); // 新建
        QApplication::processEvents();
        QTest::mouseClick(c->Option3[1], Qt::LeftButton);
        look(QStringLiteral("a new claim paid by transfer"));
    } else if (auto *q = dynamic_cast<Frm报销审批处理 *>(screen)) {
        for (int row = 1; row < q->MSFlexGrid2->Rows() && row <= 3; ++row) {
            q->MSFlexGrid2->setRow(row);
            Q_EMIT q->MSFlexGrid2->DblClick(row, 1);
            look(QStringLiteral("the claim waiting in row %1").arg(row));
            if (!q->MSFlexGrid2->isVisible())
                break;
        }
    } else if (auto *b = dynamic_cast<frm预算调整单审批 *>(screen)) {
        for (int i = 0; i < b->List1->count(); ++i) {
            QListWidgetItem *item = b->List1->item(i);
            b->List1->scrollToItem(item);
            QTest::mouseClick(b->List1->viewport(), Qt::LeftButton, {}, b->List1->visualItemRect(item).center());
            look(QStringLiteral("sheet ") + item->text());
        }
    }
}

// Every screen shows each number, amount, date and chosen entry of its
// boxes whole, and each value of its grids.
TEST_F(OpeningSizeTest, EveryScreenShowsItsValuesWhole)
{
    everyScreen([this](QWidget *screen) {
        return testsupport::CutValues(screen) + testsupport::CutCells(screen) + testsupport::CaptionsOverBoxes(screen)
               + testsupport::OverdrawnBoxes(screen) + testsupport::MisreadUserCaptions(screen) + OutOfReach(screen, s.mdi());
    });
}

// Every amount the demo stores made the program's widest, "-99,999,999.99",
// and every time of day with one made "hh:58:58" (two-digit minutes and
// seconds), in every table, read from the database's own catalog.
void WriteWidestValues(db::Db &d)
{
    const bool lite = d.engine() == db::Engine::SQLite;
    const db::Rows columns = lite
        ? d.query(QStringLiteral("SELECT m.name AS t, p.name AS c, lower(p.type) AS ty FROM sqlite_master m, "
                                 "pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%'"))
        : d.query(QStringLiteral("SELECT table_name AS t, column_name AS c, CASE WHEN data_type = 'numeric' AND "
                                 "numeric_scale = 4 THEN 'numeric' WHEN data_type LIKE 'timestamp%' THEN 'datetime' "
                                 "ELSE data_type END AS ty FROM information_schema.columns WHERE table_schema = "
                                 "current_schema() AND table_name IN (SELECT table_name FROM information_schema.tables "
                                 "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE')"));
    const QVariant amount = QVariant::fromValue(Money::fromCents(-9999999999));
    for (const db::Row &col : columns) {
        const QString t = QLatin1Char('"') + col.str(QStringLiteral("t")) + QLatin1Char('"');
        const QString c = QLatin1Char('"') + col.str(QStringLiteral("c")) + QLatin1Char('"');
        const QString type = col.str(QStringLiteral("ty"));
        if (type == QLatin1String("numeric"))
            d.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 <> 0").arg(t, c), {amount});
        else if (type == QLatin1String("datetime"))
            d.exec(lite ? QStringLiteral("UPDATE %1 SET %2 = substr(%2, 1, 14) || '58:58' WHERE length(%2) >= 19 "
                                         "AND substr(%2, 12, 8) <> '00:00:00'").arg(t, c)
                        : QStringLiteral("UPDATE %1 SET %2 = date_trunc('hour', %2) + interval '58 minutes 58 seconds' "
                                         "WHERE %2 <> date_trunc('day', %2)").arg(t, c));
    }
}

// The widest amounts and times in the demo's rows: every grid shows them whole.
TEST_F(OpeningSizeTest, EveryGridShowsTheWidestValuesWhole)
{
    WriteWidestValues(d);
    everyScreen([](QWidget *screen) { return testsupport::CutCells(screen); });
}

// The stored text columns a user fills, with the length each declares (0: a
// text that declares none), read from the database's own catalog: every
// text column holding a value in the demo, but for
// - the codes: columns whose every value is one word of ASCII letters,
//   digits and marks, or a date or time written out (keys, job, department
//   and post numbers, the sheets' serial numbers, passwords, a picture's
//   data): a job number is what a user logs in with, and a code joins its
//   rows to other tables' in columns of other declared lengths;
// - the program's own texts: columns whose every value is a literal of the
//   program's source (outside the demo's own rows, its *demo* files):
//   states, kinds, ways of payment, the fixed choices the program writes
//   and compares with; such a value among a user's (a "无") is kept too;
// - the statements, fields and formats a report runs or reads, and the keys
//   of settings and layouts, which no user types.
struct TextColumn {
    QString table, column;
    int declared = 0;
    // Its stored values that are codes or the program's own texts (a "无"
    // among names): they are left as they are.
    QVariantList kept;
};

// Every string literal of the program's source but the demo's rows.
const QSet<QString> &ProgramTexts()
{
    static const QSet<QString> texts = [] {
        QSet<QString> found;
        static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
        QDirIterator it(QStringLiteral(TAVRIN_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).fileName().contains(QLatin1String("demo")))
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(f.readAll());
            for (auto m = literal.globalMatch(source); m.hasNext();)
                found.insert(m.next().captured(1));
        }
        return found;
    }();
    return texts;
}

std::vector<TextColumn> TextColumnsUsersFill(db::Db &d)
{
    const bool lite = d.engine() == db::Engine::SQLite;
    const db::Rows columns = lite
        ? d.query(QStringLiteral("SELECT m.name AS t, p.name AS c, lower(p.type) AS ty FROM sqlite_master m, "
                                 "pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%'"))
        : d.query(QStringLiteral("SELECT table_name AS t, column_name AS c, CASE WHEN data_type = 'text' THEN 'text' "
                                 "WHEN data_type IN ('character varying', 'character') THEN 'varchar(' || "
                                 "character_maximum_length || ')' ELSE data_type END AS ty FROM information_schema.columns "
                                 "WHERE table_schema = current_schema() AND table_name IN (SELECT table_name FROM "
                                 "information_schema.tables WHERE table_schema = current_schema() AND table_type = 'BASE TABLE')"));
    static const QRegularExpression text(QStringLiteral("^(?:n?varchar|n?char|text)(?:\\((\\d+)\\))?$"));
    static const QRegularExpression code(QStringLiteral("^[!-~]*$|^\\d{4}-?\\d\\d-?\\d\\d([ T]\\d\\d:\\d\\d(:\\d\\d)?)?$"));
    static const QRegularExpression statement(QStringLiteral("^\\s*(select|where|group by|order by)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QSet<QString> &program = ProgramTexts();
    std::vector<TextColumn> found;
    for (const db::Row &col : columns) {
        const QString t = col.str(QStringLiteral("t")), c = col.str(QStringLiteral("c"));
        const QRegularExpressionMatch type = text.match(col.str(QStringLiteral("ty")).trimmed().toLower());
        if (!type.hasMatch() || c == QLatin1String("窗体名称") || c == QLatin1String("FormatString")
            || (c == QLatin1String("名称") && (t == QLatin1String("系统设置表") || t == QLatin1String("自定义打印格式详细")))
            || (t == QLatin1String("SystemSetup") && c == QLatin1String("Code")))
            continue;
        const QString qc = QLatin1Char('"') + c + QLatin1Char('"');
        bool users = false, statements = false;
        QVariantList kept;
        for (const db::Row &v : d.query(QStringLiteral("SELECT DISTINCT %1 AS v FROM \"%2\" WHERE %1 IS NOT NULL AND %1 <> ''")
                                            .arg(qc, t))) {
            const QString value = v.str(QStringLiteral("v"));
            statements = statements || statement.match(value).hasMatch();
            if (code.match(value).hasMatch() || program.contains(value))
                kept << value;
            else
                users = true;
        }
        if (users && !statements)
            found.push_back({t, c, type.captured(1).toInt(), kept});
    }
    return found;
}

// The kinds of text a long value is made of: a company's or a bank's full
// Chinese name, a Latin name heavy in 'W's, or digits (an account's).
enum class ValueKind { Chinese, Wide, Digits };

const char *KindName(ValueKind k)
{
    return k == ValueKind::Chinese ? "Chinese" : k == ValueKind::Wide ? "W" : "Digits";
}

// Every text a user fills made `length` characters long (0: as long as its
// column declares, 100 where it declares none) by going on in `kind`'s
// text, each the same for the same stored text, so that the rows naming it
// in other tables still match it. Values already as long are kept.
void WriteLongValues(db::Db &d, int length, ValueKind kind)
{
    const QString chinese = QStringLiteral("深圳市某某物业管理有限公司城南分公司中国工商银行股份有限公司深圳高新技术园支行").repeated(10);
    const QString wide = QStringLiteral("WWM Wuhan Wanwei W&W Property Management Works West Wing WMW ").repeated(10);
    const QString digits = QStringLiteral("62220210011234567890").repeated(20);
    const QString &more = kind == ValueKind::Chinese ? chinese : kind == ValueKind::Wide ? wide : digits;
    const std::vector<TextColumn> columns = TextColumnsUsersFill(d);
    ASSERT_GT(columns.size(), 200u);
    for (const TextColumn &col : columns) {
        const int declared = col.declared > 0 ? col.declared : 100;
        const int n = length > 0 ? qMin(length, declared) : declared;
        const QString t = QLatin1Char('"') + col.table + QLatin1Char('"');
        const QString c = QLatin1Char('"') + col.column + QLatin1Char('"');
        QVariantList bound{more, n, n};
        QStringList keep;
        for (const QVariant &v : col.kept) {
            bound << v;
            keep << QStringLiteral("?");
        }
        d.exec(QStringLiteral("UPDATE %1 SET %2 = %2 || substr(CAST(? AS TEXT), 1, CAST(? AS INTEGER) - length(%2)) "
                              "WHERE %2 IS NOT NULL AND %2 <> '' AND length(%2) < CAST(? AS INTEGER)%3")
                   .arg(t, c, keep.isEmpty() ? QString() : QStringLiteral(" AND %1 NOT IN (%2)").arg(c, keep.join(u','))),
               bound);
    }
}

// Every screen, and every sheet a window opens inside itself, with every
// text a user fills as long as offices write them (a branch's or a bank's
// full name, a department's of 21 characters, a scheme's of 50) and as long
// as their columns allow, in Chinese, in Latin letters heavy in 'W's and in
// digits, as the four posts that between them open every screen: each
// window lies within the main window's area with every button and box in
// reach, each box shows its value whole (or, where its window holds no
// wider box, its start with the whole on hover; an amount, a count or a
// date always whole), nothing is drawn over a box's text, and the user's
// name, department and post read whole wherever their bar or greeting has
// room (elided only where the whole row cannot hold them, the whole on
// hover, never beside a blank panel or spare room). Each length
// is opened once in each locale, the kinds of text spread over them.
struct LongValues {
    int length; // 0: each column's declared length
    ValueKind kind;
    bool programLocale; // else C
};

class LongNamesTest : public OpeningSizeTest, public ::testing::WithParamInterface<LongValues> {};

TEST_P(LongNamesTest, EveryScreenLiesWithinTheScreenWithItsBoxesWhole)
{
    WriteLongValues(d, GetParam().length, GetParam().kind);
    everyScreen(
        [this](QWidget *screen) {
            return testsupport::CutValues(screen, true) + testsupport::CaptionsOverBoxes(screen)
                   + testsupport::OverdrawnBoxes(screen) + testsupport::MisreadUserCaptions(screen)
                   + OutOfReach(screen, s.mdi());
        },
        {QStringLiteral("1003"), QStringLiteral("1014"), QStringLiteral("1004"), QStringLiteral("1012")},
        {GetParam().programLocale ? platform::ProgramLocale() : QLocale::c()}, true);
}

using testsupport::DrawnTexts;

// A scheme's name as long as its column allows (200 characters) in the
// windows that choose a scheme: each lies within the main window's area,
// and its scheme box draws the name's start and an ellipsis within its
// width, the whole name shown where the pointer rests on it.
TEST_F(OpeningSizeTest, ASchemeNameLongerThanItsWindowHoldsShowsItsStartAndTheWholeOnHover)
{
    WriteLongValues(d, 0, ValueKind::Chinese);
    ASSERT_TRUE(s.login(QStringLiteral("1003")));
    for (const QString &name : {QStringLiteral("frm考评结果察看"), QStringLiteral("frm考评结果排序"), QStringLiteral("frm考评平均分统计")}) {
        SCOPED_TRACE(name.toStdString());
        QWidget *w = openAsAUserDoes(s, name);
        ASSERT_TRUE(w && w->isVisible());
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(OutOfReach(w, s.mdi()).join(QStringLiteral("; ")).toStdString(), "");
        // The scheme box: the visible box listing the longest entry, which
        // the user picks.
        QComboBox *scheme = nullptr;
        int entry = -1;
        for (QComboBox *c : w->findChildren<QComboBox *>())
            for (int i = 0; c->isVisible() && i < c->count(); ++i)
                if (!scheme || c->itemText(i).size() > scheme->itemText(entry).size()) {
                    scheme = c;
                    entry = i;
                }
        ASSERT_TRUE(scheme);
        scheme->setCurrentIndex(entry);
        Q_EMIT scheme->activated(entry);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(OutOfReach(w, s.mdi()).join(QStringLiteral("; ")).toStdString(), "") << "with the scheme chosen";
        const QString text = scheme->currentText();
        ASSERT_GE(text.size(), 200);
        const int room = testsupport::ShownChoiceWidth(scheme);
        ASSERT_GT(scheme->fontMetrics().horizontalAdvance(text), room) << "a 200-character name fits no box of a 1024-wide screen";
        DrawnTexts drawn(scheme);
        scheme->render(&drawn);
        // One line, drawn in runs of one script each.
        const QString shown = drawn.texts().join(QString());
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(text.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_LE(scheme->fontMetrics().horizontalAdvance(shown), room + 2);
        EXPECT_TRUE(testsupport::ShowsWholeOnHover(scheme, text));
        s.mdi()->closeAllSubWindows();
        QApplication::processEvents();
    }
    s.end();
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongNamesTest,
                         ::testing::Values(LongValues{21, ValueKind::Chinese, true}, LongValues{21, ValueKind::Wide, false},
                                           LongValues{30, ValueKind::Wide, true}, LongValues{30, ValueKind::Digits, false},
                                           LongValues{40, ValueKind::Chinese, true}, LongValues{40, ValueKind::Wide, false},
                                           LongValues{50, ValueKind::Digits, true}, LongValues{50, ValueKind::Chinese, false},
                                           LongValues{0, ValueKind::Chinese, true}, LongValues{0, ValueKind::Wide, false}),
                         [](const ::testing::TestParamInfo<LongValues> &i) {
                             const LongValues &v = i.param;
                             return (v.length > 0 ? std::to_string(v.length) + "Characters" : std::string("DeclaredLength")) + "_"
                                    + KindName(v.kind) + (v.programLocale ? "_zh_CN" : "_C");
                         });

} // namespace

namespace {

// The grids a user fills past the opening: a claim's lines, a queried
// claim's voucher and approval steps, every list of the desk; each shows its
// values whole with the demo's own rows and with the widest amounts and
// times written into them, in both locales.
TEST_F(OpeningSizeTest, GridsFilledByTheUserShowTheirValuesWhole)
{
    using expenses::gui::frm报销单处理;
    const auto claims = [](QWidget *w) { return static_cast<frm报销单处理 *>(w); };
    struct Case {
        const char *job, *item;
        std::function<void(QWidget *)> act; // what the user does before the grids are read
    };
    const Case cases[] = {
        // A claim under approval opened by its 查看: its lines.
        {"1012", "报销单填报",
         [claims](QWidget *w) {
             claims(w)->Label1[21]->click(); // 审批中
             QApplication::processEvents();
             platform::FlexGrid *g = claims(w)->MSFlexGrid1;
             ASSERT_GT(g->Rows(), 1) << "no claim listed";
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->cellRectPixels(1, 9).center()));
             QApplication::processEvents();
             ASSERT_GT(claims(w)->MSFlexGrid5->Rows(), 1) << "no line shown";
         }},
        // Every claim the query finds, one after the other: its voucher and
        // its approval steps.
        {"1004", "报销审批查询",
         [this](QWidget *w) {
             auto *q = static_cast<expenses::approval::gui::Frm报销审批查询 *>(w);
             q->Combo1->setCurrentText(QStringLiteral("全部"));
             q->Combo2->setCurrentText(QStringLiteral("全部"));
             int found = 0;
             for (const db::Row &dept : d.query(QStringLiteral("SELECT DISTINCT 部门代号 FROM 报销单表"))) {
                 const QString code = dept.str(QStringLiteral("部门代号"));
                 q->chooseDepartment(code, code + QStringLiteral(" 部门"));
                 QApplication::processEvents();
                 for (int row = 0; row < q->ListView1->topLevelItemCount(); ++row, ++found) {
                     q->ListView1->setCurrentIndex(q->ListView1->claims()->index(row, 0));
                     QApplication::processEvents();
                     const QStringList cut = testsupport::CutCells(w);
                     EXPECT_TRUE(cut.isEmpty()) << code.toStdString() << " claim " << row << ": "
                                                << cut.join(QStringLiteral("; ")).toStdString();
                 }
             }
             EXPECT_GT(found, 0) << "no claim found";
         }},
    };
    const QLocale before;
    for (const bool widest : {false, true}) {
        if (widest)
            WriteWidestValues(d);
        for (const QLocale &locale : {platform::ProgramLocale(), QLocale::c()}) {
            QLocale::setDefault(locale);
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(c.item) + (widest ? ", widest values, " : ", demo values, ")
                             + locale.name().toStdString());
                QWidget *w = openAs(QString::fromLatin1(c.job), QString::fromUtf8(c.item));
                ASSERT_TRUE(w);
                c.act(w);
                const QStringList cut = testsupport::CutCells(w);
                EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
                s.end();
            }
            // Every list of the desk, each on its first page.
            auto *desk = dynamic_cast<documents::desk::frmXZTavrin *>(openAs(QStringLiteral("1005"), QStringLiteral("办公")));
            ASSERT_TRUE(desk);
            for (int list = 0; list < documents::desk::kDeskListCount; ++list) {
                desk->showListPage(documents::desk::DeskList(list), 1);
                QApplication::processEvents();
                const QStringList cut = testsupport::CutCells(desk);
                EXPECT_TRUE(cut.isEmpty()) << "desk list " << list << (widest ? " (widest) " : " ") << locale.name().toStdString()
                                           << ": " << cut.join(QStringLiteral("; ")).toStdString();
            }
            s.end();
        }
    }
    QLocale::setDefault(before);
}

} // namespace

namespace {

// 费用分摊 shows each of the demo's sheets, the largest among them, with its
// totals, amounts, dates and choices whole, in both locales.
TEST_F(OpeningSizeTest, AllocationSheetsShowTheirTotalsWhole)
{
    using expenses::allocation::gui::frm费用分摊;
    const QLocale before;
    for (const QLocale &locale : {platform::ProgramLocale(), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        auto *w = dynamic_cast<frm费用分摊 *>(openAs(QStringLiteral("1014"), QStringLiteral("费用分摊")));
        ASSERT_TRUE(w);
        w->Check1->click(); // every sheet, whatever its state
        QApplication::processEvents();
        ASSERT_GE(w->MSFlexGrid5->Rows(), 3);
        QStringList totals;
        for (int row = 1; row < w->MSFlexGrid5->Rows(); ++row) {
            w->MSFlexGrid5->setRow(row);
            Q_EMIT w->MSFlexGrid5->DblClick(row, 1);
            QApplication::processEvents();
            totals << w->Text3->text();
            const QStringList cut = testsupport::CutValues(w) + testsupport::CaptionsOverBoxes(w);
            EXPECT_TRUE(cut.isEmpty()) << w->Label3->text().toStdString() << ": " << cut.join(QStringLiteral("; ")).toStdString();
        }
        // The largest sheet was among them.
        EXPECT_TRUE(totals.contains(QStringLiteral("3600.00"))) << totals.join(u' ').toStdString();
        s.end();
    }
    QLocale::setDefault(before);
}


// 费用分摊's sheets, each opened by a double-click on the list of all, with
// every text a user fills (the issuer, the account's name, the project, the
// payee, its bank and account, the summary and the note, the departments,
// the claimant) 21, 26, 30, 40 and 50 characters long and as long as each
// column allows, in Chinese, in 'W'-heavy Latin and in digits and the three
// run together, in both locales, as every post of the four that may open it
// (its menu item enabled): every box
// lies within the window on both edges with nothing drawn over its text,
// shows its value whole or its start with the whole on hover, and the
// figures (金额, 税额, the totals) show whole.
TEST_F(OpeningSizeTest, AllocationSheetLiesWithinTheScreenAtOfficeLengths)
{
    using expenses::allocation::gui::frm费用分摊;
    const QLocale before;
    const struct {
        int length;
        ValueKind kind;
    } lengths[] = {{21, ValueKind::Chinese}, {26, ValueKind::Wide}, {30, ValueKind::Digits},
                   {40, ValueKind::Chinese}, {50, ValueKind::Wide}, {0, ValueKind::Chinese}};
    int opened = 0;
    for (const auto &n : lengths) {
        // Each length goes on from the one before: the longer values run
        // the kinds together.
        WriteLongValues(d, n.length, n.kind);
        for (const QLocale &locale : {platform::ProgramLocale(), QLocale::c()}) {
            QLocale::setDefault(locale);
            for (const char *job : {"1014", "1003", "1004", "1012"}) {
                SCOPED_TRACE(std::string(job) + " " + locale.name().toStdString() + ", "
                             + (n.length > 0 ? std::to_string(n.length) + " characters" : std::string("declared lengths")));
                auto *w = dynamic_cast<frm费用分摊 *>(openAs(QString::fromLatin1(job), QStringLiteral("费用分摊")));
                if (!w || !w->isVisible()) {
                    EXPECT_NE(std::string(job), "1014") << "1014 opens 费用分摊";
                    s.end();
                    continue;
                }
                w->Check1->click(); // 显示所有单据
                QApplication::processEvents();
                if (std::string(job) == "1014") {
                    ASSERT_GE(w->MSFlexGrid5->Rows(), 3) << "1014's department's sheets listed";
                }
                for (int row = 1; row < w->MSFlexGrid5->Rows(); ++row) {
                    w->MSFlexGrid5->setRow(row);
                    Q_EMIT w->MSFlexGrid5->DblClick(row, 1);
                    for (int i = 0; i < 3; ++i)
                        QApplication::processEvents();
                    ++opened;
                    const std::string sheet = w->Label3->text().toStdString();
                    ASSERT_TRUE(w->Picture2->isVisible()) << sheet;
                    const int longest = n.length > 0 ? n.length : 50;
                    EXPECT_GE(w->Text16->text().size(), longest) << sheet << ": the issuer made long";
                    EXPECT_GE(w->Text7->text().size(), longest) << sheet << ": the summary made long";
                    QStringList cut = testsupport::CutValues(w, true) + testsupport::CaptionsOverBoxes(w)
                                      + testsupport::OverdrawnBoxes(w) + OutOfReach(w, s.mdi());
                    // Every box of the sheet within the sheet, on both edges.
                    for (QLineEdit *box : w->Picture2->findChildren<QLineEdit *>())
                        if (box->isVisible() && box->parentWidget() != w->MSFlexGrid2
                            && !w->Picture2->rect().contains(QRect(box->mapTo(w->Picture2, QPoint(0, 0)), box->size())))
                            cut << testsupport::NameOf(box) + QStringLiteral(" past the sheet");
                    // The figures whole, never elided.
                    for (QLineEdit *figure : {w->Text15, w->Text23, w->Text21, w->Text22, w->Text4, w->Text3, w->Text13}) {
                        const QFontMetrics fm = figure->fontMetrics();
                        if (!figure->text().isEmpty()
                            && fm.horizontalAdvance(figure->text()) + platform::OverhangRoom(fm) + 1 > testsupport::ShownTextWidth(figure))
                            cut << testsupport::NameOf(figure) + QStringLiteral(" cuts \"") + figure->text() + u'"';
                    }
                    EXPECT_TRUE(cut.isEmpty()) << sheet << ": " << cut.join(QStringLiteral("; ")).toStdString();
                }
                s.end();
            }
        }
    }
    EXPECT_GT(opened, 0);
    QLocale::setDefault(before);
}

// Whether `w` lies whole within `window`'s own area.
bool inside(const QWidget *w, const QWidget *window)
{
    return window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
}

// Whether `w` lies whole inside each of its parents up to `window` (none
// cuts it at its side).
bool shownWhole(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (!p->rect().contains(QRect(w->mapTo(p, QPoint(0, 0)), w->size())))
            return false;
        if (p == window)
            return true;
    }
    return false;
}

// 预算调整审批 with the demo's sheet TZ2026-002 shown, as its approver and
// as the other posts that may open it, in both locales: the window lies
// within the main window's area, every box shows its value whole with
// nothing drawn over it, both colour legends show whole, and the other
// approvers' steps lie whole inside the window.
TEST_F(OpeningSizeTest, AdjustmentApprovalLiesWithinTheScreenWithItsSheetWhole)
{
    using budgets::gui::frm预算调整单审批;
    const QLocale before;
    // The demo's sheet, then its plan, kind, reason and writer at the
    // lengths offices write them and at the longest their columns take,
    // submitted at a time of day.
    const QString words = QStringLiteral("关于丽景湾服务中心三号楼二单元水泵更换及园区绿化养护费用追加的调整申请");
    const auto filled = [&](int length) {
        QString t;
        while (t.size() < length)
            t += words;
        return t.left(length);
    };
    struct Lengths {
        int plan, type, reason, writer;
    };
    for (const Lengths &n : {Lengths{0, 0, 0, 0}, Lengths{21, 21, 40, 26}, Lengths{50, 50, 200, 100}}) {
        if (n.plan > 0) {
            ASSERT_GT(d.exec(QStringLiteral("UPDATE 预算调整审批单 SET 预算计划编号 = ?, 类型 = ?, 事由 = ?, 制单人 = ?, 提交审批日期 = ?"
                                            " WHERE 调整单编号 = ?"),
                             {filled(n.plan), filled(n.type), filled(n.reason), filled(n.writer),
                              QDateTime(QDate(2026, 3, 5), QTime(14, 23, 11)), QStringLiteral("TZ2026-002")}),
                      0);
        }
        for (const QLocale &locale : {platform::ProgramLocale(), QLocale::c()}) {
            QLocale::setDefault(locale);
            for (const char *job : {"1004", "1003", "1014"}) {
                SCOPED_TRACE(std::string(job) + " " + locale.name().toStdString() + ", a reason of " + std::to_string(n.reason) + " characters");
                auto *w = dynamic_cast<frm预算调整单审批 *>(openAs(QString::fromLatin1(job), QStringLiteral("预算调整审批")));
                ASSERT_TRUE(w);
                bool shown = false;
                for (int i = 0; i < w->List1->count(); ++i)
                    if (w->List1->item(i)->text().startsWith(QStringLiteral("TZ2026-002"))) {
                        QListWidgetItem *item = w->List1->item(i);
                        w->List1->scrollToItem(item);
                        QTest::mouseClick(w->List1->viewport(), Qt::LeftButton, {}, w->List1->visualItemRect(item).center());
                        shown = true;
                    }
                if (QString::fromLatin1(job) == QLatin1String("1004")) {
                    ASSERT_TRUE(shown) << "TZ2026-002 waits for its approver";
                }
                for (int i = 0; i < 3; ++i)
                    QApplication::processEvents();
                if (shown) {
                    EXPECT_EQ(w->txtTZD_Number->text(), QStringLiteral("TZ2026-002"));
                    if (n.plan > 0) {
                        EXPECT_EQ(w->txtTZD_SY->text(), filled(n.reason));
                        EXPECT_EQ(w->Text4->text(), filled(n.type));
                        EXPECT_EQ(w->txtZT->text(), QStringLiteral("2026-03-05 14:23:11"));
                    }
                }
                // A value longer than the window holds shows its start, and the
                // whole where the pointer rests on it.
                const QStringList cut = testsupport::CutValues(w, n.plan > 0) + testsupport::CaptionsOverBoxes(w)
                                        + testsupport::OverdrawnBoxes(w) + OutOfReach(w, s.mdi());
                EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
                int legends = 0;
                for (QLabel *l : w->findChildren<QLabel *>())
                    if (l->text().startsWith(QStringLiteral("此颜色的行表示"))) {
                        ++legends;
                        EXPECT_TRUE(l->isVisible() && inside(l, w)) << l->text().toStdString();
                        EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
                        EXPECT_TRUE(shownWhole(l, w)) << l->text().toStdString();
                    }
                EXPECT_EQ(legends, 2);
                EXPECT_TRUE(w->isVisible());
                EXPECT_TRUE(shownWhole(w->MSFlexGrid2, w));
                s.end();
            }
        }
    }
    QLocale::setDefault(before);
}

// A button of `screen` a user can see, by its caption or its name.
QAbstractButton *visibleButton(QWidget *screen, const QString &captionOrName)
{
    for (auto *b : screen->findChildren<QAbstractButton *>())
        if ((b->text() == captionOrName || b->objectName() == captionOrName) && b->isVisible())
            return b;
    return nullptr;
}

// A panel a screen shows over its window on a button lies inside the window,
// with every control of its own whole inside the panel, at the opening size,
// when the window is made smaller or larger afterwards, maximised and made
// small again, and when it is shown in a window made small before.
TEST_F(OpeningSizeTest, FloatingPanelsLieInsideTheirWindow)
{
    using expenses::allocation::gui::frm费用分摊;
    using attendance::gui::frm员工排班及出勤情况;
    using contracts::gui::Frm合同会签;
    using expenses::approval::gui::Frm报销审批处理;
    struct Panel {
        const char *job, *item;
        std::function<void(QWidget *)> prepare; // what the user does first
        const char *button, *inner;              // by caption or name; no button: prepare shows the panel
        // The panel's own control where its caption is not the window's only one.
        std::function<QWidget *(QWidget *)> innerOf = {};
        // The window the panel is on, opened from the one the menu shows.
        std::function<QWidget *(QWidget *)> screenOf = {};
        // The panel, where it is not the parent of its inner control (a
        // list or tree dropped down on its own: the panel is its inner too).
        std::function<QWidget *(QWidget *)> panelOf = {};
    };
    using documents::drafting::gui::frmXZ文件草稿箱New;
    using expenses::gui::frm报销单处理;
    // 办公's 文件起草: a new draft.
    const auto newDraft = [](QWidget *desk) -> QWidget * {
        static_cast<documents::desk::frmXZTavrin *>(desk)->Label1_Click(42);
        QApplication::processEvents();
        return platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frmXZ文件草稿箱New"));
    };
    const auto draft = [](QWidget *w) { return static_cast<frmXZ文件草稿箱New *>(w); };
    const auto claims = [](QWidget *w) { return static_cast<frm报销单处理 *>(w); };
    // A new claim paid by `way` (现金, 银行, 支票), its payee's panel opened.
    const auto payingBy = [claims](QWidget *w, int way) {
        claims(w)->Label1[31]->click(); // 新建
        QTest::mouseClick(claims(w)->Option3[way], Qt::LeftButton);
        QTest::mouseClick(claims(w)->Command10[2], Qt::LeftButton);
    };
    // A claim of a list (by its link) opened by its 查看.
    const auto viewClaim = [claims](QWidget *w, int list) {
        claims(w)->Label1[list]->click();
        QApplication::processEvents();
        platform::FlexGrid *g = claims(w)->MSFlexGrid1;
        ASSERT_GT(g->Rows(), 1) << "no claim listed";
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->cellRectPixels(1, 9).center()));
        QApplication::processEvents();
        ASSERT_TRUE(claims(w)->Picture1->isVisible());
    };
    // A click on a cell of the month view's grid.
    const auto clickMonthCell = [](int row, int col) {
        return [row, col](QWidget *w) {
            auto *m = static_cast<frm员工排班及出勤情况 *>(w);
            ASSERT_GT(m->MSFlexGrid1->Rows(), row) << "no employee listed";
            m->MSFlexGrid1->setRow(row);
            m->MSFlexGrid1->setCol(col);
            Q_EMIT m->MSFlexGrid1->Click(row, col);
        };
    };
    using expenses::approval::gui::frm报销支付确认;
    const auto allocation = [](QWidget *w) { return static_cast<frm费用分摊 *>(w); };
    // A new sheet paid by bank transfer (its payee boxes shown).
    const auto newTransferSheet = [allocation](QWidget *w) {
        allocation(w)->Command1->click();
        QTest::mouseClick(allocation(w)->Option3[1], Qt::LeftButton);
        QApplication::processEvents();
    };
    const Panel panels[] = {
        {"1003", "文件流转情况统计", [](QWidget *) {}, "统计条件", "统计"},
        // 费用分摊's payee list and its sheet's date calendar.
        {"1014", "费用分摊", newTransferSheet, "Command11", "Command15"},
        {"1014", "费用分摊", newTransferSheet, "Command4", "", {}, {},
         [allocation](QWidget *w) -> QWidget * { return allocation(w)->MonthView1; }},
        // 报销支付确认's department tree.
        {"1015", "报销支付确认", [](QWidget *w) { static_cast<frm报销支付确认 *>(w)->Command11->click(); }, nullptr, "", {}, {},
         [](QWidget *w) -> QWidget * { return static_cast<frm报销支付确认 *>(w)->TreeView1; }},
        // A claim opened from 报销单审批's worklist, and its search panel.
        {"1004", "报销单审批",
         [](QWidget *w) {
             auto *d = static_cast<Frm报销审批处理 *>(w);
             ASSERT_GT(d->MSFlexGrid2->Rows(), 1) << "no claim waiting";
             d->MSFlexGrid2->setRow(1);
             Q_EMIT d->MSFlexGrid2->DblClick(1, 1);
         },
         nullptr, "", {}, {}, [](QWidget *w) -> QWidget * { return static_cast<Frm报销审批处理 *>(w)->Picture1; }},
        {"1004", "报销单审批", [](QWidget *w) { static_cast<Frm报销审批处理 *>(w)->clickLink(51); }, nullptr, "",
         [](QWidget *w) -> QWidget * { return static_cast<Frm报销审批处理 *>(w)->Check1; }},
        // The taxable subjects under 应税科目, of a new sheet (one under
        // approval takes no choice).
        {"1014", "费用分摊",
         [](QWidget *w) {
             auto *a = static_cast<frm费用分摊 *>(w);
             a->Command1->click();
             ASSERT_TRUE(a->Command18->isEnabled());
         },
         "Command18", "Command19"},
        // The month's punches under a name, and a day's under a day.
        {"1003", "员工排班及出勤情况", clickMonthCell(1, 3), nullptr, "",
         [](QWidget *w) -> QWidget * { return static_cast<frm员工排班及出勤情况 *>(w)->Image1_0; }},
        {"1003", "员工排班及出勤情况", clickMonthCell(1, 6), nullptr, "",
         [](QWidget *w) -> QWidget * { return static_cast<frm员工排班及出勤情况 *>(w)->Image1_2; }},
        // A day's further punches (更多) in the month's list.
        {"1003", "员工排班及出勤情况",
         [this, clickMonthCell](QWidget *w) {
             // The first employee listed punches six times on the month's first day.
             auto *m = static_cast<frm员工排班及出勤情况 *>(w);
             ASSERT_GT(m->MSFlexGrid1->Rows(), 1) << "no employee listed";
             const QDate first(m->Text1[0]->text().toInt(), m->Text1[1]->text().toInt(), 1);
             for (int i = 0; i < 6; ++i)
                 d.exec(QStringLiteral("INSERT INTO 考勤机数据 (CodeNo, 时间, 考勤机编号) VALUES (?, ?, '01')"),
                        {m->MSFlexGrid1->TextMatrix(1, 3), QDateTime(first, QTime(8 + i, 0))});
             clickMonthCell(1, 3)(w);
             platform::FlexGrid *g = m->MSFlexGrid2;
             int row = 1;
             while (row < g->Rows() && g->TextMatrix(row, 6).isEmpty())
                 ++row;
             ASSERT_LT(row, g->Rows()) << "no day with more than four punches";
             g->setTopRow(row);
             QApplication::processEvents();
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->cellRectPixels(row, 6).center()));
         },
         nullptr, "", [](QWidget *w) -> QWidget * { return static_cast<frm员工排班及出勤情况 *>(w)->Image1_1; }},
        // The department picker of the search panel.
        {"1004", "报销单审批",
         [](QWidget *w) {
             auto *d = static_cast<Frm报销审批处理 *>(w);
             d->clickLink(51); // 查询
             QTest::mouseClick(d->Check1, Qt::LeftButton);
             QTest::mouseClick(d->Command1, Qt::LeftButton);
         },
         nullptr, "", [](QWidget *w) -> QWidget * { return static_cast<Frm报销审批处理 *>(w)->Command5; }},
        // The others' decisions on a contract in its countersigning.
        {"1004", "合同会签",
         [](QWidget *w) {
             auto *c = static_cast<Frm合同会签 *>(w);
             QTreeWidgetItem *n = c->node(QStringLiteral("HHT-2025-001"));
             ASSERT_TRUE(n);
             c->TreeView1->setCurrentItem(n);
             c->TreeView1_NodeClick(n);
         },
         "他人审批情况", "", [](QWidget *w) -> QWidget * { return static_cast<Frm合同会签 *>(w)->Command27; }},
        // A new claim's payee list, by a bank transfer's payee panel; the
        // payee panel itself, and the bank card panel of a payment in cash.
        {"1012", "报销单填报",
         [claims, payingBy](QWidget *w) {
             payingBy(w, 1);
             QApplication::processEvents();
             QTest::mouseClick(claims(w)->Command11, Qt::LeftButton);
         },
         nullptr, "", [claims](QWidget *w) -> QWidget * { return claims(w)->Command15; }},
        {"1012", "报销单填报", [payingBy](QWidget *w) { payingBy(w, 1); }, nullptr, "",
         [claims](QWidget *w) -> QWidget * { return claims(w)->Command11; }},
        {"1012", "报销单填报", [payingBy](QWidget *w) { payingBy(w, 0); }, nullptr, "",
         [claims](QWidget *w) -> QWidget * { return claims(w)->Label1[48]; }},
        // A paid claim's payment, and the budget of a claim's line.
        {"1012", "报销单填报",
         [viewClaim, claims](QWidget *w) {
             viewClaim(w, 29); // 已支付
             claims(w)->Label1[38]->click(); // 支付情况
         },
         nullptr, "", [claims](QWidget *w) -> QWidget * { return claims(w)->Label1[50]; }},
        {"1012", "报销单填报",
         [viewClaim, claims](QWidget *w) {
             viewClaim(w, 21); // 审批中
             platform::FlexGrid *lines = claims(w)->MSFlexGrid5;
             QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                               lines->viewport()->mapFrom(lines, lines->cellRectPixels(1, 7).center()));
         },
         nullptr, "", [claims](QWidget *w) -> QWidget * { return claims(w)->txtMoney; }},
        // A new draft's paragraph panel, colour palette and path panels.
        {"1012", "办公", [](QWidget *) {}, "格式调整", "", [draft](QWidget *w) -> QWidget * { return draft(w)->Check4; },
         newDraft},
        {"1012", "办公",
         [draft](QWidget *w) {
             QLabel *swatch = draft(w)->formatBar->Label20;
             QTest::mouseClick(swatch, Qt::LeftButton);
         },
         nullptr, "", [draft](QWidget *w) -> QWidget * { return draft(w)->formatBar->Label19[0]; }, newDraft},
        {"1012", "办公", [draft](QWidget *w) { draft(w)->pathEditor->Label1[21]->click(); }, nullptr, "",
         [draft](QWidget *w) -> QWidget * { return draft(w)->pathEditor->Label1[26]; }, newDraft},
        {"1012", "办公", [draft](QWidget *w) { draft(w)->pathEditor->Label1[10]->click(); }, nullptr, "",
         [draft](QWidget *w) -> QWidget * { return draft(w)->pathEditor->Label1[45]; }, newDraft},
        {"1012", "办公", [draft](QWidget *w) { draft(w)->pathEditor->Label1[48]->click(); }, nullptr, "",
         [draft](QWidget *w) -> QWidget * { return draft(w)->pathEditor->Label1[52]; }, newDraft},
        // The path editor's lists dropped down in its panels: the paths of
        // the path panel and the recipients' posts.
        {"1012", "办公",
         [draft](QWidget *w) {
             draft(w)->pathEditor->Label1[21]->click();
             QApplication::processEvents();
             draft(w)->pathEditor->Picture8_5->click();
         },
         nullptr, "", {}, newDraft, [draft](QWidget *w) -> QWidget * { return draft(w)->pathEditor->List1; }},
        {"1012", "办公",
         [draft](QWidget *w) {
             draft(w)->pathEditor->Label1[48]->click();
             QApplication::processEvents();
             draft(w)->pathEditor->Picture8_9->click();
         },
         nullptr, "", {}, newDraft, [draft](QWidget *w) -> QWidget * { return draft(w)->pathEditor->TreeView6; }},
    };
    // Every control of the panel a user can see lies whole inside it (a
    // list's or tree's own parts are the list's), and the panel inside the
    // window.
    const auto whole = [](QWidget *panel, QWidget *w, const std::string &when) {
        EXPECT_TRUE(inside(panel, w)) << when;
        for (QWidget *c : panel->findChildren<QWidget *>()) {
            bool ownPart = false;
            for (QWidget *p = c->parentWidget(); p && p != panel; p = p->parentWidget())
                ownPart = ownPart || qobject_cast<QAbstractScrollArea *>(p) || qobject_cast<QAbstractSpinBox *>(p)
                          || qobject_cast<QComboBox *>(p) || qobject_cast<QCalendarWidget *>(p);
            if (ownPart || c->isWindow() || !c->isVisibleTo(panel))
                continue;
            EXPECT_TRUE(inside(c, panel)) << when << ": " << c->metaObject()->className() << ' '
                                          << c->objectName().toStdString();
        }
    };
    for (const Panel &p : panels)
        for (const bool shownSmall : {false, true}) {
            SCOPED_TRACE(std::string(p.item) + " (row " + std::to_string(&p - panels) + ")"
                         + (shownSmall ? ", shown in a window made small" : ""));
            QWidget *w = openAs(QString::fromLatin1(p.job), QString::fromUtf8(p.item));
            ASSERT_TRUE(w);
            if (p.screenOf)
                w = p.screenOf(w);
            ASSERT_TRUE(w);
            auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
            ASSERT_TRUE(sub);
            if (shownSmall) {
                sub->showNormal();
                sub->resize(300, 260);
                QApplication::processEvents();
            }
            p.prepare(w);
            QApplication::processEvents();
            if (p.button) {
                QAbstractButton *show = visibleButton(w, QString::fromUtf8(p.button));
                ASSERT_TRUE(show);
                show->click();
                QApplication::processEvents();
            }
            QWidget *panel = p.panelOf ? p.panelOf(w) : nullptr;
            QWidget *inner = p.innerOf ? p.innerOf(w) : panel ? panel : visibleButton(w, QString::fromUtf8(p.inner));
            ASSERT_TRUE(inner && inner->isVisible()) << "the panel shows no " << p.inner;
            if (!panel)
                panel = inner->parentWidget();
            const auto check = [&](const std::string &when) {
                whole(panel, w, when);
                EXPECT_TRUE(inside(inner, w)) << when;
            };
            check(shownSmall ? "shown at 300x260" : "at the opening size");
            EXPECT_TRUE(s.mdi()->viewport()->rect().contains(sub->geometry())) << "the window out of the area";
            for (const QSize size : {QSize(300, 260), QSize(900, 600)}) {
                sub->resize(size);
                QApplication::processEvents();
                check(std::to_string(size.width()) + "x" + std::to_string(size.height()));
            }
            sub->showMaximized();
            QApplication::processEvents();
            check("maximized");
            // Made small again.
            sub->showNormal();
            sub->resize(300, 260);
            QApplication::processEvents();
            check("maximized, then made 300x260");
            s.end();
        }
}

// The voucher window (a dialog of its own, over the claim window) shows its
// approval panel whole at the size it opens at and when it is made smaller
// or larger afterwards.
TEST_F(OpeningSizeTest, TheVoucherApprovalPanelLiesInsideItsDialog)
{
    using expenses::vouchers::frm财务凭证打印;
    auto *claims = dynamic_cast<expenses::gui::frm报销单处理 *>(openAs(QStringLiteral("1012"), QStringLiteral("报销单填报")));
    ASSERT_TRUE(claims);
    claims->Label1[21]->click(); // 审批中
    QApplication::processEvents();
    platform::FlexGrid *g = claims->MSFlexGrid1;
    ASSERT_GT(g->Rows(), 1) << "no claim listed";
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->cellRectPixels(1, 9).center()));
    QApplication::processEvents();
    ASSERT_TRUE(claims->Picture1->isVisible());
    bool shown = false;
    dialogs.onExec = [&](QDialog *dlg) {
        auto *voucher = dynamic_cast<frm财务凭证打印 *>(dlg);
        if (!voucher)
            return int(QDialog::Rejected);
        voucher->show();
        QApplication::processEvents();
        QTest::mouseClick(voucher->Command5, Qt::LeftButton); // 查看审批
        QApplication::processEvents();
        shown = voucher->Picture6->isVisible();
        EXPECT_TRUE(inside(voucher->Picture6, voucher)) << "at the opening size";
        EXPECT_TRUE(inside(voucher->Command6, voucher)) << "at the opening size";
        for (const QSize size : {QSize(300, 260), QSize(900, 600)}) {
            voucher->resize(size);
            QApplication::processEvents();
            EXPECT_TRUE(inside(voucher->Picture6, voucher)) << size.width() << "x" << size.height();
            EXPECT_TRUE(inside(voucher->Command6, voucher)) << size.width() << "x" << size.height();
        }
        voucher->showMaximized();
        QApplication::processEvents();
        EXPECT_TRUE(inside(voucher->Picture6, voucher)) << "maximized";
        EXPECT_TRUE(inside(voucher->Command6, voucher)) << "maximized";
        voucher->hide();
        return int(QDialog::Rejected);
    };
    claims->Label1[45]->click(); // 凭证打印
    EXPECT_TRUE(shown) << "the approval panel shown in the voucher window";
    dialogs.onExec = {};
    s.end();
}

} // namespace
