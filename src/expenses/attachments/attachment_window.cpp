/*
 * Shows the attachment records of one claim line one at a time and lets the user edit, add and
 * delete them and their pictures and files. The caller passes the context as dynamic properties;
 * Form_Activate reads them, sets the mode and loads m_records. The one-based 当前附件序号 picks the
 * record shown, and a position past the list's end means a new, unsaved one. m_shown holds the
 * fields as last displayed or saved, so that moving to another record can ask about changes.
 * Writes go through the attachment record functions, whose refusals are shown by tell.
 */
#include "attachment_window.h"

#include "common/blob.h"
#include "common/db.h"
#include "expenses/claim_display.h"
#include "platform/dialogregistry.h"
#include "platform/itemtips.h"
#include "platform/paths.h"
#include "platform/screens.h"
#include "platform/ui.h"
#include "picker_windows.h"
#include "purchase_window.h"
#include "text_raster.h"
#include "camera_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QStyle>

namespace expenses::attachments {

namespace {

// Layout numbers are in twips, 15 to a pixel: 900 becomes 60. The division drops the remainder, so
// 7100 becomes 473.
constexpr int px(int twips) { return twips / 15; }

const QString kTitle = QStringLiteral("系统提示");

// Position is in twips relative to the parent, which also owns the button. Each link is 80 × 20
// pixels, whatever its text.
QPushButton *link(QWidget *parent, const QString &text, int left, int top)
{
    auto *b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: blue; text-decoration: underline; border: none; }"
                                    "QPushButton:disabled { color: gray; }"));
    b->setGeometry(px(left), px(top), px(1200), px(300));
    return b;
}

// Stands in for whatever has no thumbnail: document files and pictures whose thumbnail did not
// decode.
QPixmap documentIcon(QStyle *style) { return style->standardIcon(QStyle::SP_FileIcon).pixmap(48, 48); }

} // namespace

// One function object shared by all sheets and returned by reference, so that
// RegisterAttachmentScreens can replace it. Until then it answers false and the camera link stays
// hidden.
std::function<bool()> &frm报销单附件::cameraAvailable()
{
    static std::function<bool()> f = [] { return false; };
    return f;
}

