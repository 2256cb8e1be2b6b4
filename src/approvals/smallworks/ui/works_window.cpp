/*
 * Shows an employee the works projects waiting for a decision and those already decided, opens one
 * as a form with its attachments, and records agreement or refusal with an opinion. The
 * constructor builds the widgets, then reads posts, offices and categories before the lists that
 * need them. Label buttons report a number to Label1_Click, which starts the work. Row r of a list
 * grid stands for element r - 1 of the matching list in m_lists, and opening, deciding and saving
 * rest on that. Opening a row also sets the mode, project number and identity that later steps
 * read, so it has to come first.
 */
#include "works_window.h"

#include "common/db.h"
#include "common/blob.h"
#include "common/digits.h"
#include "common/lookups.h"
#include "platform/paths.h"
#include "common/session.h"
#include "approvals/ui/approval_ui.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/storedfile.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>
#include <array>

namespace approvals::gui {

using platform::TwipsToPixelsX;
using platform::TwipsToPixelsY;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kShade(171, 203, 239);

QDate serverDay(const db::Db &db) { return common::ServerDateTime(db).date(); }

// The description is passed twice: alone as the first text, and again within the detail text
// behind the error number.
QString errorText(const db::Error &e)
{
    return db::ErrorBoxText(e.description(), QStringLiteral("错误号：") + e.number() + QLatin1Char('\n')
                                                 + QStringLiteral("错误描述：") + e.description());
}

} // namespace

LabelButton::LabelButton(const QString &text, QWidget *parent, std::function<void()> onClick)
    : QLabel(text, parent), m_onClick(std::move(onClick))
{
    setCursor(Qt::PointingHandCursor);
}

// The action runs on the press, not on the release, and only for the left button. Qt delivers no
// mouse events to a disabled widget, so setEnabled(false) is enough to make such a label inert.
void LabelButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        click();
}

