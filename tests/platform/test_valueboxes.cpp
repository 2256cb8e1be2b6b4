// A choice box sized for its entries: after each fill (once its events are
// turned) it is as wide as its widest entry needs, and never narrower than
// its chosen entry.
#include "platform/valueboxes.h"

#include <QApplication>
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

} // namespace