// Builds the widgets and connections only. Nothing is read from the database here, because the
// context properties are not evaluated until Form_Activate.
frm报销单附件::frm报销单附件(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(AttachmentSheetName);
    setWindowTitle(QStringLiteral("附件信息"));
    setFont(QFont(QStringLiteral("微软雅黑"), 9));
    setFixedSize(px(6330) + 10, px(7245));

    Frame1 = new QFrame(this);
    Frame1->setGeometry(px(45), px(75), px(6240), px(7100));
    auto label = [&](QWidget *p, const QString &t, int l, int tp) {
        auto *lb = new QLabel(t, p);
        lb->move(px(l), px(tp));
        return lb;
    };
    label(Frame1, QStringLiteral("附件份数："), 150, 165);
    labCount = label(Frame1, QString(), 1170, 165);
    labCount->setStyleSheet(QStringLiteral("color: blue"));
    labCount->resize(px(5000), px(480));
    labCount->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    label(Frame1, QStringLiteral("附件类型"), 300, 780);
    Combo1 = new QComboBox(Frame1);
    Combo1->setEditable(true);
    Combo1->addItems({QStringLiteral("发票"), QStringLiteral("收据"), QStringLiteral("合同"), QStringLiteral("其他")});
    Combo1->setGeometry(px(1380), px(735), px(3780), px(375));

    // The index is the box's slot in Text1, and loading and saving address the boxes by it, so a
    // changed index would mix up the columns. Box 4 is narrower to leave room for the contract
    // button, and box 5 is taller for the remark.
    const struct { int index; const char *caption; int top; int width; } boxes[] = {
        {0, "金额", 1170, 3780}, {1, "票据数量", 1620, 3780}, {2, "票据编号", 2055, 3780},
        {3, "文 件 号", 2490, 3780}, {4, "合同编号", 2970, 2340}, {5, "备    注", 3375, 3915}};
    for (const auto &b : boxes) {
        label(Frame1, QString::fromUtf8(b.caption), 300, b.top + 45);
        Text1[b.index] = new QLineEdit(Frame1);
        Text1[b.index]->setGeometry(px(1380), px(b.top), px(b.width), px(b.index == 5 ? 1020 : 375));
    }
    Text1[0]->setAlignment(Qt::AlignRight);
    Text1[1]->setAlignment(Qt::AlignRight);
    Command6 = new QPushButton(QStringLiteral("浏览合同信息"), Frame1);
    Command6->setGeometry(px(3810), px(2985), px(1395), px(345));

    // Lies over the contract number row and fills its own background, so showing it hides that
    // row. 显示附件记录 shows it for records with a purchase number.
    Picture1 = new QFrame(Frame1);
    Picture1->setGeometry(px(450), px(2955), px(4860), px(405));
    Picture1->setAutoFillBackground(true);
    label(Picture1, QStringLiteral("采购单编号"), 0, 45);
    Text1[6] = new QLineEdit(Picture1);
    Text1[6]->setGeometry(px(930), 0, px(2625), px(375));
    Command8 = new QPushButton(QStringLiteral("查看"), Picture1);
    Command8->setGeometry(px(3630), 0, px(1185), px(345));
    Picture1->hide();

    label(Frame1, QStringLiteral("票据附件"), 150, 4635);
    Label1[1] = link(Frame1, QStringLiteral("添加本地图片"), 1215, 4590);
    Label1[6] = link(Frame1, QStringLiteral("添加文件"), 2490, 4590);
    Label1[2] = link(Frame1, QStringLiteral("删除附件"), 3585, 4590);
    Label1[13] = link(Frame1, QStringLiteral("添加高拍图"), 4785, 4590);
    // The links act on a stored record, so they stay disabled until setLinks reports one on
    // screen.
    for (auto *l : Label1)
        l->setEnabled(false);
    // applyMode decides later whether this link appears, once the mode is known and the camera can
    // be asked.
    Label1[13]->hide();

    MSFlexGrid3 = new QListWidget(Frame1);
    MSFlexGrid3->setViewMode(QListView::IconMode);
    MSFlexGrid3->setFlow(QListView::LeftToRight);
    MSFlexGrid3->setWrapping(false);
    // Large enough for the biggest stored thumbnail, 75 × 56, so the icons are not shrunk again.
    MSFlexGrid3->setIconSize(QSize(75, 57));
    MSFlexGrid3->setMovement(QListView::Static);
    MSFlexGrid3->setGeometry(px(150), px(4950), px(5910), px(1350));
    label(Frame1, QStringLiteral("双击浏览图片"), 150, 6330)->setStyleSheet(QStringLiteral("color: gray"));
    Label2 = label(Frame1, QStringLiteral("正在上传高拍仪图片,请稍等......"), 2000, 6330);
    Label2->hide();

    Command1 = new QPushButton(QStringLiteral("上一份"), Frame1);
    Command2 = new QPushButton(QStringLiteral("下一份"), Frame1);
    Command3 = new QPushButton(QStringLiteral("保存"), Frame1);
    Command5 = new QPushButton(QStringLiteral("删除"), Frame1);
    Command4 = new QPushButton(QStringLiteral("退出"), Frame1);
    // Side by side with a gap: 上一份 and 下一份 never touch.
    const int lefts[] = {555, 1545, 2535, 3525, 4710};
    // Listed from left to right to pair with lefts, which is why Command5 stands before Command4.
    // The steps of 990 twips with a width of 900 leave 6 pixels between the first buttons.
    QPushButton *buttons[] = {Command1, Command2, Command3, Command5, Command4};
    for (int i = 0; i < 5; ++i)
        buttons[i]->setGeometry(px(lefts[i]), px(6600), px(900), px(375));

    // Allocation panel, over the record panel.
    Frame2 = new QFrame(this);
    // Takes exactly the area of Frame1 and paints its own background, so the record panel does not
    // show through once this one is raised.
    Frame2->setGeometry(Frame1->geometry());
    Frame2->setAutoFillBackground(true);
    label(Frame2, QStringLiteral("分摊说明"), 150, 200);
    Text2 = new QLineEdit(Frame2);
    Text2->setGeometry(px(1200), px(150), px(4900), px(375));
    Text2->setReadOnly(true);
    label(Frame2, QStringLiteral("分摊摘要"), 150, 650);
    Text3 = new QLineEdit(Frame2);
    Text3->setGeometry(px(1200), px(600), px(4900), px(375));
    Text3->setReadOnly(true);
    MSFlexGrid2 = new QTableWidget(0, 5, Frame2);
    MSFlexGrid2->setHorizontalHeaderLabels({QStringLiteral("序"), QStringLiteral("部门"), QStringLiteral("分摊比例"),
                                            QStringLiteral("金额"), QStringLiteral("税额")});
    MSFlexGrid2->setGeometry(px(150), px(1100), px(5950), px(2700));
    // openAllocationFile depends on the column order: 2 holds the file name, 5 the blue link text
    // and 6 the file's ID.
    MSFlexGrid4 = new QTableWidget(0, 7, Frame2);
    MSFlexGrid4->setHorizontalHeaderLabels({QStringLiteral("序"), QStringLiteral("附件类型"), QStringLiteral("附件文件"),
                                            QStringLiteral("上传日期"), QStringLiteral("上传人"), QStringLiteral("操作"),
                                            QString()});
    // The ID travels in the grid itself, so a row can be opened without a separate list; the user
    // has no use for seeing it.
    MSFlexGrid4->setColumnHidden(6, true);
    MSFlexGrid4->setGeometry(px(150), px(3950), px(5950), px(2400));
    for (auto *g : {MSFlexGrid2, MSFlexGrid4}) {
        g->verticalHeader()->hide();
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    Command7 = new QPushButton(QStringLiteral("退出"), Frame2);
    Command7->setGeometry(px(4710), px(6600), px(900), px(375));
    Frame2->hide();

    // Key filter: Enter moves on; amounts and counts take digits and one point.
    for (auto *t : Text1)
        t->installEventFilter(this);
    Text1[0]->installEventFilter(this);

    connect(Command1, &QPushButton::clicked, this, [this] { 上一份(); });
    connect(Command2, &QPushButton::clicked, this, [this] { 下一份(); });
    connect(Command3, &QPushButton::clicked, this, [this] { 保存(); });
    connect(Command5, &QPushButton::clicked, this, [this] { 删除(); });
    connect(Command4, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
    connect(Command7, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
    connect(Label1[1], &QPushButton::clicked, this, [this] { 添加本地图片附件(); });
    connect(Label1[6], &QPushButton::clicked, this, [this] { 添加附件文件(); });
    connect(Label1[2], &QPushButton::clicked, this, [this] { 删除选定附件(); });
    connect(Label1[13], &QPushButton::clicked, this, [this] { 上传高拍仪图片(); });
    // Deleting needs a chosen item, so the link wakes only on a click in the strip and only in
    // edit mode. setLinks turns it off again with each record shown.
    connect(MSFlexGrid3, &QListWidget::itemClicked, this, [this] {
        if (editMode())
            Label1[2]->setEnabled(MSFlexGrid3->count() > 0);
    });
    connect(MSFlexGrid3, &QListWidget::itemDoubleClicked, this, [this] { 打开选定附件(); });
    connect(MSFlexGrid4, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openAllocationFile(row); });
    // A single click opens the file only on the link column; elsewhere in the row it takes a
    // double click.
    connect(MSFlexGrid4, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col == 5)
            openAllocationFile(row);
    });
    connect(Command6, &QPushButton::clicked, this, [this] {
        // Uses the number as it stands in the box, saved or not; with an empty box the button does
        // nothing.
        const QString no = Text1[4]->text().trimmed();
        if (no.isEmpty())
            return;
        platform::ExecRegisteredDialog(QStringLiteral("frm合同信息浏览"),
                                       {{QStringLiteral("Tag"), QStringLiteral("浏览")}, {QStringLiteral("Text1"), no}});
    });
    // A claim ID of 0 means none was given and is passed as empty text, not as "0".
    connect(Command8, &QPushButton::clicked, this, [this] {
        platform::ExecRegisteredDialog(QStringLiteral("Frm物资采购报销详细信息"),
                                       {{QStringLiteral("Label1.Tag"), m_claimId ? QString::number(m_claimId) : QString()},
                                        {QStringLiteral("LineId"), QString::number(m_lineId)}});
    });
}