frm工程立项审批::frm工程立项审批(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("工程立项审批"));
    // The window is still hidden here, so Qt holds the resize event back until it is shown. That
    // matters because resizeEvent calls layOut, which uses StatusBar1 and the panels created
    // further down.
    resize(TwipsToPixelsX(15000), TwipsToPixelsY(9500));

    // The number is captured by value and handed to Label1_Click, and the same number is the key
    // in m_labels. A new button therefore needs a free number here and a case there.
    auto button = [this](int index, const QString &text, QWidget *parent, const QColor &colour) {
        auto *l = new LabelButton(text, parent, [this, index] { Label1_Click(index); });
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        l->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; padding: 3px 10px; }"
                                        "QLabel:disabled { color: #d0d0d0; }")
                             .arg(colour.name()));
        m_labels.insert(index, l);
        return l;
    };
    auto label = [this](int index, const QString &text, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        m_labels.insert(index, l);
        return l;
    };
    auto panel = [this](QWidget *parent) {
        auto *f = new QFrame(parent ? parent : this);
        f->setFrameShape(QFrame::Box);
        f->setAutoFillBackground(true);
        return f;
    };

    // Title bar, strip, navigation.
    Picture1_0 = panel(this);
    // A QLabel is itself a QFrame, so this rule also colours the labels placed on the bar. The
    // title depends on it, as its own style sets no background; the buttons override it with
    // theirs.
    Picture1_0->setStyleSheet(QStringLiteral("QFrame { background: #2f5f9f; }"));
    auto *title = label(0, QStringLiteral("工程项目立项审批"), Picture1_0);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 14pt; font-weight: bold;"));
    title->move(TwipsToPixelsX(200), TwipsToPixelsY(100));
    title->adjustSize();
    button(2, QStringLiteral("退出"), Picture1_0, QColor(200, 80, 40));
    Picture1_1 = panel(this);
    Picture1_2 = panel(this);
    auto *nav0 = button(30, QStringLiteral("待审批项目"), Picture1_2, QColor(60, 120, 190));
    auto *nav1 = button(31, QStringLiteral("审批完项目"), Picture1_2, QColor(60, 120, 190));
    auto *count0 = label(34, QStringLiteral("0"), Picture1_2);
    auto *count1 = label(35, QStringLiteral("0"), Picture1_2);
    // The key is negative because 3 is already taken by the 审批意见 caption. Label1_Click moves this
    // marker beside whichever navigation button was used last.
    auto *marker = label(-3, QStringLiteral("▶"), Picture1_2); // Image1(3)
    nav0->setGeometry(TwipsToPixelsX(300), TwipsToPixelsY(300), TwipsToPixelsX(1500), TwipsToPixelsY(360));
    count0->setGeometry(TwipsToPixelsX(300), TwipsToPixelsY(700), TwipsToPixelsX(1500), TwipsToPixelsY(300));
    nav1->setGeometry(TwipsToPixelsX(300), TwipsToPixelsY(1300), TwipsToPixelsX(1500), TwipsToPixelsY(360));
    count1->setGeometry(TwipsToPixelsX(300), TwipsToPixelsY(1700), TwipsToPixelsX(1500), TwipsToPixelsY(300));
    count0->setAlignment(Qt::AlignCenter);
    count1->setAlignment(Qt::AlignCenter);
    marker->setGeometry(TwipsToPixelsX(60), TwipsToPixelsY(300), TwipsToPixelsX(240), TwipsToPixelsY(360));

    // The list panels.
    auto listGrid = [](QFrame *parent) {
        auto *g = new platform::FlexGrid(parent);
        g->setCols(11);
        g->setFixedCols(1);
        // Each bar starts a column; < aligns it left and ^ centres it. The closing bar leaves
        // column 10 without a caption: fillList keeps the step's id there and layOutList gives it
        // no width. Columns 2 to 8 have to stay in the order of the texts that fillList writes.
        g->setFormatString(QStringLiteral("序|<申报单位      |<工程编号    |<工程名称          |<工程地点        |<类别      "
                                          "|<急修项目|<工程期限|<申报日期  |^操作|"));
        g->setRows(1);
        return g;
    };
    Picture2 = panel(this);
    label(5, QStringLiteral("待审批工程"), Picture2)->move(TwipsToPixelsX(120), TwipsToPixelsY(60));
    MSFlexGrid1 = listGrid(Picture2);
    Picture4 = panel(this);
    label(1, QStringLiteral("已审批工程"), Picture4)->move(TwipsToPixelsX(120), TwipsToPixelsY(60));
    MSFlexGrid3 = listGrid(Picture4);

    // The project sheet: a paper form of read-only fields.
    Picture3 = panel(this);
    Picture3->resize(TwipsToPixelsX(10500), TwipsToPixelsY(8200));
    Picture3->setStyleSheet(QStringLiteral("QFrame { background: white; }"));
    auto *heading = label(6, QStringLiteral("工程立项审批单"), Picture3);
    heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold;"));
    heading->setGeometry(0, TwipsToPixelsY(80), Picture3->width(), TwipsToPixelsY(400));
    heading->setAlignment(Qt::AlignCenter);
    auto *who = label(22, QString(), Picture3);
    who->setStyleSheet(QStringLiteral("color: #c00000;"));
    who->setGeometry(TwipsToPixelsX(150), TwipsToPixelsY(500), TwipsToPixelsX(6000), TwipsToPixelsY(260));
    label(29, QStringLiteral("项目编号 《保存时自动生成》"), Picture3)
        ->setGeometry(TwipsToPixelsX(6300), TwipsToPixelsY(500), TwipsToPixelsX(4000), TwipsToPixelsY(260));
    struct Field {
        int label, field;
        const char *caption;
        int x, y, w, h; // twips within the sheet; the caption stands before the field
    };
    // The second number is the key in m_fields and must match the position of the value in
    // fillSheetFields: 5 is the project name there, although it is shown under label 20. A box
    // starts where its caption ends, so 申报单位 runs from 150 + 1200 = 1350 to 3350, clear of the
    // next caption at 3600.
    const Field fields[] = {
        {7, 0, "申报单位", 150, 850, 2000, 300},     {8, 1, "申报人", 3600, 850, 1800, 300},
        {9, 2, "申报日期", 6900, 850, 1800, 300},    {10, 3, "工程地址", 150, 1250, 5200, 300},
        {28, 4, "工程类别", 6900, 1250, 1800, 300},  {20, 5, "工程部位或项目(名称)", 150, 1650, 7300, 300},
        {16, 6, "工程期限", 150, 2050, 3600, 300},   {11, 7, "急修项目", 6900, 2050, 1800, 300},
        {14, 8, "情况概述", 150, 2450, 8600, 900},   {15, 9, "业委会要求", 150, 3450, 8600, 700},
    };
    for (const Field &f : fields) {
        auto *caption = label(f.label, QString::fromUtf8(f.caption), Picture3);
        // Label 20 has the longest caption and needs more room. Its box then starts at 150 + 1900
        // = 2050 and ends at 9350, still within the 10500 wide sheet.
        const int captionWidth = f.label == 20 ? 1900 : 1200;
        caption->setGeometry(TwipsToPixelsX(f.x), TwipsToPixelsY(f.y), TwipsToPixelsX(captionWidth), TwipsToPixelsY(300));
        auto *box = new QPlainTextEdit(Picture3);
        box->setReadOnly(true);
        box->setFrameShape(QFrame::Box);
        int height = TwipsToPixelsY(f.h);
        // Fields of 300 twips hold a single line, so wrapping and scroll bars are turned off. The
        // two taller ones, 情况概述 and 业委会要求, keep both for longer texts.
        if (f.h <= 300) {
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            box->setLineWrapMode(QPlainTextEdit::NoWrap);
            // One line of text shows whole: a slim margin, and the box as
            // tall as the line needs.
            box->document()->setDocumentMargin(1);
            height = std::max(height, box->fontMetrics().height() + 2 * box->frameWidth() + 4);
        }
        box->setGeometry(TwipsToPixelsX(f.x + captionWidth), TwipsToPixelsY(f.y), TwipsToPixelsX(f.w), height);
        m_fields.insert(f.field, box);
    }
    label(19, QStringLiteral("附件"), Picture3)->setGeometry(TwipsToPixelsX(150), TwipsToPixelsY(4250), TwipsToPixelsX(800), TwipsToPixelsY(300));
    button(17, QStringLiteral("添加附件"), Picture3, QColor(60, 120, 190))
        ->setGeometry(TwipsToPixelsX(7300), TwipsToPixelsY(4230), TwipsToPixelsX(1200), TwipsToPixelsY(300));
    auto *remove = button(21, QStringLiteral("删除附件"), Picture3, QColor(60, 120, 190));
    remove->setGeometry(TwipsToPixelsX(8600), TwipsToPixelsY(4230), TwipsToPixelsX(1200), TwipsToPixelsY(300));
    MSFlexGrid2 = new platform::FlexGrid(Picture3);
    MSFlexGrid2->setGeometry(TwipsToPixelsX(150), TwipsToPixelsY(4600), TwipsToPixelsX(9700), TwipsToPixelsY(1100));
    MSFlexGrid2->setCols(5);
    MSFlexGrid2->setFixedCols(0);
    MSFlexGrid2->setRows(1);
    const QStringList fileCaptions = {QStringLiteral("附件名称"), QStringLiteral("附件性质"), QStringLiteral("操作"),
                                      QString(), QString()};
    for (int c = 0; c < 5; ++c)
        MSFlexGrid2->setTextMatrix(0, c, fileCaptions[c]);
    label(3, QStringLiteral("审批意见"), Picture3)->setGeometry(TwipsToPixelsX(150), TwipsToPixelsY(5800), TwipsToPixelsX(1200), TwipsToPixelsY(300));
    Text2 = new QPlainTextEdit(Picture3);
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->setGeometry(TwipsToPixelsX(150), TwipsToPixelsY(6100), TwipsToPixelsX(9700), TwipsToPixelsY(1200));
    const struct { int index; const char *caption; QColor colour; int x; } buttons[] = {
        {4, "其他人审批情况", QColor(230, 130, 30), 1500}, {12, "同意", QColor(40, 150, 60), 4100},
        {18, "不同意", QColor(200, 40, 40), 5800},          {13, "返回", QColor(230, 130, 30), 7500}};
    for (const auto &b : buttons)
        button(b.index, QString::fromUtf8(b.caption), Picture3, b.colour)
            ->setGeometry(TwipsToPixelsX(b.x), TwipsToPixelsY(7500), TwipsToPixelsX(b.index == 4 ? 2000 : 1400),
                          TwipsToPixelsY(400));

    // The approval history.
    Picture9 = panel(this);
    Picture9->resize(TwipsToPixelsX(10500), TwipsToPixelsY(5000));
    label(38, QStringLiteral("项目审批情况"), Picture9)->setGeometry(TwipsToPixelsX(150), TwipsToPixelsY(100), TwipsToPixelsX(3000), TwipsToPixelsY(300));
    MSFlexGrid6 = new platform::FlexGrid(Picture9);
    MSFlexGrid6->setGeometry(TwipsToPixelsX(150), TwipsToPixelsY(450), TwipsToPixelsX(10200), TwipsToPixelsY(3900));
    MSFlexGrid6->setCols(5);
    MSFlexGrid6->setFixedCols(1);
    MSFlexGrid6->setFormatString(QStringLiteral("序|<审批人                                |<审批日期            |^审批结果|<审批意见                                        "));
    MSFlexGrid6->setRows(1);
    button(39, QStringLiteral("返回"), Picture9, QColor(230, 130, 30))
        ->setGeometry(TwipsToPixelsX(9000), TwipsToPixelsY(4450), TwipsToPixelsX(1300), TwipsToPixelsY(400));

    StatusBar1 = new QStatusBar(this);
    // Children that were not hidden explicitly would appear together with the window. These four
    // wait for a navigation button, a row or the history button to show them.
    for (QFrame *p : {Picture2, Picture4, Picture3, Picture9})
        p->hide();

    // textChanged also fires when the program calls setPlainText, not only when the user types.
    // Code that fills Text2 for a newly opened sheet therefore has to reset or restore the flag
    // afterwards.
    QObject::connect(Text2, &QPlainTextEdit::textChanged, this, [this] { m_opinionEdited = true; });
    // The grid and the flag are captured by value because the handlers outlive this call. pending
    // selects which of the two open methods a row goes to, as the two grids are backed by
    // different lists.
    auto listClicks = [this](platform::FlexGrid *g, bool pending) {
        QObject::connect(g, &platform::FlexGrid::Click, this, [this, g, pending](int row, int col) {
            if (g->Rows() <= 1 || row < 1)
                return;
            if (col == 9) {
                pending ? 立项内容(row) : 已审批立项内容(row);
                return;
            }
            // A click outside 操作 only marks the row. The selection runs from column 0 to column 8,
            // so the link in column 9 stays out of it.
            g->setRow(row);
            g->setCol(0);
            g->setColSel(8);
        });
        QObject::connect(g, &platform::FlexGrid::DblClick, this, [this, g, pending](int row, int) {
            if (g->Rows() <= 1 || row < 1)
                return;
            pending ? 立项内容(row) : 已审批立项内容(row);
        });
    };
    listClicks(MSFlexGrid1, true);
    listClicks(MSFlexGrid3, false);
    QObject::connect(MSFlexGrid2, &platform::FlexGrid::Click, this, [this](int row, int col) {
        if (col == 2)
            OpenFileRow(row);
    });
    QObject::connect(MSFlexGrid2, &platform::FlexGrid::DblClick, this, [this](int row, int) { OpenFileRow(row); });

    // Loading: a window that could not read its posts and lists closes.
    ui::LoadWindow(this, [this] {
        获取审批岗位();
        获取管理处();
        获取工程类别();
        审批表列表();
    });
    MSFlexGrid2->setColWidth(2, 600);
    MSFlexGrid2->setColWidth(1, 900);
    // Columns 3 and 4 carry the step sequence and the attachment's id. They get no width, but
    // OpenFileRow reads the id back from column 4.
    MSFlexGrid2->setColWidth(3, 0);
    MSFlexGrid2->setColWidth(4, 0);
    // The name column takes what the others leave: 600 + 900 = 1500 for the two visible ones and
    // 270 more held back. With the grid at 9700 twips that is about 7930; 600 is the least it can
    // get.
    MSFlexGrid2->setColWidth(0, std::max(600, platform::PixelsToTwipsX(MSFlexGrid2->width()) - 1500 - 270));
    for (int c = 0; c <= 3; ++c)
        MSFlexGrid2->setColAlignmentFixed(c, Qt::AlignCenter);
    MSFlexGrid2->setColAlignment(1, Qt::AlignCenter);
    MSFlexGrid2->setColAlignment(2, Qt::AlignCenter);
    layOut();
}

