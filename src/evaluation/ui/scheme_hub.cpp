/*
 * Builds the window in which evaluation schemes are listed on the left and the items of the
 * selected scheme are edited on the right. Choosing a scheme reads its header first, then the
 * objective data choices that depend on the header's type, then the items, whose first row is
 * loaded into the editor. The grid's cells, hidden ones included, are the source the editor is
 * filled from; saving sends the editor to the database and reads the stored item back into its
 * grid row. The selected list line supplies the scheme id, m_loadedItem names the item a save will
 * update, and the caption of the add button tells whether a new item is being entered. Database
 * errors are shown to the user and the window stays open.
 */
#include "scheme_hub.h"

#include "ui_common.h"

#include "common/session.h"
#include "platform/dialogregistry.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/storedchoice.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "platform/valueboxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

namespace evaluation::gui {

namespace {

// Also the sign of the normal mode: setAdding puts this caption on the button when no new item is
// being entered.
const QString AddItemCaption = QStringLiteral("新增考评项目");
// Written into the flag cells by itemCells and compared again in MS1_Click, so both sides must use
// this same text.
const QString Yes = QStringLiteral("是");

// Header texts and their design widths (blanks after the text).
QString gridFormat()
{
    // The order must match the Col constants by which cells are written and read. A leading < or >
    // sets the alignment of the column, and the blanks widen it: the first entry becomes its one
    // character followed by two blanks.
    const QList<std::pair<QString, int>> cols = {
        {QStringLiteral("序"), 2},        {QStringLiteral("<项目编号"), 8},   {QStringLiteral("<项目名称"), 54},
        {QStringLiteral("<数据类型"), 5}, {QStringLiteral("<对应客观数据"), 25}, {QStringLiteral("<标准描述"), 37},
        {QStringLiteral(">权重"), 0},     {QStringLiteral("<备注"), 47},      {QStringLiteral("<直接打分"), 0},
        {QStringLiteral("<等级分值"), 0}, {QStringLiteral("满分值"), 0},      {QStringLiteral("有小结"), 0},
        {QStringLiteral("项目ID"), 0},    {QString(), 0}};
    QStringList parts;
    for (const auto &[text, blanks] : cols)
        parts << text + QString(blanks, QLatin1Char(' '));
    return parts.join(QLatin1Char('|'));
}

QString toCrLf(QString text)
{
    // Existing carriage returns go first, or a text that already has CR LF would end up with CR CR
    // LF. "a\r\nb" becomes "a\nb" and then "a\r\nb" again.
    text.remove(QLatin1Char('\r'));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The way back for the plain text editor, which breaks lines at LF alone. A CR without LF is
// dropped and does not become a line break.
QString fromCrLf(QString text) { return text.remove(QLatin1Char('\r')); }

} // namespace

// Only widgets and connections are made here. The schemes are read in Form_Activate, after the
// window is first shown, so a failed read cannot stop the construction.
Frm考评体系设置::Frm考评体系设置(QWidget *parent) : QWidget(parent)
{
    setObjectName(HubScreen);
    setWindowTitle(HubCaption);
    resize(1000, 640);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 0);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // Left: the scheme list.
    auto *left = new QVBoxLayout;
    auto *label = new QLabel(QStringLiteral("考评体系"), this);
    QFont big = label->font();
    big.setPointSize(15);
    label->setFont(big);
    label->setStyleSheet(QStringLiteral("color: #ff8000;"));
    left->addWidget(label);
    List1 = new QListWidget(this);
    List1->setFixedWidth(platform::TwipsToPixelsX(4185));
    left->addWidget(List1, 1);
    auto *listButtons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("新增体系"), this);
    Command5 = new QPushButton(QStringLiteral("体系查看"), this);
    Command2 = new QPushButton(QStringLiteral("体系作废"), this);
    for (QPushButton *b : {Command1, Command5, Command2})
        listButtons->addWidget(b);
    left->addLayout(listButtons);
    body->addLayout(left);

    // Right: header, grid, editor, buttons.
    auto *right = new QVBoxLayout;
    Frame3 = new QGroupBox(this);
    auto *f3 = new QHBoxLayout(Frame3);
    f3->setContentsMargins(6, 2, 6, 2);
    const QStringList headerLabels = {QStringLiteral("体系编号"), QStringLiteral("体系名称"), QStringLiteral("启用日期")};
    // Index 0 is the number, 1 the name and 2 the start date; 显示体系表头 fills them by the same
    // indexes. The name gets three times the stretch of the others.
    for (int i = 0; i < 3; ++i) {
        f3->addWidget(new QLabel(headerLabels[i], Frame3));
        Text2[i] = new QLineEdit(Frame3);
        Text2[i]->setReadOnly(true);
        f3->addWidget(Text2[i], i == 1 ? 3 : 1);
    }
    platform::KeepValueWhole(Text2[2], platform::WidestDate());
    // This caption is just a start value. 显示体系表头 replaces it with the type of the scheme, and
    // other methods read the type back from the label.
    Label3 = new QLabel(QStringLiteral("启用日期"), Frame3);
    Label3->setStyleSheet(QStringLiteral("color: red;"));
    f3->addWidget(Label3);
    right->addWidget(Frame3);

