// The desk's panels other than the lists: the three document views, the
// query panel, the range and font panels and the print preview.
#include "desk_util.h"
#include "desk_window.h"

#include "platform/twips.h"
#include "platform/flexgrid.h"
#include "platform/richtextbox.h"
#include "platform/web/webbodyview.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace documents::desk {

// Declared outside the unnamed namespace on purpose: inside it, this would announce a different
// function local to the file, and the link to the shared one would fail.
QPixmap pagerPicture(int which);

namespace {

// Makes a panel and files it under its name, which serves as map key and object name alike.
// panelResize and containerMouseMove find the panel by the key, and the "#Picture17" kind of style
// rule by the object name. Names must be unique, since a second insert under the same key replaces
// the first panel in the map. The parent owns the widget.
QWidget *subPanel(QWidget *parent, const QString &name, QMap<QString, QWidget *> &panels)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    // A plain child widget paints no background of its own, so whatever lies beneath an
    // overlapping panel would show through.
    w->setAutoFillBackground(true);
    panels.insert(name, w);
    return w;
}

// The seven header boxes of a view.
QWidget *headerBoxes(QWidget *parent, std::array<QLineEdit *, 7> &boxes)
{
    auto *w = new QWidget(parent);
    auto *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    static const char *const captions[] = {"文件标题", "文件编号", "发送时间", "拟稿部门", "拟稿人", "紧急程度", "流转方式"};
    // Captions and boxes share the index, so code that fills the boxes depends on the order of the
    // captions above.
    for (int i = 0; i < 7; ++i) {
        boxes[i] = new QLineEdit(w);
        boxes[i]->setReadOnly(true);
        // The title has row 0 to itself; the other six stand three to a row, each taking a caption
        // column and a box column. For i = 5 (紧急程度) the row is 1 + 4 / 3 = 2 and the column (4 %
        // 3) * 2 = 2, with its box in column 3.
        const int row = i == 0 ? 0 : 1 + (i - 1) / 3;
        const int col = i == 0 ? 0 : ((i - 1) % 3) * 2;
        g->addWidget(new QLabel(u(captions[i]), w), row, col);
        // The title's box spans columns 1 to 5, the full width of the three pairs below it.
        g->addWidget(boxes[i], row, col + 1, 1, i == 0 ? 5 : 1);
    }
    return w;
}

// Builds an attachment grid with three shown columns and the rest as hidden data carried with the
// row. cols must be at least 3, because columns 0 to 2 are set up unconditionally.
platform::FlexGrid *attachmentGridFor(QWidget *parent, int cols)
{
    auto *g = new platform::FlexGrid(parent);
    g->setCols(cols);
    // The grid starts empty and has no heading row, so row 0 is the first attachment once the grid
    // is filled.
    g->setRows(0);
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setColWidth(1, 1000);
    g->setColWidth(2, 1000);
    // Width 0 hides a column while its text stays readable by the handlers. Main passes 5 and so
    // hides columns 3 and 4; the other two views pass 4 and hide just column 3.
    for (int c = 3; c < cols; ++c)
        g->setColWidth(c, 0);
    g->setColWidth(0, 4000);
    g->setColAlignment(0, platform::FlexGrid::flexAlignLeftBottom);
    g->setColAlignment(1, platform::FlexGrid::flexAlignCenterCenter);
    g->setColAlignment(2, platform::FlexGrid::flexAlignCenterCenter);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// The review-status grid of a view: 序, 审阅人 and 审阅意见 with the reader's
// line and the opinion, widths from the headings padded with blanks (序 with
// `numberBlanks`), the remark and reply time in two hidden columns.
platform::FlexGrid *reviewGridFor(QWidget *parent, int numberBlanks)
{
    auto *g = new platform::FlexGrid(parent);
    g->setRows(1);
    // The bars separate the columns, and the blanks behind a heading widen its column. The closing
    // "||" adds two columns with empty headings, which makes five, the number the loop and the
    // zero widths below count on.
    g->setFormatString(u("序") + QString(numberBlanks, QLatin1Char(' ')) + QLatin1Char('|') + u("审阅人")
                       + QString(48, QLatin1Char(' ')) + QLatin1Char('|') + u("审阅意见") + QString(124, QLatin1Char(' '))
                       + QStringLiteral("||"));
    // The single row made above becomes the heading, so a grid without opinions has Rows() equal
    // to 1. MSFlexGrid2_DblClick tests for that.
    g->setFixedRows(1);
    g->setFixedCols(1);
    g->setRowHeightMin(600);
    for (int c = 0; c < 5; ++c)
        g->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    g->setColWidth(3, 0);
    g->setColWidth(4, 0);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}
} // namespace

