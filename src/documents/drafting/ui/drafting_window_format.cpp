// The body panels of the drafting window: the rich-text body with its
// formatting bar, font dialog and paragraph panel, the web body with its
// table-row toolbar, and the page widths of both.
#include "drafting_window.h"

#include "documents/drafting/drafting_format.h"
#include "documents/paths/ui/format_bar.h"

#include "platform/panels.h"
#include "platform/richtextbox.h"
#include "platform/twips.h"
#include "platform/ui.h"
#include "platform/web/webbodyview.h"
#include "richtext/rtf2html.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace documents::drafting::gui {

namespace {

// A panel area that lays its children out by hand when it is resized.
class PageArea : public QWidget {
public:
    explicit PageArea(QWidget *parent) : QWidget(parent) {}
    // Stays empty until the window assigns it, so a resize that arrives earlier changes nothing
    // but the widget's own size.
    std::function<void()> onResize;
protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        if (onResize)
            onResize();
    }
};

// A protected selection takes no format change; one that mixes protected
// and free text counts as protected.
bool selectionProtected(const platform::RichTextBox *box)
{
    // The length is tested first, so a bare caret gives false. A mixed selection has no single
    // protection value, and value_or(true) turns that missing value into "protected".
    return box->SelLength() > 0 && box->SelProtected().value_or(true);
}

// Horizontal conversions only; heights go through the Y functions of the platform directly. A twip
// is 1/1440 inch, so at 96 dpi one pixel is 15 twips.
int tw(int pixels) { return platform::PixelsToTwipsX(pixels); }
int px(int twips) { return platform::TwipsToPixelsX(twips); }

} // namespace

// ---- Building the panels -----------------------------------------------------------------