// m_activated limits the maximising to the first show, so hiding and showing the window again
// leaves the size the user has chosen.
void frm工程立项审批::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_activated)
        return;
    m_activated = true;
    MaximiseOnActivation(this);
}

void frm工程立项审批::获取审批岗位()
{
    m_posts = smallworks::ApproverPosts(db::main(), SessionEmployeeNo, common::ServerDateTime(db::main()));
}

void frm工程立项审批::获取工程类别() { m_categories = smallworks::Categories(db::main()); }

// Besides returning the caption, this stores the whole identity in m_identity, which decide passes
// on with the decision. It must run for the step being opened, or the decision would go out under
// the identity of the step opened before.
QString frm工程立项审批::获取审批岗位名称(const QString &dept, const QString &post)
{
    Q_UNUSED(dept);
    m_identity = smallworks::IdentityOf(db::main(), post, SessionEmployeeNo);
    return m_identity.caption;
}

void frm工程立项审批::获取管理处() { m_offices = smallworks::Offices(db::main()); }

void frm工程立项审批::审批表列表()
{
    // The old lists go before the new ones are read.
    m_lists = {};
    // Should this read throw, m_lists stays empty while the grids may still show their former
    // rows. The range checks in 立项内容 and 已审批立项内容 then turn those rows away, as any row number
    // exceeds a size of 0.
    m_lists = smallworks::LoadLists(db::main(), m_posts, SessionEmployeeNo);
    Label1(34)->setText(QString::number(m_lists.pending.size()));
    Label1(35)->setText(QString::number(m_lists.decided.size()));
    新审批列表();
    已审批列表();
}