// Builds the view for a document opened from the desk: links and header boxes on top, then the
// attachment, body, step, review, reply and approval sections in one vertical layout. Sections
// other than the body start hidden, and a hidden widget takes no room in the layout. The indexes
// given to makeLabel are the labels' identities for the click handling, so they must stay unique
// across the views.
void frmXZTavrin::buildMainView()
{
    auto *view = subPanel(m_content, QStringLiteral("Picture1"), m_panels);
    m_contentPanels << view;
    auto *top = new QHBoxLayout;
    top->addWidget(makeLabel(4, u("公告"), view));
    top->addWidget(makeLabel(66, QString(), view));
    top->addStretch(1);
    for (auto [i, t] : std::initializer_list<std::pair<int, const char *>>{
             {14, "正文"}, {52, "附件"}, {53, ""}, {76, "流转环节"}, {77, "审阅情况"}, {70, "关联文件"}, {51, "打印"}, {6, "返回"}})
        top->addWidget(makeLabel(i, u(t), view, true));
    // makeLabel has entered label 70 in m_labels by now; before the loop this lookup would yield
    // null.
    m_labels[70]->hide();
    // The content panel, 12675 wide, centred in the view (layoutView); the
    // view's links head it.
    auto *content = subPanel(view, QStringLiteral("Picture2"), m_panels);
    // Twips are 1/1440 inch, so at 96 dpi the width of 12675 becomes 845 pixels. The height is
    // kept, since the view's layout decides it.
    content->resize(platform::TwipsToPixelsX(kViewContentWidth), content->height());
    auto *cv = new QVBoxLayout(content);
    cv->setContentsMargins(4, 4, 4, 4);
    // The labels were created with the view as parent; adding their row to this layout makes them
    // children of the content panel, so they move with it when it is centred.
    cv->addLayout(top);
    cv->addWidget(headerBoxes(content, m_headers[int(DeskView::Main)]));
    cv->addWidget(makeLabel(73, QString(), content));

    // Attachments (Picture6 0).
    auto *att = subPanel(content, QStringLiteral("Picture6_0"), m_panels);
    auto *av = new QVBoxLayout(att);
    av->setContentsMargins(0, 0, 0, 0);
    auto *ah = new QHBoxLayout;
    ah->addWidget(makeLabel(0, u("附件"), att));
    ah->addWidget(makeLabel(74, u("0件"), att));
    ah->addStretch(1);
    ah->addWidget(makeLabel(75, u("更新修订"), att));
    m_labels[75]->setStyleSheet(QStringLiteral("color: #c00000;"));
    // Hidden from the start, so that 更新修订 does not show before a document has called for it.
    m_labels[75]->hide();
    av->addLayout(ah);
    // Five columns here, one more hidden column than in the other two views.
    m_attachments[int(DeskView::Main)] = attachmentGridFor(att, 5);
    m_attachments[int(DeskView::Main)]->setMaximumHeight(110);
    av->addWidget(m_attachments[int(DeskView::Main)]);
    // This view connects the single click alone; the other two views connect the double-click as
    // well.
    QObject::connect(m_attachments[int(DeskView::Main)], &platform::FlexGrid::Click, this,
                     [this](int r, int c) { MSFlexGrid7_Click(r, c); });
    cv->addWidget(att);
    att->hide();

    // Body (Picture6 1).
    auto *body = subPanel(content, QStringLiteral("Picture6_1"), m_panels);
    // The body panel is also kept by view, so that code working on a DeskView reaches it without
    // knowing the Picture6 number.
    m_bodyPanels[int(DeskView::Main)] = body;
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    m_rtf[int(DeskView::Main)] = new platform::RichTextBox(body);
    bl->addWidget(m_rtf[int(DeskView::Main)]);
    // The stretch of 1 gives the body the spare height; the other sections keep to the height they
    // ask for.
    cv->addWidget(body, 1);

    // Steps (Picture6 4) with the chooser Picture22 and the add panels 5 and 7.
    auto *steps = subPanel(content, QStringLiteral("Picture6_4"), m_panels);
    auto *sv = new QVBoxLayout(steps);
    auto *sh = new QHBoxLayout;
    sh->addWidget(makeLabel(12, u("本文件的流转环节："), steps));
    sh->addStretch(1);
    for (auto [i, t] : std::initializer_list<std::pair<int, const char *>>{{82, "添加环节"}, {83, "删除环节"}, {81, "取消/返回"}})
        sh->addWidget(makeLabel(i, u(t), steps, true));
    sv->addLayout(sh);
    m_steps = new platform::FlexGrid(steps);
    m_steps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sv->addWidget(m_steps);
    // The chooser sits inside the step section, so hiding the section hides it too, but it keeps
    // its own hidden state when the section is shown again.
    auto *chooser = subPanel(steps, QStringLiteral("Picture22"), m_panels);
    auto *chl = new QHBoxLayout(chooser);
    chl->addWidget(new QLabel(u("请确定添加审阅环节的种类"), chooser));
    for (auto [i, t] : std::initializer_list<std::pair<int, const char *>>{{118, "添加指定环节"}, {119, "添加自定义环节"}, {125, "×"}})
        chl->addWidget(makeLabel(i, u(t), chooser, true));
    sv->addWidget(chooser);
    chooser->hide();
    auto *add = subPanel(steps, QStringLiteral("Picture6_5"), m_panels);
    auto *adl = new QHBoxLayout(add);
    adl->addWidget(makeLabel(13, u("添加环节序号"), add));
    // Slots 0 to 2 of m_text10 belong to this panel and slot 3 to the custom panel further down,
    // so the array spans two panels.
    for (int i : {0, 1, 2}) {
        m_text10[i] = new QLineEdit(add);
        adl->addWidget(m_text10[i]);
    }
    auto *command2 = new QPushButton(QStringLiteral("…"), add);
    command2->setObjectName(QStringLiteral("Command2"));
    adl->addWidget(command2);
    // The lambda reads m_treeView2 at the click. The tree is created a few lines further on, so
    // capturing the pointer itself here would keep a value from before it was set. The middle box,
    // m_text10[1], is handed over with the tree.
    QObject::connect(command2, &QPushButton::clicked, this, [this] { deskActions().显示部门岗位树(m_treeView2, m_text10[1]); });
    // Check boxes are found by name in m_checks. Check8 and Check2 have the same caption but
    // belong to different panels, so the name tells which one is meant.
    m_checks.insert(QStringLiteral("Check8"), new QCheckBox(u("添加为辅审环节"), add));
    adl->addWidget(m_checks[QStringLiteral("Check8")]);
    adl->addWidget(makeLabel(84, u("确定"), add, true));
    adl->addWidget(makeLabel(85, u("取消"), add, true));
    // The tree is a child of the panel but is left out of its layout, so it takes no room in the
    // row and gets no position from it.
    m_treeView2 = new QTreeWidget(add);
    m_treeView2->hide();
    sv->addWidget(add);
    add->hide();
    auto *custom = subPanel(steps, QStringLiteral("Picture6_7"), m_panels);
    auto *cul = new QHBoxLayout(custom);
    cul->addWidget(makeLabel(129, u("插入环节起始序号"), custom));
    m_text10[3] = new QLineEdit(custom);
    cul->addWidget(m_text10[3]);
    m_list1 = new QListWidget(custom);
    m_list1->setMaximumHeight(60);
    cul->addWidget(m_list1);
    m_checks.insert(QStringLiteral("Check2"), new QCheckBox(u("添加为辅审环节"), custom));
    cul->addWidget(m_checks[QStringLiteral("Check2")]);
    cul->addWidget(makeLabel(127, u("确定"), custom, true));
    cul->addWidget(makeLabel(126, u("取消"), custom, true));
    sv->addWidget(custom);
    custom->hide();
    cv->addWidget(steps);
    steps->hide();

    // Review status (Picture6 6).
    auto *review = subPanel(content, QStringLiteral("Picture6_6"), m_panels);
    auto *rv = new QVBoxLayout(review);
    auto *rh = new QHBoxLayout;
    rh->addWidget(makeLabel(15, u("其他审阅人"), review));
    rh->addStretch(1);
    rh->addWidget(makeLabel(11, u("打印意见"), review));
    rh->addWidget(makeLabel(17, u("返回"), review));
    rv->addLayout(rh);
    // Three blanks after 序 here against six in the other views, so the number column is narrower.
    m_reviewGrids[int(DeskView::Main)] = reviewGridFor(review, 3);
    rv->addWidget(m_reviewGrids[int(DeskView::Main)]);
    // Text6: a whole opinion over its cell, outside the layout.
    m_text6 = new QPlainTextEdit(review);
    m_text6->setObjectName(QStringLiteral("Text6"));
    m_text6->hide();
    // The lambdas drop the signal's arguments because these three handlers take none and ask the
    // grid for its current cell.
    QObject::connect(m_reviewGrids[int(DeskView::Main)], &platform::FlexGrid::Click, this, [this] { MSFlexGrid2_Click(); });
    QObject::connect(m_reviewGrids[int(DeskView::Main)], &platform::FlexGrid::DblClick, this, [this] { MSFlexGrid2_DblClick(); });
    QObject::connect(m_reviewGrids[int(DeskView::Main)], &platform::FlexGrid::Scroll, this, [this] { MSFlexGrid2_Scroll(); });
    cv->addWidget(review);
    review->hide();

    // Reply (Picture6 2).
    auto *reply = subPanel(content, QStringLiteral("Picture6_2"), m_panels);
    auto *pl = new QGridLayout(reply);
    pl->addWidget(makeLabel(9, u("回复意见："), reply), 0, 0);
    m_text9 = new QPlainTextEdit(reply);
    m_text9->setMaximumHeight(90);
    pl->addWidget(m_text9, 1, 0, 1, 6);
    auto *phrases = new QHBoxLayout;
    static const char *const words[] = {"同意", "拟同意", "不同意", "拟不同意", "认可", "基本认可", "不认可", "请领导批示", "请领导阅处", "已阅"};
    // The phrases take the label indexes 54 to 63, so the fourth, 拟不同意, is 57. Indexes 64 and 65
    // belong to the buttons below, so an eleventh phrase cannot simply be appended. The loop's
    // bound has to follow the number of words.
    for (int i = 0; i < 10; ++i)
        phrases->addWidget(makeLabel(54 + i, u(words[i]), reply, true));
    pl->addLayout(phrases, 2, 0, 1, 6);
    // The reply and approval sections each have this box under a name of its own, Check4 here and
    // Check3 below, so one can be ticked without the other.
    m_checks.insert(QStringLiteral("Check4"), new QCheckBox(u("要求回看审阅情况"), reply));
    pl->addWidget(m_checks[QStringLiteral("Check4")], 3, 0);
    pl->addWidget(makeLabel(64, u("确定"), reply, true), 3, 3);
    pl->addWidget(makeLabel(87, u("保存意见"), reply, true), 3, 4);
    pl->addWidget(makeLabel(65, u("取消/返回"), reply, true), 3, 5);
    cv->addWidget(reply);
    reply->hide();

    // Approval (Picture6 3).
    auto *approve = subPanel(content, QStringLiteral("Picture6_3"), m_panels);
    auto *apl = new QGridLayout(approve);
    apl->addWidget(makeLabel(90, u("审批意见："), approve), 0, 0);
    m_text1 = new QPlainTextEdit(approve);
    m_text1->setMaximumHeight(90);
    apl->addWidget(m_text1, 1, 0, 1, 6);
    m_checks.insert(QStringLiteral("Check3"), new QCheckBox(u("要求回看审阅情况"), approve));
    apl->addWidget(m_checks[QStringLiteral("Check3")], 2, 0);
    apl->addWidget(makeLabel(79, u("同意"), approve, true), 2, 2);
    apl->addWidget(makeLabel(78, u("不同意"), approve, true), 2, 3);
    apl->addWidget(makeLabel(80, u("保存意见"), approve, true), 2, 4);
    apl->addWidget(makeLabel(86, u("取消/返回"), approve, true), 2, 5);
    cv->addWidget(approve);
    approve->hide();
}