void frmXZ文件草稿箱New::buildBodyPanels(QWidget *right, QVBoxLayout *rl)
{
    // Rich-text body: formatting bar over the page area.
    Picture6 = new QFrame(right);
    auto *p6 = new QVBoxLayout(Picture6);
    p6->setContentsMargins(0, 0, 0, 0);
    p6->setSpacing(2);
    auto *fmt = new QHBoxLayout;
    const char *toggles[] = {"B", "I", "U", "上标", "下标"};
    // The index fixes the meaning of each box: the switch below and 字体设置 both count on 0 to 2
    // being bold, italic and underline. Reordering the labels means changing both.
    for (int i = 0; i < 5; ++i) {
        Check3[i] = new QCheckBox(QString::fromUtf8(toggles[i]), Picture6);
        fmt->addWidget(Check3[i]);
        // clicked fires for the user's clicks but not for setChecked, so code that sets these
        // boxes to show a format does not run this handler. Text3 does not exist yet at this
        // point; it is looked up when the click comes.
        connect(Check3[i], &QCheckBox::clicked, this, [this, i](bool on) {
            if (selectionProtected(Text3))
                return;
            switch (i) {
            case 0: Text3->setSelBold(on); break;
            case 1: Text3->setSelItalic(on); break;
            case 2: Text3->setSelUnderline(on); break;
            // The character offset is a single value, so raised and lowered text exclude each
            // other. Ticking one box clears its partner without signals and sets +60 or -60;
            // unticking goes back to the baseline, 0.
            case 3: { QSignalBlocker b(Check3[4]); Check3[4]->setChecked(false); Text3->setSelCharOffset(on ? 60 : 0); break; }
            case 4: { QSignalBlocker b(Check3[3]); Check3[3]->setChecked(false); Text3->setSelCharOffset(on ? -60 : 0); break; }
            }
            // The click took the keyboard focus away from the text; giving it back lets typing go
            // on with the new format.
            Text3->setFocus();
        });
    }
    // Colour, palette, font boxes and alignment: the shared formatting bar.
    // Text3 is made below; the bar is put in front of the toggles then.
    Command9 = new QPushButton(QStringLiteral("…"), Picture6);
    Command9->setToolTip(QStringLiteral("字体"));
    Command9->setMaximumWidth(28);
    connect(Command9, &QPushButton::clicked, this, [this] { 字体设置(); });
    Command13 = new QPushButton(QStringLiteral("格式调整"), Picture6);
    connect(Command13, &QPushButton::clicked, this, [this] { 格式调整(); });
    fmt->addWidget(Command13);
    fmt->addStretch();
    p6->addLayout(fmt);

    // The area has no layout manager: 正文布局 sets the position and size of the text box and the
    // scroll bar, so a child added here must be placed there too.
    auto *rtfArea = new PageArea(Picture6);
    rtfPageArea = rtfArea;
    Text3 = new platform::RichTextBox(rtfArea);
    HScroll1 = new QScrollBar(Qt::Horizontal, rtfArea);
    HScroll1->hide();
    // Scrolling slides the whole text box sideways under the area's edge. At value 0 its left edge
    // stands at the margin; each step of the bar moves it one pixel to the left.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { Text3->move(px(RtfMarginTwips) - v, Text3->y()); });
    // Assigned only once Text3 and HScroll1 exist, since the layout uses them. It also reads
    // Option2, which is built further down, so no layout may run before those buttons are made.
    rtfArea->onResize = [this] { 正文布局(); };
    p6->addWidget(rtfArea, 1);
    // The bar works on Text3 and the toggles, so both must exist first. The members assigned below
    // are second names for the bar's own controls, not new widgets; 字体设置 reads and writes the font
    // name and size through Text8 and Text9.
    formatBar = new documents::paths::gui::FormatBar(Text3, Check3, Picture6);
    Text8 = formatBar->Text8;
    Text9 = formatBar->Text9;
    Label20 = formatBar->Label20;
    Picture5 = formatBar->Picture5;
    Option1 = formatBar->Option1;
    // Inserting at 0, 1 and 2 pushes the earlier widgets to the right, which leaves the row as
    // label, bar, font button, five toggles and paragraph button.
    fmt->insertWidget(0, new QLabel(QStringLiteral("字体"), Picture6));
    fmt->insertWidget(1, formatBar);
    fmt->insertWidget(2, Command9);

    // The paragraph panel.
    // The paragraph panel stands over the body, on the window so that a
    // short body panel does not clip it.
    Picture7 = new QFrame(this);
    Picture7->setFrameShape(QFrame::Panel);
    Picture7->setFrameShadow(QFrame::Raised);
    // A child widget does not paint its own background by default, and the body text would show
    // through the panel.
    Picture7->setAutoFillBackground(true);
    auto *p7 = new QGridLayout(Picture7);
    p7->addWidget(new QLabel(QStringLiteral("页面宽度"), Picture7), 0, 0);
    const char *widths[] = {"不控制", "A4纵向", "A4横向"};
    for (int i = 0; i < 3; ++i) {
        Option2[i] = new QRadioButton(QString::fromUtf8(widths[i]), Picture7);
        p7->addWidget(Option2[i], 0, 1 + i);
        // The page width takes effect at the click, while the margins and the first-line indent
        // wait for 段落确定.
        connect(Option2[i], &QRadioButton::clicked, this, [this] { 正文布局(); });
    }
    // setChecked does not emit clicked, so no layout is started while the panel is still being
    // built.
    Option2[0]->setChecked(true);
    const char *margins[] = {"左边距", "右边距"};
    // The handler depends on these numbers: box 0 is the left margin and 1 the right, index 0
    // steps up and 1 steps down. The same box number picks the grid row, 1 + box.
    for (int box = 0; box < 2; ++box) {
        p7->addWidget(new QLabel(QString::fromUtf8(margins[box]), Picture7), 1 + box, 0);
        Text10[box] = new QLineEdit(QStringLiteral("0字符"), Picture7);
        Text10[box]->setMaximumWidth(70);
        p7->addWidget(Text10[box], 1 + box, 1);
        auto &buttons = box == 0 ? Command11 : Command12;
        for (int index = 0; index < 2; ++index) {
            buttons[index] = new QPushButton(index == 0 ? QStringLiteral("＋") : QStringLiteral("－"), Picture7);
            buttons[index]->setMaximumWidth(32);
            p7->addWidget(buttons[index], 1 + box, 2 + index);
            connect(buttons[index], &QPushButton::clicked, this, [this, box, index] { 调整边距(box, index); });
        }
    }
    Check4 = new QCheckBox(QStringLiteral("首行缩进（2字符）"), Picture7);
    // A greyed box (a one-character indent) becomes ticked when clicked.
    connect(Check4, &QCheckBox::clicked, this, [this] {
        // The third state exists only to show what 格式调整 found in the text. Dropping it at the
        // first click leaves later clicks to switch between ticked and cleared. setCheckState does
        // not emit clicked, so the handler does not call itself.
        if (Check4->isTristate()) {
            Check4->setTristate(false);
            Check4->setCheckState(Qt::Checked);
        }
    });
    p7->addWidget(Check4, 3, 0, 1, 4);
    Command14 = new QPushButton(QStringLiteral("确定"), Picture7);
    Command15 = new QPushButton(QStringLiteral("取消"), Picture7);
    connect(Command14, &QPushButton::clicked, this, [this] { 段落确定(); });
    connect(Command15, &QPushButton::clicked, this, [this] { 段落取消(); });
    p7->addWidget(Command14, 4, 2);
    p7->addWidget(Command15, 4, 3);
    Picture7->adjustSize();
    Picture7->hide();
    Picture6->setMinimumHeight(kBodyMinimumHeight);
    rl->addWidget(Picture6, 1);

    // Web body: the page area and the right-hand toolbar.
    Picture9 = new QFrame(right);
    auto *p9 = new QHBoxLayout(Picture9);
    p9->setContentsMargins(0, 0, 0, 0);
    auto *webArea = new PageArea(Picture9);
    webPageArea = webArea;
    HScroll2 = new QScrollBar(Qt::Horizontal, webArea);
    HScroll2->hide();
    // Passing false keeps the page width already in force; a resize must not take a new one from
    // the radio buttons.
    webArea->onResize = [this] { 网页布局(false); };
    p9->addWidget(webArea, 1);
    Picture20 = new QWidget(Picture9);
    // The lower limit matters on ordinary screens: at 96 dpi 1365 twips are 91 pixels, so 96 is
    // used. At 120 dpi they are about 113 and the converted width wins.
    Picture20->setFixedWidth(std::max(px(1365), 96));
    auto *p20 = new QVBoxLayout(Picture20);
    p20->setContentsMargins(4, 4, 4, 4);
    Label13[2] = new QLabel(QStringLiteral("可插入行的表"), Picture20);
    Combo4 = new QComboBox(Picture20);
    Command2 = new QPushButton(QStringLiteral("插入一行"), Picture20);
    Command2->setEnabled(false);
    // activated comes from a choice by the user, so filling the list in code leaves the button
    // disabled. An index of -1 means that nothing is selected.
    connect(Combo4, &QComboBox::activated, this, [this] { Command2->setEnabled(Combo4->currentIndex() >= 0); });
    connect(Command2, &QPushButton::clicked, this, [this] { insertNamedRow(); });
    Label13[3] = new QLabel(QStringLiteral("模板显示按"), Picture20);
    // Landscape is added to the toolbar first but keeps index 1, which 网页布局 tests; the order on
    // screen is not the order of the array.
    Option4[1] = new QRadioButton(QStringLiteral("A4横向"), Picture20);
    Option4[0] = new QRadioButton(QStringLiteral("A4纵向"), Picture20);
    Option4[0]->setChecked(true);
    for (int i = 0; i < 2; ++i)
        connect(Option4[i], &QRadioButton::clicked, this, [this] { 网页布局(true); });
    for (QWidget *w : {static_cast<QWidget *>(Label13[2]), static_cast<QWidget *>(Combo4), static_cast<QWidget *>(Command2)})
        p20->addWidget(w);
    p20->addSpacing(16);
    for (QWidget *w : {static_cast<QWidget *>(Label13[3]), static_cast<QWidget *>(Option4[1]), static_cast<QWidget *>(Option4[0])})
        p20->addWidget(w);
    p20->addStretch();
    p9->addWidget(Picture20);
    Picture9->setMinimumHeight(kBodyMinimumHeight);
    rl->addWidget(Picture9, 1);
    // Both bodies sit in the same layout with equal stretch, so hiding one gives its space to the
    // other. The window starts with the rich-text body.
    Picture9->hide();
}