void frm工程立项审批::新审批列表() { fillList(MSFlexGrid1, m_lists.pending, QStringLiteral("审批")); }
void frm工程立项审批::已审批列表() { fillList(MSFlexGrid3, m_lists.decided, QStringLiteral("查看")); }

// Serves both lists; only the grid, the list and the action word differ. Element k is written to
// row k + 1 below the header, the relation by which the open methods find a step from its row.
// Redrawing is off until the columns are fitted, so the new content is painted once.
void frm工程立项审批::fillList(platform::FlexGrid *g, const QList<smallworks::ProjectStep> &list, const QString &action)
{
    g->setRedraw(false);
    platform::FlexGridRows rows(g->Cols());
    // A step's own texts, in their columns from 工程编号 on.
    const auto own = [](const smallworks::ProjectStep &s) {
        return std::array{&s.number, &s.name, &s.address, &s.category, &s.urgent, &s.period, &s.appliedOn};
    };
    // Room for every text: the rows' own counted, a little for the rest.
    qsizetype chars = 0;
    for (const auto &s : list)
        for (const QString *t : own(s))
            chars += t->size();
    // At least 1, so that an empty list does not divide by zero. Ten rows of 11 columns make 110
    // cells; with 550 characters the estimate is 550 / 110 + 4 = 9 for each cell.
    const int cells = std::max(int(list.size()) * g->Cols(), 1);
    rows.reserve(int(list.size()), int(chars / cells) + 4);
    char16_t digits[24];
    for (int k = 0; k < list.size(); ++k) {
        const auto &s = list[k];
        rows.addRow();
        rows.setText(0, common::WholeNumberText(k + 1, digits));
        rows.setText(1, smallworks::OfficeName(m_offices, s.office));
        int c = 2;
        for (const QString *t : own(s))
            rows.setText(c++, *t);
        rows.setText(c, action);
        rows.setText(10, common::WholeNumberText(s.stepId, digits));
    }
    g->Fill(std::move(rows));
    // 操作 is a blue link; every second row is shaded.
    g->setCellForeColor(1, 9, int(list.size()), 9, kBlue);
    for (int r = 2; r <= list.size(); r += 2)
        g->setCellBackColor(r, 1, r, 7, kShade);
    // The column widths depend on the texts just filled in, so the fitting has to follow Fill.
    if (auto *panel = qobject_cast<QFrame *>(g->parentWidget()))
        layOutList(panel, g);
    g->setRedraw(true);
}

