// The raw-data grid's editors and the formula editor of frm客观数据设置.
#include "settings_window.h"

#include "objective_ui.h"

#include "evaluation/objective/raw_queries.h"
#include "platform/flexgrid.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace evaluation::objective::gui {

namespace {

// Maps the raw grid's current column to the kind of statement that 数据合法 checks. A column other
// than the three statement columns gives Other.
StatementPiece pieceOf(int col)
{
    switch (col) {
    case RSelect:
        return StatementPiece::Select;
    case RGroup:
        return StatementPiece::Group;
    case RWhere:
        return StatementPiece::Where;
    default:
        return StatementPiece::Other;
    }
}

// Enter in the cell editor; a click in the formula box.
class EditorEvents : public QObject {
public:
    // An empty function switches its half of the filter off, so one class serves both the cell
    // editor and the formula box. The parent owns the filter and deletes it with the editor.
    EditorEvents(QObject *parent, std::function<void()> onReturn, std::function<void()> onClick)
        : QObject(parent), m_return(std::move(onReturn)), m_click(std::move(onClick)) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (m_return && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter is consumed here. The callback may already have moved on to another cell
                // and editor, and the line edit must not handle the key after that.
                m_return();
                return true;
            }
        }
        if (m_click && e->type() == QEvent::MouseButtonRelease) {
            // A filter sees the release before the watched widget does. The result of the base
            // class is passed on, so the click still reaches the text box.
            const bool handled = QObject::eventFilter(o, e);
            m_click();
            return handled;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_return, m_click;
};

} // namespace

// Builds the floating editors outside the layouts, so they can lie over the grid and the panel. It
// must run after buildPanel, which creates RawArea, Panel and MSFlexGrid2. The cell editors are
// children of RawArea and the formula editor is a child of Panel, so their coordinates differ.
void frm客观数据设置::buildEditors()
{
    Text3 = new QLineEdit(RawArea);
    Text3->hide();
    Text3->installEventFilter(new EditorEvents(Text3, [this] { Text3_Return(); }, {}));
    // Text3 writes through to the grid's current cell on each change, with no confirming step. The
    // current cell must therefore be moved before Text3 gets a new text, or the text would land in
    // the old cell.
    connect(Text3, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (MSFlexGrid2->Row() >= 1)
            MSFlexGrid2->setTextMatrix(MSFlexGrid2->Row(), MSFlexGrid2->Col(), t);
    });

    auto *frame = new QFrame(RawArea);
    frame->setFrameShape(QFrame::Box);
    frame->setAutoFillBackground(true);
    Picture5 = frame;
    auto *pv = new QVBoxLayout(Picture5);
    auto *head = new QHBoxLayout;
    Label5 = new QLabel(Picture5);
    Combo2 = new QComboBox(Picture5);
    // Entry 0 is only a prompt, so the provided query at index k stands at entry k + 1.
    Combo2->addItem(QStringLiteral("（选用系统提供的查询）"));
    for (const RawQuery &q : ProvidedRawQueries())
        Combo2->addItem(q.title);
    head->addWidget(Label5);
    head->addStretch();
    head->addWidget(Combo2);
    pv->addLayout(head);
    Text2 = new QPlainTextEdit(Picture5);
    pv->addWidget(Text2, 1);
    auto *pb = new QHBoxLayout;
    Command12 = new QPushButton(QStringLiteral("确定"), Picture5);
    Command13 = new QPushButton(QStringLiteral("取消"), Picture5);
    pb->addStretch();
    pb->addWidget(Command12);
    pb->addWidget(Command13);
    pv->addLayout(pb);
    Picture5->hide();

    Command15 = new QPushButton(QStringLiteral("▼"), RawArea);
    Command15->hide();
    List1 = new QListWidget(RawArea);
    List1->hide();
    List2 = new QListWidget(RawArea);
    List2->addItems(ParameterFormats);
    List2->hide();

    auto *formulaFrame = new QFrame(Panel);
    formulaFrame->setFrameShape(QFrame::Box);
    formulaFrame->setAutoFillBackground(true);
    Picture6 = formulaFrame;
    auto *fv = new QVBoxLayout(Picture6);
    fv->addWidget(new QLabel(QStringLiteral("公式编辑"), Picture6));
    Text4 = new QPlainTextEdit(Picture6);
    Text4->setMaximumHeight(80);
    fv->addWidget(Text4);
    fv->addWidget(new QLabel(QStringLiteral("客观原始数据列表"), Picture6));
    List3 = new QListWidget(Picture6);
    fv->addWidget(List3, 1);
    auto *fb = new QHBoxLayout;
    Command16 = new QPushButton(QStringLiteral("确定"), Picture6);
    Command17 = new QPushButton(QStringLiteral("取消"), Picture6);
    fb->addStretch();
    fb->addWidget(Command16);
    fb->addWidget(Command17);
    fv->addLayout(fb);
    Picture6->hide();
    // Mouse events of a scrolling text box go to its viewport, so the filter is installed there
    // and not on Text4 itself.
    Text4->viewport()->installEventFilter(new EditorEvents(Text4, {}, [this] { Text4_Click(); }));

    connect(MSFlexGrid2, &platform::FlexGrid::Click, this, [this](int, int) { MSFlexGrid2_Click(); });
    // Text3 and Command15 sit at pixel positions taken when the cell was opened. After scrolling
    // they would lie over a different cell, so they are hidden.
    for (QScrollBar *bar : {MSFlexGrid2->verticalScrollBar(), MSFlexGrid2->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            Text3->hide();
            List1->hide();
            Picture5->hide();
            Command15->hide();
        });
    // The activated signal comes from the user's choice only, so resetting the box to entry 0 in
    // openCellEditor does not overwrite Text2.
    connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (i < 1)
            return;
        const RawQuery &q = ProvidedRawQueries()[i - 1];
        const int col = MSFlexGrid2->Col();
        // Only the part that belongs to the current column is taken. A whole provided query is
        // therefore chosen once in each of the three statement columns.
        Text2->setPlainText(col == RSelect ? q.select : col == RGroup ? q.group : q.where);
    });
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
    connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(List2, &QListWidget::itemClicked, this, [this] { List2_Click(); });
    connect(List3, &QListWidget::itemClicked, this, [this] { List3_Click(); });
    connect(Command16, &QPushButton::clicked, this, [this] { Command16_Click(); });
    connect(Command17, &QPushButton::clicked, this, [this] { Command17_Click(); });
}

