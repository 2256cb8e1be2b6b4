// Windows opened as a user opens them (from the main window's menu, or from
// a window the menu opened) on the demo database while the program's
// connection has lost its database and no new session can be had
// (PostgreSQL: the session ended and the server takes no new one; SQLite:
// the database file moved away), then the database given back and every
// save-like button of the window pressed:
//
//   - one box, "数据库连接已断开" alone;
//   - a window that closes when its loading fails is not open afterwards;
//     one that stays open is open, says in a band over its top edge what it
//     could not read (lying over none of its captions and controls), with a
//     刷新 in the band, and each of its save-like
//     buttons pressed still out of reach says why it wrote nothing
//     (ui::RefuseUnloaded's words) in one box; once the database is back its
//     刷新 (the band's, its own, a click into it or its activation) reads
//     it in full;
//   - no table of the database changed (a fingerprint of every table's
//     rows, taken before and after).
//
// A test derives from LostConnectionWindowTest, registers the screens it
// opens and runs each row of its table through runOutOfReach():
//
//   for (const OutOfReach &row : rows()) {
//       SCOPED_TRACE(row.name);
//       runOutOfReach(row);
//       session.end();
//   }
#pragma once

#include "demo_screen_fixture.h"
#include "grid_rows.h"
#include "lost_session.h"

#include "evaluation/ui/scheme_hub.h"
#include "platform/screens.h"
#include "platform/ui.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <functional>

namespace testsupport {

// Every table of the test's database, each as a digest of its rows (sorted,
// so that the order a table gives them in does not count).
inline QMap<QString, QByteArray> TableFingerprint(const db::Db &d)
{
    QStringList tables;
    const QString list = d.engine() == db::Engine::SQLite
                             ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                                              " AND name NOT LIKE 'sqlite_%' ORDER BY name")
                             : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema ="
                                              " current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name");
    for (const db::Row &r : d.query(list))
        tables << r.value(0).toString();
    QMap<QString, QByteArray> out;
    for (const QString &table : tables) {
        QStringList rows;
        // The name comes from the database's own catalogue, quoted.
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        d.forEach(QStringLiteral("SELECT * FROM \"") + quoted + QLatin1Char('"'), {}, [&](const db::Row &r) {
            QStringList cells;
            for (int c = 0; c < r.count(); ++c) {
                const QVariant v = r.value(c);
                if (v.isNull())
                    cells << QStringLiteral("NULL");
                else if (v.typeId() == QMetaType::QByteArray)
                    cells << QString::fromLatin1(QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha1).toHex());
                else
                    cells << v.toString();
            }
            rows << cells.join(QChar(0x1f));
        });
        rows.sort();
        out.insert(table, QCryptographicHash::hash(rows.join(QChar(0x1e)).toUtf8(), QCryptographicHash::Sha1));
    }
    return out;
}

// The tables whose rows differ between two fingerprints.
inline QStringList ChangedTables(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    QStringList changed;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        if (after.value(it.key()) != it.value())
            changed << it.key();
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        if (!before.contains(it.key()))
            changed << it.key();
    return changed;
}

