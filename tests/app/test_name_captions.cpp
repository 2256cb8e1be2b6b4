// The captions that hold the user's own name, department and post (the
// greetings and the status bars of every window that shows them) as the user
// reads them, with the demo's names and with names as long as offices give
// them: a caption its window cannot hold draws the name's start and an
// ellipsis within its width, the whole name shown where the pointer rests;
// one it holds draws the name whole, without an ellipsis.
//
// The program runs under the C locale and, once more, under zh_CN, whose
// fonts measure the same names differently.
#include "shell_fixture.h"
#include "screen_opening.h"
#include "user_captions.h"

#include "app/areascreens.h"
#include "attendance/planner.h"
#include "common/session.h"
#include "expenses/allocation/ui/allocation_window.h"
#include "expenses/ui/claim_window.h"
#include "expenses/vouchers/payment_application_window.h"
#include "expenses/vouchers/voucher_window.h"
#include "platform/flexgrid.h"

#include <QAction>
#include <QLabel>
#include <QTest>

namespace {

class NameCaptionsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::RegisterAreaScreens();
    }
    testsupport::MenuSession s;

    // Every department's and post's name made `length` characters long (0:
    // as the demo stores them), and every employee's as far as its column
    // holds: each starts with what the demo stores, then goes on as a
    // branch's full name does (or, `latin`, in wide Latin capitals).
    void writeNames(int length, bool latin) { writeNames(length, latin, {"职能部门new", "岗位信息new", "员工档案"}); }

    // Only the names of `tables` (of the three above) written so.
    void writeNames(int length, bool latin, const QSet<QByteArray> &tables)
    {
        if (length == 0)
            return;
        const QString filler = (latin ? QStringLiteral("WWW Property Management Head Office Quality Dept ")
                                      : QStringLiteral("深圳市某某物业管理有限公司城南分公司品质管理部"))
                                   .repeated(6);
        const struct {
            const char *table, *column;
        } columns[] = {{"职能部门new", "职能部门名称"}, {"岗位信息new", "岗位名称"}, {"员工档案", "姓名"}};
        for (const auto &c : columns) {
            if (!tables.contains(c.table))
                continue;
            const QString sql = QStringLiteral("UPDATE %1 SET %2 = substr(%2 || CAST(? AS TEXT), 1, CAST(? AS INTEGER)) "
                                               "WHERE %2 IS NOT NULL")
                                    .arg(QString::fromUtf8(c.table), QString::fromUtf8(c.column));
            d.exec(sql, {filler, qMin(length, declared(c.table, c.column))});
        }
    }

    // The length a column of the organisation's tables declares.
    int declared(const char *table, const char *column)
    {
        const auto row = d.engine() == db::Engine::SQLite
            ? d.queryOne(QStringLiteral("SELECT lower(type) AS ty FROM pragma_table_info(?) WHERE name = ?"),
                         {QString::fromUtf8(table), QString::fromUtf8(column)})
            : d.queryOne(QStringLiteral("SELECT 'varchar(' || character_maximum_length || ')' AS ty FROM "
                                        "information_schema.columns WHERE table_schema = current_schema() "
                                        "AND table_name = ? AND column_name = ?"),
                         {QString::fromUtf8(table), QString::fromUtf8(column)});
        EXPECT_TRUE(row) << table << "." << column;
        const QString type = row ? row->str(QStringLiteral("ty")) : QString();
        const int open = type.indexOf(QLatin1Char('('));
        return open < 0 ? 0 : type.mid(open + 1).chopped(1).toInt();
    }
};

// The visible label of `screen` whose text, without the blanks beside it,
// is `text`.
QLabel *captionReading(QWidget *screen, const QString &text)
{
    for (QLabel *l : screen->findChildren<QLabel *>())
        if (l->isVisibleTo(screen) && l->text().trimmed() == text)
            return l;
    return nullptr;
}

// The visible label of `screen` that reads one of `texts`, and the text.
std::pair<QLabel *, QString> captionReadingOneOf(QWidget *screen, const QStringList &texts)
{
    for (const QString &t : texts)
        if (QLabel *l = captionReading(screen, t))
            return {l, t};
    return {nullptr, QString()};
}

