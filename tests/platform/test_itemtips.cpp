// Tips over lists, trees and tables: an item drawn cut shows its whole text
// where the pointer rests, an item drawn whole none (or its own tip); tips
// of stored texts read as the texts, whatever markup they look like.
#include "item_tips.h"
#include "platform/elidedlabel.h"
#include "platform/itemtips.h"
#include "platform/valueboxes.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QListWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kLongItemText = QStringLiteral("深圳市某某物业管理有限公司城南分公司品质管理部");

enum class ViewKind { List, Tree, Table };

// A view of one kind, 160 pixels wide, with `texts` as its items (a tree's
// under one expanded node; a list's 150 pixels wide), shown.
std::unique_ptr<QAbstractItemView> itemViewOf(ViewKind kind, const QStringList &texts, Qt::TextElideMode elide)
{
    std::unique_ptr<QAbstractItemView> view;
    if (kind == ViewKind::List) {
        // A list's item is as wide as its text, and the list scrolls, unless
        // the item is given a width of its own.
        auto *l = new QListWidget;
        l->addItems(texts);
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setSizeHint(QSize(150, l->fontMetrics().height() + 4));
        view.reset(l);
    } else if (kind == ViewKind::Tree) {
        auto *t = new QTreeWidget;
        t->setHeaderHidden(true);
        auto *top = new QTreeWidgetItem(t, {QStringLiteral("部门")});
        for (const QString &text : texts)
            new QTreeWidgetItem(top, {text});
        top->setExpanded(true);
        view.reset(t);
    } else {
        auto *t = new QTableWidget(int(texts.size()), 1);
        for (int r = 0; r < texts.size(); ++r)
            t->setItem(r, 0, new QTableWidgetItem(texts[r]));
        t->horizontalHeader()->setStretchLastSection(true);
        view.reset(t);
    }
    view->setTextElideMode(elide);
    view->resize(160, 200);
    view->show();
    QApplication::processEvents();
    return view;
}

// Every kind of view, eliding and not: a short text is drawn whole and shows
// no tip, a long one is cut and shows its whole, a text that looks like
// markup reads as typed. An item's own tip stays over its whole text, and
// follows a cut one.
TEST(ItemTips, CutItemsShowTheirWholeTextAndWholeItemsNone)
{
    platform::ShowCutItemsWhole();
    const struct Case {
        const char *name;
        QString text;
        bool cut;
    } cases[] = {
        {"short", QStringLiteral("财务部"), false},
        {"long", kLongItemText, true},
        {"markup", QStringLiteral("<b>") + kLongItemText + QStringLiteral("</b>"), true},
        {"picture", QStringLiteral("<img src=\"x.png\">") + kLongItemText, true},
        {"short markup", QStringLiteral("<b>部</b>"), false},
    };
    for (const ViewKind kind : {ViewKind::List, ViewKind::Tree, ViewKind::Table}) {
        for (const Qt::TextElideMode elide : {Qt::ElideRight, Qt::ElideMiddle}) {
            QStringList texts;
            for (const Case &c : cases)
                texts << c.text;
            auto view = itemViewOf(kind, texts, elide);
            SCOPED_TRACE(std::string(view->metaObject()->className()) + (elide == Qt::ElideRight ? " right" : " middle"));
            testsupport::ItemTips seen;
            testsupport::CheckItemTips(view.get(), &seen);
            EXPECT_EQ(seen.wrong.join(QStringLiteral("; ")).toStdString(), "");
            QStringList cut;
            for (const Case &c : cases)
                if (c.cut)
                    cut << c.text;
            EXPECT_EQ(seen.cutTexts, cut);
            for (const Case &c : cases) {
                SCOPED_TRACE(c.name);
                const QModelIndex index = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, c.text, 1,
                                                               Qt::MatchExactly | Qt::MatchRecursive).value(0);
                ASSERT_TRUE(index.isValid());
                QString whole;
                EXPECT_EQ(platform::ItemTextCut(view.get(), index, &whole), c.cut);
                if (c.cut) {
                    EXPECT_EQ(whole, c.text);
                }
                // Its own tip as well.
                view->model()->setData(index, QStringLiteral("双击打开"), Qt::ToolTipRole);
                const QString tip = testsupport::TipReadAt(view->viewport(), view->visualRect(index).center());
                EXPECT_EQ(tip, c.cut ? c.text + QStringLiteral("\n双击打开") : QStringLiteral("双击打开"));
            }
        }
    }
}