// Columns are only widened, never narrowed. One that needs 1650 twips grows from 1200 to 1650 and
// stays there when a later list needs only 1400. Column 9 is left out, as its text is the same
// short word in each row.
void frm工程立项审批::fitListColumns(platform::FlexGrid *g)
{
    // Every column shows its whole text with its cell's margins, measured in
    // the font the grid has now; 工程地点 takes what is left.
    for (int c = 1; c <= 8; ++c) {
        const int need = g->widestText(c) + 150;
        if (c != 4 && need > g->ColWidth(c))
            g->setColWidth(c, need);
    }
}

// The office comes from the grid because fillList has already put its name there, while the step
// holds only the code. The values follow the field numbers 0 to 9 of the constructor's table.
// m_projectNumber, set here, is what the history and a new attachment use later, so both belong to
// the sheet opened last.
void frm工程立项审批::fillSheetFields(platform::FlexGrid *g, int row, const smallworks::ProjectStep &s)
{
    m_projectNumber = g->TextMatrix(row, 2);
    Label1(29)->setText(QStringLiteral("工程编号【") + m_projectNumber + QStringLiteral("】"));
    const QStringList values = {g->TextMatrix(row, 1), s.applicant, s.appliedOn, s.address, s.category,
                                s.name, s.period, s.urgent, s.intro, s.committee};
    for (int i = 0; i < values.size(); ++i)
        Text1(i)->setPlainText(values[i]);
    Text2->setPlainText(s.opinion);
}

// Opens a waiting step for decision. Row 3, for example, becomes index 2 in m_openPending, which
// decide and 保存意见 use to find the step again; m_pendingSeq is kept for attachments added while the
// sheet is open.
void frm工程立项审批::立项内容(int row)
{
    if (row < 1 || row > m_lists.pending.size())
        return;
    const auto &s = m_lists.pending[row - 1];
    m_openPending = row - 1;
    m_pendingSeq = s.seq;
    fillSheetFields(MSFlexGrid1, row, s);
    Text2->setReadOnly(false);
    // This has to follow fillSheetFields, whose setPlainText calls can raise the flag. Set
    // earlier, it could make 返回 ask about saving an opinion nobody had touched.
    m_opinionEdited = false;
    for (int i : {17, 12, 18, 21})
        Label1(i)->show();
    Label1(21)->setEnabled(false);
    Label1(6)->setText(QStringLiteral("工程立项审批单"));
    Label1(22)->setText(获取审批岗位名称(s.dept, s.post));
    附件列表(s);
    m_sheetMode = QStringLiteral("审批");
    Picture3->show();
    Picture3->raise();
}

// Opens a decided step for reading only. m_openPending is left as it was, so it is the mode 已审批
// that keeps decide from acting and 返回 from offering to save. The decision and attachment buttons
// are hidden as well.
void frm工程立项审批::已审批立项内容(int row)
{
    if (row < 1 || row > m_lists.decided.size())
        return;
    const auto &s = m_lists.decided[row - 1];
    // Filling Text2 can raise the edited flag although the user typed nothing, so its value is
    // kept across the call.
    const bool edited = m_opinionEdited;
    fillSheetFields(MSFlexGrid3, row, s);
    m_opinionEdited = edited;
    Text2->setReadOnly(true);
    Label1(22)->clear();
    Label1(6)->setText(smallworks::DecidedSheetTitle(s));
    for (int i : {17, 21, 12, 18})
        Label1(i)->hide();
    附件列表(s);
    m_sheetMode = QStringLiteral("已审批");
    Picture3->show();
    Picture3->raise();
}

