#include "phrase_book.h"

#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace expenses::approval::gui {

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
    MSFlexGrid1->setColWidth(0, 500);
    MSFlexGrid1->setColWidth(1, 6800);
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

    connect(MSFlexGrid1, &platform::FlexGrid::Click, this, [this](int, int) { rowChosen(); });
    connect(Command1, &QPushButton::clicked, this, [this] { addOrCancel(); });
    connect(Command2, &QPushButton::clicked, this, [this] { confirm(); });
    connect(Command3, &QPushButton::clicked, this, [this] { remove(); });
    connect(Command4, &QPushButton::clicked, this, [this] { accept(); });
    LoadPhrases();
}

void frm常用审批用语设置::LoadPhrases()
{
    try {
        const QList<Phrase> phrases = approval::LoadPhrases(db::main(), SessionEmployeeNo);
        MSFlexGrid1->setRows(1);
        MSFlexGrid1->setRows(int(phrases.size()) + 1);
        for (int i = 0; i < phrases.size(); ++i) {
            MSFlexGrid1->setTextMatrix(i + 1, 0, QString::number(i + 1));
            MSFlexGrid1->setTextMatrix(i + 1, 1, phrases[i].text);
            MSFlexGrid1->setTextMatrix(i + 1, 2, QString::number(phrases[i].id));
        }
    } catch (const db::Error &e) {
        ui::MsgBox(e.description(), ui::vbInformation, QStringLiteral("系统提示"));
    }
    m_chosen = false;
    Text1->clear();
}

qint64 frm常用审批用语设置::currentId() const
{
    if (!m_chosen || MSFlexGrid1->Rows() <= 1 || MSFlexGrid1->Row() < 1)
        return 0;
    return MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), 2).toLongLong();
}

void frm常用审批用语设置::rowChosen()
{
    if (MSFlexGrid1->Rows() <= 1 || m_adding)
        return;
    m_chosen = true;
    Text1->setPlainText(MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), 1));
}

void frm常用审批用语设置::addOrCancel()
{
    m_adding = !m_adding;
    Command1->setText(m_adding ? QStringLiteral("取消") : QStringLiteral("新增"));
    Command3->setEnabled(!m_adding);
    Text1->clear();
    Text1->setFocus();
}

void frm常用审批用语设置::confirm()
{
    try {
        if (m_adding) {
            if (Text1->toPlainText().trimmed().isEmpty())
                return;
            AddPhrase(db::main(), SessionEmployeeNo, Text1->toPlainText());
            addOrCancel();
        } else {
            // Right after opening nothing is chosen: nothing is overwritten.
            const qint64 id = currentId();
            if (id == 0)
                return;
            UpdatePhrase(db::main(), SessionEmployeeNo, id, Text1->toPlainText());
        }
        LoadPhrases();
    } catch (const db::Error &e) {
        ui::MsgBox(e.description(), ui::vbInformation, QStringLiteral("系统提示"));
    }
}

void frm常用审批用语设置::remove()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    try {
        DeletePhrase(db::main(), SessionEmployeeNo, id);
        LoadPhrases();
    } catch (const db::Error &e) {
        ui::MsgBox(e.description(), ui::vbInformation, QStringLiteral("系统提示"));
    }
}

} // namespace expenses::approval::gui