// What is wrong with how `l` shows `whole`: drawn past its width, cut
// without an ellipsis, elided where it fits or beside room its row leaves
// unused, without the whole on hover, past its window; or (`mustBeCut`)
// drawn whole where its text is too long for any window.
QStringList misreadCaption(QLabel *l, const QString &whole, QWidget *screen, bool mustBeCut)
{
    QStringList wrong = testsupport::MisreadCaption(l, whole, screen);
    if (const int room = testsupport::LabelTextRoom(l); mustBeCut && l->fontMetrics().horizontalAdvance(l->text()) <= room)
        wrong << QStringLiteral("\"%1\" fits its caption (%2 px) at this length").arg(whole).arg(room);
    return wrong;
}

// Each caption as a window writes it: its one text, or (a greeting that
// follows the hour) the texts it may read.
using Captions = QList<QStringList>;

// The names' length a window is read at: 0 the demo's own, 1000 as long as
// their columns hold, in Chinese or wide Latin capitals.
struct NameLength {
    int characters;
    bool latin;
};

// Checks every caption of `captions` in `screen`: found, drawn whole where it
// fits, else its start and an ellipsis with the whole on hover, inside the
// window; the department and the post, as long as their columns hold, fit
// no status bar of a 1024-wide screen.
void expectCaptionsRead(QWidget *screen, const Captions &captions, const NameLength &length)
{
    for (const QStringList &texts : captions) {
        const auto [l, text] = captionReadingOneOf(screen, texts);
        ASSERT_TRUE(l) << "no caption reads \"" << texts.join(QStringLiteral("\" or \"")).toStdString() << "\"";
        const bool longest = length.characters >= 100 && (text == SessionDeptName || text == SessionPostName);
        EXPECT_EQ(misreadCaption(l, text, screen, longest).join(QStringLiteral("; ")).toStdString(), "");
        if (length.characters == 0) {
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), testsupport::LabelTextRoom(l))
                << "the demo's \"" << text.toStdString() << "\" drawn cut";
        }
    }
}

// The desk (opened at the login, and again from 办公), 合同会签 (from its
// menu) and 考核统计 (by its name, as no menu opens it), as users who may
// open them, with every length of names and both kinds of names.
TEST_F(NameCaptionsTest, NameCaptionsAreWholeOrElidedWithTheWholeOnHover)
{
    const struct Window {
        const char *job, *screen;
        bool greeting; // the desk greets the user by name
    } windows[] = {
        {"1012", "frmXZTavrin", true}, {"1004", "frmXZTavrin", true},
        {"1004", "Frm合同会签", false}, {"1021", "frm考核统计", false},
    };
    const struct Length {
        int characters; // 0: the demo's own names
        bool latin;
    } lengths[] = {{0, false},  {21, false}, {30, false},   {30, true},
                   {40, false}, {40, true},  {1000, false}, {1000, true}};
    for (const Length &length : lengths) {
        writeNames(length.characters, length.latin);
        for (const Window &w : windows) {
            SCOPED_TRACE(std::string(w.job) + " " + w.screen + " " + std::to_string(length.characters)
                         + (length.latin ? " Latin" : ""));
            ASSERT_TRUE(s.login(QString::fromUtf8(w.job)));
            openAsAUserDoes(s, QString::fromUtf8(w.screen));
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            QWidget *screen = platform::ScreenRegistry::instance().instanceOf(QString::fromUtf8(w.screen));
            ASSERT_TRUE(screen && screen->isVisible());
            QStringList names = {SessionDeptName, SessionPostName};
            if (w.greeting)
                names << SessionEmployeeName << QStringLiteral("您好 ") + SessionEmployeeName;
            for (const QString &name : std::as_const(names)) {
                ASSERT_FALSE(name.trimmed().isEmpty());
                QLabel *l = captionReading(screen, name);
                ASSERT_TRUE(l) << "no caption reads \"" << name.toStdString() << "\"";
                // A hundred characters fit no caption of a 1024-wide screen; the
                // demo's names fit theirs.
                const bool longest = length.characters >= 100 && name != SessionEmployeeName
                                     && !name.startsWith(QStringLiteral("您好"));
                EXPECT_EQ(misreadCaption(l, name, screen, longest).join(QStringLiteral("; ")).toStdString(), "");
                if (length.characters == 0) {
                    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), testsupport::LabelTextRoom(l))
                        << "the demo's \"" << name.toStdString() << "\" drawn cut";
                }
            }
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
            s.end();
        }
    }
}