// Builds the view for documents already dealt with: the same header, attachment, body and review
// sections as the main view, without steps, reply or approval. It adds the 文件撤回 and 重新审阅 links and
// the opinion panel Picture37.
void frmXZTavrin::buildProcessedView()
{
    auto *view = subPanel(m_content, QStringLiteral("Picture11"), m_panels);
    m_contentPanels << view;
    auto *top = new QHBoxLayout;
    top->addWidget(makeLabel(144, QString(), view));
    top->addStretch(1);
    // Labels with negative indexes are created directly instead of through makeLabel, so their
    // callbacks are wired here by hand. The minus sign keeps them apart from the indexes used with
    // makeLabel.
    auto *label2 = new DeskLabel(-2, u("文件撤回"), view);
    label2->setLink(true);
    label2->onClick = [this](int) { Label2_Click(); };
    label2->onPress = [this](int) { Label2_MouseDown(); };
    label2->onRelease = [this](int) { Label2_MouseUp(); };
    // Kept for Label2_MouseDown and Label2_MouseUp, which cast it back to DeskLabel; the object
    // stored here must be one.
    m_label2 = label2;
    top->addWidget(label2);
    auto *label4 = new DeskLabel(-4, u("重新审阅"), view);
    label4->setLink(true);
    label4->onClick = [this](int) { Label4_Click(); };
    m_label4 = label4;
    top->addWidget(label4);
    // Both links start hidden, as whether a document can be withdrawn or reviewed again is not
    // known while the window is being built.
    label2->hide();
    label4->hide();
    for (auto [i, t] : std::initializer_list<std::pair<int, const char *>>{
             {142, "正文"}, {141, "附件"}, {136, "审阅情况"}, {135, "关联文件"}, {153, "打印"}, {152, "返回"}})
        top->addWidget(makeLabel(i, u(t), view, true));
    // As in the main view, the 关联文件 link waits hidden until it is shown for a document.
    m_labels[135]->hide();
    // The content panel, 12675 wide, centred in the view (layoutView); the
    // view's links head it.
    auto *content = subPanel(view, QStringLiteral("Picture12"), m_panels);
    content->resize(platform::TwipsToPixelsX(kViewContentWidth), content->height());
    auto *cv = new QVBoxLayout(content);
    cv->setContentsMargins(4, 4, 4, 4);
    cv->addLayout(top);
    cv->addWidget(headerBoxes(content, m_headers[int(DeskView::Processed)]));

    // The re-review opinion panel (Picture37).
    // On the view, under the content panel's left edge at the view's bottom.
    auto *p37 = subPanel(view, QStringLiteral("Picture37"), m_panels);
    // The panel is in no layout, so its size has to be fixed here: at 96 dpi 12675 by 1500 twips
    // is 845 by 100 pixels.
    p37->setFixedSize(platform::TwipsToPixelsX(kViewContentWidth), platform::TwipsToPixelsY(1500));
    auto *p37l = new QHBoxLayout(p37);
    p37l->addWidget(makeLabel(140, u("审阅意见"), p37));
    m_text7 = new QPlainTextEdit(p37);
    m_text7->setMaximumHeight(50);
    p37l->addWidget(m_text7, 1);
    static const char *const l5[] = {"同意", "不同意", "已阅", "取消/返回"};
    for (int i = 0; i < 4; ++i) {
        // The four links carry the indexes -10 to -13, but the handler gets the plain position: 已阅
        // has index -12 and is reported as 2. The order of the captions is therefore part of what
        // Label5_Click is told.
        auto *b = new DeskLabel(-10 - i, u(l5[i]), p37);
        b->setLink(true);
        // i is captured by value, since the loop variable no longer exists when the link is
        // clicked.
        b->onClick = [this, i](int) { guarded([&] { deskActions().Label5_Click(*this, i); }); };
        p37l->addWidget(b);
    }
    p37->hide();

    // The numbers after Picture6 run on across the three views, 0 to 7 in the main one, 9 to 11
    // here, and 8, 12 and 13 in the related one. They share the map m_panels, so a repeated number
    // would replace another view's section.
    auto *att = subPanel(content, QStringLiteral("Picture6_10"), m_panels);
    auto *av = new QVBoxLayout(att);
    av->setContentsMargins(0, 0, 0, 0);
    auto *ah = new QHBoxLayout;
    ah->addWidget(makeLabel(121, u("附件"), att));
    ah->addWidget(makeLabel(120, u("0件"), att));
    ah->addStretch(1);
    av->addLayout(ah);
    m_attachments[int(DeskView::Processed)] = attachmentGridFor(att, 4);
    m_attachments[int(DeskView::Processed)]->setMaximumHeight(110);
    av->addWidget(m_attachments[int(DeskView::Processed)]);
    // The handlers take row and column as the signal sends them, so they are connected directly
    // and need no lambda.
    QObject::connect(m_attachments[int(DeskView::Processed)], &platform::FlexGrid::Click, this,
                     &frmXZTavrin::MSFlexGrid11_Click);
    QObject::connect(m_attachments[int(DeskView::Processed)], &platform::FlexGrid::DblClick, this,
                     &frmXZTavrin::MSFlexGrid11_DblClick);
    cv->addWidget(att);
    att->hide();

    auto *body = subPanel(content, QStringLiteral("Picture6_9"), m_panels);
    m_bodyPanels[int(DeskView::Processed)] = body;
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    m_rtf[int(DeskView::Processed)] = new platform::RichTextBox(body);
    bl->addWidget(m_rtf[int(DeskView::Processed)]);
    // Stretch as in the main view: the body fills what the header and the shown sections leave.
    cv->addWidget(body, 1);

    auto *review = subPanel(content, QStringLiteral("Picture6_11"), m_panels);
    auto *rv = new QVBoxLayout(review);
    auto *rh = new QHBoxLayout;
    rh->addWidget(makeLabel(124, u("审阅情况"), review));
    rh->addStretch(1);
    // This view alone offers printing just one's own opinion; the box is looked up by name when
    // needed.
    m_checks.insert(QStringLiteral("Check14"), new QCheckBox(u("只打印本人意见"), review));
    rh->addWidget(m_checks[QStringLiteral("Check14")]);
    rh->addWidget(makeLabel(123, u("打印意见"), review, true));
    rh->addWidget(makeLabel(122, u("返回"), review, true));
    rv->addLayout(rh);
    m_reviewGrids[int(DeskView::Processed)] = reviewGridFor(review, 6);
    rv->addWidget(m_reviewGrids[int(DeskView::Processed)]);
    cv->addWidget(review);
    review->hide();
}

