/*
 * Dialog for the attachments of one contract, built in code with its signals wired to the handlers
 * below. The contract number has no member of its own: listing and upload take it from the Label1
 * caption, so showEvent fills the caption before it calls Form_Activate. The grid holds the rest
 * of the state: zero-width column 4 carries the record ID, and currentId turns the current row
 * into the ID that open and delete work on. A database error caught in those handlers is shown and
 * leaves the rows as they were.
 */
#include "attachment_window.h"

#include "ui_common.h"
#include "common/blob.h"
#include "common/lookups.h"
#include "common/session.h"
#include "contracts/contract_attachments.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/paths.h"
#include "platform/screens.h"
#include "platform/storedfile.h"
#include "platform/ui.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace contracts::gui {

frm合同附件处理::frm合同附件处理(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("合同附件处理"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(640, 480);
    auto *outer = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Label1"), this);
    outer->addWidget(Label1);
    MSFlexGrid1 = new platform::FlexGrid(this);
    MSFlexGrid1->setCols(5);
    MSFlexGrid1->setRows(1);
    // The bar at the end leaves a fifth column without a title, the one that holds the ID.
    MSFlexGrid1->setFormatString(QStringLiteral("^序|<合同编号       |<文件名                      |<文件类型  |"));
    // Zero width keeps the ID out of sight while its text stays readable for currentId.
    MSFlexGrid1->setColWidth(4, 0);
    MSFlexGrid1->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    outer->addWidget(MSFlexGrid1, 1);

    auto *frame = new QGroupBox(QStringLiteral("附件信息"), this);
    auto *g = new QGridLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("文件路径"), frame), 0, 0);
    Text1 = new QLineEdit(frame);
    g->addWidget(Text1, 0, 1, 1, 3);
    Command5 = new QPushButton(QStringLiteral("…"), frame);
    Command5->setFixedWidth(32);
    g->addWidget(Command5, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("文件名"), frame), 1, 0);
    Text2 = new QLineEdit(frame);
    g->addWidget(Text2, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("文件类型"), frame), 1, 2);
    Combo1 = new QComboBox(frame);
    // The types listed are suggestions; the box is editable so that Command5_Click can put in
    // whatever extension it finds.
    Combo1->setEditable(true);
    Combo1->addItems({QStringLiteral("txt"), QStringLiteral("doc"), QStringLiteral("xls"), QStringLiteral("bmp"),
                      QStringLiteral("jpg"), QStringLiteral("gif")});
    Combo1->setEditText(QString());
    Combo1->setMinimumWidth(tx(1800));
    g->addWidget(Combo1, 1, 3, 1, 2);
    ProgressBar1 = new QProgressBar(frame);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    g->addWidget(ProgressBar1, 2, 0, 1, 5);
    outer->addWidget(frame);

    auto *buttons = new QHBoxLayout;
    Command2 = new QPushButton(QStringLiteral("上传"), this);
    Command1 = new QPushButton(QStringLiteral("打开"), this);
    // Opening stays off until MSFlexGrid1_Click meets a row with an ID.
    Command1->setEnabled(false);
    Command3 = new QPushButton(QStringLiteral("删除"), this);
    Command4 = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addStretch();
    for (QPushButton *b : {Command2, Command1, Command3, Command4})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid1_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    // Opened by name inside the main window, its frame closes with it.
    connect(Command4, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
    // Command1_Click writes the copies it opens into this folder.
    m_folder = platform::workFolder(QStringLiteral("Temp"));
}

void frm合同附件处理::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A ready caption in "Label1" wins over the two separate values. Otherwise number "A1" and
    // name "X" give "A1 X", from which Form_Activate takes the number back.
    if (property("Label1").isValid())
        Label1->setText(property("Label1").toString());
    else if (property("合同编号").isValid())
        Label1->setText(property("合同编号").toString() + QLatin1Char(' ') + property("合同名称").toString());
    // A window whose loading failed is closing: it reads no more.
    if (!ui::LoadFailed(this))
        Form_Activate();
}

