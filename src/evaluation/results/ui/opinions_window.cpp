/*
 * Lets a department pick schemes and a span of dates, lists the matching opinions in a grid and
 * exports that grid as a document. Loading fills the scheme list and both date boxes from the
 * database and keeps the periods in m_periods, which the boxes' indexes refer to. 查询 turns ticks
 * and indexes into a query and refills the grid; 导出到Word reads the grid back, without querying
 * again.
 */
#include "opinions_window.h"

#include "common/session.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/storedfile.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace evaluation::results::gui {

frm考评意见::frm考评意见(QWidget *parent) : ResultWindow(parent)
{
    setObjectName(OpinionsScreen);
    setWindowTitle(QStringLiteral("考评意见"));
    resize(900, 600);
    m_maximise = false;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    auto *body = new QGridLayout;
    Label1[0] = new QLabel(QStringLiteral("考评体系选择"), this);
    body->addWidget(Label1[0], 0, 0);
    List1 = new QListWidget(this);
    List1->setFixedWidth(platform::TwipsToPixelsX(3600));
    body->addWidget(List1, 1, 0);
    auto *dates = new QHBoxLayout;
    Label1[1] = new QLabel(QStringLiteral("考评日期范围选择"), this);
    dates->addWidget(Label1[1]);
    // The loop variable is a reference to the pointer, so that the new boxes land in Combo1
    // itself; a copy would leave its entries null.
    for (QComboBox *&c : Combo1) {
        c = new QComboBox(this);
        dates->addWidget(c);
    }
    body->addLayout(dates, 2, 0);
    MSFlexGrid1 = new platform::FlexGrid(this);
    MSFlexGrid1->setCols(4);
    // Command3_Click fills these columns by number: 0 the row number, 1 the scheme, 2 the
    // department, 3 the opinion. Command1_Click reads 1 to 3 back, so a change of order has to be
    // made in all three places.
    MSFlexGrid1->setFormatString(QStringLiteral("序  |<体系名称        |<部门            |<意见                                        "));
    MSFlexGrid1->setRows(2);
    MSFlexGrid1->setWordWrap(true);
    body->addWidget(MSFlexGrid1, 0, 1, 3, 1);
    auto *buttons = new QHBoxLayout;
    Command3 = new QPushButton(QStringLiteral("查询"), this);
    Command1 = new QPushButton(QStringLiteral("导出到Word"), this);
    Command2 = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(Command3);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    body->addLayout(buttons, 3, 1);
    body->setColumnStretch(1, 1);
    body->setRowStretch(1, 1);
    outer->addLayout(body, 1);
    StatusBar1 = new QStatusBar(this);
    outer->addWidget(StatusBar1);

    // Loading: the department's schemes and the periods of their sheets. The
    // window opens also when they cannot be read, says so, and reads them
    // again when the user comes back to it.
    ui::LoadWindowStaysOpen(this, QStringLiteral("考评体系和考评期间"), [this] {
        // This loader can run more than once, so the list and boxes are emptied first; otherwise
        // the entries would double and the boxes' indexes would no longer fit m_periods.
        List1->clear();
        Combo1[0]->clear();
        Combo1[1]->clear();
        for (const SchemeEntry &s : DepartmentSchemes(db::main(), SessionDeptNo)) {
            auto *item = new QListWidgetItem(s.text(), List1);
            // The id travels with the item, since Command3_Click needs it and the text is for
            // display only.
            item->setData(Qt::UserRole, s.id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        m_periods = DepartmentPeriods(db::main(), SessionDeptNo);
        // Each period adds one entry to both boxes, so entry n of either box belongs to
        // m_periods[n]. Equal dates are not merged, as that would shift the indexes.
        for (const Period &p : m_periods) {
            Combo1[0]->addItem(ShortDate(p.start));
            Combo1[1]->addItem(ShortDate(p.end));
        }
        // Qt selects the first entry added to an empty box. Going back to -1 makes the user
        // choose, which is what Command3_Click tests for.
        Combo1[0]->setCurrentIndex(-1);
        Combo1[1]->setCurrentIndex(-1);
    }, [](const std::exception &e) {
        ErrorBox(db::DescriptionOf(e));
    });

    // 查询 asks for periods and schemes a failed loading never read: refused.
    ui::ConnectRefusingUnloaded(Command3, this, [this] { Command3_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
}

// Both dates are checked before the schemes, and the first thing lacking gets the message and the
// focus.
void frm考评意见::Command3_Click()
{
    for (QComboBox *c : Combo1)
        if (c->currentIndex() < 0) {
            ErrorBox(QStringLiteral("请选择日期！"));
            c->setFocus();
            return;
        }
    QList<qint64> schemes;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->checkState() == Qt::Checked)
            schemes.append(List1->item(i)->data(Qt::UserRole).toLongLong());
    if (schemes.isEmpty()) {
        ErrorBox(QStringLiteral("请选择考评体系！"));
        List1->setFocus();
        return;
    }
    // The start comes from one period and the end from another if the user so chooses: with 1 Jan
    // - 31 Mar and 1 Apr - 30 Jun, the first start and the second end ask for 1 Jan to 30 Jun.
    const QDate start = m_periods[Combo1[0]->currentIndex()].start.date();
    const QDate end = m_periods[Combo1[1]->currentIndex()].end.date();
    Guarded([&] {
        // The query runs before the grid is touched, so a failed read leaves the earlier rows in
        // place and drawing still on.
        const QList<OpinionRow> rows = QueryOpinions(db::main(), schemes, start, end);
        MSFlexGrid1->setRedraw(false);
        // One heading row plus one row per opinion; without opinions only the heading remains, and
        // the export then does nothing.
        MSFlexGrid1->setRows(1 + int(rows.size()));
        const int headHeight = MSFlexGrid1->RowHeight(0);
        for (int k = 0; k < rows.size(); ++k) {
            const int r = k + 1;
            MSFlexGrid1->setTextMatrix(r, 0, QString::number(r));
            MSFlexGrid1->setTextMatrix(r, 1, rows[k].scheme);
            MSFlexGrid1->setTextMatrix(r, 2, rows[k].department);
            MSFlexGrid1->setTextMatrix(r, 3, rows[k].opinion);
            // The short columns widen to fit their text; the opinion column keeps its width and
            // wraps, so its row grows in height instead.
            for (int c = 0; c <= 2; ++c)
                GrowColumn(MSFlexGrid1, r, c, this);
            const int w = TextWidth(this, rows[k].opinion) + 90;
            const int c = MSFlexGrid1->ColWidth(3);
            // The heading's height serves as the height of one line. An opinion 5000 wide in a
            // column of 2400 gets 5000 / 2400 + 1 = 3 lines by whole-number division. The test for
            // c > 0 also keeps a column of no width from dividing by zero.
            if (c > 0 && w > c)
                MSFlexGrid1->setRowHeight(r, (w / c + 1) * headHeight);
        }
        MSFlexGrid1->setRedraw(true);
    });
}

void frm考评意见::Command1_Click()
{
    if (MSFlexGrid1->Rows() <= 1)
        return;
    // The document is written as its name says (.docx, else RTF): a bare
    // name takes the chosen kind's extension.
    const QString path = ui::SaveFileOfKind(QString(), platform::DocumentsFolder(),
                                            QStringLiteral("WORD Flie (*.docx *.doc);;RTF 文档 (*.rtf);;All flie (*.*)"));
    if (path.trimmed().isEmpty())
        return;
    OpinionDocument doc;
    doc.periodLine = Combo1[0]->currentText() + QStringLiteral(" 至 ") + Combo1[1]->currentText();
    // Row 0 is the heading, so the document's rows start at 1.
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        doc.rows.append({MSFlexGrid1->TextMatrix(r, 1), MSFlexGrid1->TextMatrix(r, 2), MSFlexGrid1->TextMatrix(r, 3)});
    QString error;
    // A failed write shows its reason and stops, so the desktop is not asked to open a document
    // that was not completed.
    if (!WriteOpinionDocument(path, doc, &error)) {
        ErrorBox(error);
        return;
    }
    platform::OpenStoredFile(path);
}

void RegisterOpinions()
{
    // Registration stores only how to make the window; it is built when create is called.
    platform::ScreenInfo info;
    info.create = [] { return new frm考评意见; };
    info.hourglass = true;
    platform::ScreenRegistry::instance().add(OpinionsScreen, info);
}

} // namespace evaluation::results::gui