// Every other window that shows the user's name, department or post in its
// status bar or greets the user by name, opened as a user who may open it
// does (from its menu, else as the window that opens it does, by its name),
// with the demo's names, with names of an office's length and with names as
// long as their columns hold.
TEST_F(NameCaptionsTest, EveryWindowsNameCaptionsAreWholeOrElidedWithTheWholeOnHover)
{
    const auto namePostDept = [] { return Captions{{SessionEmployeeName}, {SessionDeptName}, {SessionPostName}}; };
    const auto deptPost = [] { return Captions{{SessionDeptName}, {SessionPostName}}; };
    const struct Window {
        const char *job, *screen;
        Captions (*captions)();
    } windows[] = {
        {"1004", "Frm报销审批处理", [] {
             return Captions{{SessionEmployeeName}, {SessionDeptName}, {SessionPostName},
                             {SessionEmployeeName + QStringLiteral(" 您好")}};
         }},
        {"1004", "Frm报销审批查询", namePostDept},
        {"1015", "frm报销支付确认", deptPost},
        {"1012", "frm报销单处理", [] {
             return Captions{{SessionEmployeeName}, {SessionDeptName}, {SessionPostName},
                             {QStringLiteral("你好 ") + SessionEmployeeName}};
         }},
        {"1014", "frm费用分摊", namePostDept},
        {"1004", "frm预算计划审批", deptPost},
        {"1014", "frm预算计划查询", deptPost},
        {"1004", "frm预算调整单审批", deptPost},
        {"1014", "frm预算调整单查询", deptPost},
        {"1003", "Frm考评体系设置", deptPost},
        {"1003", "frm考评", deptPost},
        {"1012", "frm考评数据输入", deptPost},
        {"1004", "frm考评结果", deptPost},
        {"1004", "frm考评结果察看", deptPost},
        {"1012", "Frm小区经理日志", deptPost},
        {"1012", "frmXZ文件草稿箱New", [] {
             return Captions{{SessionEmployeeName + QStringLiteral("    ") + SessionDeptName + QStringLiteral("    ")
                              + SessionPostName}};
         }},
        {"1012", "frm留言板", [] {
             QStringList greetings;
             for (int hour : {8, 12, 15, 20})
                 greetings << attendance::Greeting(hour) + SessionEmployeeName;
             return Captions{greetings};
         }},
    };
    // One office's length and the longest, in the kind of names each locale
    // measures widest.
    const NameLength lengths[] = {{0, false}, {21, false}, {30, false}, {40, true}, {1000, true}};
    for (const NameLength &length : lengths) {
        writeNames(length.characters, length.latin);
        for (const Window &w : windows) {
            SCOPED_TRACE(std::string(w.job) + " " + w.screen + " " + std::to_string(length.characters)
                         + (length.latin ? " Latin" : ""));
            ASSERT_TRUE(s.login(QString::fromUtf8(w.job)));
            const QString name = QString::fromUtf8(w.screen);
            // The user is one whose menu offers the window.
            if (const QString item = menuItemFor(name); !item.isEmpty()) {
                QAction *a = s.item(item);
                ASSERT_TRUE(a);
                EXPECT_TRUE(a->isEnabled()) << "the menu offers " << item.toStdString();
            }
            openAsAUserDoes(s, name);
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            QWidget *screen = platform::ScreenRegistry::instance().instanceOf(name);
            if (!screen)
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->objectName() == name && top->isVisible())
                        screen = top;
            ASSERT_TRUE(screen && screen->isVisible());
            expectCaptionsRead(screen, w.captions(), length);
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
            dialogs.clear();
            s.end();
        }
    }
}

