// What the program's grids and totals show as a user opens their screens
// from the menu: a column fitted to its texts shows each of the demo's texts
// whole, without an ellipsis; a claim's total line reads the same opened
// from the list and after it is saved.
#include "shell_fixture.h"
#include "screen_opening.h"

#include "app/areascreens.h"
#include "common/capitals.h"
#include "expenses/ui/claim_label.h"
#include "evaluation/results/ui/summary_window.h"
#include "expenses/ui/claim_window.h"
#include "platform/flexgrid.h"
#include "platform/programlocale.h"

#include <QHelpEvent>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <clocale>
#include <map>

namespace {

// The run names its process's locale (LC_ALL), and the C library and Qt
// took it as the program's start does: the fonts its language picks and
// its texts are the process's own, not a QLocale set over a C process.
TEST(ProcessLocaleTest, TheProcessRunsInTheLocaleItsRunNames)
{
    const QByteArray named = qgetenv("LC_ALL");
    if (named.isEmpty())
        GTEST_SKIP() << "the run names no locale";
    EXPECT_EQ(QByteArray(std::setlocale(LC_ALL, nullptr)), named) << "no such locale: the build makes zh_CN.UTF-8 from "
                                                                     "the locales package tools/setup installs";
    EXPECT_EQ(QLocale::system().name(), QString::fromLatin1(named.left(named.indexOf('.'))));
}

class ScreensAsOpenedTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::RegisterAreaScreens();
    }
    testsupport::MenuSession s;

    QWidget *openAs(const QString &job, const QString &screen)
    {
        if (!s.login(job))
            return nullptr;
        openAsAUserDoes(s, screen);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        // The screen the menu showed (the desk the login opened stays beside it).
        return platform::ScreenRegistry::instance().instanceOf(screen);
    }
};

// The grid of `screen` with the column headed `header`, and that column.
std::pair<platform::FlexGrid *, int> columnHeaded(QWidget *screen, const QString &header)
{
    for (auto *g : screen->findChildren<platform::FlexGrid *>())
        for (int c = 0; c < g->Cols(); ++c)
            if (g->FixedRows() > 0 && g->TextMatrix(0, c) == header && g->isVisibleTo(screen))
                return {g, c};
    return {nullptr, -1};
}

// The cells of the column that do not show their text whole: drawn with an
// ellipsis, or with less room than the text needs beside the style's
// margins on either side and the grid line.
QStringList cutTexts(const platform::FlexGrid *g, int col)
{
    QStringList cut;
    const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1)
                        + (g->showGrid() ? 1 : 0);
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
        const QString text = g->TextMatrix(r, col);
        if (text.isEmpty() || g->isRowHidden(r))
            continue;
        const int needs = QFontMetrics(g->cellFont(r, col)).horizontalAdvance(text);
        const int room = g->cellRectPixels(r, col).width() - margins;
        if (g->shownText(r, col) != text || needs > room)
            cut << QStringLiteral("row %1 \"%2\" shown \"%3\" (needs %4, room %5)")
                       .arg(r).arg(text, g->shownText(r, col)).arg(needs).arg(room);
    }
    return cut;
}

// The columns the screens fit to their longest text, as the users whose
// data fills them open the screens.
TEST_F(ScreensAsOpenedTest, ColumnsFittedToTheirTextsShowEveryTextWhole)
{
    const struct Case {
        const char *job, *screen, *header;
    } cases[] = {
        {"1003", "frm考评数据输入", "考评对象编号"},
        {"1003", "frm考评数据输入", "考评对象"},
        {"1004", "frm考评数据输入", "考评对象编号"},
        {"1004", "frm考评数据输入", "考评对象"},
        {"1012", "frm考评数据输入", "考评对象"},
        {"1003", "frm客观数据设置", "负责采集部门"},
        {"1003", "frm客观数据设置", "客观数据名称"},
        {"1014", "frm客观数据设置", "负责采集部门"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.job) + " " + c.screen + " " + c.header);
        QWidget *screen = openAs(QString::fromUtf8(c.job), QString::fromUtf8(c.screen));
        ASSERT_TRUE(screen && screen->isVisible());
        const auto [g, col] = columnHeaded(screen, QString::fromUtf8(c.header));
        ASSERT_TRUE(g);
        ASSERT_GT(g->Rows(), g->FixedRows()) << "the demo fills the column";
        EXPECT_EQ(cutTexts(g, col).join(QStringLiteral("; ")).toStdString(), "");
        s.end();
    }
}