// Hides what belongs to a single cell. The formula editor Picture6 is not among these; openPanel
// hides it separately. The casts give the braced list one element type, which the loop needs.
void frm客观数据设置::hideEditors()
{
    for (QWidget *w : {static_cast<QWidget *>(Text3), static_cast<QWidget *>(List1), static_cast<QWidget *>(Picture5),
                       static_cast<QWidget *>(Command15), static_cast<QWidget *>(List2)})
        w->hide();
}

void frm客观数据设置::MSFlexGrid2_Click()
{
    // Row 0 is the heading and has no editor.
    if (MSFlexGrid2->Row() < 1 || MSFlexGrid2->Rows() <= 1)
        return;
    openCellEditor();
}

// Opens the editor that suits the grid's current cell, so callers set row and column first. Name
// and default are typed in Text3, the field columns and the parameter format are picked from a
// list, and the statements are edited in Picture5.
void frm客观数据设置::openCellEditor()
{
    hideEditors();
    const int row = MSFlexGrid2->Row(), col = MSFlexGrid2->Col();
    // The field choices come from this row's own Select text, so they are rebuilt whenever a cell
    // is opened.
    字段列表(MSFlexGrid2->TextMatrix(row, RSelect));
    // The cell's rectangle is relative to the grid, while the editors are children of RawArea, so
    // the grid's position is added.
    const QRect cell = MSFlexGrid2->cellRectPixels(row, col).translated(MSFlexGrid2->pos());
    const QString text = MSFlexGrid2->TextMatrix(row, col);
    auto placeDropDown = [&](QListWidget *list) {
        // Clears the choice left from the previous cell, so an empty or unlisted text shows no
        // selection.
        list->setCurrentRow(-1);
        for (int i = 0; i < list->count(); ++i)
            if (!text.isEmpty() && list->item(i)->text() == text)
                list->setCurrentRow(i);
        const int w = std::min(cell.height(), 24);
        // QRect::right() is the last pixel inside, hence the + 1. A cell at x 100 that is 80 wide
        // ends at 179, so a 20 pixel button starts at 160.
        Command15->setGeometry(cell.right() - w + 1, cell.top(), w, cell.height());
        Command15->setEnabled(true);
        Command15->show();
        Command15->raise();
        Command15->setFocus();
    };
    switch (col) {
    case RName:
    case RDefault:
        Text3->setGeometry(cell);
        Text3->setText(text);
        Text3->selectAll();
        Text3->show();
        Text3->raise();
        Text3->setFocus();
        break;
    case RCode:
    case RObjName:
    case RValue:
        placeDropDown(List1);
        break;
    case RParam:
        placeDropDown(List2);
        break;
    case RSelect:
    case RGroup:
    case RWhere:
        Label5->setText(MSFlexGrid2->TextMatrix(0, col).trimmed());
        Combo2->setCurrentIndex(0);
        Text2->setPlainText(text);
        layoutPanel();
        Picture5->show();
        Picture5->raise();
        Text2->setFocus();
        break;
    default:
        break;
    }
}

// Enter moves on to the next column and opens its editor: from the name to the Select statement,
// from the default value to the parameter format. The text needs no saving here, as each change is
// already in the cell.
void frm客观数据设置::Text3_Return()
{
    const int col = MSFlexGrid2->Col();
    if (col >= RParam) {
        Text3->hide();
        return;
    }
    MSFlexGrid2->setCol(col + 1);
    openCellEditor();
}

void frm客观数据设置::字段列表(const QString &selectText)
{
    List1->clear();
    List1->addItems(FieldList(selectText));
}

