// The copy strip: replacing the item's scorer set-up by another item's.
#include "scorer_window.h"

#include "scorer_ui_common.h"

#include "common/session.h"
#include "evaluation/standards.h"
#include "platform/flexgrid.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace evaluation::scorers::gui {

// The strip is a child of Right outside any layout, so it lies over the other content and gets its
// place and size from Command2_Click each time it opens.
void frm考评数据输入部门设置::buildCopyStrip()
{
    Picture1 = new QWidget(Right);
    Picture1->setAutoFillBackground(true);
    auto *l = new QHBoxLayout(Picture1);
    l->addWidget(new QLabel(QStringLiteral("源考评体系"), Picture1));
    Combo3 = new QComboBox(Picture1);
    Combo3->setMinimumWidth(160);
    l->addWidget(Combo3, 1);
    l->addWidget(new QLabel(QStringLiteral("源考评项目"), Picture1));
    Combo4 = new QComboBox(Picture1);
    Combo4->setMinimumWidth(120);
    l->addWidget(Combo4, 1);
    // A long scheme or item name never pushes the boxes over their captions:
    // the strip shares its width out, the list shows the whole name.
    for (QComboBox *c : {Combo3, Combo4})
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Command3[0] = new QPushButton(QStringLiteral("复制确定"), Picture1);
    Command3[1] = new QPushButton(QStringLiteral("退出"), Picture1);
    l->addWidget(Command3[0]);
    l->addWidget(Command3[1]);
    Picture1->hide();

    // There is no test for -1 here: Combo3_Click handles it by leaving the item list empty.
    connect(Combo3, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { Combo3_Click(); });
    connect(Command3[0], &QPushButton::clicked, this, [this] { Command3_Click(0); });
    connect(Command3[1], &QPushButton::clicked, this, [this] { Command3_Click(1); });
}

void frm考评数据输入部门设置::获取考评体系列表()
{
    // Filling the list and preselecting the current scheme would otherwise run Combo3_Click, with
    // its query, along the way. The caller runs it once afterwards instead.
    const QSignalBlocker b(Combo3);
    Combo3->clear();
    try {
        for (const SchemeLine &s : AllSchemes(db::main())) {
            Combo3->addItem(s.text, s.id);
            if (s.id == schemeId())
                Combo3->setCurrentIndex(Combo3->count() - 1);
        }
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
}

void frm考评数据输入部门设置::Command2_Click()
{
    Hourglass busy;
    获取考评体系列表();
    Combo3_Click();
    Picture1->setGeometry(0, 0, Right->width(), Picture1->sizeHint().height());
    Picture1->show();
    Picture1->raise();
}

// Lists the chosen scheme's items. The old ones are cleared first, so a failed read cannot leave
// items of another scheme on offer.
void frm考评数据输入部门设置::Combo3_Click()
{
    Hourglass busy;
    Combo4->clear();
    if (Combo3->currentIndex() >= 0) {
        try {
            for (const SchemeLine &i : SchemeItemLines(db::main(), Combo3->currentData().toLongLong()))
                Combo4->addItem(i.text, i.id);
        } catch (const db::Error &e) {
            ErrorBox(e.description());
        }
    }
    // Cancels Qt's automatic choice of the first item, so the user must pick the source; 复制标准
    // relies on -1 to notice that nobody did.
    Combo4->setCurrentIndex(-1);
}

// Returns true once the copy is stored. Otherwise code tells why: 1 no source item chosen, 2 the
// user declined, 3 the copy was refused or failed. On success code is left untouched.
bool frm考评数据输入部门设置::复制标准(int &code)
{
    if (Combo4->currentIndex() < 0) {
        PlainBox(QStringLiteral("请选定复制项目"));
        Combo4->setFocus();
        code = 1;
        return false;
    }
    if (!AskYesNo(QStringLiteral("确认当前的项目的评分人设置要复制成你所选定的考评项目评分人设置吗？"))) {
        code = 2;
        return false;
    }
    try {
        // The source comes first and this window's item second; swapped, the call would overwrite
        // the item chosen as the model.
        CopyScorerSettings(db::main(), Combo4->currentData().toLongLong(), itemId(), SessionEmployeeNo);
    } catch (const Refused &e) {
        PlainBox(e.message());
        code = 3;
        return false;
    } catch (const db::Error &e) {
        PlainBox(e.description());
        code = 3;
        return false;
    }
    return true;
}

void frm考评数据输入部门设置::Command3_Click(int index)
{
    if (index == 1) {
        Picture1->hide();
        return;
    }
    int code = 0;
    // Only code 3 adds a failure message, as 1 has already shown its own and 2 was the user's
    // choice. In all three cases the strip stays open for another try.
    if (!复制标准(code)) {
        if (code == 3)
            PlainBox(QStringLiteral("复制失败"));
        return;
    }
    PlainBox(QStringLiteral("复制完成"));
    // The copy is already committed here, so a failed reread is only reported and the strip still
    // closes.
    try {
        获取组别权重();
    } catch (const db::Error &e) {
        ErrorBox(e.description());
    }
    // The current cell is set before the handler is called by hand, as if the user had clicked
    // there.
    MSFlexGrid1->setRow(1);
    MSFlexGrid1->setCol(1);
    MSFlexGrid1_Click();
    bringForward(Picture8);
    Picture1->hide();
}

} // namespace evaluation::scorers::gui