// The tip a grid shows where the pointer rests on a cell: the cell's whole
// text, or empty where it shows none.
QString tipOfCell(platform::FlexGrid *g, int row, int col)
{
    const QPoint at = g->cellRectPixels(row, col).center() - g->viewport()->geometry().topLeft();
    // A tip taken away stays a moment on screen: a tip of another text is
    // shown first, and stays where the grid shows none.
    const QString other = QStringLiteral("(no tip)");
    QToolTip::showText(g->viewport()->mapToGlobal(at), other, g->viewport());
    QHelpEvent hover(QEvent::ToolTip, at, g->viewport()->mapToGlobal(at));
    QApplication::sendEvent(g->viewport(), &hover);
    const QString tip = QToolTip::isVisible() && QToolTip::text() != other ? QToolTip::text() : QString();
    QToolTip::hideText();
    return tip;
}

// The cells of `g` a user can rest the pointer on (inside its viewport),
// each cell of a merged block once.
QList<QPoint> cellsInView(const platform::FlexGrid *g)
{
    QList<QPoint> cells;
    const QRect view = g->viewport()->geometry();
    for (int r = 0; r < g->Rows(); ++r) {
        if (g->isRowHidden(r))
            continue;
        for (int c = 0; c < g->Cols(); ++c) {
            if (g->isColumnHidden(c) || g->mergedRange(r, c).topLeft() != QPoint(c, r))
                continue;
            const QRect cell = g->cellRectPixels(r, c);
            if (!cell.isEmpty() && view.contains(cell.center()))
                cells << QPoint(c, r);
        }
    }
    return cells;
}

// The cells of the visible grids of `root` whose tip is not what they
// draw: a cell drawn cut without its whole text on hover, or a cell drawn
// whole with a tip.
QStringList WrongTips(QWidget *root)
{
    QStringList wrong;
    for (auto *g : root->findChildren<platform::FlexGrid *>()) {
        if (!g->isVisibleTo(root))
            continue;
        for (const QPoint &cell : cellsInView(g)) {
            const QString text = g->TextMatrix(cell.y(), cell.x());
            if (text.isEmpty())
                continue;
            const bool cut = g->isTextCut(cell.y(), cell.x());
            const QString tip = tipOfCell(g, cell.y(), cell.x());
            if (tip != (cut ? text : QString()))
                wrong << QStringLiteral("%1 row %2 column %3 \"%4\" %5, tip \"%6\"")
                             .arg(g->objectName()).arg(cell.y()).arg(cell.x()).arg(text,
                                  cut ? QStringLiteral("drawn cut") : QStringLiteral("drawn whole"), tip);
        }
    }
    return wrong;
}

// The desk's lists keep the widths they are designed with; a department
// or post they cut reads whole where the pointer rests, as the desk opens
// for the users whose lists hold the demo's documents.
TEST_F(ScreensAsOpenedTest, DeskListsShowTheWholeOfACutDepartmentOrPostOnHover)
{
    for (const char *job : {"1004", "1003", "1005"}) {
        SCOPED_TRACE(job);
        ASSERT_TRUE(s.login(QString::fromUtf8(job)));
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QWidget *desk = platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frmXZTavrin"));
        ASSERT_TRUE(desk && desk->isVisible()) << "the login opens the desk";
        int cut = 0;
        QStringList read;
        for (auto *g : desk->findChildren<platform::FlexGrid *>()) {
            if (!g->isVisibleTo(desk) || g->FixedRows() == 0)
                continue;
            for (int c = 0; c < g->Cols(); ++c) {
                const QString header = g->TextMatrix(0, c);
                if (header != u"发件部门" && header != u"发件岗位")
                    continue;
                for (const QPoint &cell : cellsInView(g)) {
                    if (cell.x() != c || cell.y() < g->FixedRows())
                        continue;
                    const QString text = g->TextMatrix(cell.y(), c);
                    if (text.isEmpty())
                        continue;
                    const bool drawnCut = g->shownText(cell.y(), c) != text;
                    EXPECT_EQ(g->isTextCut(cell.y(), c), drawnCut) << text.toStdString();
                    EXPECT_EQ(tipOfCell(g, cell.y(), c), drawnCut ? text : QString()) << text.toStdString();
                    cut += drawnCut ? 1 : 0;
                    read << text;
                }
            }
        }
        // The demo's longer names do not fit the designed widths; the quality
        // manager's department and post (two names alike in their start)
        // reach the head of administration.
        if (QString::fromUtf8(job) == u"1004") {
            EXPECT_TRUE(read.contains(QStringLiteral("品质管理部")) && read.contains(QStringLiteral("品质管理部经理")))
                << read.join(QLatin1Char(' ')).toStdString();
        }
        EXPECT_GT(cut, 0) << read.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(WrongTips(desk).join(QStringLiteral("; ")).toStdString(), "");
        s.end();
    }
}