// A list that clips its items (no ellipsis) is told apart: its cut items
// still show their whole text, and the check finds them clipped.
TEST(ItemTips, AClippedItemIsFoundCutWithoutAnEllipsis)
{
    platform::ShowCutItemsWhole();
    auto view = itemViewOf(ViewKind::List, {QStringLiteral("财务部"), kLongItemText}, Qt::ElideNone);
    testsupport::ItemTips seen;
    testsupport::CheckItemTips(view.get(), &seen);
    EXPECT_EQ(seen.cutTexts, QStringList{kLongItemText});
    ASSERT_EQ(seen.wrong.size(), 1) << seen.wrong.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(seen.wrong[0].endsWith(QStringLiteral("cut without an ellipsis"))) << seen.wrong[0].toStdString();
}

// A list whose items are as wide as their texts scrolls: an item running
// past its edge shows its whole, one in view none; scrolled to its end, the
// short item's text lies left of the list's edge and shows its whole.
TEST(ItemTips, AListItemRunningPastTheListsEdgeShowsItsWhole)
{
    platform::ShowCutItemsWhole();
    auto *list = new QListWidget;
    std::unique_ptr<QAbstractItemView> view(list);
    list->addItems({QStringLiteral("财务部"), kLongItemText});
    list->resize(160, 200);
    list->show();
    QApplication::processEvents();
    ASSERT_GT(list->horizontalScrollBar()->maximum(), 0) << "the long item is wider than the list";
    const int end = list->horizontalScrollBar()->maximum();
    for (const int scrolled : {0, end}) {
        SCOPED_TRACE(scrolled);
        list->horizontalScrollBar()->setValue(scrolled);
        QApplication::processEvents();
        testsupport::ItemTips seen;
        testsupport::CheckItemTips(list, &seen);
        EXPECT_EQ(seen.wrong.join(QStringLiteral("; ")).toStdString(), "");
        const QStringList cut = scrolled == end ? QStringList{QStringLiteral("财务部"), kLongItemText} : QStringList{kLongItemText};
        EXPECT_EQ(seen.cutTexts, cut);
        EXPECT_EQ(testsupport::TipReadAt(list->viewport(), list->visualItemRect(list->item(1)).intersected(list->viewport()->rect()).center()),
                  kLongItemText);
    }
}

// A text and its lines: two lines in a row one line high are cut.
TEST(ItemTips, MoreLinesThanTheRowHoldsAreCut)
{
    platform::ShowCutItemsWhole();
    auto view = itemViewOf(ViewKind::Table, {QStringLiteral("第一行\n第二行"), QStringLiteral("一行")}, Qt::ElideRight);
    auto *table = static_cast<QTableWidget *>(view.get());
    table->setRowHeight(0, table->fontMetrics().height() + 2);
    QApplication::processEvents();
    QString whole;
    EXPECT_TRUE(platform::ItemTextCut(table, table->model()->index(0, 0), &whole));
    EXPECT_EQ(whole, QStringLiteral("第一行\n第二行"));
    EXPECT_FALSE(platform::ItemTextCut(table, table->model()->index(1, 0)));
    EXPECT_EQ(testsupport::TipReadAt(table->viewport(), table->visualRect(table->model()->index(0, 0)).center()),
              QStringLiteral("第一行\n第二行"));
}