// Shows the message of CheckStatement and returns false when there is one; an empty message means
// the text is accepted. An accepted Select also refreshes the field list from the text just typed.
bool frm客观数据设置::数据合法()
{
    const StatementPiece piece = pieceOf(MSFlexGrid2->Col());
    const QString message = CheckStatement(piece, Text2->toPlainText());
    if (!message.isEmpty()) {
        ui::MsgBox(message);
        return false;
    }
    if (piece == StatementPiece::Select)
        字段列表(Text2->toPlainText());
    return true;
}

void frm客观数据设置::Command12_Click()
{
    // A refused statement leaves Picture5 open with its text, so the user can correct it. An
    // accepted one goes into the cell only; Command10 stores it.
    if (!数据合法())
        return;
    if (MSFlexGrid2->Row() >= 1)
        MSFlexGrid2->setTextMatrix(MSFlexGrid2->Row(), MSFlexGrid2->Col(), Text2->toPlainText());
    Picture5->hide();
}

// Nothing has to be undone, because Text2, unlike Text3, does not write to the cell while it is
// edited.
void frm客观数据设置::Command13_Click() { Picture5->hide(); }

void frm客观数据设置::Command15_Click()
{
    QListWidget *list = MSFlexGrid2->Col() == RParam ? List2 : List1;
    const QRect b = Command15->geometry();
    const int w = 220;
    // The list lines up with the button's right edge and stops short of RawArea's bottom. With the
    // button's right edge at 500 it starts at 281 and ends at 500.
    list->setGeometry(b.right() - w + 1, b.bottom() + 1, w, std::min(200, RawArea->height() - b.bottom() - 2));
    list->setVisible(!list->isVisible());
    list->raise();
}

void frm客观数据设置::List1_Click()
{
    if (List1->currentItem() && MSFlexGrid2->Row() >= 1)
        MSFlexGrid2->setTextMatrix(MSFlexGrid2->Row(), MSFlexGrid2->Col(), List1->currentItem()->text());
    List1->hide();
}

void frm客观数据设置::List2_Click()
{
    if (List2->currentItem() && MSFlexGrid2->Row() >= 1)
        MSFlexGrid2->setTextMatrix(MSFlexGrid2->Row(), MSFlexGrid2->Col(), List2->currentItem()->text());
    List2->hide();
}

// ---- Formula editor ---------------------------------------------------------------

void frm客观数据设置::Command6_Click()
{
    // Only saved rows: a row not yet saved has no number a token could name.
    List3->clear();
    for (int r = 1; r < MSFlexGrid2->Rows(); ++r)
        if (!MSFlexGrid2->TextMatrix(r, RId).isEmpty())
            List3->addItem(MSFlexGrid2->TextMatrix(r, RNumber) + QLatin1Char(' ') + MSFlexGrid2->TextMatrix(r, RName));
    Text4->setPlainText(Text1[3]->text());
    layoutPanel();
    Picture6->show();
    Picture6->raise();
    Text4->setFocus();
}

// Inserts the chosen row's number in brackets; the entry "12 人数" gives "[12]". The number is what
// stands before the first space. insertText replaces a selection, so a token selected by
// Text4_Click is exchanged for the new one.
void frm客观数据设置::List3_Click()
{
    if (!List3->currentItem())
        return;
    const QString entry = List3->currentItem()->text();
    Text4->textCursor().insertText(QLatin1Char('[') + entry.section(QLatin1Char(' '), 0, 0) + QLatin1Char(']'));
    Text4->setFocus();
}

// Selects the whole token under a plain click, so that typing or a choice in List3 replaces it as
// a unit. A selection the user has dragged is left alone.
void frm客观数据设置::Text4_Click()
{
    QTextCursor c = Text4->textCursor();
    if (c.hasSelection())
        return;
    const auto token = TokenAt(Text4->toPlainText(), c.position());
    if (!token)
        return;
    // The pair holds start and length: a token at 4 with length 3 is selected from 4 to 7.
    c.setPosition(token->first);
    c.setPosition(token->first + token->second, QTextCursor::KeepAnchor);
    Text4->setTextCursor(c);
}

// Checks the formula against the numbers of the saved rows, the same rows that Command6_Click
// offers. Unknown tokens bring a question, not a refusal: only Yes goes on, and otherwise the
// editor stays open. The formula goes into Text1[3] and is stored when Command7 saves the item.
void frm客观数据设置::Command16_Click()
{
    QStringList numbers;
    for (int r = 1; r < MSFlexGrid2->Rows(); ++r)
        if (!MSFlexGrid2->TextMatrix(r, RId).isEmpty())
            numbers << MSFlexGrid2->TextMatrix(r, RNumber);
    const QString formula = Text4->toPlainText();
    const QStringList unknown = UnknownTokens(formula, numbers);
    if (!unknown.isEmpty() &&
        ui::MsgBox(QStringLiteral("计算公式中的 %1 不是本客观数据已保存的原始数据编号，采集时将无法计算。是否仍要使用这个公式？")
                       .arg(unknown.join(QStringLiteral("、"))),
                   ui::vbYesNo | ui::vbExclamation) != ui::vbYes)
        return;
    Text1[3]->setText(formula);
    Picture6->hide();
}

void frm客观数据设置::Command17_Click() { Picture6->hide(); }

} // namespace evaluation::objective::gui