// What a window shows, control by control (each named by its path of
// names, or classes where it has none, from the window down): the rows of
// every list, grid and tree, each choice's entries and the one chosen, the
// text of every box, caption and date, whether each tick is set. The band
// of a window that did not read is left out, and so is a clock's time (it
// moves between two readings).
inline QMap<QString, QString> WindowContents(const QWidget *window)
{
    const auto pathOf = [window](const QWidget *c) {
        QStringList parts;
        for (const QWidget *p = c; p && p != window; p = p->parentWidget()) {
            QString part = p->objectName();
            if (part.isEmpty()) {
                int index = 0;
                if (const QWidget *parent = p->parentWidget())
                    for (const QObject *sibling : parent->children()) {
                        if (sibling == p)
                            break;
                        index += sibling->metaObject() == p->metaObject();
                    }
                part = QString::fromLatin1(p->metaObject()->className()) + u'#' + QString::number(index);
            }
            parts.prepend(part);
        }
        return parts.join(u'/');
    };
    const auto rowsOf = [](const QAbstractItemModel *m) {
        int n = 0;
        std::function<void(const QModelIndex &)> count = [&](const QModelIndex &parent) {
            const int rows = m->rowCount(parent);
            n += rows;
            for (int r = 0; r < rows; ++r)
                if (m->hasChildren(m->index(r, 0, parent)))
                    count(m->index(r, 0, parent));
        };
        count(QModelIndex());
        return n;
    };
    static const QRegularExpression clockTime(QStringLiteral("^\\s*\\d{1,2}:\\d{2}(:\\d{2})?\\s*$"));
    const QWidget *band = window->findChild<QLabel *>(QStringLiteral("tavrinUnread"));
    QMap<QString, QString> shown;
    for (const QWidget *c : window->findChildren<QWidget *>()) {
        if (c->window() != window->window() || (band && (c == band || band->isAncestorOf(c))))
            continue;
        const QWidget *parent = c->parentWidget();
        if (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent))
            continue; // the box's own editor
        QString value;
        if (qobject_cast<const QHeaderView *>(c)) {
            continue; // its grid's rows are the grid's
        } else if (const auto *view = qobject_cast<const QAbstractItemView *>(c)) {
            if (view->model())
                value = QStringLiteral("rows ") + QString::number(rowsOf(view->model()));
        } else if (const auto *combo = qobject_cast<const QComboBox *>(c)) {
            value = QStringLiteral("entries %1, chosen \"%2\"").arg(combo->count()).arg(combo->currentText());
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(c)) {
            value = edit->text();
        } else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(c)) {
            value = spin->text();
        } else if (const auto *text = qobject_cast<const QTextEdit *>(c)) {
            value = text->toPlainText();
        } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(c)) {
            value = plain->toPlainText();
        } else if (const auto *label = qobject_cast<const QLabel *>(c)) {
            if (clockTime.match(label->text()).hasMatch())
                continue;
            value = label->text();
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(c); button && button->isCheckable()) {
            value = button->isChecked() ? QStringLiteral("ticked") : QStringLiteral("not ticked");
        } else {
            continue;
        }
        shown.insert(pathOf(c), value);
    }
    return shown;
}

// Where two readings of WindowContents differ: "path: first ≠ second".
inline QStringList ContentsDiffer(const QMap<QString, QString> &a, const QMap<QString, QString> &b)
{
    QStringList differ;
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    keys.sort();
    for (const QString &key : keys)
        if (a.value(key, QStringLiteral("(none)")) != b.value(key, QStringLiteral("(none)")))
            differ << key + QStringLiteral(": ") + a.value(key, QStringLiteral("(none)")) + QStringLiteral(" ≠ ")
                          + b.value(key, QStringLiteral("(none)"));
    return differ;
}

class LostConnectionWindowTest : public DemoScreenTest {
protected:
    // A button, link or other control of the window that writes, pressed
    // as a user presses it.
    struct Press {
        const char *what; // its caption, for the failure's trace
        std::function<void(QWidget *)> press;
    };

    // One window of a table.
    struct OutOfReach {
        const char *name;
        const char *job;  // the demo user who opens it
        const char *post; // their post, where they hold several ("" the first)
        // Stored data the test gives the database first (within reach).
        std::function<void()> prepare = {};
        // The user's way up to the action that opens the window (within
        // reach): another window opened, a row chosen.
        std::function<void()> reach = {};
        // That action, run while the database is out of reach.
        std::function<void()> open = {};
        // Whether a widget is this window.
        std::function<bool(const QWidget *)> is = {};
        // It stays open when its loading failed (else it does not).
        bool staysOpen = false;
        // Its save-like controls, pressed while the database is out of reach
        // (a window that stays open).
        QList<Press> saves = {};
        // Its 刷新, pressed once the database is back, and what it then shows
        // (a window that stays open); empty: the window is activated again
        // instead (another child window made active, then this one).
        std::function<void(QWidget *)> refresh = {};
        std::function<void(QWidget *)> loaded = {};
        // What it shows while it has not read (a window that stays open).
        std::function<void(QWidget *)> unloaded = {};
    };

    template <class W>
    static std::function<bool(const QWidget *)> kind()
    {
        return [](const QWidget *w) { return dynamic_cast<const W *>(w) != nullptr; };
    }