// A text that looks like markup, as a tip: escaped, its lines kept; a plain
// text as it is.
TEST(ItemTips, PlainTextTipsShowMarkupAsTyped)
{
    const struct Case {
        QString text, tip;
    } cases[] = {
        {QStringLiteral("财务部"), QStringLiteral("财务部")},
        {QStringLiteral("a < b"), QStringLiteral("a < b")},
        {QStringLiteral("<b>财务</b>"), QStringLiteral("<p style='white-space:pre'>&lt;b&gt;财务&lt;/b&gt;</p>")},
        {QStringLiteral("<img src=\"x.png\">\n第二行"),
         QStringLiteral("<p style='white-space:pre'>&lt;img src=&quot;x.png&quot;&gt;<br>第二行</p>")},
        {QStringLiteral("<i>一</i>") + QChar(QChar::LineSeparator) + QStringLiteral("二"),
         QStringLiteral("<p style='white-space:pre'>&lt;i&gt;一&lt;/i&gt;<br>二</p>")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::PlainTextTip(c.text), c.tip) << c.text.toStdString();
}

// A whole text with a widget's own tip under it: each reads as it does
// alone, an own tip already escaped not escaped again.
TEST(ItemTips, AWholeTextAndAnOwnTipReadAsEachAlone)
{
    const QString markup = QStringLiteral("<b>财务</b>");
    const struct Case {
        QString whole, own, read;
    } cases[] = {
        {QStringLiteral("财务部"), QString(), QStringLiteral("财务部")},
        {QStringLiteral("财务部"), QStringLiteral("双击打开"), QStringLiteral("财务部\n双击打开")},
        {markup, QStringLiteral("双击打开"), markup + QStringLiteral("\n双击打开")},
        {QStringLiteral("财务部"), platform::PlainTextTip(markup), QStringLiteral("财务部\n") + markup},
        {markup, platform::PlainTextTip(markup), markup + QLatin1Char('\n') + markup},
    };
    for (const Case &c : cases)
        EXPECT_EQ(testsupport::TipReading(platform::TipWithOwn(c.whole, c.own)), c.read) << c.whole.toStdString() << " / " << c.own.toStdString();
}

// A box too narrow for its stored value, elided: held over, its tip reads
// the value as stored, a bold mark or a picture's tag as typed.
TEST(ItemTips, AnElidedBoxShowsAMarkupLikeValueAsTyped)
{
    platform::KeepSpinBoxValuesWhole();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    box->setFixedWidth(90);
    box->setReadOnly(true);
    layout->addWidget(box);
    layout->addWidget(other);
    window.show();
    other->setFocus();
    for (const QString &value : {QStringLiteral("<b>") + kLongItemText + QStringLiteral("</b>"),
                                 QStringLiteral("<img src=\"/tmp/x.png\">") + kLongItemText, kLongItemText}) {
        SCOPED_TRACE(value.toStdString());
        box->setText(value);
        QApplication::processEvents();
        const QPoint at = box->rect().center();
        QHelpEvent hover(QEvent::ToolTip, at, box->mapToGlobal(at));
        QApplication::sendEvent(box, &hover);
        ASSERT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), platform::PlainTextTip(value));
        QToolTip::hideText();
        EXPECT_EQ(testsupport::TipReadAt(box, at), value) << "the tip reads the value";
    }
}

// A caption of the user's name cut in its bar: held over, its tip reads the
// name as stored, a bold mark or a picture's tag as typed.
TEST(ItemTips, ACutCaptionShowsAMarkupLikeNameAsTyped)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *caption = new QLabel(&window);
    layout->addWidget(caption);
    platform::ElideWhereCut(caption);
    window.setFixedWidth(120);
    window.show();
    for (const QString &name : {QStringLiteral("<b>") + kLongItemText + QStringLiteral("</b>"),
                                QStringLiteral("<img src=\"/tmp/x.png\">") + kLongItemText}) {
        SCOPED_TRACE(name.toStdString());
        caption->setText(name);
        QApplication::processEvents();
        const QPoint at = caption->rect().center();
        QHelpEvent hover(QEvent::ToolTip, at, caption->mapToGlobal(at));
        QApplication::sendEvent(caption, &hover);
        ASSERT_TRUE(QToolTip::isVisible()) << "the caption is cut";
        EXPECT_EQ(QToolTip::text(), platform::PlainTextTip(name));
        QToolTip::hideText();
        EXPECT_EQ(testsupport::TipReadAt(caption, at), name) << "the tip reads the name";
    }
    // Whole, it is drawn as stored too.
    const QString name = QStringLiteral("<b>财务</b>");
    caption->setText(name);
    QApplication::processEvents();
    testsupport::DrawnRuns drawn(caption);
    caption->render(&drawn);
    QString read;
    for (const auto &run : drawn.runs())
        read += run.text;
    EXPECT_EQ(read, name);
}

} // namespace