    MS1 = new platform::FlexGrid(this);
    MS1->setFont(QFont(QStringLiteral("微软雅黑"), 9));
    MS1->setCols(HubColumns);
    MS1->setFormatString(gridFormat());
    MS1->setRows(2);
    MS1->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    // These columns are hidden by zero width, not left out: MS1_Click reads the scoring flags, the
    // full marks and the summary flag back from them.
    for (int c = ColDirect; c < HubColumns; ++c)
        MS1->setColWidth(c, 0);
    for (int c = 0; c < HubColumns; ++c)
        MS1->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    right->addWidget(MS1, 1);

    // The item editor.
    Frame1 = new QGroupBox(this);
    auto *g = new QGridLayout(Frame1);
    g->setContentsMargins(6, 4, 6, 4);
    // Index 2 gets no line edit because the description has several lines and lives in Text1Desc.
    // Code that walks over Text1 has to test for null, as clearEditor does.
    for (int i : {0, 1, 3, 4, 5})
        Text1[i] = new QLineEdit(Frame1);
    Text1Desc = new QPlainTextEdit(Frame1);
    Text1Desc->setFixedHeight(70);
    Combo1 = new QComboBox(Frame1);
    Combo1->setEditable(true);
    Combo1->addItems({ObjectiveData, SubjectiveData});
    // Adding items to an empty combo box selects the first one, so the choice is taken back to
    // start with no data type.
    Combo1->setCurrentIndex(-1);
    Combo2 = new QComboBox(Frame1);
    Combo2->setEditable(true);
    Combo2->setMinimumWidth(platform::TwipsToPixelsX(1200));
    Combo3 = new QComboBox(Frame1);
    // Two ways to enter the full marks share one place: page 0 offers the choices of Combo3, page
    // 1 the free text of Text1[5]. The scoring options at the end of the constructor switch the
    // pages.
    auto *fullMarks = new QStackedWidget(Frame1);
    fullMarks->addWidget(Combo3);
    fullMarks->addWidget(Text1[5]);
    fullMarks->setFixedHeight(Combo3->sizeHint().height());
    Check1 = new QCheckBox(QStringLiteral("有小结"), Frame1);
    g->addWidget(new QLabel(QStringLiteral("项目编号"), Frame1), 0, 0);
    g->addWidget(Text1[0], 0, 1);
    g->addWidget(new QLabel(QStringLiteral("考评项目"), Frame1), 0, 2);
    g->addWidget(Text1[1], 0, 3);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(new QLabel(QStringLiteral("数据类型"), Frame1));
    kinds->addWidget(Combo1);
    kinds->addWidget(Combo2, 1);
    kinds->addWidget(new QLabel(QStringLiteral("满分值"), Frame1));
    kinds->addWidget(fullMarks);
    kinds->addWidget(Check1);
    // The kinds on a row of their own: beside the number and the name they
    // would take the editor past a 1024-wide screen.
    g->addLayout(kinds, 1, 0, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("标准描述"), Frame1), 2, 0);
    g->addWidget(Text1Desc, 2, 1, 1, 3);
    auto *picture1 = new QGroupBox(Frame1);
    auto *p1 = new QGridLayout(picture1);
    p1->setContentsMargins(4, 2, 4, 2);
    p1->setVerticalSpacing(0);
    // The three options exclude each other because they share this group box as their parent.
    // Giving one of them another parent would let two be checked at once.
    Option1 = new QRadioButton(QStringLiteral("分值分"), picture1);
    Option2 = new QRadioButton(QStringLiteral("等级分"), picture1);
    Option3 = new QRadioButton(QStringLiteral("直接打分"), picture1);
    const QStringList explanations = {
        QStringLiteral("考评时采集或输入的分值，如100%、85%等将按考评标准折算成考评分值"),
        QStringLiteral("考评时采用如“优、良、中、及格、不及格等等级按标准折算成考评分值"),
        QStringLiteral("考评时采集或输入的分值，如10分、5分等直接作为考评分值")};
    const QList<QRadioButton *> options = {Option1, Option2, Option3};
    for (int i = 0; i < 3; ++i) {
        p1->addWidget(options[i], i, 0);
        auto *e = new QLabel(explanations[i], picture1);
        e->setStyleSheet(QStringLiteral("color: blue;"));
        e->setWordWrap(true);
        e->setMinimumWidth(platform::TwipsToPixelsX(1800));
        p1->addWidget(e, i, 1);
    }
    g->addWidget(picture1, 2, 4);
    g->addWidget(new QLabel(QStringLiteral("权重分值"), Frame1), 3, 0);
    g->addWidget(Text1[3], 3, 1);
    g->addWidget(new QLabel(QStringLiteral("备注"), Frame1), 3, 2);
    g->addWidget(Text1[4], 3, 3, 1, 2);
    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("权重合计"), Frame1));
    Text3 = new QLineEdit(Frame1);
    Text3->setReadOnly(true);
    Text3->setMaximumWidth(70);
    totals->addWidget(Text3);
    totals->addWidget(new QLabel(QStringLiteral("满分数据合计"), Frame1));
    Text4 = new QLineEdit(Frame1);
    Text4->setReadOnly(true);
    Text4->setMaximumWidth(70);
    totals->addWidget(Text4);
    totals->addStretch();
    Command3 = new QPushButton(QStringLiteral("设置考评标准"), Frame1);
    Command4 = new QPushButton(QStringLiteral("设置考评数据输入部门"), Frame1);
    Command10 = new QPushButton(QStringLiteral("设置考评结果评判标准"), Frame1);
    for (QPushButton *b : {Command3, Command4, Command10})
        totals->addWidget(b);
    g->addLayout(totals, 4, 0, 1, 5);
    Text1[0]->setMinimumWidth(platform::TwipsToPixelsX(900));
    Text1[1]->setMinimumWidth(platform::TwipsToPixelsX(1500));
    Text1[3]->setMinimumWidth(platform::TwipsToPixelsX(900));
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 3);
    g->setColumnStretch(4, 2);
    right->addWidget(Frame1);

    auto *frame2 = new QHBoxLayout;
    Cmd_Add = new QPushButton(AddItemCaption, this);
    Cmd_Save = new QPushButton(QStringLiteral("保存考评项目"), this);
    Command7 = new QPushButton(QStringLiteral("删除考评项目"), this);
    Command9 = new QPushButton(QStringLiteral("打印考评体系"), this);
    Command6 = new QPushButton(QStringLiteral("退出"), this);
    frame2->addStretch();
    for (QPushButton *b : {Cmd_Add, Cmd_Save, Command7, Command9, Command6})
        frame2->addWidget(b);
    right->addLayout(frame2);
    body->addLayout(right, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // The user's department and post as long as they are: cut with an
    // ellipsis, the whole on hover.
    for (const auto &[caption, name] : {std::pair{QStringLiteral("部门"), SessionDeptName},
                                         std::pair{QStringLiteral("岗位"), SessionPostName}}) {
        StatusBar1->addWidget(new QLabel(caption, StatusBar1));
        auto *panel = new QLabel(QLatin1Char(' ') + name, StatusBar1);
        StatusBar1->addWidget(panel, 1);
        platform::ElideWhereCut(panel);
    }
    outer->addWidget(StatusBar1);

    // Matches page 0 of the full marks stack, which is current from the start, so no page switch
    // is needed here.
    Option1->setChecked(true);
    InstallDigitFilter(Text1[3], true);

    // itemClicked also answers a click on the line that is already current, which reloads it.
    // currentRowChanged does not report that case but covers moves by keyboard and by
    // setCurrentRow.
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(List1, &QListWidget::currentRowChanged, this, [this](int) {
        if (List1->currentItem() && !List1->signalsBlocked())
            List1_Click();
    });
    // A double click bypasses the button for viewing, so it has to make the same check for unread
    // schemes itself.
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] {
        if (!ui::RefuseUnloaded(this))
            Command5_Click();
    });
    connect(MS1, &platform::FlexGrid::Click, this, [this](int, int) { MS1_Click(); });
    // What changes a scheme says so instead while the schemes are not read.
    const std::pair<QPushButton *, void (Frm考评体系设置::*)()> refusing[] = {
        {Cmd_Add, &Frm考评体系设置::Cmd_Add_Click},
        {Cmd_Save, &Frm考评体系设置::Cmd_Save_Click},
        {Command7, &Frm考评体系设置::Command7_Click},
        {Command2, &Frm考评体系设置::Command2_Click},
        {Command4, &Frm考评体系设置::Command4_Click},
        {Command3, &Frm考评体系设置::Command3_Click},
        {Command10, &Frm考评体系设置::Command10_Click},
        {Command1, &Frm考评体系设置::Command1_Click},
        {Command5, &Frm考评体系设置::Command5_Click}};
    // The member pointer is copied into the lambda, since the loop variable and the table are gone
    // by the time a button is clicked.
    for (const auto &r : refusing)
        ui::ConnectRefusingUnloaded(r.first, this, [this, action = r.second] { (this->*action)(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    // Connected without the refusal, so the window can be closed even when its schemes could not
    // be read.
    connect(Command6, &QPushButton::clicked, this, [this] { platform::CloseScreen(this); });
    // activated reports a choice made by the user. Text that MS1_Click or clearEditor puts into
    // the box does not run Combo1_Click.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo1_Click(); });
    // clicked is not emitted by setChecked, so code that changes the option must emit it as well
    // to get the right page; setScoringMode does so.
    connect(Option1, &QRadioButton::clicked, this, [fullMarks] { fullMarks->setCurrentIndex(0); });
    connect(Option2, &QRadioButton::clicked, this, [fullMarks] { fullMarks->setCurrentIndex(0); });
    connect(Option3, &QRadioButton::clicked, this, [fullMarks] { fullMarks->setCurrentIndex(1); });
}

// ---- Activation ------------------------------------------------------------------

void Frm考评体系设置::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A window can be shown many times, for example after being hidden. The activation hook must
    // be installed once, or each activation would run Form_Activate several times.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // The MDI frame is looked up here and not in the constructor, because the widget is put into
    // it later. Outside an MDI area m_sub is not set and nothing is maximized.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (sub && sub->mdiArea())
        m_sub = sub;
    // The hook serves the later activations; the first one is left to the caller, which is the
    // direct call that follows.
    platform::OnMdiActivation(this, [this] { Form_Activate(); }, platform::FirstActivation::ByCaller);
    Form_Activate();
}

void Frm考评体系设置::Form_Activate()
{
    if (m_sub && !m_sub->isMaximized())
        m_sub->showMaximized();
    // Maximizing is repeated on every activation, the first load is not. The tag is set before
    // reading, so an activation that arrives during the load does not start a second one.
    if (property("Tag").toString().isEmpty()) {
        setProperty("Tag", QStringLiteral("OK"));
        // The window opens also when its schemes cannot be read: it says so,
        // reads them again when the user comes back to it, and until then
        // changes nothing.
        ui::LoadWindowStaysOpen(this, QStringLiteral("考评体系列表"), [this] {
            try {
                loadSchemes();
            } catch (...) {
                // The read may have failed while fillItemGrid had redrawing switched off. It is
                // switched on again here, and the exception goes on so that the failure reaches
                // the handler below.
                MS1->setRedraw(true);
                throw;
            }
        }, [](const std::exception &e) {
            InfoBox(db::DescriptionOf(e));
        });
    }
}

void Frm考评体系设置::loadSchemes()
{
    FillListBox();
    if (List1->count() > 0) {
        // Without the blocker, setCurrentRow would run List1_Click, which reads everything a
        // second time and catches database errors itself, so the failure would not reach
        // Form_Activate.
        const QSignalBlocker block(List1);
        List1->setCurrentRow(0);
        显示体系表头();
        // Has to follow 显示体系表头, which puts the type of the selected scheme into Label3.
        获取客观数据设置列表(Label3->text());
    } else {
        显示体系表头();
    }
    加载考评项目();
}

void Frm考评体系设置::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    fitDescriptionColumn();
}