// The text columns of the demo's tables that hold the names of things (a
// scheme, a department, a post, an item), payees and banks, and the
// summaries and titles a user writes, read from the database's own catalog,
// with the length each declares (0: none). A setting's or a layout's key
// named 名称 and a window's name are no names a user stores.
std::vector<std::pair<QString, QString>> NamedTextColumns(db::Db &d, std::vector<int> *declared)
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
    static const QRegularExpression name(
        QStringLiteral("(名称|银行|开户行|摘要|标题|部门|岗位|对象|姓名)$|^(对方单位|出票单位|供应商|甲方$|乙方$)"));
    std::vector<std::pair<QString, QString>> found;
    for (const db::Row &col : columns) {
        const QString t = col.str(QStringLiteral("t")), c = col.str(QStringLiteral("c"));
        const QRegularExpressionMatch type = text.match(col.str(QStringLiteral("ty")).trimmed().toLower());
        if (!type.hasMatch() || !name.match(c).hasMatch() || c == QLatin1String("窗体名称")
            || (c == QLatin1String("名称") && (t == QLatin1String("系统设置表") || t == QLatin1String("自定义打印格式详细"))))
            continue;
        found.emplace_back(t, c);
        declared->push_back(type.captured(1).toInt());
    }
    return found;
}

// Every such text the demo stores made `length` characters long (0: as
// long as its column declares, 100 where it declares none) with `more`, the
// same for the same stored text; texts already as long are kept, and so are
// codes (texts of ASCII characters alone), which rows of other tables name.
void WriteLongTexts(db::Db &d, int length, const QString &more)
{
    std::vector<int> declared;
    const auto columns = NamedTextColumns(d, &declared);
    ASSERT_GT(columns.size(), 20u);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int most = declared[i] > 0 ? declared[i] : 100;
        const int n = length > 0 ? qMin(length, most) : most;
        const QString t = QLatin1Char('"') + columns[i].first + QLatin1Char('"');
        const QString c = QLatin1Char('"') + columns[i].second + QLatin1Char('"');
        const QString named = d.engine() == db::Engine::SQLite ? QStringLiteral("%1 GLOB '*[^ -~]*'").arg(c)
                                                              : QStringLiteral("%1 ~ '[^ -~]'").arg(c);
        d.exec(QStringLiteral("UPDATE %1 SET %2 = %2 || substr(CAST(? AS TEXT), 1, CAST(? AS INTEGER) - length(%2)) "
                              "WHERE %2 IS NOT NULL AND %3 AND length(%2) < CAST(? AS INTEGER)").arg(t, c, named),
               {more.repeated(20), n, n});
    }
}

