// The allocation window's sheet panel: the controls and the sheet, the
// shares grid with its cell editor, the choosers, the claimant, the payee
// list and the sheet's files.
#include "allocation_window.h"
#include "allocation_columns.h"

#include "common/session.h"
#include "expenses/allocation/allocation_files.h"
#include "platform/panels.h"
#include "platform/celledit.h"
#include "platform/dialogregistry.h"
#include "platform/flexgrid.h"
#include "platform/paths.h"
#include "platform/storedchoice.h"
#include "platform/storedfile.h"

#include <QDialog>

namespace expenses::allocation::gui {

using platform::FlexGrid;

namespace {


// The caption of a radio button is itself the stored value, so rewording a button changes what
// gets saved. The result is empty when none of the three is checked.
QString checkedCaption(const std::array<QRadioButton *, 3> &options)
{
    for (QRadioButton *o : options)
        if (o->isChecked())
            return o->text();
    return QString();
}

// The reverse of checkedCaption: the button is found by its exact caption. A caption that fits no
// button checks the fallback, and the next read of the controls then yields the fallback's
// caption, not the one passed in.
void check(const std::array<QRadioButton *, 3> &options, const QString &caption, int fallback)
{
    for (QRadioButton *o : options)
        if (o->text() == caption) {
            o->setChecked(true);
            return;
        }
    options[fallback]->setChecked(true);
}

} // namespace

// ---- Sheet and controls ------------------------------------------------------------------

AllocationSheet frm费用分摊::sheetFromControls() const
{
    // The sheet is built purely from what the window holds at this moment. A share still being
    // typed in Text1 is not part of it; takeOpenShareCell has to run first.
    AllocationSheet s;
    s.number = Label3->text();
    // An empty tag converts to 0, the value sheetToControls writes back as an empty tag, so a
    // sheet without a claim survives the round trip.
    s.claimId = m_claimTag.toLongLong();
    s.date = QDate::fromString(Label5->text(), QStringLiteral("yyyy-MM-dd"));
    s.stateLabel = Label13->text();
    // StoredChoice is used instead of the visible text because a value missing from the list is
    // displayed with a mark that must not be saved.
    s.method = platform::StoredChoice(Combo2);
    s.kind = checkedCaption(Option2);
    s.category = platform::StoredChoice(Combo4);
    s.payment = checkedCaption(Option3);
    s.payee = Text8->text();
    s.payeeBank = Text9->text();
    s.payeeAccount = Text10->text();
    s.accountCode = Text5->text();
    s.accountName = Text6->text();
    s.billType = platform::StoredChoice(Combo1);
    s.issuer = Text16->text();
    s.project = Text17->text();
    s.signNo = Text18->text();
    s.sizeModel = Text19->text();
    s.article = Text20->text();
    s.quantity = Text21->text();
    s.unitPrice = Text22->text();
    s.billNo = Text11->text();
    s.billCount = Text14->text();
    s.amount = Text15->text();
    s.tax = Text23->text();
    s.taxAccount = Text24->text();
    s.description = Text2->text();
    s.summary = Text7->text();
    s.preparer = Label11.value(0)->text();
    s.claimant = Label11.value(1)->text();
    // The job number and the three card values have no input boxes of their own here. They come
    // from members that Combo3_Click and sheetToControls keep in step with the claimant's name.
    s.claimantNo = m_claimantNo;
    s.cardBank = ClaimantBank;
    s.cardName = ClaimantCardName;
    s.cardNo = ClaimantCardNo;
    s.shares = gridShares();
    return s;
}

// Fills the panel in an order that matters: the payment choice is set before Option3_Click
// arranges the payee fields, the method before the share header that depends on it, and the share
// rows before the totals summed from them.
void frm费用分摊::sheetToControls(const AllocationSheet &s)
{
    Label3->setText(s.number);
    m_claimTag = s.claimId ? QString::number(s.claimId) : QString();
    Label5->setText(s.date.isValid() ? s.date.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    Label13->setText(s.stateLabel);
    check(Option2, s.kind, 0);
    platform::ShowStoredChoice(Combo4, s.category);
    Text5->setText(s.accountCode);
    Text6->setText(s.accountName);
    Label11.value(0)->setText(s.preparer);
    Label11.value(1)->setText(s.claimant);
    // Combo3 and ClaimantJobNos run in parallel, so the position of the first entry containing the
    // claimant's name gives the job number. The size test guards against a list of numbers shorter
    // than the combo.
    for (int i = 0; i < Combo3->count(); ++i)
        if (Combo3->itemText(i).contains(s.claimant) && i < ClaimantJobNos.size()) {
            m_claimantNo = ClaimantJobNos[i];
            break;
        }
    // The card values are those carried by the sheet. 获取银行卡信息 is not called here, so loading a
    // sheet does not replace them with the claimant's present card.
    ClaimantBank = s.cardBank;
    ClaimantCardName = s.cardName;
    ClaimantCardNo = s.cardNo;
    check(Option3, s.payment, 0);
    // The position in PaymentValues serves as the button index, so that list has to follow the
    // order of Option3. indexOf gives -1 for an unknown caption, which the max turns into 0.
    Option3_Click(std::max(0, int(PaymentValues().indexOf(checkedCaption(Option3)))));
    Text8->setText(s.payee);
    Text9->setText(s.payeeBank);
    Text10->setText(s.payeeAccount);
    platform::ShowStoredChoice(Combo1, s.billType);
    // A method the fixed list no longer holds is shown, marked, and saved as
    // stored; a sheet stored without one shows the list's first.
    platform::ShowStoredChoice(Combo2, s.method);
    if (s.method.isEmpty())
        Combo2->setCurrentIndex(0);
    setShareHeader();
    Text11->setText(s.billNo);
    Text14->setText(s.billCount);
    Text15->setText(s.amount);
    Text2->setText(s.description);
    Text7->setText(s.summary);
    Text16->setText(s.issuer);
    Text17->setText(s.project);
    Text18->setText(s.signNo);
    Text19->setText(s.sizeModel);
    Text20->setText(s.article);
    // Setting 数量 and 单价 here leaves the stored 金额 as it is.
    Text21->setText(s.quantity);
    Text22->setText(s.unitPrice);
    Text23->setText(s.tax);
    Text24->setText(s.taxAccount);
    // Row 0 is the header, so three shares need four rows and share i lands in row i + 1.
    MSFlexGrid2->setRows(int(s.shares.size()) + 1);
    for (int i = 0; i < s.shares.size(); ++i) {
        const ShareRow &r = s.shares[i];
        // The seven entries must stand in the order of the S column constants, because the loop
        // below uses the column as the index into this list. A share whose id is 0 gets an empty
        // id cell.
        const QStringList cells = {QString::number(i + 1), r.dept, r.share, r.amount, r.tax, r.claimNo,
                                   r.id ? QString::number(r.id) : QString()};
        for (int c = 0; c < SCols; ++c) {
            MSFlexGrid2->setTextMatrix(i + 1, c, cells[c]);
            if (c < SId)
                widenColumn(MSFlexGrid2, c, cells[c]);
        }
    }
    recomputeTotals();
}

// Reads every row below the header in grid order. The row number in SNo is not read, as it only
// mirrors the position; an empty id cell gives 0, which marks a row that carries no stored id.
QList<ShareRow> frm费用分摊::gridShares() const
{
    QList<ShareRow> rows;
    for (int r = 1; r < MSFlexGrid2->Rows(); ++r) {
        ShareRow s;
        s.dept = MSFlexGrid2->TextMatrix(r, SDept);
        s.share = MSFlexGrid2->TextMatrix(r, SShare);
        s.amount = MSFlexGrid2->TextMatrix(r, SAmount);
        s.tax = MSFlexGrid2->TextMatrix(r, STax);
        s.claimNo = MSFlexGrid2->TextMatrix(r, SClaimNo);
        s.id = MSFlexGrid2->TextMatrix(r, SId).toLongLong();
        rows << s;
    }
    return rows;
}

// The three totals are never entered; they are summed afresh from the grid. Code that changes
// shares, amounts or taxes has to call this afterwards, or the boxes keep the old sums.
void frm费用分摊::recomputeTotals()
{
    const ShareTotals t = TotalsOf(gridShares());
    Text4->setText(t.shares);
    Text3->setText(t.amounts);
    Text13->setText(t.taxes);
}

void frm费用分摊::setShareHeader()
{
    MSFlexGrid2->setTextMatrix(0, SShare, Combo2->currentText() == texts::ByRatio ? texts::RatioHeader : texts::QuantityHeader);
}

void frm费用分摊::Combo2_Click()
{
    setShareHeader();
    // The same column holds a ratio under one method and a quantity under the others, so the
    // figures typed under the previous method are emptied along with the amounts calculated from
    // them. The departments stay.
    for (int r = 1; r < MSFlexGrid2->Rows(); ++r) {
        MSFlexGrid2->setTextMatrix(r, SShare, QString());
        MSFlexGrid2->setTextMatrix(r, SAmount, QString());
    }
    // The box may hold a figure meant for the previous method, so it is closed instead of being
    // taken.
    Text1->hide();
    recomputeTotals();
}

// ---- Shares grid --------------------------------------------------------------------------

void frm费用分摊::TreeView1_DblClick()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    // Command2, the save button, doubles as the sign that the sheet may be changed. The shares
    // grid uses the same test before opening its cell editor.
    if (!node || !Command2->isEnabled())
        return;
    const QString text = node->text(0);
    // A department may appear only once, compared by its exact node text.
    for (int r = 1; r < MSFlexGrid2->Rows(); ++r)
        if (MSFlexGrid2->TextMatrix(r, SDept) == text) {
            ui::MsgBox(QStringLiteral("您选择的部门在列表中已存在！"), ui::vbInformation, ui::applicationTitle());
            return;
        }
    // Rows() counts the header, so the old count is the index of the new row and also its running
    // number: with two shares it is 3, and the new share becomes row 3 with number 3. Its id cell
    // stays empty until the sheet carries one.
    const int row = MSFlexGrid2->Rows();
    MSFlexGrid2->setRows(row + 1);
    MSFlexGrid2->setTextMatrix(row, SNo, QString::number(row));
    MSFlexGrid2->setTextMatrix(row, SDept, text);
    MSFlexGrid2->setRow(row);
    widenColumn(MSFlexGrid2, SDept, text);
    markDirty();
}

// Lays one line edit exactly over a cell and loads the cell's text. Moving the grid's current cell
// there is essential, since the editor does not remember its place: takeShareCell, Text12_Enter
// and Command13_Click write to whatever Row() and Col() then say.
void frm费用分摊::placeCellEditor(QLineEdit *editor, FlexGrid *grid, int row, int col)
{
    grid->setRow(row);
    grid->setCol(col);
    editor->setGeometry(grid->cellRectPixels(row, col));
    editor->setText(grid->TextMatrix(row, col));
    editor->selectAll();
    editor->show();
    editor->raise();
    editor->setFocus();
}

void frm费用分摊::MSFlexGrid2_Click(int row, int col)
{
    if (MSFlexGrid2->Rows() < 2 || !Command2->isEnabled() || row < 1)
        return;
    // Only share, amount and tax can be typed. A click on any other column closes the editor.
    if (col == SShare || col == SAmount || col == STax)
        placeCellEditor(Text1, MSFlexGrid2, row, col);
    else
        Text1->hide();
}

void frm费用分摊::Text1_Enter()
{
    // The cell is noted before takeShareCell runs, and a refused text ends the method with the
    // editor still on it.
    const int r = MSFlexGrid2->Row();
    const int c = MSFlexGrid2->Col();
    if (r < 1 || r >= MSFlexGrid2->Rows() || !takeShareCell())
        return;
    // On to the next cell of the row, then the next row's share.
    if (c == SShare)
        placeCellEditor(Text1, MSFlexGrid2, r, SAmount);
    else if (c == SAmount)
        placeCellEditor(Text1, MSFlexGrid2, r, STax);
    else if (c == STax && r + 1 < MSFlexGrid2->Rows())
        placeCellEditor(Text1, MSFlexGrid2, r + 1, SShare);
    else
        Text1->hide();
}

// Stores the text of Text1 in the grid's current cell and derives the cells to its right. Both
// Enter and takeOpenShareCell come through here, so the number check and the calculation are the
// same on either path.
bool frm费用分摊::takeShareCell()
{
    const int r = MSFlexGrid2->Row();
    const int c = MSFlexGrid2->Col();
    const QString text = Text1->text();
    // A cell holds a number or nothing.
    if (!text.trimmed().isEmpty() && !IsPlainNumber(text)) {
        ui::MsgBox(QStringLiteral("请输入数字！"), ui::vbInformation, QStringLiteral("系统提示"));
        Text1->selectAll();
        Text1->setFocus();
        return false;
    }
    MSFlexGrid2->setTextMatrix(r, c, text);
    markDirty();
    // Values flow one way, from share to amount to tax. A new share replaces both other cells,
    // even ones typed by hand; a new amount replaces only the tax and leaves the share; a typed
    // tax changes nothing else. The totals on the sheet, Text15 and Text23, are the figures being
    // split.
    if (c == SShare) {
        const SplitCells cells = SplitShare(Combo2->currentText(), text, Text15->text(), Text23->text(), Text22->text());
        MSFlexGrid2->setTextMatrix(r, SAmount, cells.amount);
        MSFlexGrid2->setTextMatrix(r, STax, cells.tax);
    } else if (c == SAmount) {
        MSFlexGrid2->setTextMatrix(r, STax, TaxOfAmount(text, Text15->text(), Text23->text()));
    }
    recomputeTotals();
    return true;
}

bool frm费用分摊::takeOpenShareCell()
{
    const int r = MSFlexGrid2->Row();
    // Without a current share row there is no cell to take, which counts as success so that the
    // save can go on.
    if (r < 1 || r >= MSFlexGrid2->Rows())
        return true;
    // The cell's present text is passed beside the editor's so the two can be compared; the taking
    // itself is left to takeShareCell, whose false result reaches the caller.
    return platform::TakeOpenCellEdit(Text1, Text1->text(), MSFlexGrid2->TextMatrix(r, MSFlexGrid2->Col()),
                                      [this] { return takeShareCell(); });
}

void frm费用分摊::Command6_Click()
{
    Text1->hide();
    // Fewer than three rows means the header and at most one share, so the grid is simply cut back
    // to its header.
    if (MSFlexGrid2->Rows() < 3) {
        MSFlexGrid2->setRows(1);
    } else {
        // The max keeps the header from being removed when it is the current row.
        const int row = std::max(1, MSFlexGrid2->Row());
        MSFlexGrid2->RemoveItem(row);
        for (int r = 1; r < MSFlexGrid2->Rows(); ++r)
            MSFlexGrid2->setTextMatrix(r, SNo, QString::number(r));
        // The last share becomes current, so pressing the button again removes from the bottom.
        // Deleting row 2 of three shares renumbers the remaining ones 1 and 2 and selects row 2.
        MSFlexGrid2->setRow(MSFlexGrid2->Rows() - 1);
    }
    // The totals follow the grid.
    recomputeTotals();
    markDirty();
}

// ---- Date, close, payment ------------------------------------------------------------------

void frm费用分摊::Command4_Click()
{
    if (MonthView1->isVisible()) {
        MonthView1->hide();
        return;
    }
    // An empty or unreadable date leaves the calendar on whatever day it already showed.
    const QDate d = QDate::fromString(Label5->text(), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        MonthView1->setSelectedDate(d);
    // Under the date, inside the sheet, at the calendar's own size.
    MonthView1->resize(MonthView1->sizeHint());
    platform::ShowPanelInside(MonthView1, Label5->mapTo(Picture2, QPoint(0, Label5->height())));
}

void frm费用分摊::MonthView1_DateClick(const QDate &date)
{
    const QDate day = today();
    // The order of the two tests matters: without a valid server date there is nothing to check
    // the chosen day against. After a refusal the calendar stays open for another choice.
    if (!day.isValid() || tell(CheckSheetDate(date, day)))
        return;
    Label5->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    MonthView1->hide();
    markDirty();
}

void frm费用分摊::Image1_Click()
{
    // Only a sheet being newly entered raises the question. Any answer but OK leaves the panel and
    // its contents as they are.
    if (newSheetMode()) {
        const Notice q{QStringLiteral("【提醒】分摊费用信息还没有保存！\r\n 如果关闭窗体，则已经输入的数据将不会保存！\r\n\r\n"
                                      "您确定要关闭窗体吗？\r\n如果要保存，请点击【取消】按钮！"),
                       ui::vbOKCancel | ui::vbQuestion, QStringLiteral("系统提示")};
        if (ask(q) != ui::vbOK)
            return;
    }
    Command1->setText(QStringLiteral("新增"));
    // These buttons act on the sheet of the panel and go dead with it. Disabling Command2 also
    // stops the department tree and the shares grid from taking input.
    for (QPushButton *b : {Command2, Command8, Command10, Command3, Command17})
        b->setEnabled(false);
    Picture2->hide();
}

// Index 1 is the payment that needs payee fields, so Picture5 and the note Label8 are never both
// switched on. With index 1 the label keeps its old text, which is harmless because it is hidden.
void frm费用分摊::Option3_Click(int index)
{
    Picture5->setVisible(index == 1);
    if (index == 0)
        Label8->setText(texts::CashNote);
    else if (index == 2)
        Label8->setText(texts::InternalNote);
    Label8->setVisible(index != 1);
}

// ---- Claimant -------------------------------------------------------------------------------

void frm费用分摊::Combo3_Click(int index)
{
    if (index < 0 || index >= ClaimantJobNos.size())
        return;
    // The combo entry holds more than the bare name, so a temporary Claimant is built from it just
    // to let name() extract the part shown on the label.
    Label11.value(1)->setText(Claimant{Combo3->itemText(index), QString()}.name());
    m_claimantNo = ClaimantJobNos[index];
    Combo3->hide();
    // Has to follow the assignment of m_claimantNo, which is the key the card is looked up by.
    获取银行卡信息();
    markDirty();
}

void frm费用分摊::获取银行卡信息()
{
    // Emptied before the query, so a failed lookup leaves no card at all instead of the previous
    // claimant's card, which sheetFromControls would put into the sheet.
    ClaimantBank.clear();
    ClaimantCardName.clear();
    ClaimantCardNo.clear();
    try {
        const BankCard c = ClaimantCard(db::main(), m_claimantNo);
        ClaimantBank = c.bank;
        ClaimantCardName = c.cardName;
        ClaimantCardNo = c.cardNo;
    } catch (const std::exception &e) {
        showError(e);
    }
}

// ---- Account choosers ------------------------------------------------------------------------

void frm费用分摊::Command9_Click()
{
    const QString category = platform::StoredChoice(Combo4);
    // The category is part of the context handed to the account picker, so the picker is not
    // opened without one.
    if (category.isEmpty()) {
        ui::MsgBox(QStringLiteral("请选择费用类别"));
        return;
    }
    QVariantMap result;
    // The keys name controls of the picker and their Tag property. They pass the department, the
    // mode for both buttons, the checked kind and the category.
    const int rc = platform::ExecRegisteredDialog(AccountPickerScreen,
                                                  {{QStringLiteral("Tag"), SessionDeptNo},
                                                   {QStringLiteral("Command1.Tag"), PickerMode},
                                                   {QStringLiteral("Command2.Tag"), PickerMode},
                                                   {QStringLiteral("Text1(0).Tag"), checkedCaption(Option2)},
                                                   {QStringLiteral("Text1(1).Tag"), category}},
                                                  &result);
    // Code and name are taken over together, and only when the dialog was accepted and returned a
    // code; otherwise the sheet keeps its account and is not marked as changed.
    if (rc == QDialog::Accepted && result.contains(QStringLiteral("AccountCode"))) {
        Text5->setText(result.value(QStringLiteral("AccountCode")).toString());
        Text6->setText(result.value(QStringLiteral("AccountName")).toString());
        markDirty();
    }
}

void frm费用分摊::Command18_Click()
{
    if (Picture3->isVisible()) {
        closeTaxPanel();
        return;
    }
    platform::ShowPanelInside(Picture3, Text24->mapTo(this, QPoint(0, Text24->height() + 1)));
    // The toolbar and the sheet list are locked while the panel is open. Each way of closing it
    // must therefore go through closeTaxPanel, since hiding Picture3 alone would leave both
    // locked.
    Picture1->setEnabled(false);
    MSFlexGrid5->setEnabled(false);
}

void frm费用分摊::closeTaxPanel()
{
    Picture3->hide();
    Picture1->setEnabled(true);
    MSFlexGrid5->setEnabled(true);
}

void frm费用分摊::Command19_Click()
{
    QTreeWidgetItem *node = TreeView3->currentItem();
    // With nothing selected the panel stays open, so the user can choose and confirm again.
    if (!node) {
        ui::MsgBox(QStringLiteral("请选择应税科目！"), ui::vbInformation, QStringLiteral("系统提示"));
        return;
    }
    Text24->setText(node->text(0));
    markDirty();
    closeTaxPanel();
}

void frm费用分摊::Command20_Click() { closeTaxPanel(); }

// ---- Files ------------------------------------------------------------------------------------

void frm费用分摊::附件列表(const QString &sheetNo)
{
    MSFlexGrid4->setRedraw(false);
    // The old rows go before the query, so after a database error the list is empty and does not
    // show another sheet's files.
    MSFlexGrid4->setRows(1);
    try {
        const QList<FileRow> rows = ListFiles(db::main(), sheetNo);
        MSFlexGrid4->setRows(int(rows.size()) + 1);
        for (int i = 0; i < rows.size(); ++i) {
            // The entries follow the order of the F column constants, as the loop indexes them by
            // column. The file's id comes last and is left out of the widening; opening and
            // deleting read it back from there.
            const QStringList cells = {QString::number(i + 1), rows[i].type, rows[i].name, rows[i].date, rows[i].uploader,
                                       QStringLiteral("查看"), QString::number(rows[i].id)};
            for (int c = 0; c < FCols; ++c) {
                MSFlexGrid4->setTextMatrix(i + 1, c, cells[c]);
                if (c < FId)
                    widenColumn(MSFlexGrid4, c, cells[c]);
            }
            MSFlexGrid4->setCellForeColor(i + 1, FView, QColor(0, 0, 255));
        }
        if (!rows.isEmpty()) {
            // Selects the first file from column 0 through the uploader, leaving the 查看 cell and
            // the id outside the highlight. MSFlexGrid4_Click restores the same selection after a
            // click.
            MSFlexGrid4->setRow(1);
            MSFlexGrid4->setCol(0);
            MSFlexGrid4->setColSel(FUploader);
        }
    } catch (const db::Error &e) {
        tell(Notice::info(db::ErrorBoxText(e.description(), QStringLiteral("错误号: ") + e.number() + QStringLiteral(" 错误描述: ")
                                                                + e.description())));
    }
    MSFlexGrid4->setRedraw(true);
}

void frm费用分摊::Command5_Click()
{
    const QString number = Label3->text();
    // Files are filed under the sheet's number, so a sheet that has none yet cannot receive any.
    if (number.isEmpty()) {
        tell(Notice::info(QStringLiteral("请先保存分摊单，再上传附件！")));
        return;
    }
    const QString path = ui::dialogs().openFile(QStringLiteral("上传附件"), QString(), UploadFilter());
    if (path.isEmpty())
        return;
    try {
        const UploadResult r = UploadFile(db::main(), number, Combo1->currentText(), path, ClaimUser::fromSession(),
                                          serverNow());
        tell(r.notice);
    } catch (const db::Error &e) {
        tell(Notice::info(db::ErrorBoxText(e.description(), QStringLiteral("您取消了附件上传操作！\n或者附件上传错误！\n错误描述：")
                                                                + e.description())));
    }
    // Reloaded after a database error too, so the list shows what is really stored whatever the
    // upload's outcome.
    附件列表(number);
}

void frm费用分摊::Command16_Click()
{
    if (MSFlexGrid4->Rows() < 2)
        return;
    const int row = std::max(1, MSFlexGrid4->Row());
    const qint64 id = MSFlexGrid4->TextMatrix(row, FId).toLongLong();
    try {
        const ClaimUser user = ClaimUser::fromSession();
        // The refusal comes before the question, so nobody is asked to confirm a deletion that
        // would then be denied.
        if (tell(DeleteFileRefusal(db::main(), id, user)))
            return;
        if (ask(DeleteFileQuestion(MSFlexGrid4->TextMatrix(row, FName))) != ui::vbYes)
            return;
        tell(DeleteFile(db::main(), id, user));
        附件列表(Label3->text());
    } catch (const std::exception &e) {
        showError(e);
    }
}

void frm费用分摊::MSFlexGrid4_Click(int row, int col)
{
    if (MSFlexGrid4->Rows() < 2 || row < 1)
        return;
    if (col == FView)
        OpenFileOfRow(row);
    MSFlexGrid4->setRow(row);
    MSFlexGrid4->setCol(0);
    MSFlexGrid4->setColSel(FUploader);
}

void frm费用分摊::OpenFileOfRow(int row)
{
    if (MSFlexGrid4->Rows() < 2 || row < 1)
        return;
    try {
        // The stored file is first written to the 附件 work folder and opened from there. A refusal
        // means there is no path to open.
        const OpenResult o = WriteFileForOpening(db::main(), MSFlexGrid4->TextMatrix(row, FId).toLongLong(),
                                                 platform::workFolder(QStringLiteral("附件")));
        if (tell(o.refusal))
            return;
        platform::OpenStoredFile(o.path, QStringLiteral("系统提示"));
    } catch (const std::exception &e) {
        showError(e);
    }
}

// ---- Payee list ---------------------------------------------------------------------------------

void frm费用分摊::Command11_Click()
{
    if (Picture6->isVisible()) {
        Picture6->hide();
        return;
    }
    // Under the payee's box, inside the window.
    platform::ShowPanelInside(Picture6, Text8->mapTo(this, QPoint(2, Text8->height() + 4)));
}

void frm费用分摊::MSFlexGrid3_Click(int row, int col)
{
    if (row < 1 || col < PName || col > PAccount)
        return;
    // A row without an id has not been saved yet, so the click switches to adding, just as 新增
    // would. Command13_Click reads this caption to decide where the editor goes next.
    if (MSFlexGrid3->TextMatrix(row, PId).isEmpty())
        Command12->setText(QStringLiteral("取消"));
    placeCellEditor(Text12, MSFlexGrid3, row, col);
}

void frm费用分摊::Text12_Enter()
{
    const int r = MSFlexGrid3->Row();
    const int c = MSFlexGrid3->Col();
    if (r < 1)
        return;
    MSFlexGrid3->setTextMatrix(r, c, Text12->text());
    // Enter walks from name through bank to account, and in the last column saves the payee.
    // Command13_Click then stores the still visible editor's text into the same cell once more,
    // which changes nothing.
    if (c >= PAccount)
        Command13_Click();
    else
        placeCellEditor(Text12, MSFlexGrid3, r, c + 1);
}

void frm费用分摊::setPayeeRowNumbers()
{
    for (int r = 1; r < MSFlexGrid3->Rows(); ++r)
        MSFlexGrid3->setTextMatrix(r, PNo, QString::number(r));
}

void frm费用分摊::Command12_Click()
{
    // The caption is the only record of the adding state. Cancelling closes the editor but leaves
    // the unfinished row in the grid, where the next 新增 picks it up.
    if (Command12->text() == QStringLiteral("取消")) {
        Command12->setText(QStringLiteral("新增"));
        Text12->hide();
        return;
    }
    Command12->setText(QStringLiteral("取消"));
    const int last = MSFlexGrid3->Rows() - 1;
    int col = PName;
    // A fresh row is added only when the last one is saved or there is none. With three saved
    // payees last is 3, and setRows(5) creates row 4. An unsaved last row is reused instead, with
    // the editor on its first empty cell, or on the name if all are filled.
    if (last < 1 || !MSFlexGrid3->TextMatrix(last, PId).isEmpty()) {
        MSFlexGrid3->setRows(last + 2);
    } else {
        for (int c = PName; c <= PAccount; ++c)
            if (MSFlexGrid3->TextMatrix(last, c).isEmpty()) {
                col = c;
                break;
            }
    }
    placeCellEditor(Text12, MSFlexGrid3, MSFlexGrid3->Rows() - 1, col);
}

void frm费用分摊::Command13_Click()
{
    const int r = MSFlexGrid3->Row();
    if (r < 1)
        return;
    // Takes over a cell typed without Enter, so pressing 确定 directly saves what is on the screen.
    if (Text12->isVisible())
        MSFlexGrid3->setTextMatrix(r, MSFlexGrid3->Col(), Text12->text());
    Payee p;
    p.id = MSFlexGrid3->TextMatrix(r, PId).toLongLong();
    p.name = MSFlexGrid3->TextMatrix(r, PName);
    p.bank = MSFlexGrid3->TextMatrix(r, PBank);
    p.account = MSFlexGrid3->TextMatrix(r, PAccount);
    try {
        const PayeeSave s = SavePayee(db::main(), SessionDeptNo, p);
        if (tell(s.refusal)) {
            // A missing name sends the editor back to the name cell. After other refusals it stays
            // where it was.
            if (p.name.isEmpty())
                placeCellEditor(Text12, MSFlexGrid3, r, PName);
            return;
        }
        // From here on the row counts as stored: a later save passes this id, and Command12_Click
        // no longer treats the row as unfinished.
        MSFlexGrid3->setTextMatrix(r, PId, QString::number(s.id));
        setPayeeRowNumbers();
        if (Command12->text() == QStringLiteral("取消")) {
            // Adding: the next entry goes into a fresh row.
            MSFlexGrid3->setRows(MSFlexGrid3->Rows() + 1);
            placeCellEditor(Text12, MSFlexGrid3, MSFlexGrid3->Rows() - 1, PName);
        } else if (r + 1 < MSFlexGrid3->Rows()) {
            // When existing payees are being edited, the editor moves on to the name in the next
            // row and closes after the last one.
            placeCellEditor(Text12, MSFlexGrid3, r + 1, PName);
        } else {
            Text12->hide();
        }
    } catch (const std::exception &e) {
        showError(e);
    }
}

void frm费用分摊::Command14_Click()
{
    const int r = MSFlexGrid3->Row();
    if (r < 1 || r >= MSFlexGrid3->Rows())
        return;
    try {
        const qint64 id = MSFlexGrid3->TextMatrix(r, PId).toLongLong();
        // A row without an id exists only in the grid, so there is nothing to delete in the
        // database. For a stored payee the database goes first; if that throws, the row stays
        // visible.
        if (id)
            DeletePayee(db::main(), SessionDeptNo, id);
        Text12->hide();
        if (MSFlexGrid3->Rows() < 3)
            MSFlexGrid3->setRows(1);
        else
            MSFlexGrid3->RemoveItem(r);
        setPayeeRowNumbers();
    } catch (const std::exception &e) {
        showError(e);
    }
}

void frm费用分摊::MSFlexGrid3_DblClick()
{
    const int r = MSFlexGrid3->Row();
    if (MSFlexGrid3->Rows() < 2 || r < 1)
        return;
    // Copies the texts of the row into the sheet. No link to the payee entry is kept, so later
    // changes to the list leave this sheet alone.
    Text8->setText(MSFlexGrid3->TextMatrix(r, PName));
    Text9->setText(MSFlexGrid3->TextMatrix(r, PBank));
    Text10->setText(MSFlexGrid3->TextMatrix(r, PAccount));
    Picture6->hide();
    Text12->hide();
    markDirty();
}

} // namespace expenses::allocation::gui