void frm工程立项审批::审批情况列表(const QString &number)
{
    const auto steps = smallworks::History(db::main(), number);
    auto *g = MSFlexGrid6;
    g->setRedraw(false);
    platform::FlexGridRows rows(g->Cols());
    rows.reserve(int(steps.size()), 12);
    for (int k = 0; k < steps.size(); ++k) {
        const auto &h = steps[k];
        rows.addRow();
        rows.setText(0, QString::number(k + 1));
        rows.setText(1, h.who);
        rows.setText(2, h.date);
        rows.setText(3, h.result);
        rows.setText(4, h.opinion);
    }
    g->Fill(rows);
    // Columns 1 to 3 widen to fit their texts. The opinion column keeps its width, and a long
    // opinion makes its row taller instead.
    for (int c = 1; c <= 3; ++c) {
        const int need = g->fittedTextWidth(c, 1);
        if (need > g->ColWidth(c))
            g->setColWidth(c, need);
    }
    // A long opinion gets as many text lines as it needs.
    const QFontMetrics fm(g->font());
    const int width = g->ColWidth(4);
    // Gives the widest line of a text in twips plus 90, so that the result can be compared
    // directly with a column width, which is in twips too.
    auto textWidth = [&](const QString &s) {
        int w = 0;
        for (const QString &line : s.split(QStringLiteral("\r\n")))
            w = std::max(w, platform::PixelsToTwipsX(fm.horizontalAdvance(line)));
        return w + 90;
    };
    for (int k = 0; k < steps.size(); ++k) {
        const auto &h = steps[k];
        const int r = k + 1;
        // The test for a positive width also protects the division further down.
        if (!h.opinion.isEmpty() && textWidth(h.opinion) > width && width > 0) {
            const QStringList pieces = h.opinion.split(QStringLiteral("\r\n"));
            int lines = pieces.size() - 1;
            for (const QString &p : pieces) {
                const int t = textWidth(p);
                if (t > width)
                    lines += t / width + (t % width ? 1 : 0);
            }
            const int height = lines * platform::PixelsToTwipsY(fm.height());
            if (g->RowHeight(r) < height)
                g->setRowHeight(r, height);
        }
    }
    g->setRedraw(true);
    Picture9->show();
    Picture9->raise();
}

void frm工程立项审批::附件列表(const smallworks::ProjectStep &record)
{
    const auto files = smallworks::Files(db::main(), record.number);
    auto *g = MSFlexGrid2;
    g->setRedraw(false);
    platform::FlexGridRows rows(g->Cols());
    rows.reserve(int(files.size()), 10);
    for (const auto &f : files) {
        // RowData 0: the work copy is written from the database when opened.
        rows.addRow(QVariant(0));
        // The order is the column order of the attachment grid. The sequence and the id go to the
        // two hidden columns, where OpenFileRow looks for the id.
        const QString cells[] = {f.name, f.kind, QStringLiteral("查看"), f.seq, QString::number(f.id)};
        for (int c = 0; c < int(std::size(cells)); ++c)
            rows.setText(c, cells[c]);
    }
    g->Fill(rows);
    for (int r = 1; r <= files.size(); ++r)
        g->setCellForeColor(r, 2, kBlue);
    g->setRedraw(true);
}

void frm工程立项审批::添加附件()
{
    const QString path = ui::dialogs().openFile(QString(), QString(), QString());
    if (path.isEmpty())
        return;
    附件保存(path);
}

// Failure comes in three ways: a database error, a file that cannot be read, and an id of 0 with
// the reason in refusal. Each ends with a message and no new row. On success one row is appended
// rather than the list read again, so the other rows keep their RowData.
void frm工程立项审批::附件保存(const QString &path)
{
    QString refusal;
    qint64 id = 0;
    try {
        id = smallworks::AddFile(db::main(), m_projectNumber, m_pendingSeq, path, &refusal);
    } catch (const db::Error &e) {
        ui::MsgBox(errorText(e), ui::vbExclamation);
        return;
    } catch (const common::FileError &e) {
        ui::MsgBox(QString::fromUtf8(smallworks::UnreadableFileText) + e.description(), ui::vbExclamation);
        return;
    }
    if (!id) {
        ui::MsgBox(refusal, ui::vbExclamation);
        return;
    }
    // Name and kind are read back, so the row shows what the database holds for this id.
    const auto stored = db::main().queryOne(QStringLiteral("SELECT 附件名称, 性质 FROM 零星工程附件 WHERE ID = ?"), {id});
    auto *g = MSFlexGrid2;
    const int r = g->Rows();
    g->setRows(r + 1);
    g->setTextMatrix(r, 0, stored ? stored->str("附件名称") : QString());
    g->setTextMatrix(r, 1, stored ? stored->str("性质") : QString());
    g->setTextMatrix(r, 2, QStringLiteral("查看"));
    g->setTextMatrix(r, 3, QString::number(m_pendingSeq));
    g->setTextMatrix(r, 4, QString::number(id));
    // The work copy is the chosen file itself.
    const QString copy = platform::safeChildPath(smallworks::WorkCopyFolder(id), stored ? stored->str("附件名称") : QString());
    // QFile::copy does not overwrite, so a file left under that name would make it fail. If the
    // copy fails all the same, RowData is 0 and the first opening fetches the content from the
    // database.
    QFile::remove(copy);
    g->setRowData(r, !copy.isEmpty() && QFile::copy(path, copy) ? 1 : 0);
}