// An empty notice shows nothing, so the text, flags and title are used only for a real refusal.
void frm报销单附件::tell(const Notice &n)
{
    if (n)
        ui::MsgBox(n.text, n.flags, n.title);
}

// Loads on the first show only. Hiding and showing the sheet again keeps the fields as the user
// left them.
void frm报销单附件::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_loaded)
        Form_Activate();
}

// Only a change of "Command1.Tag", the line ID, starts the reload, and it runs at once inside
// setProperty. A caller must therefore set "Tag", "Picture1.Tag" and "Allocation" before it.
// Changes made before the first show are left to showEvent.
bool frm报销单附件::event(QEvent *e)
{
    // A new context handed to the open (not modal) sheet reloads it.
    if (e->type() == QEvent::DynamicPropertyChange && m_loaded) {
        const auto *pe = static_cast<QDynamicPropertyChangeEvent *>(e);
        if (pe->propertyName() == "Command1.Tag")
            Form_Activate();
    }
    return QDialog::event(e);
}

// Returning true swallows the key and returning false lets the box handle it. It is installed on
// the Text1 boxes, and the number rules apply to the first two of them only.
bool frm报销单附件::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Swallowing Enter also keeps it from reaching the dialog, where it could press a default
        // button.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (o == Text1[0] || o == Text1[1]) {
            const QString t = k->text();
            // Keys without text, Backspace and Ctrl combinations pass unfiltered. Text pasted with
            // Ctrl+V is thus not checked here; saving takes the number at its start.
            if (t.isEmpty() || k->key() == Qt::Key_Backspace || (k->modifiers() & Qt::ControlModifier))
                return false;
            const QChar c = t.at(0);
            const auto *box = static_cast<QLineEdit *>(o);
            if (c == QLatin1Char('.') && box->text().contains(QLatin1Char('.')))
                return true; // a second point is dropped where it is typed
            // Any other character, a minus sign included, is not entered and moves the focus on
            // like Enter.
            if (!c.isDigit() && c != QLatin1Char('.')) {
                focusNextChild();
                return true;
            }
        }
    } else if (e->type() == QEvent::FocusOut && o == Text1[0]) {
        // The event is still passed on afterwards, so the box finishes its own focus handling.
        Text1_LostFocus(0);
    }
    return QDialog::eventFilter(o, e);
}

void frm报销单附件::Text1_LostFocus(int Index)
{
    // The amount box shows its number with two decimals.
    if (Index != 0)
        return;
    const QString t = Text1[0]->text().trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "12.5" becomes "12.50". Empty text, or text that is not a number as a whole, fails the
    // conversion and stays as typed.
    if (ok)
        Text1[0]->setText(QString::number(v, 'f', 2));
}

