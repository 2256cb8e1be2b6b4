#include "property_change_window.h"

#include "common/db.h"
#include "common/inputfilters.h"
#include "common/layout.h"
#include "common/lookups.h"
#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "signreports/legacy/legacy_form.h"
#include "signreports/legacy/legacy_records.h"
#include "signreports/legacy/legacy_save.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace signreports::legacy::gui {

namespace {

// Calls `onEnter` for Enter (and Return) pressed in the watched widget and
// swallows the key.
class EnterKeys : public QObject {
public:
    EnterKeys(QObject *watched, std::function<void()> onEnter) : QObject(watched), m_onEnter(std::move(onEnter))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> m_onEnter;
};

// The error box of a guarded handler; `information` gives it the information
// icon and the program's name as title.
void ErrorBox(const db::Error &e, bool information = false)
{
    ui::MsgBox(QStringLiteral("错误号：") + e.number() + QStringLiteral("\r\n错误描述：") + e.description(),
               information ? ui::vbInformation : ui::vbOKOnly,
               information ? QCoreApplication::applicationName() : QString());
}

QDateEdit *DatePicker(QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QLabel *Caption(const QString &text, QWidget *parent, const char *colour = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (colour)
        l->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
    return l;
}

QString Amount(const QString &text)
{
    return vb::Format(QVariant(text), QStringLiteral("0.00"));
}

} // namespace

frmQVT产权变更签报::frmQVT产权变更签报(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("产权变更签报"));
    setFixedSize(platform::TwipsToPixelsX(10170), platform::TwipsToPixelsY(8250));

    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *estateRow = new QHBoxLayout;
    estateRow->addWidget(Caption(QStringLiteral("小区"), this, "blue"));
    Combo1 = new QComboBox(this);
    estateRow->addWidget(Combo1, 1);
    left->addLayout(estateRow);
    auto *roomFrame = new QGroupBox(QStringLiteral("室选择"), this);
    roomFrame->setStyleSheet(QStringLiteral("QGroupBox { color: blue; }"));
    auto *roomLayout = new QVBoxLayout(roomFrame);
    TreeView1 = new QTreeWidget(roomFrame);
    TreeView1->setHeaderHidden(true);
    roomLayout->addWidget(TreeView1);
    left->addWidget(roomFrame, 1);
    outer->addLayout(left, 2);

    auto *frame = new QGroupBox(this);
    auto *g = new QGridLayout(frame);
    int row = 0;
    g->addWidget(Caption(QStringLiteral("签报文号"), frame), row, 0);
    Text5 = new QLineEdit(frame);
    Text5->setReadOnly(true);
    g->addWidget(Text5, row, 1, 1, 2);
    Label4 = new QLabel(frame);
    g->addWidget(Label4, row++, 3, 1, 3);
    g->addWidget(Caption(QStringLiteral("事由"), frame), row, 0);
    Text1 = new QPlainTextEdit(frame);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setFixedHeight(platform::TwipsToPixelsY(700));
    g->addWidget(Text1, row++, 1, 1, 5);
    g->addWidget(Caption(QStringLiteral("原业户名称"), frame), row, 0);
    Text3 = new QLineEdit(frame);
    Text3->setReadOnly(true);
    g->addWidget(Text3, row, 1, 1, 2);
    g->addWidget(Caption(QStringLiteral("迁出日期"), frame, "red"), row, 3);
    DTPicker3 = DatePicker(frame);
    g->addWidget(DTPicker3, row++, 4, 1, 2);
    MSFlexGrid3 = new platform::FlexGrid(frame);
    MSFlexGrid3->setFixedHeight(platform::TwipsToPixelsY(1300));
    g->addWidget(MSFlexGrid3, row++, 0, 1, 6);
    g->addWidget(Caption(QStringLiteral("新业户姓名"), frame), row, 0);
    Text4 = new QLineEdit(frame);
    g->addWidget(Text4, row, 1, 1, 2);
    g->addWidget(Caption(QStringLiteral("工作单位"), frame), row, 3);
    Text9 = new QLineEdit(frame);
    g->addWidget(Text9, row++, 4, 1, 2);
    g->addWidget(Caption(QStringLiteral("联系电话"), frame), row, 0);
    Text8 = new QLineEdit(frame);
    g->addWidget(Text8, row, 1, 1, 2);
    g->addWidget(Caption(QStringLiteral("身 份 证"), frame), row, 3);
    Text7 = new QLineEdit(frame);
    g->addWidget(Text7, row++, 4, 1, 2);
    g->addWidget(Caption(QStringLiteral("购房日期"), frame), row, 0);
    DTPicker5 = DatePicker(frame);
    g->addWidget(DTPicker5, row, 1);
    g->addWidget(Caption(QStringLiteral("进户日期"), frame), row, 2);
    DTPicker2 = DatePicker(frame);
    g->addWidget(DTPicker2, row, 3);
    g->addWidget(Caption(QStringLiteral("起收日期"), frame, "red"), row, 4);
    DTPicker4 = DatePicker(frame);
    g->addWidget(DTPicker4, row++, 5);
    MSFlexGrid1 = new platform::FlexGrid(frame);
    MSFlexGrid1->setFixedHeight(platform::TwipsToPixelsY(1500));
    g->addWidget(MSFlexGrid1, row++, 0, 1, 6);
    g->addWidget(Caption(QStringLiteral("附件清单"), frame), row, 0);
    Check1 = new QCheckBox(QStringLiteral("签报附件"), frame);
    g->addWidget(Check1, row, 1);
    Command3 = new QPushButton(QStringLiteral("添加附件"), frame);
    Command3->hide();
    g->addWidget(Command3, row++, 2);
    g->addWidget(Caption(QStringLiteral("拟稿人"), frame), row, 0);
    Text6 = new QLineEdit(frame);
    Text6->setReadOnly(true);
    g->addWidget(Text6, row, 1);
    g->addWidget(Caption(QStringLiteral("拟稿日期"), frame), row, 2);
    DTPicker1 = DatePicker(frame);
    g->addWidget(DTPicker1, row, 3);
    Command1 = new QPushButton(QStringLiteral("确定"), frame);
    Command2 = new QPushButton(QStringLiteral("取消"), frame);
    g->addWidget(Command1, row, 4);
    g->addWidget(Command2, row, 5);
    outer->addWidget(frame, 5);