// Every screen as each of the four posts that between them open every
// screen, in a process of a Chinese desktop and in a C one (the run's
// locale, with the fonts its language picks), each with the program's
// QLocale and with C's, with the demo's texts and with its names,
// summaries and titles 21, 30 and 50 characters long (Chinese, 'W'-heavy,
// digit-heavy) and as long as their columns allow: a column the screen
// fits to its texts (one that grows as they grow) shows every text whole,
// and every grid cell drawn cut shows its whole text on hover, a cell drawn
// whole none.
class FittedColumnsTest : public ScreensAsOpenedTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(FittedColumnsTest, EveryFittedColumnShowsItsTextsWholeAtEveryLength)
{
    const struct Pass {
        int length;
        QString more;
    } passes[] = {
        {-1, QString()},
        {21, QStringLiteral("深圳市某某物业管理有限公司城南分公司")},
        {30, QStringLiteral("WWW Holdings 深圳 MWMW ")},
        {50, QStringLiteral("8806 号 2024-0917 深圳 ")},
        {0, QStringLiteral("中国工商银行股份有限公司深圳高新技术园支行")},
    };
    const QStringList users = {QString::fromUtf8(GetParam())};
    // Each column's width and its texts drawn cut, pass by pass, by the
    // locale, user, screen, grid and column it was seen in.
    struct Cut {
        size_t pass;
        int short_;   // the pixels the text needs beyond its room
        QString text;
    };
    struct Seen {
        QString header;
        std::vector<int> widths;
        std::vector<Cut> cut;
    };
    std::map<QString, Seen> columns;
    const QLocale before;
    for (size_t p = 0; p < std::size(passes); ++p) {
        const Pass &pass = passes[p];
        if (pass.length >= 0)
            WriteLongTexts(d, pass.length, pass.more);
        SCOPED_TRACE("length " + std::to_string(pass.length));
        for (const QLocale &locale : {platform::ProgramLocale(), QLocale::c()}) {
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
                    for (int i = 0; i < 3; ++i)
                        QApplication::processEvents();
                    const QString where = locale.name() + QLatin1Char(' ') + job + QLatin1Char(' ') + name;
                    EXPECT_EQ(WrongTips(screen).join(QStringLiteral("; ")).toStdString(), "") << where.toStdString();
                    const QList<platform::FlexGrid *> grids = screen->findChildren<platform::FlexGrid *>();
                    for (qsizetype i = 0; i < grids.size(); ++i) {
                        platform::FlexGrid *g = grids[i];
                        if (!g->isVisibleTo(screen) || g->WordWrap())
                            continue;
                        const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1)
                                            + (g->showGrid() ? 1 : 0);
                        for (int c = 0; c < g->Cols(); ++c) {
                            if (g->isColumnHidden(c))
                                continue;
                            Seen &seen = columns[where + QStringLiteral(" grid %1 column %2").arg(i).arg(c)];
                            seen.header = g->FixedRows() > 0 ? g->TextMatrix(0, c) : QString();
                            seen.widths.resize(p, -1);
                            seen.widths.push_back(g->ColWidth(c));
                            for (int r = 0; r < g->Rows(); ++r) {
                                if (g->isRowHidden(r) || g->mergedRange(r, c).size() != QSize(1, 1) || !g->isTextCut(r, c))
                                    continue;
                                const QString text = g->TextMatrix(r, c);
                                const int needs = QFontMetrics(g->cellFont(r, c)).horizontalAdvance(text);
                                seen.cut.push_back({p, needs - (g->cellRectPixels(r, c).width() - margins),
                                                    QStringLiteral("length %1: \"%2\" as \"%3\"")
                                                        .arg(pass.length).arg(text, g->shownText(r, c))});
                            }
                        }
                    }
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
    }
    QLocale::setDefault(before);
    // A column fitted to its texts grows as they do, length after length,
    // and shows them whole; one that keeps the width its screen designs for
    // it, or grows up to that width, shows its start and the whole on hover.
    // A fitted column cuts no text by a few pixels, and none while it has
    // not reached the widest it grows to.
    int fitted = 0;
    for (const auto &[where, seen] : columns) {
        int grew = 0;
        for (size_t i = 1; i < seen.widths.size(); ++i)
            grew += seen.widths[i - 1] >= 0 && seen.widths[i] > seen.widths[i - 1] ? 1 : 0;
        if (grew < 2)
            continue;
        ++fitted;
        const int widest = *std::max_element(seen.widths.begin(), seen.widths.end());
        QStringList wrong;
        for (const Cut &cut : seen.cut)
            if (cut.short_ <= 16 || seen.widths[cut.pass] < widest)
                wrong << cut.text + QStringLiteral(" (%1 px short)").arg(cut.short_);
        EXPECT_EQ(wrong.join(QStringLiteral("; ")).toStdString(), "") << where.toStdString() << " (" << seen.header.toStdString() << ")";
    }
    EXPECT_GE(fitted, 8);
}

INSTANTIATE_TEST_SUITE_P(Users, FittedColumnsTest, ::testing::Values("1003", "1004", "1012", "1014"),
                         [](const ::testing::TestParamInfo<const char *> &i) { return std::string("As") + i.param; });

// 考评小结输入 as the demo's evaluee opens it: the sheets' numbers, names,
// rounds, dates and evaluees of both its lists read whole, in the fonts of
// the process's own locale.
TEST_F(ScreensAsOpenedTest, SummaryListsShowTheDemosTextsWhole)
{
    using evaluation::results::gui::frm考评小结输入;
    auto *w = dynamic_cast<frm考评小结输入 *>(openAs(QStringLiteral("1012"), QStringLiteral("frm考评小结输入")));
    ASSERT_TRUE(w && w->isVisible());
    for (platform::FlexGrid *g : {w->MSFlexGrid1, w->MSFlexGrid3}) {
        if (g == w->MSFlexGrid3)
            QTest::mouseClick(w->Label1[3], Qt::LeftButton); // 已提交的考评小结
        QApplication::processEvents();
        ASSERT_TRUE(g->isVisible());
        ASSERT_GT(g->Rows(), 1) << "the evaluee has sheets in both lists";
        for (int c = 1; c <= 5; ++c)
            EXPECT_EQ(cutTexts(g, c).join(QStringLiteral("; ")).toStdString(), "") << g->TextMatrix(0, c).toStdString();
        EXPECT_EQ(WrongTips(w).join(QStringLiteral("; ")).toStdString(), "");
    }
}