// A department's name far longer than the others, in the windows whose
// bars show the user's name, department and post side by side, opened as
// the posts that use them: the bar keeps the name and the post whole and
// cuts the department alone, into all the room the others leave (no blank
// panel or stretch beside it wider than it needs), its whole on hover, and
// narrower as the window is made narrower; at an office's length the bar
// holds it whole.
TEST_F(NameCaptionsTest, ALongDepartmentIsCutAloneBesideTheWholeNameAndPost)
{
    const struct Window {
        const char *job, *screen;
        bool name; // the bar shows the user's name too
    } windows[] = {
        {"1012", "frmXZTavrin", true},     {"1004", "frmXZTavrin", true},       {"1004", "Frm报销审批处理", true},
        {"1004", "Frm报销审批查询", true}, {"1012", "frm报销单处理", true},   {"1014", "frm费用分摊", true},
        {"1014", "frm预算计划查询", false}, {"1003", "frm考评", false},
    };
    int narrowed = 0;
    for (const int length : {30, 1000}) {
        writeNames(length, false, {"职能部门new"});
        for (const Window &w : windows) {
            SCOPED_TRACE(std::string(w.job) + " " + w.screen + " " + std::to_string(length));
            ASSERT_TRUE(s.login(QString::fromUtf8(w.job)));
            openAsAUserDoes(s, QString::fromUtf8(w.screen));
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            QWidget *screen = platform::ScreenRegistry::instance().instanceOf(QString::fromUtf8(w.screen));
            ASSERT_TRUE(screen && screen->isVisible());
            EXPECT_EQ(testsupport::MisreadUserCaptions(screen).join(QStringLiteral("; ")).toStdString(), "");
            QStringList whole = {SessionPostName};
            if (w.name)
                whole << SessionEmployeeName;
            if (length < 100)
                whole << SessionDeptName;
            for (const QString &name : std::as_const(whole)) {
                QLabel *l = captionReading(screen, name);
                ASSERT_TRUE(l) << "no caption reads \"" << name.toStdString() << "\"";
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), testsupport::LabelTextRoom(l))
                    << "\"" << name.toStdString() << "\" drawn cut";
            }
            if (length >= 100) {
                QLabel *dept = captionReading(screen, SessionDeptName);
                ASSERT_TRUE(dept);
                EXPECT_GT(dept->fontMetrics().horizontalAdvance(dept->text()), testsupport::LabelTextRoom(dept))
                    << "a hundred characters fit no bar of a 1024-wide screen";
                // The window made narrower by the user: the department gives
                // the width, the others stay whole.
                // (A window whose least width is its opening one keeps it.)
                const int before = dept->width(), wide = screen->width();
                QWidget *frame = screen->parentWidget();
                ASSERT_TRUE(frame);
                frame->resize(frame->width() - 120, frame->height());
                for (int i = 0; i < 3; ++i)
                    QApplication::processEvents();
                if (screen->width() < wide) {
                    ++narrowed;
                    EXPECT_LT(dept->width(), before) << "the department gives the room the window lost";
                }
                EXPECT_EQ(testsupport::MisreadUserCaptions(screen).join(QStringLiteral("; ")).toStdString(), "")
                    << "made narrower";
            }
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
            dialogs.clear();
            s.end();
        }
    }
    EXPECT_GT(narrowed, 4) << "windows made narrower";
}