// Sets what the mode allows to be seen or edited. Whether a visible link can be used is a separate
// matter, decided by setLinks for the record shown.
void frm报销单附件::applyMode()
{
    const bool edit = editMode();
    for (auto *t : Text1)
        t->setReadOnly(!edit);
    Command3->setVisible(edit);
    Command5->setVisible(edit);
    Combo1->setEnabled(edit);
    for (int i : {1, 2, 6})
        Label1[i]->setVisible(edit);
    // The first pair of brackets fetches the shared function and the second runs it, so the camera
    // is asked anew at each activation.
    Label1[13]->setVisible(edit && cameraAvailable()());
}

// Serves the first show as well as each later change of line. The mode is applied before the
// records load, because 显示附件记录 and setLinks both depend on it.
void frm报销单附件::Form_Activate()
{
    // Set before the load, so another show event does not start it again, even when loading fails.
    m_loaded = true;
    m_mode = property("Tag").toString();
    // Text that is missing or not a number gives 0.
    m_lineId = property("Command1.Tag").toString().trimmed().toLongLong();
    m_claimId = property("Picture1.Tag").toString().trimmed().toLongLong();
    applyMode();
    // The line's records (and the allocation shown beside them), or
    // nothing: a sheet that could not read them says why once and closes,
    // so no record is added beside ones it never read.
    const bool loaded = ui::LoadWindow(this, [this] {
        if (property("Allocation").toBool())
            读取分摊信息();
        // This variant lets exceptions through. 加载附件记录 would swallow them, and LoadWindow would
        // take the failed load for a success.
        读取附件记录();
    }, [](const std::exception &e) { ui::MsgBox(QString::fromUtf8(e.what()), ui::vbInformation, kTitle); });
    if (!loaded)
        return;
    清空附件内容();
    当前附件序号 = 1;
    if (!m_records.isEmpty()) {
        显示附件记录(1);
        setCounter();
    } else {
        // With no records, position 1 already lies past the end, so the blank sheet counts as a
        // new record and 保存 inserts it.
        labCount->setText(QStringLiteral("您可以输入新的附件内容\r\n第 0 份  共 0 份  票据张数合计：0"));
        MSFlexGrid3->clear();
        setLinks(false);
        // Makes the blank fields the comparison base; otherwise moving on would ask about changes
        // the user never made.
        rememberShown();
    }
}

// For reloading after a save or delete while the sheet stays open. On failure the list is left
// empty and the user told, so no outdated records remain to page through.
void frm报销单附件::加载附件记录()
{
    try {
        读取附件记录();
    } catch (const std::exception &e) {
        m_records.clear();
        m_billTotal = BillCountTotal(m_records);
        ui::MsgBox(QString::fromUtf8(e.what()), ui::vbInformation, kTitle);
    }
}

// List and total are emptied before the query, so that a query that throws does not leave the
// previous line's records behind. The total is computed again from whatever was read.
void frm报销单附件::读取附件记录()
{
    platform::workFolder(QStringLiteral("MyPictureFile"));
    m_records.clear();
    m_billTotal = BillCountTotal(m_records);
    m_records = LoadAttachmentRecords(db::main(), m_lineId);
    m_billTotal = BillCountTotal(m_records);
}

void frm报销单附件::清空附件内容()
{
    for (auto *t : Text1)
        t->clear();
}

// Takes a one-based position; one outside the list changes nothing on screen. Callers clear the
// fields beforehand, so such a call leaves them blank.
void frm报销单附件::显示附件记录(int n)
{
    if (n < 1 || n > m_records.size())
        return;
    const AttachmentRecord &r = m_records.at(n - 1);
    // setEditText accepts types that are not among the four preset entries, which a stored record
    // may hold.
    Combo1->setEditText(r.type);
    // The record's own amount: the line's tax belongs to the line, not to a
    // bill set, and adding it here would raise the amount at every save.
    Text1[0]->setText(r.amount.format());
    Text1[1]->setText(r.billCount);
    Text1[2]->setText(r.billNos);
    Text1[3]->setText(r.docNo);
    Text1[4]->setText(r.contractNo);
    Text1[5]->setText(r.remark);
    Text1[6]->setText(r.purchaseNo);
    // Must follow the last field assignment, or the freshly loaded values would look like the
    // user's changes.
    rememberShown();
    Picture1->setVisible(!r.purchaseNo.isEmpty());
    // With a purchase number the panel above covers the contract button, so its state does not
    // matter then.
    if (r.purchaseNo.isEmpty())
        Command6->setEnabled(!r.contractNo.isEmpty());
    显示附件缩略图(r.id);
    // Runs after the strip is refilled: the new items have no selection, and setLinks leaves
    // deleting disabled to match.
    setLinks(true);
}

// Turns the adding links on or off together. The delete link goes off in both cases, because it
// waits for a click on an item.
void frm报销单附件::setLinks(bool on)
{
    Label1[1]->setEnabled(on);
    Label1[6]->setEnabled(on);
    Label1[13]->setEnabled(on && editMode());
    Label1[2]->setEnabled(false);
}