// Builds the view for a document reached through another one. It repeats the sections of the
// processed view under its own panel names, label indexes and DeskView slot, so both can hold a
// document at the same time without overwriting each other's widgets.
void frmXZTavrin::buildRelatedView()
{
    auto *view = subPanel(m_content, QStringLiteral("Picture25"), m_panels);
    m_contentPanels << view;
    auto *top = new QHBoxLayout;
    // A plain QLabel, not one from makeLabel: the title has no index, and m_labels cannot be used
    // to change it.
    top->addWidget(new QLabel(u("关联文件"), view));
    top->addStretch(1);
    for (auto [i, t] : std::initializer_list<std::pair<int, const char *>>{
             {167, "正文"}, {168, "附件"}, {169, "审阅情况"}, {155, "关联文件"}, {157, "返回"}})
        top->addWidget(makeLabel(i, u(t), view, true));
    // Must follow the loop, which is what puts label 155 into m_labels.
    m_labels[155]->hide();
    // The content panel, 12675 wide, centred in the view (layoutView); the
    // view's links head it.
    auto *content = subPanel(view, QStringLiteral("Picture26"), m_panels);
    content->resize(platform::TwipsToPixelsX(kViewContentWidth), content->height());
    auto *cv = new QVBoxLayout(content);
    cv->setContentsMargins(4, 4, 4, 4);
    cv->addLayout(top);
    cv->addWidget(headerBoxes(content, m_headers[int(DeskView::Related)]));
    auto *att = subPanel(content, QStringLiteral("Picture6_8"), m_panels);
    auto *av = new QVBoxLayout(att);
    av->setContentsMargins(0, 0, 0, 0);
    auto *ah = new QHBoxLayout;
    ah->addWidget(makeLabel(137, u("附件"), att));
    ah->addWidget(makeLabel(138, u("0件"), att));
    ah->addStretch(1);
    av->addLayout(ah);
    // The rows carry one hidden value, in column 3, as in the processed view.
    m_attachments[int(DeskView::Related)] = attachmentGridFor(att, 4);
    m_attachments[int(DeskView::Related)]->setMaximumHeight(110);
    av->addWidget(m_attachments[int(DeskView::Related)]);
    QObject::connect(m_attachments[int(DeskView::Related)], &platform::FlexGrid::Click, this,
                     &frmXZTavrin::MSFlexGrid17_Click);
    QObject::connect(m_attachments[int(DeskView::Related)], &platform::FlexGrid::DblClick, this,
                     &frmXZTavrin::MSFlexGrid17_DblClick);
    cv->addWidget(att);
    att->hide();
    // The body is numbered 13 and the review section 12, so the numbers do not follow the order on
    // screen; go by the DeskView arrays rather than by counting.
    auto *body = subPanel(content, QStringLiteral("Picture6_13"), m_panels);
    m_bodyPanels[int(DeskView::Related)] = body;
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(0, 0, 0, 0);
    m_rtf[int(DeskView::Related)] = new platform::RichTextBox(body);
    bl->addWidget(m_rtf[int(DeskView::Related)]);
    cv->addWidget(body, 1);
    auto *review = subPanel(content, QStringLiteral("Picture6_12"), m_panels);
    auto *rv = new QVBoxLayout(review);
    auto *rh = new QHBoxLayout;
    rh->addWidget(makeLabel(139, u("审阅情况"), review));
    rh->addStretch(1);
    rh->addWidget(makeLabel(170, u("打印意见"), review, true));
    rh->addWidget(makeLabel(154, u("返回"), review, true));
    rv->addLayout(rh);
    m_reviewGrids[int(DeskView::Related)] = reviewGridFor(review, 6);
    rv->addWidget(m_reviewGrids[int(DeskView::Related)]);
    cv->addWidget(review);
    review->hide();
}

