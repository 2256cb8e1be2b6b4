// The captions that hold the user's own name, department and post (the desk's
// greeting and its status bar, 合同会签's and 考核统计's status bars) as the
// user reads them, with the demo's names and with names as long as offices
// give them: a caption its window cannot hold draws the name's start and an
// ellipsis within its width, the whole name shown where the pointer rests;
// one it holds draws the name whole, without an ellipsis.
//
// The program runs under the C locale and, once more, under zh_CN, whose
// fonts measure the same names differently.
#include "shell_fixture.h"
#include "screen_opening.h"
#include "drawn_texts.h"

#include "app/areascreens.h"
#include "common/session.h"

#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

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
    void writeNames(int length, bool latin)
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

// The tip the label shows where the pointer rests on it (empty: none).
QString tipOf(QLabel *l)
{
    // Qt hides a tip a moment after it is told to: one still shown is put
    // away first.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel"))
            w->hide();
    const QPoint at = l->rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, l->mapToGlobal(at));
    QApplication::sendEvent(l, &hover);
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return tip;
}

// What is wrong with how `l` shows `whole`: drawn past its width, cut
// without an ellipsis, elided where it fits, or without the whole on hover.
QStringList misreadCaption(QLabel *l, const QString &whole, QWidget *screen, bool mustBeCut)
{
    QStringList wrong;
    const QString name = QStringLiteral("\"%1\"").arg(whole);
    testsupport::DrawnTexts drawn(l);
    l->render(&drawn);
    const QString shown = drawn.texts().join(QString()).trimmed();
    const QFontMetrics fm = l->fontMetrics();
    const int room = l->contentsRect().width();
    const bool cut = fm.horizontalAdvance(l->text()) > room;
    if (mustBeCut && !cut)
        wrong << name + QStringLiteral(" fits its caption (%1 px) at this length").arg(room);
    if (cut) {
        if (!shown.endsWith(QChar(0x2026)) || !whole.startsWith(shown.chopped(1)))
            wrong << name + QStringLiteral(" drawn as \"%1\"").arg(shown);
        if (fm.horizontalAdvance(shown) > room)
            wrong << name + QStringLiteral(" drawn \"%1\" in %2 px, %3 wide").arg(shown).arg(fm.horizontalAdvance(shown)).arg(room);
        if (const QString tip = tipOf(l); tip.split(QLatin1Char('\n')).value(0) != whole)
            wrong << name + QStringLiteral(" tip \"%1\"").arg(tip);
    } else {
        if (shown != whole)
            wrong << name + QStringLiteral(" fits but drawn as \"%1\"").arg(shown);
        if (const QString tip = tipOf(l); !tip.isEmpty())
            wrong << name + QStringLiteral(" fits but tips \"%1\"").arg(tip);
    }
    // The caption lies within its window, as far as the window shows it.
    const QRect at(l->mapTo(screen, QPoint(0, 0)), l->size());
    if (!screen->rect().contains(at))
        wrong << name + QStringLiteral(" lies at %1,%2 %3×%4 past its window (%5 wide)")
                            .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()).arg(screen->width());
    return wrong;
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
    } lengths[] = {{0, false}, {30, false}, {30, true}, {40, false}, {40, true}, {1000, false}, {1000, true}};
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
                    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                        << "the demo's \"" << name.toStdString() << "\" drawn cut";
                }
            }
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
            s.end();
        }
    }
}

} // namespace