    MSFlexGrid3->setFormatString(QStringLiteral("<序号|<收费项目|>标准金额|>实收金额|>起收日期"));
    MSFlexGrid3->setRows(2);
    MSFlexGrid1->setFormatString(QStringLiteral("<序号|<收费项目       |>标准金额       |>实收金额       "));
    MSFlexGrid1->setRows(2);

    // The floating cell editors of the new-standards grid.
    Combo5 = new QComboBox(MSFlexGrid1->viewport());
    Combo5->hide();
    Text2 = new QLineEdit(MSFlexGrid1->viewport());
    Text2->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
    Text2->hide();
    common::InstallNumberKeyFilter(Text2);
    new EnterKeys(Combo5, [this] { Combo5_KeyDown(13); });
    new EnterKeys(Text2, [this] { Text2_KeyDown(13); });

    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) { TreeView1_NodeClick(item); });
    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });
    connect(Combo5, &QComboBox::activated, this, [this](int) { Combo5_Click(); });
    connect(Text2, &QLineEdit::textChanged, this, [this] { Text2_Change(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    load();
}

void frmQVT产权变更签报::load()
{
    const db::Db d = db::main();
    try {
        TreeView1->clear();
        Combo1->clear();
        for (const Estate &e : UserEstates(d, SessionEmployeeNo))
            Combo1->addItem(e.item());
        Combo1->setCurrentIndex(-1);
        const QDate today = common::ServerDateTime(d).date();
        if (const auto digits = SerialDigits(d)) {
            try {
                Text5->setText(NextNumber(d, NumberPrefix(KindName(PropertyChangeCode), today.year()), *digits).whole());
            } catch (const NumberingError &e) {
                ui::MsgBox(e.text());
            }
        }
        for (QDateEdit *p : {DTPicker1, DTPicker2, DTPicker3, DTPicker4, DTPicker5})
            p->setDate(today);
        Text6->setText(DrafterName(d, SessionEmployeeNo));
    } catch (const db::Error &e) {
        ErrorBox(e);
    }
}

void frmQVT产权变更签报::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    ::CenterFormInMdi(this);
    if (QMdiArea *area = platform::ScreenRegistry::instance().mdiArea())
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
            if (w && w->widget() == this)
                Text1->setFocus();
        });
    Text1->setFocus();
}

QString frmQVT产权变更签报::estateCode() const
{
    return Combo1->currentText().section(QLatin1Char(' '), 0, 0);
}