    // The evaluation set-up hub, the demo's department scheme chosen and its
    // item 业主满意度 (graded, its scorers weighted 40/20/15/10/15) clicked.
    evaluation::gui::Frm考评体系设置 *hubAtItem()
    {
        auto *hub = dynamic_cast<evaluation::gui::Frm考评体系设置 *>(session.open(QStringLiteral("设置考评体系")));
        EXPECT_TRUE(hub);
        if (!hub)
            return nullptr;
        for (int i = 0; i < hub->List1->count(); ++i)
            if (hub->List1->item(i)->text().startsWith(QStringLiteral("BM-01")))
                hub->List1->setCurrentRow(i);
        const int row = testsupport::RowWithText(hub->MS1, QStringLiteral("业主满意度"));
        EXPECT_GT(row, 0);
        hub->MS1->setRow(row);
        hub->MS1_Click();
        return hub;
    }

    // The menu item's action.
    std::function<void()> fromMenu(const char *item)
    {
        return [this, item] { session.open(QString::fromUtf8(item)); };
    }

    // The open window of a row: an MDI child, a window of its own or a
    // modal dialog that is up; nullptr when none is.
    QWidget *shownWindow(const OutOfReach &row) const
    {
        if (session.mdi())
            for (QMdiSubWindow *sub : session.mdi()->subWindowList())
                if (row.is(sub->widget()) && sub->isVisible())
                    return sub->widget();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (row.is(w) && w->isVisible())
                return w;
        return nullptr;
    }

    // The words a window that stays open shows over its top edge, or empty.
    static QString unreadWords(const QWidget *w)
    {
        const auto *label = w ? w->findChild<QLabel *>(QStringLiteral("tavrinUnread")) : nullptr;
        return label && label->isVisibleTo(w) ? label->text() : QString();
    }

    // The 刷新 in the band of a window that did not read, or nullptr.
    static QAbstractButton *bandRefresh(const QWidget *w)
    {
        const auto *band = w ? w->findChild<QLabel *>(QStringLiteral("tavrinUnread")) : nullptr;
        return band ? band->findChild<QAbstractButton *>(QStringLiteral("tavrinUnreadRefresh")) : nullptr;
    }

    // The band of a window that did not read lies over none of its captions
    // and controls (each as much of it as its parents show), and a window
    // placed without a layout still holds each of its controls whole.
    static void expectBandCoversNothing(const QWidget *w)
    {
        const auto *band = w->findChild<QLabel *>(QStringLiteral("tavrinUnread"));
        ASSERT_TRUE(band);
        const QRect covered(band->mapTo(w, QPoint()), band->size());
        for (const QWidget *c : w->findChildren<QWidget *>()) {
            if (c == band || band->isAncestorOf(c) || c->isWindow() || !c->isVisibleTo(w))
                continue;
            // A control: no visible widget of its own inside, or a frame's title.
            bool container = false;
            for (const QWidget *inner : c->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                container = container || (!inner->isWindow() && inner->isVisibleTo(w));
            if (container && !qobject_cast<const QGroupBox *>(c))
                continue;
            QRect shown(c->mapTo(w, QPoint()), c->size());
            if (qobject_cast<const QGroupBox *>(c))
                shown.setHeight(c->fontMetrics().height()); // its title
            for (const QWidget *p = c->parentWidget(); p && p != w; p = p->parentWidget())
                shown &= QRect(p->mapTo(w, QPoint()), p->size());
            if (shown.isEmpty())
                continue;
            EXPECT_FALSE(covered.intersects(shown)) << "under the band: " << c->metaObject()->className() << ' '
                                                    << c->objectName().toStdString();
            if (!w->layout() && c->parentWidget() == w) {
                EXPECT_TRUE(w->rect().contains(c->geometry())) << "cut at the window's edge: " << c->objectName().toStdString();
            }
        }
    }

    // A user's click on the band's 刷新.
    static void pressBandRefresh(QWidget *w)
    {
        QAbstractButton *refresh = bandRefresh(w);
        ASSERT_TRUE(refresh && refresh->isVisible()) << "no 刷新 in the band";
        QTest::mouseClick(refresh, Qt::LeftButton);
    }

    // A user's click into the window, away from its band: on the middle of
    // the window (what is under it does nothing when the click read).
    static void clickInto(QWidget *w)
    {
        QWidget *under = w->childAt(w->rect().center());
        QTest::mouseClick(under ? under : w, Qt::LeftButton, {},
                          under ? under->mapFrom(w, w->rect().center()) : w->rect().center());
    }

    // Makes another child window the active one, then `w`'s again: its
    // activation, as a user clicking into another window and back.
    void activateAgain(QWidget *w)
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        ASSERT_TRUE(sub) << "not a child window of the main window";
        QWidget *other = new QWidget;
        other->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *otherSub = session.mdi()->addSubWindow(other);
        otherSub->setAttribute(Qt::WA_DeleteOnClose);
        otherSub->show();
        session.mdi()->setActiveSubWindow(otherSub);
        QApplication::processEvents();
        session.mdi()->setActiveSubWindow(sub);
        QApplication::processEvents();
        otherSub->close();
        QApplication::processEvents();
    }