// 费用分摊's toolbar, opened from its menu as 1014 with names of an office's
// length (21 characters of Chinese, then going on to 30 in wide Latin
// capitals): 制单人 and 报销人 both read the user's name, and share the
// row's room by what each needs: each whole where the row holds it, else
// cut with the whole on hover no narrower than the other, never beside room
// the row leaves unused.
TEST_F(NameCaptionsTest, AllocationToolbarSharesItsRoomBetweenPreparerAndClaimant)
{
    using expenses::allocation::gui::frm费用分摊;
    const NameLength lengths[] = {{21, false}, {30, true}};
    for (const NameLength &length : lengths) {
        writeNames(length.characters, length.latin, {"员工档案"});
        SCOPED_TRACE(std::to_string(length.characters) + (length.latin ? " Latin" : ""));
        ASSERT_TRUE(s.login(QStringLiteral("1014")));
        openAsAUserDoes(s, QStringLiteral("frm费用分摊"));
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        auto *w = dynamic_cast<frm费用分摊 *>(platform::ScreenRegistry::instance().instanceOf(QStringLiteral("frm费用分摊")));
        ASSERT_TRUE(w && w->isVisible());
        ASSERT_GE(SessionEmployeeName.size(), length.characters);
        const QList<QPointer<QLabel>> fields = {w->Label11[0], w->Label11[1]};
        for (QLabel *l : fields) {
            ASSERT_EQ(l->text(), SessionEmployeeName);
            EXPECT_EQ((testsupport::MisreadCaption(l, SessionEmployeeName, w) + testsupport::CutBeforeAWiderOne(l, fields))
                          .join(QStringLiteral("; "))
                          .toStdString(),
                      "")
                << "at " << l->width() << " px beside " << (l == fields[0] ? fields[1] : fields[0])->width() << " px";
        }
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        dialogs.clear();
        s.end();
    }
}

// The voucher window (a dialog of its own over 报销单填报) and the payment
// application it opens for a claim of one matter (a window of its own)
// show the user's name and department in their status bars.
TEST_F(NameCaptionsTest, TheVoucherWindowsNameCaptionsAreWholeOrElidedWithTheWholeOnHover)
{
    using expenses::vouchers::frm一事一报凭证打印;
    using expenses::vouchers::frm财务凭证打印;
    const QString claimNo = d.scalar(QStringLiteral("SELECT 报销单编号 FROM 报销单表 WHERE 一事一报 = 1 ORDER BY 报销单ID")).toString();
    ASSERT_FALSE(claimNo.isEmpty());
    const NameLength lengths[] = {{0, false}, {30, false}, {1000, true}};
    for (const NameLength &length : lengths) {
        writeNames(length.characters, length.latin);
        SCOPED_TRACE(std::to_string(length.characters) + (length.latin ? " Latin" : ""));
        ASSERT_TRUE(s.login(QStringLiteral("1012")));
        auto *claims = dynamic_cast<expenses::gui::frm报销单处理 *>(openAsAUserDoes(s, QStringLiteral("frm报销单处理")));
        ASSERT_TRUE(claims);
        claims->Label1[21]->click(); // 审批中
        QApplication::processEvents();
        platform::FlexGrid *g = claims->MSFlexGrid1;
        int row = 0;
        for (int r = 1; r < g->Rows() && !row; ++r)
            for (int c = 0; c < g->Cols(); ++c)
                if (g->TextMatrix(r, c) == claimNo)
                    row = r;
        ASSERT_GT(row, 0) << "the claim listed";
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->cellRectPixels(row, 9).center()));
        QApplication::processEvents();
        ASSERT_TRUE(claims->Picture1->isVisible());
        const Captions nameDept{{SessionEmployeeName}, {SessionDeptName}};
        int read = 0;
        dialogs.onExec = [&](QDialog *dlg) {
            auto *voucher = dynamic_cast<frm财务凭证打印 *>(dlg);
            if (!voucher)
                return int(QDialog::Rejected);
            voucher->show();
            QApplication::processEvents();
            {
                SCOPED_TRACE("财务凭证打印");
                expectCaptionsRead(voucher, nameDept, length);
                ++read;
            }
            EXPECT_TRUE(voucher->Command7->isVisible()) << "付款申请书 offered";
            if (voucher->Command7->isVisible()) {
                QTest::mouseClick(voucher->Command7, Qt::LeftButton);
                QApplication::processEvents();
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *a = dynamic_cast<frm一事一报凭证打印 *>(top); a && a->isVisible()) {
                        SCOPED_TRACE("一事一报凭证打印");
                        expectCaptionsRead(a, nameDept, length);
                        ++read;
                        a->Command2->click(); // 关闭
                        QApplication::processEvents();
                    }
            }
            voucher->hide();
            return int(QDialog::Rejected);
        };
        claims->Label1[45]->click(); // 凭证打印
        dialogs.onExec = {};
        EXPECT_EQ(read, 2) << "both windows read";
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        dialogs.clear();
        s.end();
    }
}

} // namespace