// Builds the query list with its head, frame, grid and pager, plus two floating panels: the
// criteria and the picker for department or kind. Head, grid, page label and frame go into the
// same arrays as those of the other lists, under DeskList::Query. The floating panels are in no
// layout, so they are given position and size here.
void frmXZTavrin::buildQueryPanel()
{
    auto *panel = subPanel(m_content, QStringLiteral("Picture15"), m_panels);
    m_contentPanels << panel;
    m_listPanels[int(DeskList::Query)] = panel;
    // Title row with the pager, the frame Shape11 with the result grid, and
    // over them the criteria panel and the picker.
    auto *head = new QWidget(panel);
    m_listHeads[int(DeskList::Query)] = head;
    auto *top = new QHBoxLayout(head);
    top->setContentsMargins(0, 0, 0, 0);
    auto *title = makeLabel(71, u("文件查询"), head);
    // A copy of the label's font is changed and set back, so other labels keep theirs.
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    title->setFont(f);
    top->addWidget(title);
    top->addSpacing(16);
    top->addWidget(makeLabel(108, u("查询条件"), head, true));
    top->addWidget(makeLabel(105, u("退出"), head, true));
    top->addStretch(1);
    // Created before the grid, so it lies beneath it and serves as a border. It is in no layout,
    // so its geometry must be set from outside.
    auto *frame = new QFrame(panel);
    frame->setObjectName(QStringLiteral("Shape11"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setStyleSheet(QStringLiteral("QFrame { color: #7090c0; }"));
    m_frames[int(DeskList::Query)] = frame;

    // Criteria (Picture16), above the grid while shown.
    auto *crit = subPanel(panel, QStringLiteral("Picture16"), m_panels);
    auto *cg = new QGridLayout(crit);
    cg->addWidget(makeLabel(107, u("查询条件设置"), crit), 0, 0, 1, 2);
    cg->addWidget(makeLabel(104, u("查询范围"), crit), 1, 0);
    auto *scopes = new QHBoxLayout;
    static const char *const scopeNames[] = {"办公桌", "发件箱", "文件柜", "草稿箱"};
    for (int i = 0; i < 4; ++i) {
        m_option1[i] = new QRadioButton(u(scopeNames[i]), crit);
        // clicked reports the user's choice alone; the setChecked call below does not emit it, so
        // Option1_Click does not run while the panel is still being built.
        QObject::connect(m_option1[i], &QRadioButton::clicked, this, [this, i] { guarded([&] { Option1_Click(i); }); });
        scopes->addWidget(m_option1[i]);
    }
    m_option1[0]->setChecked(true);
    cg->addLayout(scopes, 1, 1, 1, 3);
    static const char *const checks[] = {"按文件标题（可模糊查询）", "按发件部门查询", "按发件人查询（可模糊查询）",
                                         "按发件日期范围查询", "按文件类型", "按文件编号（可模糊查询）"};
    // Criterion i stands in row 2 + i, so the six fill rows 2 to 7; the flow options in row 8 and
    // the buttons in row 9 depend on that count.
    for (int i = 0; i < 6; ++i) {
        m_check7[i] = new QCheckBox(u(checks[i]), crit);
        cg->addWidget(m_check7[i], 2 + i, 0);
        // The date criterion has two date pickers in place of a text box, which is why the text
        // boxes are numbered differently from the criteria.
        if (i == 3) {
            auto *dates = new QHBoxLayout;
            m_dtPicker[0] = new QDateEdit(crit);
            m_dtPicker[1] = new QDateEdit(crit);
            for (auto *d : m_dtPicker) {
                d->setCalendarPopup(true);
                d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            }
            dates->addWidget(m_dtPicker[0]);
            dates->addWidget(makeLabel(72, u("至"), crit));
            dates->addWidget(m_dtPicker[1]);
            cg->addLayout(dates, 2 + i, 1);
        } else {
            // Closes the gap left by criterion 3: criteria 0, 1 and 2 use boxes 0, 1 and 2, while
            // 4 uses box 3 and 5 uses box 4. Code that reads the criteria has to apply the same
            // shift.
            const int box = i < 3 ? i : i - 1;
            m_text25[box] = new QLineEdit(crit);
            if (i == 1 || i == 4) {
                // Department and kind are picked from their trees.
                m_text25[box]->setReadOnly(true);
                auto *row = new QHBoxLayout;
                row->addWidget(m_text25[box], 1);
                auto *pick = new QPushButton(QStringLiteral("…"), crit);
                pick->setObjectName(i == 1 ? QStringLiteral("Command39") : QStringLiteral("Command1"));
                pick->setFixedWidth(platform::TwipsToPixelsX(375));
                // Criterion 1 opens the departments and criterion 4 the kinds. Both use the same
                // picker, so the handler called here decides what it offers.
                QObject::connect(pick, &QPushButton::clicked, this, [this, i] { i == 1 ? Command39_Click() : Command1_Click(); });
                (i == 1 ? m_command39 : m_command1) = pick;
                row->addWidget(pick);
                cg->addLayout(row, 2 + i, 1);
            } else {
                cg->addWidget(m_text25[box], 2 + i, 1);
            }
        }
    }
    // Radio buttons exclude one another within one parent. Without this panel the flow options
    // would share the criteria panel with the scopes, and choosing 全部 would clear the chosen
    // scope.
    auto *flow = subPanel(crit, QStringLiteral("Picture20"), m_panels);
    auto *fl = new QHBoxLayout(flow);
    static const char *const flows[] = {"流转结束", "流转未结束", "全部"};
    for (int i = 0; i < 3; ++i) {
        m_option2[i] = new QRadioButton(u(flows[i]), flow);
        fl->addWidget(m_option2[i]);
    }
    // The default is 全部, so the flow state does not narrow a query until the user picks another
    // option.
    m_option2[2]->setChecked(true);
    cg->addWidget(flow, 8, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(makeLabel(106, u("查询"), crit, true));
    buttons->addWidget(makeLabel(111, u("取消"), crit, true));
    cg->addLayout(buttons, 9, 0, 1, 2);

    // The picker (Picture17): the kind tree and the department tree on top
    // of each other, the one of the picker's mode in front.
    auto *picker = subPanel(panel, QStringLiteral("Picture17"), m_panels);
    // The rule names the panel by its object name, so the border is not repeated on the trees and
    // buttons inside it.
    picker->setStyleSheet(QStringLiteral("#Picture17 { border: 1px solid #7090c0; background: #f4f8fd; }"));
    picker->resize(platform::TwipsToPixelsX(4200), platform::TwipsToPixelsY(4800));
    auto *pv = new QVBoxLayout(picker);
    pv->setContentsMargins(4, 4, 4, 4);
    pv->addWidget(makeLabel(110, QString(), picker));
    auto *trees = new QWidget(picker);
    auto *stack = new QGridLayout(trees);
    stack->setContentsMargins(0, 0, 0, 0);
    m_treeView1 = new QTreeWidget(trees);
    m_treeView3 = new QTreeWidget(trees);
    for (QTreeWidget *t : {m_treeView1, m_treeView3}) {
        t->setHeaderHidden(true);
        // Both trees go into the same grid cell and get the same rectangle; raising one is what
        // switches between them.
        stack->addWidget(t, 0, 0);
    }
    m_treeView1->setObjectName(QStringLiteral("TreeView1"));
    m_treeView3->setObjectName(QStringLiteral("TreeView3"));
    pv->addWidget(trees, 1);
    auto *pb = new QHBoxLayout;
    pb->addStretch(1);
    auto *ok = new QPushButton(u("确定"), picker);
    ok->setObjectName(QStringLiteral("Command42"));
    QObject::connect(ok, &QPushButton::clicked, this, [this] { Command42_Click(); });
    auto *cancel = new QPushButton(u("取消"), picker);
    cancel->setObjectName(QStringLiteral("Command43"));
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { Command43_Click(); });
    pb->addWidget(ok);
    pb->addWidget(cancel);
    pv->addLayout(pb);
    // At 96 dpi this is (160, 40) inside the query panel, and the size set above is 280 by 320
    // pixels.
    picker->move(platform::TwipsToPixelsX(2400), platform::TwipsToPixelsY(600));
    picker->hide();
    m_picture17 = picker;
    crit->setStyleSheet(QStringLiteral("#Picture16 { border: 1px solid #7090c0; background: #f4f8fd; }"));
    crit->move(platform::TwipsToPixelsX(600), platform::TwipsToPixelsY(540));
    // Nothing lays this panel out from outside, so it takes the size its contents ask for. That
    // has to come after the last criterion and button have been added, or the panel would be too
    // small.
    crit->resize(crit->sizeHint());
    crit->hide();

    // Siblings stack in order of creation, so the grid begins above the criteria and the picker.
    // Showing either of them over it takes a raise().
    auto *grid = new platform::FlexGrid(panel);
    grid->setRowHeightMin(kRowTwips);
    grid->setFixedCols(0);
    // The whole row is selected because a row stands for one document.
    grid->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grids[int(DeskList::Query)] = grid;
    QObject::connect(grid, &platform::FlexGrid::Click, this, &frmXZTavrin::MSFlexGrid15_Click);
    QObject::connect(grid, &platform::FlexGrid::DblClick, this, &frmXZTavrin::MSFlexGrid15_DblClick);
    QHBoxLayout *pager = top;
    for (int i = 0; i < 4; ++i) {
        auto *img = new DeskImage(head);
        img->setPixmap(pagerPicture(i));
        img->setFixedSize(17, 19);
        // 36 + i is 9 * 4 + i, the packing that Image2_MouseMove takes apart: 39 gives list 9 and
        // image 3. The base must stay four times the value of DeskList::Query, or the cursor would
        // be set on another list's pager.
        const int index = 36 + i;
        img->onClick = [this, index] { Image2_Click(index); };
        img->onMouseMove = [this, index] { Image2_MouseMove(index); };
        pager->addWidget(img);
        // The page label goes in after the second image, so two pictures stand on either side of
        // it. Image2_MouseMove reaches the pager's head as this label's parent.
        if (i == 1) {
            m_pageLabels[int(DeskList::Query)] = makeLabel(109, u("第 0 页 共 0 页"), head);
            pager->addWidget(m_pageLabels[int(DeskList::Query)]);
        }
    }
    // The query list has no sort picture, so code walking this array must expect a null entry.
    m_sortPictures[int(DeskList::Query)] = nullptr;
}

// Builds the small panel that limits the lists to the last so many days. Its parent is m_summary
// rather than m_content, so its position is relative to the summary, and it is not added to
// m_contentPanels.
void frmXZTavrin::buildRangePanel()
{
    auto *p = subPanel(m_summary, QStringLiteral("Picture24"), m_panels);
    p->setStyleSheet(QStringLiteral("#Picture24 { border: 1px solid #7090c0; background: #f4f8fd; }"));
    auto *g = new QGridLayout(p);
    g->setContentsMargins(4, 4, 4, 4);
    g->setHorizontalSpacing(3);
    m_option3[0] = new QRadioButton(u("全部"), p);
    m_option3[1] = new QRadioButton(u("指定"), p);
    m_option3[0]->setChecked(true);
    g->addWidget(m_option3[0], 0, 0);
    g->addWidget(m_option3[1], 1, 0);
    m_text4 = new QLineEdit(p);
    // Six digits allow at most 999999 days, which still fits an int.
    m_text4->setMaxLength(6);
    m_text4->setFixedWidth(platform::TwipsToPixelsX(700));
    // Only digits are typed (pasted text is checked at 确定).
    m_text4->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_text4));
    m_text4->installEventFilter(this); // the typed keys go through Text4_KeyPress
    g->addWidget(m_text4, 1, 1);
    // buildFontPanel puts a real label into this slot, so it has to run after this method, or its
    // pointer would be lost.
    m_label3[3] = nullptr;
    g->addWidget(new QLabel(u("天以内"), p), 1, 2);
    m_check11 = new QCheckBox(u("保存为默认范围"), p);
    g->addWidget(m_check11, 2, 0, 1, 3);
    // Index, caption and grid column travel together; the two links fill columns 0 and 1 of row 3,
    // and the red × made after the loop takes column 2.
    for (auto [index, text, column] : {std::tuple{91, "确定", 0}, std::tuple{134, "恢复默认", 1}}) {
        DeskLabel *link = makeLabel(index, u(text), p, true);
        link->setColors(BarLinkText(), BarLinkGround());
        g->addWidget(link, 3, column);
    }
    DeskLabel *close = makeLabel(133, u("×"), p, true);
    close->setColors(QColor(255, 0, 0));
    g->addWidget(close, 3, 2);
    // Sizes the panel to its contents, so it must follow the last addWidget.
    p->adjustSize();
    p->hide();
}

