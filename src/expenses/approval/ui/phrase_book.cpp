/*
 * Builds a dialog that keeps one user's stored phrases in step with a grid, one phrase per row
 * under the header. The box below the grid holds the text being edited, and two flags decide what
 * the buttons do with it: m_adding sends it to a new record, m_chosen lets it overwrite or delete
 * the current one. Writes go to the database first and reach the grid only once they have
 * succeeded. The record id travels in a zero-width third column.
 */
#include "phrase_book.h"

#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace expenses::approval::gui {

// The controls must exist before the last line runs, since LoadPhrases writes to both the grid and
// the box.
frm常用审批用语设置::frm常用审批用语设置(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("常用审批用语设置"));
    resize(620, 460);
    auto *v = new QVBoxLayout(this);
    MSFlexGrid1 = new platform::FlexGrid(this);
    MSFlexGrid1->setCols(3);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFixedCols(1);
    MSFlexGrid1->setTextMatrix(0, 0, QStringLiteral("序"));
    MSFlexGrid1->setTextMatrix(0, 1, QStringLiteral("常用语"));
    MSFlexGrid1->setColAlignmentFixed(0, 4);
    MSFlexGrid1->setColAlignmentFixed(1, 4);
    MSFlexGrid1->setColWidth(0, 500);
    MSFlexGrid1->setColWidth(1, 6800);
    // Column 2 carries the phrase id out of sight; currentId reads it back from there.
    MSFlexGrid1->setColWidth(2, 0);
    MSFlexGrid1->setColAlignment(1, 1);
    v->addWidget(MSFlexGrid1, 1);
    Text1 = new QPlainTextEdit(this);
    Text1->setMaximumHeight(90);
    v->addWidget(Text1);
    auto *h = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("新增"), this);
    Command2 = new QPushButton(QStringLiteral("确定"), this);
    Command3 = new QPushButton(QStringLiteral("删除"), this);
    Command4 = new QPushButton(QStringLiteral("退出"), this);
    h->addStretch();
    for (QPushButton *b : {Command1, Command2, Command3, Command4})
        h->addWidget(b);
    v->addLayout(h);

    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { listClick(); });
    connect(Command1, &QPushButton::clicked, this, [this] { addOrCancel(); });
    connect(Command2, &QPushButton::clicked, this, [this] { confirm(); });
    connect(Command3, &QPushButton::clicked, this, [this] { remove(); });
    connect(Command4, &QPushButton::clicked, this, [this] { accept(); });
    LoadPhrases();
}

void frm常用审批用语设置::LoadPhrases()
{
    // The user's phrases or nothing: a dialog that could not read them says
    // why once and is not shown.
    ui::LoadWindow(this, [this] {
        // The qualifier is needed: inside this member the bare name would find the member itself.
        const QList<Phrase> phrases = approval::LoadPhrases(db::main(), SessionEmployeeNo);
        // Cutting the grid down to its header first drops the rows of an earlier load.
        MSFlexGrid1->setRows(1);
        MSFlexGrid1->setRows(int(phrases.size()) + 1);
        for (int i = 0; i < phrases.size(); ++i) {
            MSFlexGrid1->setTextMatrix(i + 1, 0, QString::number(i + 1));
            MSFlexGrid1->setTextMatrix(i + 1, 1, phrases[i].text);
            MSFlexGrid1->setTextMatrix(i + 1, 2, QString::number(phrases[i].id));
            fitRow(i + 1);
        }
        if (!phrases.isEmpty())
            MSFlexGrid1->setRow(int(phrases.size()));
    }, [](const std::exception &e) {
        const auto *d = dynamic_cast<const db::Error *>(&e);
        ui::MsgBox(d ? d->description() : QString::fromUtf8(e.what()), ui::vbInformation, QStringLiteral("系统提示"));
    });
    // The last row is current, but no phrase is chosen yet: "确定" right
    // after opening overwrites nothing.
    m_chosen = false;
    Text1->clear();
}

// Makes a row high enough for its phrase. The text is measured without wrapping, so the box is as
// tall as the typed lines and as wide as the longest one. If that is wider than the column, the
// height becomes a number of header heights instead: width 15000 in a column of 6800 gives 15000 /
// 6800 + 1 = 3.
void frm常用审批用语设置::fitRow(int row)
{
    const QFontMetrics fm(font());
    const QString text = MSFlexGrid1->TextMatrix(row, 1);
    const QRect box = fm.boundingRect(QRect(0, 0, 100000, 100000), 0, text);
    const int height = platform::PixelsToTwipsY(box.height()) + 90;
    if (height > MSFlexGrid1->RowHeight(row))
        MSFlexGrid1->setRowHeight(row, height);
    const int width = platform::PixelsToTwipsX(box.width()) + 90;
    // At least 1, because this width is a divisor below.
    const int col = std::max(1, MSFlexGrid1->ColWidth(1));
    if (width > col)
        MSFlexGrid1->setRowHeight(row, (width / col + 1) * MSFlexGrid1->RowHeight(0));
}