void frm工程立项审批::附件添加(const QString &fileName)
{
    auto *g = MSFlexGrid2;
    const int r = g->Rows();
    g->setRows(r + 1);
    g->setTextMatrix(r, 0, fileName);
    g->setTextMatrix(r, 1, QStringLiteral("立项申请"));
    g->setTextMatrix(r, 2, QStringLiteral("查看"));
    g->setCellForeColor(r, 2, kBlue);
    g->setRowData(r, 0);
}

void frm工程立项审批::OpenFileRow(int row)
{
    auto *g = MSFlexGrid2;
    if (g->Rows() <= 1 || row < 1 || row >= g->Rows())
        return;
    // Text that is empty or not a number converts to 0, so a row without an id is passed over
    // silently.
    const qint64 id = g->TextMatrix(row, 4).toLongLong();
    if (!id)
        return;
    QString problem;
    QString path;
    try {
        path = smallworks::WorkCopy(db::main(), id, g->RowData(row).toInt() == 0, &problem);
    } catch (const db::Error &e) {
        ui::MsgBox(errorText(e), ui::vbExclamation);
        return;
    }
    if (path.isEmpty()) {
        ui::MsgBox(problem, ui::vbExclamation);
        return;
    }
    // Set only once a work copy exists. Opening the row again then passes false and no new copy is
    // asked for; listing the attachments anew puts the rows back to 0.
    g->setRowData(row, 1);
    platform::OpenStoredFile(path);
}

// The index counts from 0 as in m_lists.pending, so index 2 reads row 3; column 5 is the category.
// Since the value comes from the grid, grid and list must still belong to the same load.
bool frm工程立项审批::获取审批方式(int index) const
{
    return smallworks::IsParallel(m_categories, MSFlexGrid1->TextMatrix(index + 1, 5));
}

// Both decisions come through here. An opinion is demanded only for a refusal, and blanks do not
// count as one. The mode is checked as well as the index, because the index survives the opening
// of a decided sheet.
void frm工程立项审批::decide(bool agree)
{
    if (m_sheetMode != QStringLiteral("审批") || m_openPending < 0 || m_openPending >= m_lists.pending.size())
        return;
    const auto &step = m_lists.pending[m_openPending];
    if (!agree && Text2->toPlainText().trimmed().isEmpty()) {
        ui::MsgBox(QString::fromUtf8(smallworks::NeedWorksOpinionText));
        return;
    }
    smallworks::WorksDecision r;
    try {
        const db::Db db = db::main();
        r = smallworks::DecideWorksStep(db, step, 获取审批方式(m_openPending), agree, Text2->toPlainText(), m_identity,
                                        {SessionEmployeeName, SessionEmployeeNo}, serverDay(db));
    } catch (const db::Error &e) {
        ui::MsgBox(errorText(e), ui::vbExclamation);
        return;
    }
    if (!r.done) {
        ui::MsgBox(r.refusal);
        // A missing opinion is something the user can still supply, so the sheet stays open with
        // its text. After other refusals the lists are reloaded and the sheet closes, just as
        // after a success.
        if (r.refusal == QString::fromUtf8(smallworks::NeedWorksOpinionText))
            return;
    } else if (!m_identity.own) {
        Text2->setPlainText(r.opinion);
    }
    // This replaces m_lists, and step refers to an element of it, so step must not be used from
    // here on. The old index may now point at another project, which is why it is set to -1 below.
    审批表列表();
    Picture3->hide();
    m_openPending = -1;
}

void frm工程立项审批::审批同意() { decide(true); }
void frm工程立项审批::审批不同意() { decide(false); }

void frm工程立项审批::保存意见()
{
    if (m_openPending < 0 || m_openPending >= m_lists.pending.size())
        return;
    // Taken by reference so that the step in the list changes too. Opening the row again then
    // shows the new opinion without a reload.
    auto &step = m_lists.pending[m_openPending];
    step.opinion = Text2->toPlainText();
    try {
        if (!smallworks::SaveWorksOpinion(db::main(), step.stepId, step.opinion))
            ui::MsgBox(QString::fromUtf8(smallworks::WorksStepGoneText));
    } catch (const db::Error &e) {
        ui::MsgBox(errorText(e), ui::vbExclamation);
    }
}

