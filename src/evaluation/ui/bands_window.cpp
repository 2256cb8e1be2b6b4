#include "bands_window.h"

#include "scheme_hub.h"
#include "ui_common.h"

#include "common/layout.h"
#include "common/session.h"
#include "evaluation/standards.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace evaluation::gui {

frm考评结果评判标准设置::frm考评结果评判标准设置(QWidget *parent) : QDialog(parent)
{
    setObjectName(BandsDialog);
    setWindowTitle(QStringLiteral("考评结果评判标准设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(620, 420);
    auto *outer = new QVBoxLayout(this);
    MS1 = new platform::FlexGrid(this);
    MS1->setCols(8);
    MS1->setFormatString(QStringLiteral("序|<小于    |<大于等于  |<等级        |<排序  |<备注                |ID|"));
    MS1->setRows(1);
    MS1->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    outer->addWidget(MS1, 1);
    auto *g = new QGridLayout;
    const QStringList labels = {QStringLiteral("小于"), QStringLiteral("大于等于"), QStringLiteral("等级"), QStringLiteral("排序"),
                                QStringLiteral("备注")};
    for (int i = 0; i < 5; ++i) {
        Text1[i] = new QLineEdit(this);
        if (i < 4) {
            g->addWidget(new QLabel(labels[i], this), 0, 2 * i);
            g->addWidget(Text1[i], 0, 2 * i + 1);
        } else {
            g->addWidget(new QLabel(labels[i], this), 1, 0);
            g->addWidget(Text1[i], 1, 1, 1, 7);
        }
    }
    InstallDigitFilter(Text1[0], false, 3);
    InstallDigitFilter(Text1[1], false, 3);
    InstallDigitFilter(Text1[3]);
    outer->addLayout(g);
    auto *b = new QHBoxLayout;
    Cmd_Add = new QPushButton(AddNewCaption, this);
    cmd_modf = new QPushButton(QStringLiteral("修改"), this);
    Cmd_Ok = new QPushButton(QStringLiteral("确定"), this);
    Cmd_Del = new QPushButton(QStringLiteral("删除"), this);
    cmd_ref = new QPushButton(QStringLiteral("刷新列表"), this);
    cmd_canel = new QPushButton(QStringLiteral("退出"), this);
    Cmd_Ok->setEnabled(false);
    b->addStretch();
    for (QPushButton *p : {Cmd_Add, cmd_modf, Cmd_Ok, Cmd_Del, cmd_ref, cmd_canel})
        b->addWidget(p);
    outer->addLayout(b);

    connect(MS1, &platform::FlexGrid::Click, this, [this](int, int) { MS1_Click(); });
    connect(Cmd_Add, &QPushButton::clicked, this, [this] { Cmd_Add_Click(); });
    connect(Cmd_Ok, &QPushButton::clicked, this, [this] { Cmd_Ok_Click(); });
    connect(cmd_modf, &QPushButton::clicked, this, [this] { cmd_modf_Click(); });
    connect(Cmd_Del, &QPushButton::clicked, this, [this] { Cmd_Del_Click(); });
    connect(cmd_ref, &QPushButton::clicked, this, [this] { cmd_ref_Click(); });
    connect(cmd_canel, &QPushButton::clicked, this, [this] { reject(); });
}

qint64 frm考评结果评判标准设置::schemeId() const { return property("Tag").toString().toLongLong(); }

void frm考评结果评判标准设置::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    Form_Activate();
}

void frm考评结果评判标准设置::Form_Activate()
{
    CenterFormInMdi(this);
    MS1->setColWidth(MS1->Cols() - 1, 0);
    MS1->setColWidth(MS1->Cols() - 2, 0);
    // The bands listed are what the window changes: one that could not read
    // them closes.
    ui::LoadWindow(this, [this] { readBands(); }, [](const std::exception &e) {
        InfoBox(db::DescriptionOf(e));
    });
}

void frm考评结果评判标准设置::writeRow(int row, const QStringList &cells, qint64 id)
{
    MS1->setTextMatrix(row, 0, QString::number(row));
    for (int c = 0; c < cells.size(); ++c)
        MS1->setTextMatrix(row, c + 1, cells[c]);
    MS1->setTextMatrix(row, MS1->Cols() - 1, QString::number(id));
}

void frm考评结果评判标准设置::加载评判标准()
{
    try {
        readBands();
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

void frm考评结果评判标准设置::readBands()
{
    const QList<Band> bands = ReadBands(db::main(), schemeId());
    const int last = MS1->Cols() - 1;
    FillBody(MS1, int(bands.size()), [&](platform::FlexGridRows &rows, int r) {
        const Band &b = bands[r];
        const QStringList cells{b.below, b.from, b.grade, b.order, b.remark};
        rows.setText(0, QString::number(r + 1));
        for (int c = 0; c < cells.size(); ++c)
            rows.setText(c + 1, cells[c]);
        rows.setText(last, QString::number(b.id));
    });
    WidenToBody(MS1, {1, 2, 3, 4, 5}, font());
}

void frm考评结果评判标准设置::clearBoxes()
{
    for (QLineEdit *t : Text1)
        t->clear();
}

void frm考评结果评判标准设置::MS1_Click()
{
    const int row = MS1->Row();
    if (!RowId(MS1, row))
        return;
    for (int i = 0; i < 5; ++i)
        Text1[i]->setText(MS1->TextMatrix(row, i + 1));
    HighlightRow(MS1, row);
    Cmd_Add->setText(AddNewCaption);
}

void frm考评结果评判标准设置::Cmd_Add_Click()
{
    clearBoxes();
    if (Cmd_Add->text() == AddNewCaption) {
        Cmd_Add->setText(CancelNewCaption);
        Cmd_Ok->setEnabled(true);
        Text1[0]->setFocus();
    } else {
        Cmd_Add->setText(AddNewCaption);
        Cmd_Ok->setEnabled(false);
    }
}

bool frm考评结果评判标准设置::检查评判标准输入()
{
    const Band b{0, Text1[0]->text(), Text1[1]->text(), Text1[2]->text(), Text1[3]->text(), Text1[4]->text()};
    if (const auto fault = CheckBand(b)) {
        InfoBox(fault->message);
        Text1[fault->field]->setFocus();
        return false;
    }
    return true;
}

void frm考评结果评判标准设置::Cmd_Ok_Click()
{
    if (Cmd_Add->text() == AddNewCaption || !检查评判标准输入())
        return;
    const Band b{0, Text1[0]->text(), Text1[1]->text(), Text1[2]->text(), Text1[3]->text(), Text1[4]->text()};
    try {
        const qint64 id = InsertBand(db::main(), schemeId(), b, SessionEmployeeNo);
        const int row = MS1->Rows();
        MS1->setRows(row + 1);
        writeRow(row, {b.below.trimmed(), b.from.trimmed(), b.grade.trimmed(), b.order.trimmed(), b.remark.trimmed()}, id);
        FitColumns(MS1, row, 1, 5, this);
        Cmd_Add_Click();
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

void frm考评结果评判标准设置::cmd_modf_Click()
{
    const int row = MS1->Row();
    const qint64 id = RowId(MS1, row);
    if (Cmd_Add->text() != AddNewCaption || !id || !检查评判标准输入())
        return;
    const Band b{id, Text1[0]->text(), Text1[1]->text(), Text1[2]->text(), Text1[3]->text(), Text1[4]->text()};
    try {
        UpdateBand(db::main(), b, SessionEmployeeNo);
        writeRow(row, {b.below.trimmed(), b.from.trimmed(), b.grade.trimmed(), b.order.trimmed(), b.remark.trimmed()}, id);
        FitColumns(MS1, row, 1, 3, this);
    } catch (const Refused &r) {
        InfoBox(r.message());
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

void frm考评结果评判标准设置::Cmd_Del_Click()
{
    const int row = MS1->Row();
    const qint64 id = RowId(MS1, row);
    if (!id)
        return;
    if (!AskYesNo(QStringLiteral("你确定要删除序号为 ") + MS1->TextMatrix(row, 0).trimmed() + QStringLiteral("的数据吗？"),
                  ui::vbExclamation))
        return;
    try {
        DeleteBand(db::main(), id);
    } catch (const db::Error &e) {
        InfoBox(e.description());
        return;
    }
    if (MS1->Rows() <= 2)
        MS1->setRows(1);
    else
        MS1->RemoveItem(row);
    RenumberRows(MS1);
    clearBoxes();
}

void frm考评结果评判标准设置::cmd_ref_Click()
{
    加载评判标准();
    clearBoxes();
}

void RegisterBandsWindow()
{
    platform::RegisterDialog(BandsDialog, [] { return new frm考评结果评判标准设置; });
}

} // namespace evaluation::gui