qint64 frmQVT产权变更签报::chosenRoom() const
{
    return Text3->property("Tag").toLongLong();
}

void frmQVT产权变更签报::Combo1_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QList<TreeBuilding> tree = RoomTree(db::main(), estateCode());
        TreeView1->clear();
        QList<QTreeWidgetItem *> tops;
        tops.reserve(tree.size());
        for (const TreeBuilding &b : tree) {
            auto *top = new QTreeWidgetItem(QStringList{b.address});
            top->setData(0, Qt::UserRole, QStringLiteral("L%1").arg(b.lId));
            for (const TreeRoom &r : b.rooms) {
                auto *child = new QTreeWidgetItem(top, QStringList{r.text});
                child->setData(0, Qt::UserRole, QStringLiteral("S%1").arg(r.sId));
            }
            tops << top;
        }
        TreeView1->addTopLevelItems(tops);
    } catch (const db::Error &e) {
        QApplication::restoreOverrideCursor();
        ErrorBox(e);
        return;
    }
    QApplication::restoreOverrideCursor();
}

void frmQVT产权变更签报::TreeView1_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString key = node->data(0, Qt::UserRole).toString();
    if (!key.startsWith(QLatin1Char('S')))
        return;
    try {
        const qint64 room = key.mid(1).toLongLong();
        const QList<FormerStandard> standards = FormerStandards(db::main(), room, common::ServerDateTime(db::main()).date());
        Label4->setText((node->parent() ? node->parent()->text(0) : QString()) + node->text(0));
        Text3->setText(node->text(0).section(QLatin1Char(' '), 1));
        Text3->setProperty("Tag", room);
        MSFlexGrid3->setRows(1);
        QStringList lines;
        lines.reserve(standards.size());
        for (qsizetype i = 0; i < standards.size(); ++i) {
            const FormerStandard &s = standards[i];
            lines << QStringList{QString::number(i + 1), s.item, s.standard, s.charged, s.since}.join(QLatin1Char('\t'));
        }
        for (const QString &line : lines)
            MSFlexGrid3->AddItem(line);
        if (MSFlexGrid3->Rows() > 1)
            MSFlexGrid3->setRow(MSFlexGrid3->Rows() - 1);
        ::AutoFitGridColumns2(MSFlexGrid3, this);
    } catch (const db::Error &e) {
        ErrorBox(e);
    }
}

void frmQVT产权变更签报::placeEditor(QWidget *editor, int row, int col)
{
    const QRect cell = MSFlexGrid1->visualRect(MSFlexGrid1->model()->index(row, col));
    editor->setGeometry(cell.x(), cell.y(), cell.width(), editor == Text2 ? cell.height() : editor->sizeHint().height());
    editor->show();
    editor->raise();
}

void frmQVT产权变更签报::showFeeItems(int row)
{
    MSFlexGrid1->setCol(1);
    MSFlexGrid1->setTextMatrix(row, 0, QString::number(row));
    Combo5->clear();
    placeEditor(Combo5, row, 1);
    Combo5->addItems(FeeItems(db::main()));
    const QString current = MSFlexGrid1->TextMatrix(row, 1);
    Combo5->setCurrentIndex(current.isEmpty() ? -1 : Combo5->findText(current));
    Combo5->setFocus();
}

void frmQVT产权变更签报::MSFlexGrid1_Click()
{
    Combo5->hide();
    Text2->hide();
    if (Text3->text().isEmpty()) {
        ui::MsgBox(QStringLiteral("请选择需要调整的业主"));
        return;
    }
    try {
        const int row = MSFlexGrid1->Row(), col = MSFlexGrid1->Col();
        if (row < 1)
            return;
        MSFlexGrid1->setTextMatrix(row, 0, QString::number(row));
        if (col == 1) {
            showFeeItems(row);
        } else if (col == 2 || col == 3) {
            placeEditor(Text2, row, col);
            Text2->setText(Amount(MSFlexGrid1->TextMatrix(row, col)));
            Text2->selectAll();
            Text2->setFocus();
        }
    } catch (const db::Error &e) {
        ErrorBox(e);
    }
}

void frmQVT产权变更签报::Combo5_Click()
{
    MSFlexGrid1->setTextMatrix(MSFlexGrid1->Row(), MSFlexGrid1->Col(), Combo5->currentText());
}