// 报销单审批's worklist as the head of operations (1004) opens it, with the
// departments' names 21 and 30 characters long: the summary keeps room for
// its start beside them, the department shows more than its start too,
// and every text cut shows its whole where the pointer rests.
TEST_F(ScreensAsOpenedTest, WorklistKeepsTheSummaryReadableBesideLongDepartments)
{
    for (const int length : {21, 30}) {
        SCOPED_TRACE("length " + std::to_string(length));
        WriteLongTexts(d, length, QStringLiteral("深圳市某某物业管理有限公司城南分公司"));
        QWidget *w = openAs(QStringLiteral("1004"), QStringLiteral("Frm报销审批处理"));
        ASSERT_TRUE(w && w->isVisible());
        const auto [g, summary] = columnHeaded(w, QStringLiteral("摘要"));
        ASSERT_TRUE(g);
        ASSERT_EQ(g->TextMatrix(0, 2), QStringLiteral("报销部门"));
        ASSERT_GT(g->Rows(), 1) << "claims wait at the post";
        const QFontMetrics fm(g->font());
        QStringList widths;
        for (int c = 0; c < g->Cols(); ++c)
            widths << QStringLiteral("%1 %2 px").arg(g->TextMatrix(0, c)).arg(platform::TwipsToPixelsX(g->ColWidth(c)));
        const std::string shown = widths.join(QStringLiteral(", ")).toStdString();
        // Room for five characters at least, beside each column's margins.
        const int few = fm.horizontalAdvance(QStringLiteral("报销部门摘要")) + platform::TwipsToPixelsX(g->cellPaddingTwips());
        for (int c : {2, summary}) {
            EXPECT_GE(g->cellRectPixels(0, c).width(), few) << shown;
            EXPECT_FALSE(g->isTextCut(0, c)) << "the header " << g->TextMatrix(0, c).toStdString() << ": " << shown;
            for (int r = 1; r < g->Rows(); ++r) {
                const QString text = g->TextMatrix(r, c);
                const QString drawn = g->shownText(r, c);
                EXPECT_TRUE(drawn == text || drawn.size() > 5) << text.toStdString() << " drawn as " << drawn.toStdString() << ": " << shown;
            }
        }
        EXPECT_EQ(WrongTips(w).join(QStringLiteral("; ")).toStdString(), "");
        s.end();
    }
}

// A stored claim of the demo's clerk opened from the list of new claims, as
// the clerk opens it, then saved: its total line reads the same both times,
// the capitals of what its lines add up to.
TEST_F(ScreensAsOpenedTest, ClaimTotalLineTheSameOpenedAndSaved)
{
    auto *w = dynamic_cast<expenses::gui::frm报销单处理 *>(openAs(QStringLiteral("1012"), QStringLiteral("frm报销单处理")));
    ASSERT_TRUE(w);
    platform::FlexGrid *list = w->MSFlexGrid1;
    ASSERT_TRUE(list->isVisible());
    ASSERT_GT(list->Rows(), 1) << "the clerk has new claims";
    const int idCol = list->Cols() - 1;
    for (int r = 1; r < list->Rows(); ++r) {
        const qint64 id = list->TextMatrix(r, idCol).toLongLong();
        if (id == 0)
            continue;
        SCOPED_TRACE("claim " + std::to_string(id));
        const auto sum = d.queryOne(QStringLiteral("SELECT SUM(金额) AS a, SUM(税额) AS t FROM 报销单明细 WHERE 报销单ID = ?"), {id});
        ASSERT_TRUE(sum);
        const Money total = sum->money(QStringLiteral("a")) + sum->money(QStringLiteral("t"));
        const QString line = QStringLiteral("总计：人民币（") + GetAmountInCapitals2(total.format(2)) + QStringLiteral("）");

        // 查看 of the claim's row.
        const QRect cell = list->cellRectPixels(r, 8);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->viewport()->mapFrom(list, cell.center()));
        QApplication::processEvents();
        ASSERT_TRUE(w->Picture1->isVisible()) << "the claim's sheet is shown";
        EXPECT_EQ(w->Label1[53]->text(), line) << "opened";

        dialogs.clear();
        w->Label1[32]->click(); // 保存
        QApplication::processEvents();
        ASSERT_TRUE(w->ClaimSaved) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(w->Label1[53]->text(), line) << "saved";
        return;
    }
    FAIL() << "no stored claim in the list";
}

} // namespace