// Id of the phrase that may be changed or deleted. 0 means there is none (nothing chosen, add
// mode, or only the header), and both confirm and remove then do nothing.
qint64 frm常用审批用语设置::currentId() const
{
    if (!m_chosen || m_adding || MSFlexGrid1->Rows() <= 1 || MSFlexGrid1->Row() < 1)
        return 0;
    return MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), 2).toLongLong();
}

// Deleting is off while a new phrase is typed. The box and m_chosen are left alone, so callers set
// those themselves.
void frm常用审批用语设置::setAdding(bool adding)
{
    m_adding = adding;
    Command1->setText(adding ? QStringLiteral("取消") : QStringLiteral("新增"));
    Command3->setEnabled(!adding);
}

void frm常用审批用语设置::listClick()
{
    if (MSFlexGrid1->Rows() <= 1) {
        setAdding(true);
    } else {
        setAdding(false);
        m_chosen = true;
        Text1->setPlainText(MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), 1));
        Text1->selectAll();
    }
    Text1->setFocus();
}

// Cancelling goes through listClick, which puts the current row's phrase back into the box. With
// an empty list there is nothing to return to, so add mode stays on.
void frm常用审批用语设置::addOrCancel()
{
    if (!m_adding) {
        setAdding(true);
        Text1->clear();
        Text1->setFocus();
    } else if (MSFlexGrid1->Rows() > 1) {
        listClick();
    }
}

void frm常用审批用语设置::confirm()
{
    const QString text = Text1->toPlainText();
    try {
        if (m_adding) {
            const qint64 id = AddPhrase(db::main(), SessionEmployeeNo, text);
            // The old row count is the new row's index and also its number: with three phrases
            // Rows() is 4, and the fourth phrase goes into row 4.
            const int row = MSFlexGrid1->Rows();
            MSFlexGrid1->setRows(row + 1);
            MSFlexGrid1->setTextMatrix(row, 0, QString::number(row));
            MSFlexGrid1->setTextMatrix(row, 1, text);
            MSFlexGrid1->setTextMatrix(row, 2, QString::number(id));
            MSFlexGrid1->setRow(row);
            fitRow(row);
            // The new row is now the chosen one, so a second press updates it instead of adding
            // the phrase again.
            setAdding(false);
            m_chosen = true;
        } else {
            const qint64 id = currentId();
            if (id == 0)
                return;
            UpdatePhrase(db::main(), SessionEmployeeNo, id, text);
            MSFlexGrid1->setTextMatrix(MSFlexGrid1->Row(), 1, text);
            fitRow(MSFlexGrid1->Row());
        }
    } catch (const db::Error &e) {
        ui::MsgBox(e.description(), ui::vbInformation, QStringLiteral("系统提示"));
    }
}

void frm常用审批用语设置::remove()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    const int row = MSFlexGrid1->Row();
    if (ui::MsgBox(QStringLiteral("确认要删除 ") + MSFlexGrid1->TextMatrix(row, 1) + QStringLiteral(" ?"),
                   ui::vbYesNo | ui::vbInformation)
        != ui::vbYes)
        return;
    try {
        DeletePhrase(db::main(), SessionEmployeeNo, id);
    } catch (const db::Error &e) {
        ui::MsgBox(e.description(), ui::vbInformation, QStringLiteral("系统提示"));
        return;
    }
    // Header and one phrase: only the header is left, and listClick below then switches to add
    // mode.
    if (MSFlexGrid1->Rows() == 2) {
        MSFlexGrid1->setRows(1);
    } else {
        MSFlexGrid1->RemoveItem(row);
        for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
            MSFlexGrid1->setTextMatrix(r, 0, QString::number(r));
        // The row that moved up becomes current, or the new last one: deleting row 4 of 4 leaves
        // Rows() at 4, and min(4, 3) picks row 3.
        MSFlexGrid1->setRow(std::min(row, MSFlexGrid1->Rows() - 1));
    }
    listClick();
}

} // namespace expenses::approval::gui
