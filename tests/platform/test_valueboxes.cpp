// A choice box sized for its entries: after each fill (once its events are
// turned) it is as wide as its widest entry needs, and never narrower than
// its chosen entry. A box too narrow for its value draws its start and an
// ellipsis, its selection highlighted.
#include "platform/valueboxes.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QHelpEvent>
#include <QToolTip>
#include <QGridLayout>
#include <QPixmap>

#include <utility>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(ValueBoxes, AChoiceBoxRefilledIsAsWideAsItsWidestEntryNeeds)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *box = new QComboBox(&window);
    layout->addWidget(box);
    layout->addStretch();
    platform::SizeComboForEntries(box);
    window.show();
    QApplication::processEvents();

    const QString longest = QStringLiteral("9999 物业管理服务中心综合办公室行政人事部");
    const struct {
        const char *what;
        QStringList entries;
        QString widest;
    } fills[] = {
        {"short names", {QStringLiteral("1001 张三"), QStringLiteral("1002 李四")}, QStringLiteral("1001 张三")},
        {"a long name among thousands", [&] {
             QStringList many;
             for (int i = 0; i < 3000; ++i)
                 many << QStringLiteral("%1 员工").arg(2000 + i);
             many.insert(1700, longest);
             return many;
         }(), longest},
    };
    for (const auto &fill : fills) {
        SCOPED_TRACE(fill.what);
        box->clear();
        box->addItems(fill.entries);
        QApplication::processEvents();
        EXPECT_GE(box->width(), platform::ChoiceBoxWidth(box, fill.widest));
        for (const QString &entry : fill.entries.mid(0, 50))
            EXPECT_GE(box->width(), platform::ChoiceBoxWidth(box, entry)) << entry.toStdString();
    }

    // A choice shown with the box's signals blocked, sized when asked.
    const QString added = longest + QStringLiteral("（已不在列表中）");
    {
        const QSignalBlocker quiet(box);
        box->addItem(added);
        box->setCurrentIndex(box->count() - 1);
    }
    platform::SizeComboForEntries(box);
    QApplication::processEvents();
    EXPECT_GE(box->width(), platform::ChoiceBoxWidth(box, added));

    // A list of its own given to the box, sized when asked, and its later
    // fills followed.
    auto *schemes = new QStringListModel({QStringLiteral("BM-01 部门考评体系")}, box);
    box->setModel(schemes);
    platform::SizeComboForEntries(box);
    const QString wider = added + QStringLiteral("（二〇二六年度第一季度）");
    schemes->setStringList({QStringLiteral("BM-01 部门考评体系"), wider});
    QApplication::processEvents();
    EXPECT_GE(box->width(), platform::ChoiceBoxWidth(box, wider));
}

// The columns of `box` inside its frame (a box with the focus draws its
// frame in the selection's colour) where it draws a pixel in the colour of
// a selection of its window's state: the first and the last, or -1 and -1.
std::pair<int, int> highlightedColumns(QLineEdit *box)
{
    const QImage drawn = box->grab().toImage();
    const QRgb selection =
        box->palette().color(box->isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight).rgb();
    constexpr int frame = 3;
    int first = -1, last = -1;
    for (int y = frame; y < drawn.height() - frame; ++y)
        for (int x = frame; x < drawn.width() - frame; ++x)
            if (drawn.pixel(x, y) == selection) {
                first = first < 0 ? x : qMin(first, x);
                last = qMax(last, x);
            }
    return {first, last};
}