// The description column takes what the other visible columns leave, less a margin of 300 twips,
// but at least 4500. With a viewport of 15000 and others at 9000 it gets 5700; with others at
// 11000 the remainder of 3700 is raised to 4500 and the grid becomes wider than its viewport.
void Frm考评体系设置::fitDescriptionColumn()
{
    int others = 0;
    for (int c : {ColNo, ColNumber, ColName, ColDataType, ColDataCode, ColWeight, ColRemark})
        others += MS1->ColWidth(c);
    const int width = platform::PixelsToTwipsX(MS1->viewport()->width()) - others - 300;
    MS1->setColWidth(ColDescription, qMax(4500, width));
}

// ---- Scheme list and header ---------------------------------------------------------

void Frm考评体系设置::FillListBox()
{
    // Read before the list is cleared, so a failing read leaves the old lines in place.
    const QList<SchemeLine> lines = ReadOwnedSchemes(db::main(), SessionPostNo);
    // Clearing a list with a current line would otherwise report a row change and start
    // List1_Click in the middle of the refill.
    const QSignalBlocker block(List1);
    List1->clear();
    for (const SchemeLine &line : lines) {
        auto *item = new QListWidgetItem(line.text, List1);
        // The id travels with the line, not with its position, so removing a line does not disturb
        // the others. selectedSchemeId reads it back.
        item->setData(Qt::UserRole, line.id);
    }
}