// ---- Page widths -------------------------------------------------------------------

void frmXZ文件草稿箱New::正文布局()
{
    // Can be called before the panels are built; there is nothing to lay out then.
    if (!rtfPageArea || !Text3)
        return;
    RtfPageWidth width = RtfPageWidth::Free;
    if (Option2[1]->isChecked())
        width = RtfPageWidth::A4Portrait;
    else if (Option2[2]->isChecked())
        width = RtfPageWidth::A4Landscape;
    // The page calculation works in twips on both axes, so the area's pixels are converted on the
    // way in and the results on the way out.
    const RtfPageLayout l = LayoutRtfPage(width, tw(rtfPageArea->width()), platform::PixelsToTwipsY(rtfPageArea->height()), 0);
    // An area that is too low could give a negative height, which is cut to 0 here.
    const int height = std::max(0, platform::TwipsToPixelsY(l.height));
    if (l.scroll) {
        // The range is set before the value is read for the geometry. Qt pulls the value into the
        // new range: a bar at 300 whose maximum drops to 200 goes to 200, and the text box is then
        // placed with that.
        HScroll1->setRange(0, px(l.scrollMax));
        HScroll1->setPageStep(rtfPageArea->width());
        HScroll1->setGeometry(0, height, rtfPageArea->width(), HScroll1->sizeHint().height());
        HScroll1->show();
        Text3->setGeometry(px(l.left) - HScroll1->value(), 0, px(l.width), height);
    } else {
        // The page fits again: the scroll bar goes and the page stands still.
        {
            // Without the blocker, setting the value would run the scroll handler and move the
            // text box to the scrolled page's margin just before it is placed here.
            QSignalBlocker b(HScroll1);
            HScroll1->setValue(0);
        }
        HScroll1->hide();
        Text3->setGeometry(px(l.left), 0, px(l.width), height);
    }
}