bool frm工程立项审批::决策者意见(const QString &number) const { return smallworks::DeciderAgreed(db::main(), number); }

void frm工程立项审批::Label1_Click(int index)
{
    switch (index) {
    case 2:
        platform::CloseScreen(this);
        break;
    case 4:
        审批情况列表(m_projectNumber);
        break;
    case 12:
        审批同意();
        break;
    case 18:
        审批不同意();
        break;
    case 13:
        // The question appears only for a waiting step whose opinion was edited, since && stops at
        // the first false condition. Answering no closes the sheet without writing to the
        // database.
        if (m_sheetMode == QStringLiteral("审批") && m_opinionEdited &&
            ui::MsgBox(QStringLiteral("审批意见有修改，是否要保存"), ui::vbYesNo) == ui::vbYes)
            保存意见();
        Picture3->hide();
        break;
    case 17:
        添加附件();
        break;
    case 30:
        showPanel(Picture2);
        Label1(-3)->move(Label1(-3)->x(), Label1(30)->y());
        Label1(3)->show();
        break;
    case 31:
        showPanel(Picture4);
        Label1(-3)->move(Label1(-3)->x(), Label1(31)->y());
        Label1(3)->hide();
        break;
    case 39:
        Picture9->hide();
        break;
    default:
        break;
    }
}

// The other list panel is not hidden; both have the same rectangle, so the raised one covers it.
// An open sheet would be covered as well and is raised again, and the history last, because it is
// opened from the sheet and lies on top.
void frm工程立项审批::showPanel(QFrame *panel)
{
    panel->show();
    panel->raise();
    if (Picture3->isVisible())
        Picture3->raise();
    if (Picture9->isVisible())
        Picture9->raise();
}

void frm工程立项审批::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layOut();
}

// The title bar must be placed first, as the later sizes are read from it. With a height of 600
// pixels, a status bar of 20 and 15 twips to the pixel, the title takes 40 and the strip 8. The
// strip then starts at 572, and 572 - 40 = 532 is left for navigation and lists. The lower limits
// of 10 keep sizes positive in a very small window.
void frm工程立项审批::layOut()
{
    const int W = width(), H = height();
    const int S = StatusBar1->sizeHint().height();
    StatusBar1->setGeometry(0, H - S, W, S);
    Picture1_0->setGeometry(0, 0, W, TwipsToPixelsY(600));
    Picture1_1->setGeometry(0, H - S - TwipsToPixelsY(120), W, TwipsToPixelsY(120));
    Picture1_2->setGeometry(0, Picture1_0->height(), TwipsToPixelsX(2100),
                            std::max(10, Picture1_1->y() - Picture1_0->height()));
    auto *quit = Label1(2);
    quit->adjustSize();
    quit->move(Picture1_0->width() - quit->width() - TwipsToPixelsX(300), TwipsToPixelsY(120));
    const QRect list(Picture1_2->width(), Picture1_0->height(), std::max(10, W - Picture1_2->width()),
                     std::max(10, Picture1_1->y() - Picture1_0->height()));
    Picture2->setGeometry(list);
    Picture4->setGeometry(list);
    layOutList(Picture2, MSFlexGrid1);
    layOutList(Picture4, MSFlexGrid3);
    Picture3->move(std::max(0, (W - Picture3->width()) / 2), std::max(0, (H - Picture3->height()) / 2));
    Picture9->move(std::max(0, (W - Picture9->width()) / 2), std::max(0, (H - Picture9->height()) / 2));
}

// Called after a resize and after each fill, since both change the space left for column 4. The
// other columns are fitted first because their sum decides what remains.
void frm工程立项审批::layOutList(QFrame *panel, platform::FlexGrid *g)
{
    const int top = TwipsToPixelsY(400);
    g->setGeometry(TwipsToPixelsX(120), top, std::max(10, panel->width() - TwipsToPixelsX(240)),
                   std::max(10, panel->height() - top - TwipsToPixelsY(120)));
    g->setColWidth(10, 0);
    fitListColumns(g);
    int s = 0;
    for (int c = 0; c < 10; ++c)
        if (c != 4)
            s += g->ColWidth(c);
    // In a grid of 12000 twips with the other columns at 9000, column 4 gets 12000 - 9000 - 270 =
    // 2730. With the others at 11000 only 730 would remain, so it takes 1200 and the columns
    // together exceed the grid's width.
    const int rest = platform::PixelsToTwipsX(g->width()) - s - 270;
    g->setColWidth(4, rest > 1200 ? rest : 1200);
}

} // namespace approvals::gui