// Builds the panel for choosing the font. Both boxes are read-only, so a change comes through the
// … button, and 确定 hands over to Command36_Click.
void frmXZTavrin::buildFontPanel()
{
    auto *p = subPanel(m_content, QStringLiteral("Picture7"), m_panels);
    p->setStyleSheet(QStringLiteral("#Picture7 { border: 1px solid #7090c0; background: #f4f8fd; }"));
    auto *g = new QGridLayout(p);
    m_label3[0] = new QLabel(u("字体"), p);
    g->addWidget(m_label3[0], 0, 0);
    // The starting values 宋体 and 9 appear again in the summary line below, which is fixed text and
    // not composed from these boxes; change them together.
    m_text24 = new QLineEdit(u("宋体"), p);
    m_text24->setReadOnly(true);
    g->addWidget(m_text24, 0, 1);
    auto *c35 = new QPushButton(QStringLiteral("…"), p);
    c35->setObjectName(QStringLiteral("Command35"));
    c35->setFixedWidth(28);
    QObject::connect(c35, &QPushButton::clicked, this, [this] { Command35_Click(); });
    g->addWidget(c35, 0, 2);
    m_label3[1] = new QLabel(u("大小"), p);
    g->addWidget(m_label3[1], 1, 0);
    m_text16 = new QLineEdit(QStringLiteral("9"), p);
    m_text16->setReadOnly(true);
    g->addWidget(m_text16, 1, 1);
    m_label3[2] = new QLabel(u("您现在使用的字体为："), p);
    g->addWidget(m_label3[2], 2, 0, 1, 3);
    m_label3[3] = new QLabel(u("宋体 9号 正常字形"), p);
    g->addWidget(m_label3[3], 3, 0, 1, 3);
    auto *ok = new QPushButton(u("确定"), p);
    ok->setObjectName(QStringLiteral("Command36"));
    auto *cancel = new QPushButton(u("取消"), p);
    cancel->setObjectName(QStringLiteral("Command37"));
    // Confirming runs under guarded, while cancelling calls its handler directly.
    QObject::connect(ok, &QPushButton::clicked, this, [this] { guarded([&] { Command36_Click(); }); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { Command37_Click(); });
    g->addWidget(ok, 4, 1);
    g->addWidget(cancel, 4, 2);
    p->adjustSize();
    p->hide();
}

// Makes the preview panel with its two buttons but not the browser, so opening the desk does not
// pay for a web view that may not be used.
void frmXZTavrin::buildPrintPreview()
{
    auto *p = subPanel(m_content, QStringLiteral("Picture38"), m_panels);
    m_contentPanels << p;
    // The browser is made when first needed; layoutPrintPreview places it
    // and the two buttons.
    auto *print = new QPushButton(u("打印"), p);
    print->setObjectName(QStringLiteral("Command4_0"));
    auto *close = new QPushButton(u("关闭"), p);
    close->setObjectName(QStringLiteral("Command4_1"));
    // At 96 dpi the buttons are 93 by 25 pixels. With no layout on the panel, their size has to be
    // set here.
    for (QPushButton *b : {print, close})
        b->setFixedSize(platform::TwipsToPixelsX(1395), platform::TwipsToPixelsY(375));
    QObject::connect(print, &QPushButton::clicked, this, [this] {
        // Until printPreview() has made the browser there is no page to print, so the click does
        // nothing.
        if (m_preview)
            guarded([&] { deskActions().打印页面(*this); });
    });
    QObject::connect(close, &QPushButton::clicked, this, [this] { showPrintPreview(false); });
}

// Creates the browser on the first call and returns the same one afterwards; the panel owns it.
// buildPrintPreview must have run, since the lookup of Picture38 would otherwise give a null
// parent.
platform::WebBodyView *frmXZTavrin::printPreview()
{
    if (!m_preview) {
        QWidget *p = m_panels[QStringLiteral("Picture38")];
        m_preview = new platform::WebBodyView(p);
        m_preview->move(0, 0);
        // Must come after m_preview is set, because the layout routine places the browser through
        // that member.
        layoutPrintPreview();
        m_preview->show(); // made inside a panel already shown
    }
    return m_preview;
}

// Switches the panel alone and does not create the browser; a caller that wants a page in it gets
// the browser from printPreview().
void frmXZTavrin::showPrintPreview(bool show)
{
    if (show)
        showPanel(m_panels[QStringLiteral("Picture38")]);
    else
        hidePanel(m_panels[QStringLiteral("Picture38")]);
}

} // namespace documents::desk