// Moves the page sideways only; its top edge belongs to 网页布局. The browser can be null, and then
// the bar moves nothing.
void frmXZ文件草稿箱New::HScroll2_Change()
{
    if (WebBrowser1)
        WebBrowser1->move(-HScroll2->value(), WebBrowser1->y());
}

void frmXZ文件草稿箱New::网页布局(bool pageWidthClicked)
{
    if (!webPageArea)
        return;
    // A click stores the chosen width in m_webPageTwips, where later resizes find it again. As
    // long as that member is not positive, the stored-page width applies, whatever the buttons
    // show.
    if (pageWidthClicked)
        m_webPageTwips = Option4[1]->isChecked() ? WebLandscapeWidthTwips : WebPortraitWidthTwips;
    const int pageWidth = m_webPageTwips > 0 ? m_webPageTwips : WebStoredWidthTwips;
    const int scrollHeight = HScroll2->sizeHint().height();
    const WebPageLayout l = LayoutWebPage(pageWidth, tw(webPageArea->width()), platform::PixelsToTwipsY(webPageArea->height()),
                                          platform::PixelsToTwipsY(scrollHeight));
    HScroll2->setGeometry(0, webPageArea->height() - scrollHeight, webPageArea->width(), scrollHeight);
    if (l.scroll) {
        HScroll2->setRange(0, px(l.scrollMax));
        HScroll2->setPageStep(webPageArea->width());
        HScroll2->show();
    } else {
        // The value goes back to 0 silently, as the browser gets its final position below in the
        // same pass.
        QSignalBlocker b(HScroll2);
        HScroll2->setValue(0);
        HScroll2->hide();
    }
    // Runs before the browser is tested, so the note follows the layout even while there is no
    // browser.
    placePageNote();
    if (WebBrowser1) {
        // A fixed width sets both the minimum and the maximum, so it must change before
        // setGeometry or the old limits would hold the page at its former width.
        WebBrowser1->setFixedWidth(px(pageWidth));
        WebBrowser1->setGeometry(px(l.left) - (l.scroll ? HScroll2->value() : 0), platform::TwipsToPixelsY(l.top), px(pageWidth),
                                 std::max(0, platform::TwipsToPixelsY(l.height)));
    }
}