qint64 Frm考评体系设置::selectedSchemeId() const
{
    const QListWidgetItem *item = List1->currentItem();
    // The line must be both current and selected; a line that merely has the keyboard cursor does
    // not count. Zero means no scheme, and callers test for it before using the id.
    return item && item->isSelected() ? item->data(Qt::UserRole).toLongLong() : 0;
}

// Appends the line without selecting it, so the scheme on display stays as it is.
void Frm考评体系设置::addSchemeLine(qint64 id, const QString &text)
{
    auto *item = new QListWidgetItem(text, List1);
    item->setData(Qt::UserRole, id);
}

void Frm考评体系设置::setSchemeLine(int index, const QString &text)
{
    // item() returns null for an index outside the list, and the call then has no effect.
    if (QListWidgetItem *item = List1->item(index))
        item->setText(text);
}

void Frm考评体系设置::List1_Click()
{
    if (!selectedSchemeId())
        return;
    try {
        // The header comes first because the next call needs the type it writes into Label3. The
        // items come last, because showing the header empties the editor that loading the items
        // fills.
        显示体系表头();
        获取客观数据设置列表(Label3->text());
        加载考评项目();
    } catch (const db::Error &e) {
        // An error raised while the grid was being filled would leave it frozen, so redrawing is
        // restored before the message.
        MS1->setRedraw(true);
        InfoBox(e.description());
    }
}