void frm报销单附件::显示附件缩略图(qint64 recordId)
{
    // Emptied before the read, so a failed read shows no pictures rather than those of the
    // previous record.
    MSFlexGrid3->clear();
    QList<StoredAttachment> list;
    try {
        list = LoadStoredAttachments(db::main(), recordId);
    } catch (const std::exception &e) {
        ui::MsgBox(QString::fromUtf8(e.what()), ui::vbInformation, kTitle);
        return;
    }
    for (const auto &a : list) {
        auto *item = new QListWidgetItem(MSFlexGrid3);
        item->setIcon(!a.thumbnail.isNull() ? QIcon(QPixmap::fromImage(a.thumbnail)) : QIcon(documentIcon(style())));
        // The row's ID is kept with the item, and opening and deleting read it back from there.
        item->setData(Qt::UserRole, a.id);
        item->setToolTip(platform::PlainTextTip(a.suffix));
    }
}

// A position past the end is the blank new record, which has no number to show. For the second of
// three records with five bills the text names 2, 3 and 5.
void frm报销单附件::setCounter()
{
    if (m_records.isEmpty() || 当前附件序号 > m_records.size()) {
        labCount->setText(QStringLiteral("您可以输入新的附件内容"));
        return;
    }
    labCount->setText(QStringLiteral("第 %1 份  共 %2 份  票据张数合计：%3").arg(当前附件序号).arg(m_records.size()).arg(m_billTotal));
}

// Stores the texts in a fixed order, the Text1 boxes and then the type. changed builds its list
// the same way, so both must be altered together.
void frm报销单附件::rememberShown()
{
    m_shown.clear();
    for (auto *t : Text1)
        m_shown << t->text();
    m_shown << Combo1->currentText();
}

// Compares text, not values: "5" and "5.0" count as different.
bool frm报销单附件::changed() const
{
    QStringList now;
    for (auto *t : Text1)
        now << t->text();
    now << Combo1->currentText();
    return now != m_shown;
}

// Returns 0 for a new record and for an empty list. The upload methods stop on 0, and
// SaveAttachmentRecord takes it as a request to insert.
qint64 frm报销单附件::currentRecordId() const
{
    return 当前附件序号 >= 1 && 当前附件序号 <= m_records.size() ? m_records.at(当前附件序号 - 1).id : 0;
}

// True means the caller may leave the record. Answering no also returns true, and the typed text
// is lost when the next record is drawn. Answering yes makes the move depend on the save.
bool frm报销单附件::unsavedChangeCheck()
{
    if (!editMode() || !changed())
        return true;
    if (ui::MsgBox(QStringLiteral("是否要保存修改后的数据？"), ui::vbYesNo | ui::vbExclamation) != ui::vbYes)
        return true;
    if (LeadingNumber(Text1[0]->text()) == 0) {
        ui::MsgBox(QStringLiteral("必须输入金额"));
        Text1[0]->setFocus();
        return false;
    }
    // A count of 0 stops only this save on leaving; the 保存 button stores it.
    if (LeadingNumber(Text1[1]->text()) == 0) {
        ui::MsgBox(QStringLiteral("必须输入票据张数"));
        Text1[1]->setFocus();
        return false;
    }
    return 保存();
}

// True only when the record was written. The refusal and database error paths keep the fields and
// the position, so the user can correct the entry and try again.
bool frm报销单附件::保存()
{
    if (!editMode())
        return false;
    // Filled by position, so the order must follow the members of RecordInput: type, amount, bill
    // count, bill numbers, document number, contract number, remark.
    RecordInput in{Combo1->currentText(), Text1[0]->text(), Text1[1]->text(), Text1[2]->text(),
                   Text1[3]->text(), Text1[4]->text(), Text1[5]->text()};
    // Taken before the save, because the reload below lengthens m_records and the comparison would
    // then come out differently.
    const bool isNew = 当前附件序号 > m_records.size();
    SaveResult r;
    try {
        r = SaveAttachmentRecord(db::main(), m_lineId, isNew ? 0 : currentRecordId(), in, ClaimUser::fromSession());
    } catch (const db::Error &e) {
        ui::MsgBox(db::ErrorBoxText(e.description(), QStringLiteral("错误号：%1\r\n错误描述：%2").arg(e.number(), e.description())),
                   ui::vbInformation,
                   QStringLiteral("提示"));
        return false;
    }
    if (r.refusal) {
        tell(r.refusal);
        // Recognises the refusal by the start of its text in SaveAttachmentRecord; with different
        // wording there, the focus would no longer go to the amount.
        if (r.refusal.text.startsWith(QStringLiteral("必须输入金额")))
            Text1[0]->setFocus();
        return false;
    }
    // The list follows the database; the fields keep what was typed.
    加载附件记录();
    // The record is found by ID, not by its old position, since other users may have added or
    // deleted records meanwhile. If the reload failed, the list is empty and the position stays.
    for (int i = 0; i < m_records.size(); ++i)
        if (m_records.at(i).id == r.id)
            当前附件序号 = i + 1;
    // The typed texts become the new comparison base, so moving on right after a save does not ask
    // again.
    rememberShown();
    setCounter();
    // Only now does the record have an ID to hang pictures on, so the links open and the user is
    // asked to add some.
    if (isNew) {
        setLinks(true);
        显示附件缩略图(r.id);
        ui::MsgBox(QStringLiteral("请添加票据图片或文件！"), ui::vbInformation, kTitle);
    }
    return true;
}