// ---- The paragraph panel -------------------------------------------------------------

int frmXZ文件草稿箱New::characterWidthTwips(bool withStyle) const
{
    // Measures one full-width character in the selection's font. A selection with mixed fonts or
    // sizes has no single value and falls back to 宋体 and 10.5 points. At 96 dpi 10.5 points are 14
    // pixels, and a character that wide gives 14 * 1440 / 96 = 210 twips.
    QFont font(Text3->SelFontName().value_or(QStringLiteral("宋体")));
    font.setPointSizeF(Text3->SelFontSize().value_or(10.5));
    // 格式调整 measures without the style when it fills the panel, 段落确定 with it when it writes the
    // indents.
    if (withStyle) {
        font.setBold(Text3->SelBold().value_or(false));
        font.setItalic(Text3->SelItalic().value_or(false));
        font.setStrikeOut(Text3->SelStrikeThru().value_or(false));
        font.setUnderline(Text3->SelUnderline().value_or(false));
    }
    const double pixels = QFontMetricsF(font).horizontalAdvance(QStringLiteral("字"));
    return int(std::lround(pixels * 1440.0 / platform::logicalDpiX()));
}

void frmXZ文件草稿箱New::placeParagraphPanel()
{
    // Centred over the body panel, kept inside the window (and there as the
    // window is resized).
    const QPoint centre = Picture6->mapTo(this, QPoint(Picture6->width() / 2, Picture6->height() / 2));
    // std::clamp needs a lower bound no greater than the upper one, hence the inner max. With a
    // window 300 wide and a panel 400 wide the upper bound is 0, not -100, and the panel starts at
    // the left edge.
    const int x = std::clamp(centre.x() - Picture7->width() / 2, 0, std::max(0, width() - Picture7->width()));
    const int y = std::clamp(centre.y() - Picture7->height() / 2, 0, std::max(0, height() - Picture7->height()));
    platform::ShowPanelInside(Picture7, QPoint(x, y));
}

void frmXZ文件草稿箱New::格式调整()
{
    // The paragraph stores its indents in twips; dividing by this width turns them into the
    // character counts of the panel. The hanging indent decides the state of the first-line box.
    const int w = characterWidthTwips(false);
    Text10[0]->setText(QString::number(IndentInCharacters(Text3->SelIndent(), w)) + QStringLiteral("字符"));
    Text10[1]->setText(QString::number(IndentInCharacters(Text3->SelRightIndent(), w)) + QStringLiteral("字符"));
    switch (FirstLineState(IndentInCharacters(Text3->SelHangingIndent(), w))) {
    case FirstLineBox::Ticked: Check4->setTristate(false); Check4->setCheckState(Qt::Checked); break;
    case FirstLineBox::Greyed: Check4->setTristate(true); Check4->setCheckState(Qt::PartiallyChecked); break;
    case FirstLineBox::Cleared: Check4->setTristate(false); Check4->setCheckState(Qt::Unchecked); break;
    }
    // The size must be final before placing, because the centring reads the panel's width and
    // height.
    Picture7->adjustSize();
    placeParagraphPanel();
}