    void runOutOfReach(const OutOfReach &row)
    {
        if (row.prepare)
            row.prepare();
        ASSERT_TRUE(session.login(QString::fromUtf8(row.job), QStringLiteral("123456"), QString::fromUtf8(row.post)));
        QApplication::processEvents(); // the desk the main window opens at its first activation
        if (row.reach)
            row.reach();
        QApplication::processEvents();
        const QMap<QString, QByteArray> before = TableFingerprint(d);
        ASSERT_FALSE(before.isEmpty());

        dialogs.clear();
        QPointer<QWidget> w;
        {
            LostDatabase gone(tdb, Lost::Unreachable);
            row.open();
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_EQ(dialogs.texts(), QStringList{db::ConnectionLostText()}) << "one box, the sentence alone";
            w = shownWindow(row);
            if (row.staysOpen) {
                EXPECT_TRUE(w) << "the window stays open";
                if (w) {
                    EXPECT_TRUE(ui::LoadFailed(w));
                    EXPECT_TRUE(unreadWords(w).contains(db::ConnectionLostText())) << unreadWords(w).toStdString();
                    EXPECT_TRUE(bandRefresh(w) && bandRefresh(w)->isVisible()) << "no 刷新 in the band";
                    expectBandCoversNothing(w);
                    if (row.unloaded)
                        row.unloaded(w);
                }
            } else {
                EXPECT_FALSE(w) << "the window does not stay open";
            }
            if (row.staysOpen && w) {
                for (const Press &p : row.saves) {
                    SCOPED_TRACE(p.what);
                    dialogs.clear();
                    p.press(w);
                    QApplication::processEvents();
                    ASSERT_TRUE(w);
                    // It says that the window did not read, and why nothing was done.
                    const QString refusal = ui::UnloadedActionText(QString());
                    EXPECT_TRUE(!dialogs.messages.isEmpty() && dialogs.lastText().endsWith(refusal))
                        << "pressed without the refusal: " << dialogs.texts().join(u'|').toStdString();
                    EXPECT_LE(dialogs.messages.size(), 1) << "one box for the click: " << dialogs.texts().join(u'|').toStdString();
                }
            }
        }
        EXPECT_EQ(ChangedTables(before, TableFingerprint(d)), QStringList());
        // The database is back.
        if (row.staysOpen && w) {
            dialogs.clear();
            if (row.refresh)
                row.refresh(w);
            else
                activateAgain(w);
            QApplication::processEvents();
            ASSERT_TRUE(w);
            EXPECT_FALSE(ui::LoadFailed(w)) << "read again";
            EXPECT_TRUE(unreadWords(w).isEmpty());
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
            const QMap<QString, QString> reread = WindowContents(w);
            if (row.loaded)
                row.loaded(w);
            expectAsAFreshOpening(row, w, reread);
        }
        EXPECT_EQ(ChangedTables(before, TableFingerprint(d)), QStringList()) << "a table changed";
        EXPECT_FALSE(db::main().inTransaction());
    }

    // The window read again shows what the same window opened afresh
    // shows: it is closed and opened again as the user opened it.
    void expectAsAFreshOpening(const OutOfReach &row, QPointer<QWidget> &w, const QMap<QString, QString> &reread)
    {
        if (w)
            platform::CloseScreen(w);
        settleEvents();
        ASSERT_FALSE(w && w->isVisible()) << "the window read again did not close";
        dialogs.clear();
        row.open();
        settleEvents();
        QWidget *fresh = shownWindow(row);
        ASSERT_TRUE(fresh) << "opened afresh";
        EXPECT_FALSE(ui::LoadFailed(fresh));
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(ContentsDiffer(reread, WindowContents(fresh)), QStringList()) << "read again ≠ opened afresh";
    }

    static void settleEvents()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QApplication::processEvents();
    }
};

} // namespace testsupport