void frm合同附件处理::fillRow(int row, qint64 id, const QString &no, const QString &name, const QString &type)
{
    // Writes one row in place, for an upload. Form_Activate fills the whole list in bulk, so the
    // column order must stay the same in both.
    MSFlexGrid1->setTextMatrix(row, 0, QString::number(row));
    MSFlexGrid1->setTextMatrix(row, 1, no);
    MSFlexGrid1->setTextMatrix(row, 2, name);
    MSFlexGrid1->setTextMatrix(row, 3, type);
    MSFlexGrid1->setTextMatrix(row, 4, QString::number(id));
    FitRow(MSFlexGrid1, row, 0, 3, font(), false);
}

void frm合同附件处理::Form_Activate()
{
    // The heading counts as a row, so 1 means an empty list. Emptying comes before the caption is
    // parsed, so a caption without a number leaves no old rows standing.
    MSFlexGrid1->setRows(1);
    const auto no = ContractNoOfCaption(Label1->text());
    if (!no) {
        ErrorBox(CaptionWithoutNumberText());
        return;
    }
    // The attachments listed are what the window changes: one that could not
    // read them closes.
    ui::LoadWindow(this, [&] {
        // A failed read throws before drawing is stopped; for a failure after that the handler
        // below turns drawing on again.
        const QList<AttachmentRow> rows = ReadAttachments(db::main(), *no);
        MSFlexGrid1->setRedraw(false);
        platform::FlexGridRows list(MSFlexGrid1->Cols());
        list.reserve(int(rows.size()), 10);
        int row = 0;
        for (const AttachmentRow &r : rows) {
            list.addRow();
            list.setText(0, QString::number(++row));
            list.setText(1, r.contractNo);
            list.setText(2, r.name);
            list.setText(3, r.type);
            list.setText(4, QString::number(r.id));
        }
        MSFlexGrid1->Fill(list);
        // Only columns 0 to 3 are fitted, which leaves the ID column out of the widening.
        FitRows(MSFlexGrid1, 1, 0, 3, font(), false);
        MSFlexGrid1->setRedraw(true);
        // The last attachment becomes the current row, so currentId finds a record even before the
        // first click.
        if (row > 0)
            MSFlexGrid1->setRow(row);
    }, [this](const std::exception &e) {
        MSFlexGrid1->setRedraw(true);
        ErrorBox(db::DescriptionOf(e));
    });
    // Set again after the fill, so the ID column is hidden whatever the listing did to the widths.
    MSFlexGrid1->setColWidth(4, 0);
}

qint64 frm合同附件处理::currentId() const
{
    // 0 stands for no record: an empty list, the heading row or an ID cell that is not a number.
    // The callers do nothing on 0.
    if (MSFlexGrid1->Rows() < 2 || MSFlexGrid1->Row() < 1)
        return 0;
    bool ok = false;
    const qint64 id = MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), 4).toLongLong(&ok);
    return ok ? id : 0;
}

void frm合同附件处理::MSFlexGrid1_Click()
{
    if (currentId() == 0)
        return;
    // From column 0 to column 4 the selection covers the whole row.
    MSFlexGrid1->setCol(0);
    MSFlexGrid1->setColSel(4);
    Command1->setEnabled(true);
}

void frm合同附件处理::Command5_Click()
{
    const QString chosen = ui::dialogs().openFile(QStringLiteral("选择文件"), QString(), QStringLiteral("所有文件 (*)"));
    if (!chosen.isEmpty())
        Text1->setText(chosen);
    // Cancelling the dialog keeps a path typed by hand, and name and type are still taken from it;
    // only an empty path ends here.
    if (Text1->text().isEmpty())
        return;
    const SplitName split = SplitFileName(Text1->text());
    Text2->setText(split.name);
    // A path without a type leaves the box as it was, so a type chosen before stays.
    if (split.type)
        Combo1->setEditText(*split.type);
}