void frmXZ文件草稿箱New::调整边距(int box, int index)
{
    // Changes the text in the box only; the paragraph stays as it is until 段落确定.
    Text10[box]->setText(StepMarginText(Text10[box]->text(), index == 0));
}

void frmXZ文件草稿箱New::段落确定()
{
    // All three indents are written in multiples of this width. With 210 twips a ticked first-line
    // box gives -420: a negative hanging indent puts the first line two characters further in than
    // the rest. A margin for which IndentTwips returns no value leaves that indent unchanged.
    const int w = characterWidthTwips(true);
    if (const auto left = IndentTwips(MarginBoxNumber(Text10[0]->text()), w))
        Text3->setSelIndent(*left);
    if (const auto right = IndentTwips(MarginBoxNumber(Text10[1]->text()), w))
        Text3->setSelRightIndent(*right);
    // A greyed box counts as not ticked.
    Text3->setSelHangingIndent(Check4->checkState() == Qt::Checked ? -2 * w : 0);
    Picture7->hide();
}

void frmXZ文件草稿箱New::段落取消()
{
    // The boxes need no resetting, because 格式调整 fills them from the selection each time it opens
    // the panel.
    Picture7->hide();
}

// ---- Font dialog ---------------------------------------------------------------

void frmXZ文件草稿箱New::字体设置()
{
    if (selectionProtected(Text3))
        return;
    // The dialog starts from what the formatting bar shows, not from the selection; only bold,
    // italic and underline come from the text, and a mixed selection counts as off. A size that is
    // not a positive number leaves the default size of QFont.
    QFont initial(Text8->text());
    bool numeric = false;
    const double size = Text9->text().toDouble(&numeric);
    if (numeric && size > 0)
        initial.setPointSizeF(size);
    initial.setBold(Text3->SelBold().value_or(false));
    initial.setItalic(Text3->SelItalic().value_or(false));
    initial.setUnderline(Text3->SelUnderline().value_or(false));
    // Cancelling keeps the values the dialog was opened with.
    const QFont chosen = ui::dialogs().chooseFont(initial).value_or(initial);
    Text8->setText(chosen.family());
    if (chosen.pointSizeF() > 0)
        Text9->setText(QString::number(chosen.pointSizeF()));
    Text3->setSelFontName(Text8->text());
    // Read back from the box, not from the chosen font: a font without a point size reports -1,
    // and then the size already in the box is applied.
    const double newSize = Text9->text().toDouble(&numeric);
    if (numeric && newSize > 0)
        Text3->setSelFontSize(newSize);
    // Ticking the boxes in code does not run their click handlers, so the styles are also set on
    // the text itself below.
    Check3[0]->setChecked(chosen.bold());
    Check3[1]->setChecked(chosen.italic());
    Check3[2]->setChecked(chosen.underline());
    Text3->setSelBold(chosen.bold());
    Text3->setSelItalic(chosen.italic());
    Text3->setSelUnderline(chosen.underline());
}

// ---- Conversion and printing --------------------------------------------------------------

QString frmXZ文件草稿箱New::转换()
{
    // The result is kept in RtfHtml as well as returned, and each call replaces the one before.
    RtfHtml = richtext::ConvertRtfToHtml(Text3->TextRTF());
    return RtfHtml;
}

QPrinter &frmXZ文件草稿箱New::rtfPrinter()
{
    // Created at the first request and then reused, so settings made on it last from one print to
    // the next.
    if (!m_rtfPrinter)
        m_rtfPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_rtfPrinter;
}

} // namespace documents::drafting::gui