// Deletes the record on screen, then rebuilds the sheet from the reloaded list.
void frm报销单附件::删除()
{
    if (!editMode() || m_records.isEmpty())
        return;
    if (ui::MsgBox(QStringLiteral("是否要删除当前的附件？"), ui::vbYesNo | ui::vbExclamation) != ui::vbYes)
        return;
    // The blank new record is not in the database, so there is nothing to delete.
    if (当前附件序号 > m_records.size())
        return;
    Notice refusal;
    try {
        refusal = DeleteAttachmentRecord(db::main(), m_lineId, currentRecordId(), ClaimUser::fromSession());
    } catch (const db::Error &e) {
        ui::MsgBox(db::ErrorBoxText(e.description(), QStringLiteral("错误号：%1\r\n错误描述：%2").arg(e.number(), e.description())),
                   ui::vbInformation,
                   QStringLiteral("提示"));
        return;
    }
    if (refusal) {
        tell(refusal);
        return;
    }
    加载附件记录();
    // Steps to the record before: deleting the third of three shows the second. Deleting the first
    // stays at 1, where the former second now stands.
    当前附件序号 = std::max(1, 当前附件序号 - 1);
    清空附件内容();
    // Fails when the reloaded list is empty; the sheet then turns into a blank new record with its
    // links off.
    if (当前附件序号 <= m_records.size()) {
        显示附件记录(当前附件序号);
        setCounter();
    } else {
        MSFlexGrid3->clear();
        setLinks(false);
        rememberShown();
        labCount->setText(QStringLiteral("您可以输入新的附件内容"));
    }
}

void frm报销单附件::上一份()
{
    // Without records there is nothing to go back to, so the sheet returns to its blank state at
    // position 1.
    if (m_records.isEmpty()) {
        清空附件内容();
        rememberShown();
        labCount->setText(QStringLiteral("第 0 份  共 0 份  票据张数合计：0"));
        当前附件序号 = 1;
        for (auto *l : Label1)
            l->setEnabled(false);
        return;
    }
    if (!unsavedChangeCheck())
        return;
    // The inner min pulls a position beyond the list back to one past its end. With three records
    // the blank fourth position leads to 3, and position 1 stays at 1.
    当前附件序号 = std::max(1, std::min(当前附件序号, int(m_records.size()) + 1) - 1);
    清空附件内容();
    显示附件记录(当前附件序号);
    setCounter();
}

// Past the last record, edit mode offers a blank new one, while view mode stays on the last.
void frm报销单附件::下一份()
{
    if (!unsavedChangeCheck())
        return;
    // Moves only after the check, because a save inside it writes the record at this position and
    // may set the position anew.
    ++当前附件序号;
    if (当前附件序号 > m_records.size()) {
        // Held at one past the end, so repeated clicks on the blank record do not run the position
        // further away.
        当前附件序号 = m_records.size() + 1;
        for (auto *l : Label1)
            l->setEnabled(false);
        if (!editMode()) {
            // Undoes the step in view mode: with three records 4 goes back to 3. The fields were
            // not touched, so only the links need to be restored.
            当前附件序号 = std::max<int>(1, m_records.size());
            if (!m_records.isEmpty())
                setLinks(true);
            return;
        }
        清空附件内容();
        rememberShown();
        MSFlexGrid3->clear();
        labCount->setText(QStringLiteral("您可以输入新的附件内容"));
        return;
    }
    清空附件内容();
    显示附件记录(当前附件序号);
    setCounter();
}