void frmQVT产权变更签报::Combo5_KeyDown(int key)
{
    if (key != 13)
        return;
    const int row = MSFlexGrid1->Row();
    Combo5->hide();
    MSFlexGrid1->setTextMatrix(row, 1, Combo5->currentText());
    MSFlexGrid1->setCol(2);
    placeEditor(Text2, row, 2);
    Text2->setText(MSFlexGrid1->TextMatrix(row, 2));
    Text2->selectAll();
    Text2->setFocus();
}

void frmQVT产权变更签报::Text2_Change()
{
    if (!Text2->isVisible())
        return;
    MSFlexGrid1->setTextMatrix(MSFlexGrid1->Row(), MSFlexGrid1->Col(), Amount(Text2->text()));
}

void frmQVT产权变更签报::Text2_KeyDown(int key)
{
    if (key != 13)
        return;
    try {
        int row = MSFlexGrid1->Row();
        const int col = MSFlexGrid1->Col();
        MSFlexGrid1->setTextMatrix(row, col, Amount(Text2->text()));
        if (col == 2) {
            MSFlexGrid1->setCol(3);
            placeEditor(Text2, row, 3);
            Text2->setText(Amount(MSFlexGrid1->TextMatrix(row, 3)));
            Text2->selectAll();
            Text2->setFocus();
        } else if (col == 3) {
            Text2->hide();
            if (row == MSFlexGrid1->Rows() - 1)
                MSFlexGrid1->setRows(MSFlexGrid1->Rows() + 1);
            ++row;
            MSFlexGrid1->setRow(row);
            showFeeItems(row);
        }
    } catch (const db::Error &e) {
        ErrorBox(e);
    }
}

void frmQVT产权变更签报::Command1_Click()
{
    LegacyDraft draft;
    draft.kindCode = PropertyChangeCode;
    draft.reason = Text1->toPlainText();
    draft.oldHousehold = Text3->text();
    draft.room = chosenRoom();
    draft.newHousehold = Text4->text();
    draft.phone = Text8->text();
    draft.employer = Text9->text();
    draft.idCard = Text7->text();
    draft.estateItem = Combo1->currentText();
    draft.drafter = Text6->text();
    draft.draftDate = DTPicker1->date();
    draft.purchase = DTPicker5->date();
    draft.moveIn = DTPicker2->date();
    draft.chargeStart = DTPicker4->date();
    draft.moveOut = DTPicker3->date();
    draft.changeDate = DTPicker4->date();
    for (int r = 1; r < MSFlexGrid3->Rows(); ++r)
        draft.former << QStringList{MSFlexGrid3->TextMatrix(r, 1), MSFlexGrid3->TextMatrix(r, 2),
                                    MSFlexGrid3->TextMatrix(r, 3), MSFlexGrid3->TextMatrix(r, 4)};
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        draft.fresh << QStringList{MSFlexGrid1->TextMatrix(r, 1), MSFlexGrid1->TextMatrix(r, 2), MSFlexGrid1->TextMatrix(r, 3)};
    draft.currentRow = MSFlexGrid1->Row();

    if (const auto refusal = CheckDraft(draft)) {
        if (refusal->information)
            ui::MsgBox(refusal->text, ui::vbInformation, QStringLiteral("提示"));
        else
            ui::MsgBox(refusal->text);
        if (refusal->focus == QStringLiteral("Text4"))
            Text4->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SaveOutcome outcome;
    try {
        const db::Db d = db::main();
        outcome = SaveDraft(d, draft, SessionEmployeeNo, common::ServerDateTime(d).date().year());
    } catch (const db::Error &e) {
        QApplication::restoreOverrideCursor();
        ErrorBox(e);
        return;
    }
    QApplication::restoreOverrideCursor();
    if (!outcome.number.isEmpty())
        Text5->setText(outcome.number);
    if (outcome.refused) {
        ui::MsgBox(outcome.refused->text);
        return;
    }
    ui::MsgBox(QStringLiteral("已成功拟定签报"));
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void frmQVT产权变更签报::Command2_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        db::main().exec(QStringLiteral("DELETE FROM 签报附件情况表 WHERE 签报文号 = ?"), {Text5->text()});
    } catch (const db::Error &e) {
        QApplication::restoreOverrideCursor();
        ErrorBox(e, true);
        return;
    }
    QApplication::restoreOverrideCursor();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

} // namespace signreports::legacy::gui