void frm合同附件处理::Command2_Click()
{
    const db::SaveAction saving;
    const QString problem = CheckUpload(Text1->text(), Text2->text(), Combo1->currentText());
    if (!problem.isEmpty()) {
        ui::MsgBox(problem, ui::vbInformation);
        // The focus is chosen by comparing the message text, so a message reworded in CheckUpload
        // must be reworded here too. Any other text sends the focus to the file name.
        if (problem == QStringLiteral("请输入文件路径！"))
            Text1->setFocus();
        else if (problem == QStringLiteral("请选择文件类型！"))
            Combo1->setFocus();
        else
            Text2->setFocus();
        return;
    }
    const auto no = ContractNoOfCaption(Label1->text());
    if (!no) {
        ErrorBox(CaptionWithoutNumberText());
        return;
    }
    const QDateTime now = GetServerDateTime();
    // Without a server time the upload is not started.
    if (!now.isValid())
        return;
    qint64 id = 0;
    try {
        id = UploadAttachment(db::main(), *no, Text2->text(), Combo1->currentText(), Text1->text(), SessionEmployeeNo, now,
                              [this](int maximum, int value) {
                                  // The upload reports its own maximum, and the range is set
                                  // before the value because QProgressBar ignores a value outside
                                  // its range.
                                  ProgressBar1->setRange(0, maximum);
                                  ProgressBar1->setValue(value);
                              });
    } catch (const common::FileError &e) {
        ui::MsgBox(e.description(), ui::vbCritical, QStringLiteral("上传数据出错!"));
        return;
    } catch (const db::Error &e) {
        ErrorBox(e.description());
        return;
    }
    // With the heading counted, the row count is also the index of the new row: two attachments
    // give 3 rows, and the third goes into row 3. Making it current lets open and delete work on
    // it at once.
    const int row = MSFlexGrid1->Rows();
    MSFlexGrid1->setRows(row + 1);
    MSFlexGrid1->setRow(row);
    fillRow(row, id, *no, Text2->text(), Combo1->currentText());
    ui::MsgBox(QStringLiteral("文件上传成功！"), ui::vbInformation);
}

void frm合同附件处理::Command1_Click()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    // The record and its copy's path come from the same row.
    const int row = MSFlexGrid1->Row();
    // The copy is named from the grid row, not from the edit boxes, which may already describe
    // another file.
    const QString path = AttachmentCopyPath(m_folder, MSFlexGrid1->TextMatrix(row, 2), MSFlexGrid1->TextMatrix(row, 3));
    if (path.isEmpty()) {
        ErrorBox(QStringLiteral("文件名“%1.%2”不能作为文件名使用，无法打开。")
                     .arg(MSFlexGrid1->TextMatrix(row, 2), MSFlexGrid1->TextMatrix(row, 3)));
        return;
    }
    try {
        if (!WriteAttachmentCopy(db::main(), id, path)) {
            ErrorBox(NoCopyText());
            return;
        }
    } catch (const db::Error &e) {
        ErrorBox(e.description());
        return;
    }
    platform::OpenStoredFile(path);
}

void frm合同附件处理::Command3_Click()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (ui::MsgBox(QStringLiteral("确定要删除吗？"), ui::vbYesNo | ui::vbExclamation) != ui::vbYes)
        return;
    try {
        // A record that is already gone is reported, and control goes on so that its row leaves
        // the grid too. A database error returns instead and keeps the row.
        if (!DeleteAttachment(db::main(), id))
            ErrorBox(QStringLiteral("该文件已被删除。"));
    } catch (const db::Error &e) {
        ErrorBox(e.description());
        return;
    }
    // While other records remain the row is removed and the numbers in column 0 are written again
    // from 1, since old row 3 becomes row 2. The only record goes by cutting the grid back to its
    // heading.
    if (MSFlexGrid1->Rows() > 2) {
        MSFlexGrid1->RemoveItem(MSFlexGrid1->Row());
        for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
            MSFlexGrid1->setTextMatrix(r, 0, QString::number(r));
    } else {
        MSFlexGrid1->setRows(1);
    }
    Text2->clear();
    Combo1->setEditText(QString());
}

void RegisterAttachmentWindow()
{
    platform::RegisterDialog(AttachmentWindowName, [] { return new frm合同附件处理; });
    // Also as a window of its own in the main window (opened by name).
    platform::RegisterWindow(AttachmentWindowName, [] { return new frm合同附件处理; }, true);
}

} // namespace contracts::gui