void frm报销单附件::添加本地图片附件()
{
    const qint64 recordId = currentRecordId();
    // A new record must be saved first, since a picture row refers to its record's ID.
    if (!recordId)
        return;
    const QString path = ui::dialogs().openFile(QStringLiteral("添加本地图片"), QString(), PictureFilter());
    if (path.isEmpty()) {
        ui::MsgBox(QStringLiteral("您取消了添加图片操作！"), ui::vbInformation, kTitle);
        return;
    }
    const QString type = Combo1->currentText();
    // The dialog's filter only suggests names, so the extension of the chosen file is checked
    // again.
    if (!IsPictureExtension(SuffixOf(path))) {
        ui::MsgBox(QStringLiteral("选择的图片不符合格式要求！"), ui::vbInformation, kTitle);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The extension says nothing about the content: a text file renamed to .jpg passes the check
    // above and gives a null image here.
    const QImage picture = ReadPicture(path);
    UploadResult r;
    QString error;
    if (!picture.isNull()) {
        try {
            r = 上传附件数据(true, path, picture);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    // Exceptions from the upload are caught above, so this line is reached and the wait cursor is
    // gone before a message box opens.
    QApplication::restoreOverrideCursor();
    if (picture.isNull()) {
        ui::MsgBox(QStringLiteral("选择的图片不符合格式要求！"), ui::vbInformation, kTitle);
        return;
    }
    // A refusal has its own reason and is shown as it is. Without one, ok alone tells success from
    // failure.
    if (r.refusal) {
        tell(r.refusal);
        return;
    }
    if (r.ok) {
        显示附件缩略图(recordId);
        ui::MsgBox(QStringLiteral("附件类型【%1】添加的图片上传成功！").arg(type), ui::vbInformation, kTitle);
    } else {
        ui::MsgBox(QStringLiteral("附件类型【%1】添加的图片上传失败！\n请重新添加图片！").arg(type), ui::vbInformation, kTitle);
    }
}

void frm报销单附件::添加附件文件()
{
    const qint64 recordId = currentRecordId();
    if (!recordId)
        return;
    const QString path = ui::dialogs().openFile(QStringLiteral("添加文件"), QString(), DocumentFilter());
    if (path.isEmpty()) {
        ui::MsgBox(QStringLiteral("您取消了添加文件操作！"), ui::vbInformation, kTitle);
        return;
    }
    // StoreDocumentFile makes the same check, but its result would lead only to the general
    // failure message; here the user learns that the format is the reason.
    if (!IsDocumentExtension(SuffixOf(path))) {
        ui::MsgBox(QStringLiteral("选择的文件不符合格式要求！"), ui::vbInformation, kTitle);
        return;
    }
    const QString type = Combo1->currentText();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    UploadResult r;
    try {
        r = 上传附件数据(false, path);
    } catch (const std::exception &) {
        // An exception ends like a failed upload: the empty result has neither refusal nor ok, so
        // the failure message below appears.
        r = {};
    }
    QApplication::restoreOverrideCursor();
    if (r.refusal) {
        tell(r.refusal);
        return;
    }
    if (r.ok) {
        显示附件缩略图(recordId);
        ui::MsgBox(QStringLiteral("附件类型【%1】添加的文件上传成功！").arg(type), ui::vbInformation, kTitle);
    } else {
        ui::MsgBox(QStringLiteral("附件类型【%1】添加文件的上传失败！\n请重新添加文件！").arg(type), ui::vbInformation, kTitle);
    }
}

void frm报销单附件::删除选定附件()
{
    QListWidgetItem *item = MSFlexGrid3->currentItem();
    if (!item)
        return;
    if (ui::MsgBox(QStringLiteral("确定要删除选定的图片或文件？"), ui::vbYesNo | ui::vbQuestion, kTitle) != ui::vbYes)
        return;
    Notice refusal;
    try {
        // The record's ID goes along with the picture's, so the delete matches only a picture of
        // the record on screen.
        refusal = DeleteStoredAttachment(db::main(), m_lineId, currentRecordId(), item->data(Qt::UserRole).toLongLong(),
                                         ClaimUser::fromSession());
    } catch (const db::Error &e) {
        ui::MsgBox(db::ErrorBoxText(e.description(), QStringLiteral("错误号：%1， 错误描述：%2").arg(e.number(), e.description())),
                   ui::vbInformation, kTitle);
        return;
    }
    if (refusal) {
        tell(refusal);
        return;
    }
    // takeItem removes the item from the strip and passes its ownership on, so it must be deleted
    // here. The strip follows the database without being read again.
    delete MSFlexGrid3->takeItem(MSFlexGrid3->row(item));
    Label1[2]->setEnabled(false);
    ui::MsgBox(QStringLiteral("所选附件删除成功！"), ui::vbInformation, kTitle);
}

// Works in view mode too, since it only writes a local copy. An empty path means that no copy was
// made, and message then holds the reason.
void frm报销单附件::打开选定附件()
{
    QListWidgetItem *item = MSFlexGrid3->currentItem();
    if (!item)
        return;
    QString message;
    QString path;
    try {
        path = WriteStoredAttachmentCopy(db::main(), item->data(Qt::UserRole).toLongLong(), &message);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    if (path.isEmpty()) {
        ui::MsgBox(message, ui::vbInformation, kTitle);
        return;
    }
    OpenAttachmentCopy(path);
}

// Stores under the record on screen and reads the user from the session at each call. For a
// picture the decoded image counts and filePath is not used; for a document it is the other way
// round.
UploadResult frm报销单附件::上传附件数据(bool isPicture, const QString &filePath, const QImage &picture)
{
    const qint64 recordId = currentRecordId();
    return isPicture ? StorePicture(db::main(), m_lineId, recordId, picture, ClaimUser::fromSession())
                     : StoreDocumentFile(db::main(), m_lineId, recordId, filePath, ClaimUser::fromSession());
}

void frm报销单附件::上传高拍仪图片()
{
    const qint64 recordId = currentRecordId();
    if (!recordId)
        return;
    QVariantMap result;
    const int rc = platform::ExecRegisteredDialog(CameraWindowName, {{QStringLiteral("Label1(13).Tag"), QString()}}, &result);
    // Goes on only when the camera window reports a shot through the same key it was given. A
    // cancelled window ends here without a message.
    if (rc < 0 || result.value(QStringLiteral("Label1(13).Tag")).toString() != QStringLiteral("高拍图"))
        return;
    Label2->show();
    // Blocks the panel during the upload, so the record on screen cannot change under it.
    // Exceptions are swallowed below, so the panel is enabled again after a failure as well.
    Frame1->setEnabled(false);
    const QString shot = result.value(QStringLiteral("ShotFile")).toString();
    UploadResult r;
    // A missing file name and an undecodable file both give a null picture; no upload is tried and
    // the failure message follows.
    QImage picture = shot.isEmpty() ? QImage() : ReadPicture(shot);
    try {
        if (!picture.isNull())
            r = 上传附件数据(true, shot, picture);
    } catch (const std::exception &) {
        r = {};
    }
    Frame1->setEnabled(true);
    Label2->hide();
    if (r.refusal)
        tell(r.refusal);
    else if (!r.ok)
        ui::MsgBox(QStringLiteral("高拍仪图片上传失败！"), ui::vbInformation, kTitle);
    else
        显示附件缩略图(recordId);
}

// Has no error handling of its own: an exception travels to the LoadWindow call in Form_Activate,
// which reports it and ends the load.
void frm报销单附件::读取分摊信息()
{
    const AllocationView view = LoadAllocationView(db::main(), m_claimId);
    Text2->setText(view.description);
    Text3->setText(view.summary);
    // The heading of the share column comes with the data and replaces the one set in the
    // constructor.
    MSFlexGrid2->setHorizontalHeaderItem(2, new QTableWidgetItem(view.shareHeader));
    MSFlexGrid2->setRowCount(view.shares.size());
    for (int i = 0; i < view.shares.size(); ++i) {
        const auto &s = view.shares.at(i);
        const QStringList cells{QString::number(s.number), s.dept, s.share, s.amount, s.tax};
        for (int c = 0; c < cells.size(); ++c)
            MSFlexGrid2->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    MSFlexGrid4->setRowCount(view.files.size());
    for (int i = 0; i < view.files.size(); ++i) {
        const auto &f = view.files.at(i);
        // The order follows the grid's columns, with the link text at 5 and the ID in the hidden
        // column 6.
        const QStringList cells{QString::number(f.number), f.type, f.fileName, f.uploaded, f.uploader,
                                QStringLiteral("查看"), QString::number(f.id)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *it = new QTableWidgetItem(cells.at(c));
            if (c == 5)
                it->setForeground(Qt::blue);
            MSFlexGrid4->setItem(i, c, it);
        }
    }
    MSFlexGrid2->resizeColumnsToContents();
    MSFlexGrid4->resizeColumnsToContents();
    Frame2->show();
    // Frame2 shares its place with Frame1, so it has to be on top to be seen and clicked.
    Frame2->raise();
}

void frm报销单附件::openAllocationFile(int row)
{
    if (row < 0 || row >= MSFlexGrid4->rowCount())
        return;
    // The hidden cell gives back the ID as text, which is what the query needs.
    const qint64 id = MSFlexGrid4->item(row, 6)->text().toLongLong();
    const QString name = MSFlexGrid4->item(row, 2)->text();
    try {
        const QByteArray bytes = db::main().scalar(QStringLiteral("SELECT 附件 FROM 分摊单表附件 WHERE ID = ?"), {id}).toByteArray();
        // A missing row and a NULL or empty field all arrive as an empty byte array and get the
        // same message.
        if (bytes.isEmpty()) {
            ui::MsgBox(QStringLiteral("【分摊单表附件】表中没有分摊附件数据（附件字段为空）！"), ui::vbInformation, kTitle);
            return;
        }
        // Through the one writer of stored files: the earlier copy stays
        // whole until the new one is on the disk (FileError when it fails).
        const QString path = platform::safeChildPath(platform::workFolder(QStringLiteral("附件")), name);
        // The path is tested first, so nothing is written when the stored name gave no usable path
        // in the folder.
        if (path.isEmpty() || !WriteBytesToFile(bytes, path)) {
            ui::MsgBox(QStringLiteral("分摊单附件打开出错，请稍候再试！"), ui::vbInformation, kTitle);
            return;
        }
        // The stored name keeps its own extension, and OpenAttachmentCopy refuses those that are
        // neither pictures nor known documents.
        OpenAttachmentCopy(path);
    } catch (const common::FileError &e) {
        // A name longer than the disk holds is said as for every stored file.
        ui::MsgBox(e.description() == common::FileNameTooLongText() ? e.description()
                                                                    : QStringLiteral("分摊单附件打开出错，请稍候再试！"),
                   ui::vbInformation, kTitle);
    } catch (const std::exception &) {
        // Catches what is not a FileError, database errors included, so that a double click in the
        // grid does not let an exception out into Qt's event handling.
        ui::MsgBox(QStringLiteral("分摊单附件打开出错，请稍候再试！"), ui::vbInformation, kTitle);
    }
}

} // namespace expenses::attachments

namespace expenses::attachments {

// Has to run before these windows are opened by name, and before a sheet is activated if it is to
// offer the camera link.
void RegisterAttachmentScreens()
{
    // Registered under the same name as a dialog and as a window, so callers can open the sheet
    // either way. The factory creates it without a parent.
    platform::RegisterDialog(AttachmentSheetName, [] { return new frm报销单附件; });
    // The approval query shows the sheet not modal, as one instance.
    platform::RegisterWindow(AttachmentSheetName, [] { return new frm报销单附件; }, true);
    RegisterAccountPickers();
    platform::RegisterDialog(PurchaseWindowName, [] { return new Frm物资采购报销详细信息; });
    platform::RegisterDialog(TextRasterViewerName, [] { return new frm报销附件图片浏览; });
    platform::RegisterDialog(CameraWindowName, [] { return new frm扫描仪图片; });
    // "添加高拍图" shows when a camera is connected.
    frm报销单附件::cameraAvailable() = [] { return CameraConnected(); };
}

} // namespace expenses::attachments