// A box drawn elided shows the user what is selected of it: nothing before
// a selection, the whole width of its text after select-all (a read-only
// box the user holds the focus in, and a box typed in while another holds
// the focus), only the start's width for a selection of its first characters;
// a copy takes the whole value.
TEST(ValueBoxes, AnElidedBoxDrawsItsSelection)
{
    platform::KeepSpinBoxValuesWhole();
    const QString value = QStringLiteral("深圳市某某物业管理有限公司城南分公司第一管理处客户服务中心");
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "typed in");
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *box = new QLineEdit(&window);
        auto *other = new QLineEdit(&window);
        box->setFixedWidth(160);
        box->setReadOnly(readOnly);
        box->setText(value);
        box->setCursorPosition(0);
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        ASSERT_GT(box->fontMetrics().horizontalAdvance(value), box->width()) << "the value is drawn elided";
        const QString elided = platform::ElidedValue(box, value, box->width());
        ASSERT_TRUE(elided.endsWith(QChar(0x2026)));

        EXPECT_EQ(highlightedColumns(box).first, -1) << "nothing selected";

        // A box typed in draws itself as Qt does while it holds the focus;
        // it keeps a selection made while another holds it.
        (readOnly ? box : other)->setFocus();
        QApplication::processEvents();
        box->selectAll();
        QApplication::processEvents();
        ASSERT_EQ(box->selectedText(), value);
        // Selected from the text's start to its ellipsis: the highlight runs
        // over the box but for the room beside the text and a character.
        const auto [from, to] = highlightedColumns(box);
        const QFontMetrics fm = box->fontMetrics();
        ASSERT_GE(from, 0) << "select-all highlights the text drawn";
        EXPECT_GE(to - from + 1, box->width() - from - 2 * fm.horizontalAdvance(value.left(1)) - 8);
        box->copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), value) << "a copy takes the whole value";

        // The first three characters: highlighted from where the text
        // starts over their width, no further.
        box->setSelection(0, 3);
        QApplication::processEvents();
        const auto [start, end] = highlightedColumns(box);
        const int three = fm.horizontalAdvance(value.left(3));
        EXPECT_EQ(start, from);
        EXPECT_NEAR(end - start + 1, three, 2);
    }
}

// A window placed by positions (no layout of its own) in an MDI area, with
// a panel of captions and boxes laid out inside it: a box that grows with a
// value longer than the panel holds grows only as far as the panel holds,
// nothing is laid over another, and it shows its start elided with the
// whole on hover; a shorter value leaves it as wide as it needs.
TEST(ValueBoxes, ABoxInAPanelPlacedByPositionGrowsOnlyWithinThePanel)
{
    platform::KeepSpinBoxValuesWhole();
    QMdiArea area;
    area.resize(1024, 700);
    auto *screen = new QWidget;
    screen->setFixedSize(820, 600);
    auto *panel = new QWidget(screen);
    panel->setGeometry(100, 40, 600, 200);
    auto *grid = new QGridLayout(panel);
    auto *issuer = new QLineEdit(panel);
    auto *next = new QLabel(QStringLiteral("附件类型"), panel);
    auto *other = new QLineEdit(panel);
    grid->addWidget(new QLabel(QStringLiteral("出票单位"), panel), 0, 0);
    grid->addWidget(issuer, 0, 1);
    grid->addWidget(next, 0, 2);
    grid->addWidget(other, 0, 3);
    platform::KeepValueWhole(issuer, QString());
    QMdiSubWindow *sub = area.addSubWindow(screen);
    area.show();
    sub->show();
    QApplication::processEvents();

    const QString shortValue = QStringLiteral("华信物业设备有限公司");
    issuer->setText(shortValue);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_GE(issuer->width(), platform::ValueBoxWidth(issuer, shortValue)) << "a value the panel holds is whole";

    const QString longValue = QStringLiteral("深圳市某某物业管理有限公司城南分公司中国工商银行股份有限公司深圳高新技术园支行").repeated(2);
    issuer->setText(longValue);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ASSERT_GT(platform::ValueBoxWidth(issuer, longValue), panel->width()) << "the value is longer than the panel holds";
    EXPECT_LE(grid->totalMinimumSize().width(), panel->width());
    const QRect box(issuer->mapTo(panel, QPoint(0, 0)), issuer->size());
    EXPECT_TRUE(panel->rect().contains(box)) << "the box within the panel";
    EXPECT_FALSE(box.intersects(next->geometry())) << "the next caption beside the box, not over it";
    EXPECT_FALSE(box.intersects(other->geometry()));
    // Held over while another box holds the focus (one typed in shows its
    // text as typed).
    other->setFocus();
    QApplication::processEvents();
    const QPoint at = issuer->rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, issuer->mapToGlobal(at));
    QApplication::sendEvent(issuer, &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), longValue) << "the whole value where the pointer rests";
    QToolTip::hideText();
}

} // namespace