// Besides showing the header this empties the item editor and the weight total. Saving and
// deleting rely on that to clear the fields afterwards. With no selected scheme, or none found,
// the header fields become blank.
void Frm考评体系设置::显示体系表头()
{
    const qint64 id = selectedSchemeId();
    std::optional<SchemeHeader> h;
    if (id)
        h = ReadScheme(db::main(), id);
    Text2[0]->setText(h ? h->number : QString());
    Text2[1]->setText(h ? h->name : QString());
    Text2[2]->setText(h && h->start.isValid() ? h->start.date().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    Label3->setText(h ? h->type : QString());
    clearEditor();
    Text3->clear();
    Option1->parentWidget()->setVisible(true);
}

void Frm考评体系设置::clearEditor()
{
    // The loop also clears the typed full marks in Text1[5]. The scoring option, the summary check
    // and the choices of Combo3 are left alone, so a new item starts with those of the item shown
    // before.
    for (QLineEdit *t : Text1)
        if (t)
            t->clear();
    Text1Desc->clear();
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    Combo2->setEditText(QString());
}

void Frm考评体系设置::获取客观数据设置列表(const QString &schemeType)
{
    const QStringList entries = ObjectiveDataEntries(db::main(), schemeType);
    Combo2->clear();
    Combo2->addItems(entries);
    // Filling the emptied box selects its first entry; no entry may look chosen until a row or the
    // user supplies one.
    Combo2->setCurrentIndex(-1);
}

// ---- The item grid -------------------------------------------------------------------

namespace {

// The texts of an item's grid row, by column.
std::array<QString, HubColumns> itemCells(int row, const ItemRow &i)
{
    std::array<QString, HubColumns> t;
    t[ColNo] = QString::number(row);
    t[ColNumber] = i.number;
    t[ColName] = i.name;
    t[ColDataType] = i.dataType;
    t[ColDataCode] = i.dataCode;
    // Shown without its outer blanks, however it was stored.
    t[ColDescription] = i.description.trimmed();
    t[ColWeight] = i.weight;
    t[ColRemark] = i.remark;
    t[ColDirect] = i.direct ? Yes : QString();
    // Direct scoring wins when both flags are set, so at most one of the two cells says yes. With
    // neither, the item is scored by value range, and MS1_Click decodes the cells in the same way.
    t[ColGrade] = i.grade && !i.direct ? Yes : QString();
    t[ColFullMarks] = i.fullMarks;
    // Uses 1 and 0, unlike the two flags above; MS1_Click compares this cell with "1".
    t[ColSummary] = i.summary ? QStringLiteral("1") : QStringLiteral("0");
    t[ColId] = QString::number(i.id);
    return t;
}

} // namespace

void Frm考评体系设置::writeItemRow(int row, const ItemRow &i)
{
    const auto cells = itemCells(row, i);
    for (int c = 0; c < HubColumns; ++c)
        MS1->setTextMatrix(row, c, cells[size_t(c)]);
    // Comes after the texts, because the height is measured from the description already in the
    // cell.
    fitRowHeight(row);
}

void Frm考评体系设置::fitRowHeight(int row)
{
    const QFontMetrics fm(font());
    const int lineHeight = platform::PixelsToTwipsY(fm.height());
    // The text is measured in twips because the column width is in twips too; mixing in pixels
    // would give a wrong number of lines.
    const int lines = DescriptionLineCount(MS1->TextMatrix(row, ColDescription), MS1->ColWidth(ColDescription),
                                           [&](const QString &t) { return platform::PixelsToTwipsX(fm.horizontalAdvance(t)); });
    // One line, or none, takes the height of the header row. Three lines at a line height of 240
    // twips make a row of 720.
    MS1->setRowHeight(row, lines > 1 ? lineHeight * lines : MS1->RowHeight(0));
}

void Frm考评体系设置::fillItemGrid(const QList<ItemRow> &items)
{
    MS1->setRedraw(false);
    FillBody(MS1, int(items.size()), [&](platform::FlexGridRows &rows, int r) {
        // r counts items from 0 while grid row 0 is the header, so item 0 is numbered 1 and stands
        // in grid row 1.
        const auto cells = itemCells(r + 1, items[r]);
        for (int c = 0; c < HubColumns; ++c)
            rows.setText(c, cells[size_t(c)]);
    });
    // A second pass, since fitRowHeight reads the description back from the grid. Redrawing stays
    // off until the heights are set as well.
    for (int r = 1; r <= items.size(); ++r)
        fitRowHeight(r);
    MS1->setRedraw(true);
}

void Frm考评体系设置::加载考评项目()
{
    const qint64 scheme = selectedSchemeId();
    // Scheme 0 means nothing is selected: the items are then an empty list, and the grid is
    // emptied without reading items from the database.
    const QList<ItemRow> items = scheme ? ReadItems(db::main(), scheme) : QList<ItemRow>();
    fillItemGrid(items);
    // The item loaded before may belong to another scheme. Forgetting it keeps a save from
    // updating it; MS1_Click sets the new one below.
    m_loadedItem = 0;
    const Totals t = ComputeTotals(db::main(), items);
    if (!items.isEmpty()) {
        Text3->setText(TotalText(t.weight));
        MS1->setRow(1);
        MS1_Click();
    } else if (scheme) {
        // A scheme without items goes straight into adding mode, ready for its first one.
        setAdding(true);
        clearEditor();
        // The first load can run before the editor is on the screen, so the focus is moved only
        // when the field is visible.
        if (Text1[0]->isVisible())
            Text1[0]->setFocus();
    }
    Text4->setText(TotalText(t.fullMarks));
}

double Frm考评体系设置::计算满分值(qint64 itemId, const QString &grade) { return GradeFullMarks(db::main(), itemId, grade); }

// ---- The item editor -------------------------------------------------------------------

bool Frm考评体系设置::adding() const { return Cmd_Add->text() == CancelNewCaption; }

// The caption is the state itself: adding() compares it with CancelNewCaption. Changing the
// button's text elsewhere would change what a save does.
void Frm考评体系设置::setAdding(bool on) { Cmd_Add->setText(on ? CancelNewCaption : AddItemCaption); }

qint64 Frm考评体系设置::currentRowItem() const { return RowId(MS1, MS1->Row()); }

// Row 0 is the header, so a found row is at least 1. The result is -1 when the item is not in the
// grid, which 保存项目 tests for.
int Frm考评体系设置::rowOfItem(qint64 itemId) const
{
    for (int r = 1; r < MS1->Rows(); ++r)
        if (RowId(MS1, r) == itemId)
            return r;
    return -1;
}

void Frm考评体系设置::setScoringMode(ScoringMode m)
{
    QRadioButton *o = m == ScoringMode::Direct ? Option3 : m == ScoringMode::Grade ? Option2 : Option1;
    o->setChecked(true);
    // setChecked does not emit clicked, and the page of the full marks stack is switched by that
    // signal. Without this line the wrong input would stay on top.
    Q_EMIT o->clicked(true);
}

void Frm考评体系设置::refillFullMarks(qint64 itemId, const QString &selected)
{
    Combo3->clear();
    // The choices depend on whether grade scoring is checked, so the scoring mode has to be set
    // before this method is called, as MS1_Click does.
    Combo3->addItems(FullMarksChoices(db::main(), itemId, Option2->isChecked()));
    platform::ShowStoredChoice(Combo3, selected);
}

void Frm考评体系设置::MS1_Click()
{
    const int row = MS1->Row();
    const qint64 id = RowId(MS1, row);
    // A row without an item leaves the editor and the mode untouched.
    if (!id)
        return;
    try {
        Text1[5]->clear();
        Combo3->clear();
        Text1[0]->setText(MS1->TextMatrix(row, ColNumber).trimmed());
        Text1[1]->setText(MS1->TextMatrix(row, ColName).trimmed());
        Text1Desc->setPlainText(fromCrLf(MS1->TextMatrix(row, ColDescription).trimmed()));
        Text1[3]->setText(MS1->TextMatrix(row, ColWeight).trimmed());
        Text1[4]->setText(MS1->TextMatrix(row, ColRemark).trimmed());
        Combo1->setEditText(MS1->TextMatrix(row, ColDataType).trimmed());
        Combo2->setEditText(MS1->TextMatrix(row, ColDataCode).trimmed());
        Check1->setChecked(MS1->TextMatrix(row, ColSummary) == QStringLiteral("1"));
        const QString fullMarks = MS1->TextMatrix(row, ColFullMarks);
        if (MS1->TextMatrix(row, ColDirect) != Yes) {
            // The mode is set before the refill, which reads Option2 to pick grades or values.
            // Direct scoring has no list of choices and shows its full marks as text.
            setScoringMode(MS1->TextMatrix(row, ColGrade) == Yes ? ScoringMode::Grade : ScoringMode::ValueRange);
            refillFullMarks(id, fullMarks);
        } else {
            setScoringMode(ScoringMode::Direct);
            Text1[5]->setText(fullMarks);
        }
        HighlightRow(MS1, row);
        m_loadedItem = id;
        // Loading an existing item ends the entry of a new one, so the next save updates instead
        // of inserting.
        setAdding(false);
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

void Frm考评体系设置::Cmd_Add_Click()
{
    if (!selectedSchemeId()) {
        InfoBox(QStringLiteral("请选择一个体系后再新增！"));
        return;
    }
    // The button toggles. The first press starts an empty item; the second cancels it and puts the
    // current row back into the editor.
    if (!adding()) {
        setAdding(true);
        clearEditor();
        Text1[0]->setFocus();
        return;
    }
    // With no item in the grid there is nothing to return to, so cancelling has no effect and
    // adding mode stays on.
    if (MS1->Rows() > 1 && RowId(MS1, 1)) {
        setAdding(false);
        if (!currentRowItem())
            MS1->setRow(1);
        MS1_Click();
    }
}

ItemInput Frm考评体系设置::editorInput() const
{
    ItemInput in;
    in.number = Text1[0]->text();
    in.name = Text1[1]->text();
    in.description = toCrLf(Text1Desc->toPlainText());
    in.weight = Text1[3]->text();
    in.remark = Text1[4]->text();
    in.dataType = Combo1->currentText();
    in.dataCode = Combo2->currentText();
    // Value range is the fallback when neither of the other options is checked.
    in.mode = Option3->isChecked() ? ScoringMode::Direct : Option2->isChecked() ? ScoringMode::Grade : ScoringMode::ValueRange;
    // Must follow the mode, which decides whether the typed text or the choice in Combo3 holds the
    // full marks.
    in.fullMarks = in.mode == ScoringMode::Direct ? Text1[5]->text() : platform::StoredChoice(Combo3);
    in.summary = Check1->isChecked();
    return in;
}

void Frm考评体系设置::focusField(ItemField f)
{
    switch (f) {
    case ItemField::Number: Text1[0]->setFocus(); break;
    case ItemField::Name: Text1[1]->setFocus(); break;
    case ItemField::Description: Text1Desc->setFocus(); break;
    case ItemField::Weight: Text1[3]->setFocus(); break;
    case ItemField::DataType: Combo1->setFocus(); break;
    case ItemField::DataCode: Combo2->setFocus(); break;
    // Only the page in front can take the focus, so the option decides. The cast gives both
    // branches of the conditional a common type.
    case ItemField::FullMarks: (Option3->isChecked() ? static_cast<QWidget *>(Text1[5]) : Combo3)->setFocus(); break;
    }
}

void Frm考评体系设置::Cmd_Save_Click()
{
    const qint64 scheme = selectedSchemeId();
    if (!scheme)
        return;
    const ItemInput in = editorInput();
    // The two extra arguments tell whether Combo3 offers any choices and whether one of them is
    // selected. A fault ends the save before anything is written and puts the focus on the field
    // concerned.
    if (const auto fault = CheckItemInput(in, Combo3->count() > 0, Combo3->currentIndex() >= 0)) {
        if (fault->plain)
            PlainBox(fault->message);
        else
            InfoBox(fault->message);
        focusField(fault->field);
        return;
    }
    const db::SaveAction saving;
    try {
        if (adding()) {
            const qint64 id = InsertItem(db::main(), scheme, in, SessionEmployeeNo);
            // The item is read back so that the row shows what was stored rather than what was
            // typed.
            const std::optional<ItemRow> item = ReadItem(db::main(), id);
            // Rows() counts the header, so it is the index of the next free row: with three items
            // it is 4, and the grid grows to 5 rows.
            const int row = MS1->Rows();
            MS1->setRows(row + 1);
            if (item)
                writeItemRow(row, *item);
            MS1->setRow(row);
            // The mode stays on adding and the header call below empties the editor, so the next
            // item can be entered at once, starting with its number.
            m_loadedItem = 0;
            显示体系表头();
            Text1[0]->setFocus();
        } else {
            保存项目();
        }
    } catch (const Refused &r) {
        InfoBox(r.message());
        Text1[0]->setFocus();
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

// Updates the loaded item in place. Errors are not caught here but go to Cmd_Save_Click, which
// shows them.
void Frm考评体系设置::保存项目()
{
    // The item last loaded into the editor, wherever the grid's cursor went.
    const qint64 id = m_loadedItem;
    if (!id)
        return;
    UpdateItem(db::main(), id, editorInput(), SessionEmployeeNo);
    const std::optional<ItemRow> item = ReadItem(db::main(), id);
    const int row = rowOfItem(id);
    // The row is searched by id because the cursor may stand on another one. Without a matching
    // row the grid is left as it is.
    if (item && row > 0)
        writeItemRow(row, *item);
}

void Frm考评体系设置::Command7_Click()
{
    const int row = MS1->Row();
    const qint64 id = RowId(MS1, row);
    if (!id)
        return;
    if (!AskYesNo(QStringLiteral("你确定要删除项目名称为  ") + MS1->TextMatrix(row, ColName) + QStringLiteral("  这条数据吗？"),
                  ui::vbExclamation))
        return;
    const db::SaveAction saving;
    try {
        DeleteItem(db::main(), id);
        // If the deleted item was the one in the editor, a later save must not try to update it.
        if (m_loadedItem == id)
            m_loadedItem = 0;
        显示体系表头();
        // Rows() includes the header: 3 means two items, and one row is taken out. At 2 the
        // deleted item was the last one, and the grid shrinks to its header.
        if (MS1->Rows() > 2) {
            MS1->RemoveItem(row);
        } else {
            MS1->setRows(1);
        }
        // Closes the gap in the sequence numbers: deleting the second of 1, 2, 3 leaves 1, 3,
        // which becomes 1, 2.
        RenumberRows(MS1);
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

void Frm考评体系设置::Combo1_Click()
{
    // Enabled first, so that going back to objective data makes the box usable again. For other
    // kinds it is set to its first entry, if there is one, and locked.
    Combo2->setEnabled(true);
    if (Combo1->currentText() != ObjectiveData) {
        if (Combo2->count() > 0)
            Combo2->setCurrentIndex(0);
        Combo2->setEnabled(false);
    }
}

// ---- Void and launchers -------------------------------------------------------------------

void Frm考评体系设置::Command2_Click()
{
    const qint64 id = selectedSchemeId();
    if (!id)
        return;
    const int index = List1->currentRow();
    if (!AskYesNo(QStringLiteral("你确定要作废   ") + List1->currentItem()->text() + QStringLiteral("   这条体系吗？"),
                  ui::vbExclamation))
        return;
    try {
        // The database comes first: if this fails, the line stays in the list.
        VoidScheme(db::main(), id, SessionEmployeeNo);
        {
            // Taking out the current line makes a neighbour current, which would load that scheme.
            // Signals stay blocked until no line is current, and row 0 is then chosen on purpose.
            const QSignalBlocker block(List1);
            // takeItem hands the ownership to the caller, so the item has to be deleted here.
            delete List1->takeItem(index);
            List1->setCurrentRow(-1);
        }
        if (List1->count() > 0) {
            List1->setCurrentRow(0);
            List1_Click();
        } else {
            显示体系表头();
            // With no scheme left nothing reloads the grid, so the rows, the full marks total and
            // the loaded item are reset by hand.
            MS1->setRows(1);
            Text4->clear();
            m_loadedItem = 0;
        }
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

void Frm考评体系设置::Command4_Click()
{
    const qint64 item = currentRowItem();
    if (!item) {
        PlainBox(QStringLiteral("请选择考评项目！"));
        return;
    }
    const QString kind = Combo1->currentText().trimmed();
    if (kind.isEmpty()) {
        PlainBox(QStringLiteral("请选择数据类型！"));
        Combo1->setFocus();
        return;
    }
    // Departments enter scores for subjective data only. The kind is taken from the editor, so a
    // choice not yet saved already counts.
    if (kind != SubjectiveData) {
        PlainBox(QStringLiteral("客观数据不需要部门打分！"));
        return;
    }
    // The scheme's type comes from Label3 and is passed twice, as text and as the number
    // SchemeTypeCode gives for it.
    platform::ExecRegisteredDialog(ScorerDialog, {{QStringLiteral("Tag"), QString::number(item)},
                                                  {QStringLiteral("MS1.Tag"), Label3->text()},
                                                  {QStringLiteral("Combo6.Tag"), Text1[1]->text().trimmed()},
                                                  {QStringLiteral("Picture2.Tag"), QString::number(selectedSchemeId())},
                                                  {QStringLiteral("Picture1.Tag"), QString::number(SchemeTypeCode(Label3->text()))}});
}

void Frm考评体系设置::Command3_Click()
{
    const int row = MS1->Row();
    const qint64 item = RowId(MS1, row);
    if (!item) {
        InfoBox(QStringLiteral("请选择考评项目！"));
        return;
    }
    // Directly entered scores are not converted, so there is no standard to set up for them.
    if (Option3->isChecked()) {
        InfoBox(QStringLiteral("请直接打分不必设置标准！"));
        Text1[3]->setFocus();
        return;
    }
    platform::ExecRegisteredDialog(StandardsDialog,
                                   {{QStringLiteral("Tag"), Option1->isChecked() ? QStringLiteral("分值分") : QStringLiteral("等级分")},
                                    {QStringLiteral("Text2.Text"), MS1->TextMatrix(row, ColName)},
                                    {QStringLiteral("Text2.Tag"), QString::number(item)},
                                    {QStringLiteral("Picture1.Tag"), QString::number(selectedSchemeId())}});
    try {
        // The standards may have changed in the dialog, and the full marks choices are derived
        // from them. The list is rebuilt and the value in the grid row is shown again.
        refillFullMarks(item, MS1->TextMatrix(row, ColFullMarks));
    } catch (const db::Error &e) {
        InfoBox(e.description());
    }
}

void Frm考评体系设置::Command10_Click()
{
    const qint64 scheme = selectedSchemeId();
    if (!scheme) {
        InfoBox(QStringLiteral("请选择考评体系！"));
        return;
    }
    // These bands belong to the scheme as a whole, so no item needs to be selected.
    platform::ExecRegisteredDialog(BandsDialog, {{QStringLiteral("Tag"), QString::number(scheme)}});
}

// Opens the same editor as Command5_Click, but as a window and without an id, as there is no
// scheme to show yet.
void Frm考评体系设置::Command1_Click() { platform::ShowRegisteredWindow(HeaderEditorWindow, {}); }

void Frm考评体系设置::Command5_Click()
{
    const qint64 scheme = selectedSchemeId();
    if (!scheme)
        return;
    // The list row goes along with the id, so the editor knows which line of the list the scheme
    // belongs to.
    platform::ExecRegisteredDialog(HeaderEditorWindow, {{QStringLiteral("Tag"), QString::number(scheme)},
                                                        {QStringLiteral("Text1(0).Tag"), QString::number(List1->currentRow())}});
}

void RegisterHub()
{
    platform::ScreenInfo info;
    // Registers a factory: no window is built until create is called. The window has no parent at
    // that point, so whoever calls it has to take it over.
    info.create = [] { return new Frm考评体系设置; };
    info.hourglass = true;
    platform::ScreenRegistry::instance().add(HubScreen, info);
}

} // namespace evaluation::gui
