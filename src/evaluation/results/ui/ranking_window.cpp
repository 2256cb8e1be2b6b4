/*
 * Ranks the sheets of one round and shows them as a list and as two bar charts, the first ten and
 * the last ten. Choosing a scheme loads its rounds and full marks; choosing a round ranks its
 * sheets, fills the grid and draws both charts at once. The charts lie on top of each other, and
 * two buttons switch between them without reading again. Saving takes the sheet ids from a hidden
 * grid column, so it stores the order on show. m_rounds has to match the entries of Combo2,
 * because the box's index is used to look up the round.
 */
#include "ranking_window.h"

#include "common/digits.h"
#include "common/frmtoexcel.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace evaluation::results::gui {

namespace {

int X(int twips) { return platform::TwipsToPixelsX(twips); }
int Y(int twips) { return platform::TwipsToPixelsY(twips); }

// A bar's picture: edges in the full colour, the middle pale, painted once.
QPixmap BarPicture(int widthTwips, int heightTwips, bool blue)
{
    QPixmap pm(X(widthTwips), Y(heightTwips));
    const double w = pm.width();
    // The pixel width cancels out, so the middle shade depends on the width in twips: 690 gives
    // 127.5 × 690 / 490, about 180, and 510 gives 127.5 × 510 / 310, about 210. The upper bound of
    // 255 below keeps narrower bars within the colour range, and the lower bound of 1 keeps the
    // divisor above zero.
    const int mid = int(std::lround(w / 2 * 255 / std::max(1.0, w - w * 200 / widthTwips)));
    const QColor edge = blue ? QColor(0, 0, 255) : QColor(0, 0, 0);
    const QColor middle = blue ? QColor(std::min(mid, 255), std::min(mid, 255), 255)
                               : QColor(std::min(mid, 255), std::min(mid, 255), std::min(mid, 255));
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, edge);
    g.setColorAt(0.5, middle);
    g.setColorAt(1, edge);
    QPainter p(&pm);
    p.fillRect(pm.rect(), g);
    return pm;
}

// Read with fromUtf8, so these literals have to be compiled as UTF-8. The array has one word for
// each of the ten bars.
const char *const RankWords[10] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// The top chart's geometry in twips.
constexpr int ChartWidth = 9345, ChartHeight = 4875;
// A bar of full height reaches from 2500 - 1920 - 30 = 550 down to 2470, 30 twips clear of the
// baseline. Slots of 840 for bars of 690 leave 150 between neighbours. The heights 1920 and 1260
// are also written out in Combo1_Click's scales and have to change together with them.
constexpr int TopBaseline = 2500, TopBarWidth = 690, TopBarHeight = 1920, TopSlot = 840, TopFirst = 600;
// Narrower slots than in the top chart: the last bar ends at 500 + 9 × 630 + 510 = 6680, which
// leaves the right side of the panel free for the three figures of Label11.
constexpr int BottomBaseline = 1900, BottomBarWidth = 510, BottomBarHeight = 1260, BottomSlot = 630, BottomFirst = 500;

} // namespace

frm考评结果排序::frm考评结果排序(QWidget *parent) : ResultWindow(parent)
{
    setObjectName(RankingScreen);
    setWindowTitle(QStringLiteral("考评结果排序"));
    resize(1000, 640);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);

    auto *strip = new QFrame(this);
    strip->setFrameShape(QFrame::StyledPanel);
    auto *top = new QHBoxLayout(strip);
    top->addWidget(new QLabel(QStringLiteral("考评体系"), strip));
    Combo1 = new QComboBox(strip);
    Combo1->setMinimumWidth(X(3000));
    top->addWidget(Combo1);
    top->addWidget(new QLabel(QStringLiteral("考评日期"), strip));
    Combo2 = new QComboBox(strip);
    Combo2->setMinimumWidth(X(3300));
    // A round's entry (its dates and name) shows whole.
    Combo2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Stays disabled until Combo1_Click has found rounds for the chosen scheme.
    Combo2->setEnabled(false);
    top->addWidget(Combo2);
    Command1 = new QPushButton(QStringLiteral("排序结果保存"), strip);
    Command2 = new QPushButton(QStringLiteral("导出到Excel中"), strip);
    top->addWidget(Command1);
    top->addWidget(Command2);
    top->addStretch();
    outer->addWidget(strip);

    auto *body = new QHBoxLayout;
    Picture1 = new QWidget(this);
    Picture1->setAutoFillBackground(true);
    QPalette lavender = Picture1->palette();
    lavender.setColor(QPalette::Window, QColor(230, 230, 250));
    Picture1->setPalette(lavender);
    // The chart side has a fixed width, so a wider window gives its extra room to the grid, which
    // fitNameColumn then passes on to the name column.
    Picture1->setFixedWidth(X(ChartWidth + 120));
    auto *stats = new QVBoxLayout(Picture1);
    Label5 = new QLabel(QStringLiteral("考评结果排序"), Picture1);
    QFont title = Label5->font();
    title.setPointSize(14);
    title.setBold(true);
    Label5->setFont(title);
    Label5->setAlignment(Qt::AlignCenter);
    stats->addWidget(Label5);
    auto *figures = new QGridLayout;
    Label3[0] = new QLabel(QStringLiteral("考评满分："), Picture1);
    // The full marks take the whole first row. Label3[1] to Label3[3] stand in red beside
    // Label6[0] to Label6[2], while Label6[3], the count, has a row to itself.
    figures->addWidget(Label3[0], 0, 0, 1, 2);
    const QStringList overall = {QStringLiteral("平均分："), QStringLiteral("最高分："), QStringLiteral("最低分："),
                                 QStringLiteral("参加考评对象数：")};
    for (int i = 0; i < 4; ++i) {
        Label6[i] = new QLabel(overall[i], Picture1);
        figures->addWidget(Label6[i], 1 + i, 0);
    }
    for (int i = 1; i < 4; ++i) {
        Label3[i] = new QLabel(Picture1);
        Label3[i]->setStyleSheet(QStringLiteral("color: red;"));
        figures->addWidget(Label3[i], i, 1);
    }
    stats->addLayout(figures);
    stats->addStretch();
    stats->addWidget(new QLabel(QStringLiteral("前十名考评对象"), Picture1));

    auto *charts = new QWidget(Picture1);
    charts->setFixedSize(X(ChartWidth), Y(ChartHeight));
    // Both panels fill the same rectangle, so just one may be visible at a time; each switch shows
    // and raises one and hides the other.
    Picture5 = new QWidget(charts);
    Picture4 = new QWidget(charts);
    for (QWidget *panel : {Picture5, Picture4}) {
        panel->setGeometry(0, 0, X(ChartWidth), Y(ChartHeight));
        panel->setAutoFillBackground(true);
        panel->setPalette(lavender);
    }
    Picture4->setStyleSheet(QStringLiteral("background: rgb(230, 230, 250);"));

    // Top chart: bars painted once.
    const QPixmap topBar = BarPicture(TopBarWidth, TopBarHeight, true);
    for (int i = 0; i < 10; ++i) {
        Picture2[i] = new QLabel(Picture5);
        Picture2[i]->setPixmap(topBar);
        Picture2[i]->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        // The x and width set here are final, as placeBar changes only the top and height. The
        // last bar starts at 600 + 9 × 840 = 8160 and ends at 8850, inside the chart's 9345.
        Picture2[i]->setGeometry(X(TopFirst + i * TopSlot), Y(TopBaseline - TopBarHeight - 30), X(TopBarWidth), Y(TopBarHeight));
        Label4[i] = new QLabel(QStringLiteral("第%1名").arg(QString::fromUtf8(RankWords[i])), Picture5);
        Label4[i]->setGeometry(X(TopFirst + i * TopSlot - 60), Y(TopBaseline + 40), X(TopSlot), Y(260));
        Label4[i]->setAlignment(Qt::AlignCenter);
        Label2[i] = new QLabel(Picture5);
        // Names run in two columns, left then right: the first at x 300, the second at 4800, the
        // third back at 300 and 300 twips lower. Ten names need five rows.
        Label2[i]->setGeometry(X(300 + (i % 2) * 4500), Y(TopBaseline + 360 + (i / 2) * 300), X(4400), Y(280));
        // Gets no place yet, because the score sits on top of its bar and placeBar works that out
        // from the bar's height.
        Label7[i] = new QLabel(Picture5);
        Label7[i]->setAlignment(Qt::AlignCenter);
    }
    // The axis: a thin upright line standing on the baseline's left end,
    // drawn as thin as the baseline so that it never reads as a bar.
    Line2 = new QFrame(Picture5);
    Line2->setFrameShape(QFrame::HLine);
    Line2->setGeometry(X(TopFirst - 250), Y(TopBaseline), X(10 * TopSlot + 200), 2);
    // The eleventh entry is the axis and not a bar. ClearLabel and showBars stop at index 9, so it
    // is neither moved nor hidden with the bars.
    Picture2[10] = new QLabel(Picture5);
    Picture2[10]->setStyleSheet(QStringLiteral("background: blue;"));
    Picture2[10]->setGeometry(Line2->x(), Y(TopBaseline - TopBarHeight - 30), Line2->height(),
                              Line2->y() - Y(TopBaseline - TopBarHeight - 30));
    Command3 = new QPushButton(QStringLiteral("后10名"), Picture5);
    Command3->setGeometry(X(ChartWidth - 1200), Y(60), X(1100), Y(360));
    // Enabled by Combo2_Click only when the ranked round has figures for the last ten.
    Command3->setEnabled(false);

    // Bottom chart.
    const QPixmap bottomBar = BarPicture(BottomBarWidth, BottomBarHeight, false);
    for (int i = 0; i < 10; ++i) {
        // Built like the top chart, with its own measures and the dark picture; Picture3[10] is
        // again the axis.
        Picture3[i] = new QLabel(Picture4);
        Picture3[i]->setPixmap(bottomBar);
        Picture3[i]->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        Picture3[i]->setGeometry(X(BottomFirst + i * BottomSlot), Y(BottomBaseline - BottomBarHeight - 30), X(BottomBarWidth),
                                 Y(BottomBarHeight));
        Label8[i] = new QLabel(QStringLiteral("后%1").arg(i + 1), Picture4);
        Label8[i]->setGeometry(X(BottomFirst + i * BottomSlot - 40), Y(BottomBaseline + 40), X(BottomSlot), Y(260));
        Label8[i]->setAlignment(Qt::AlignCenter);
        Label9[i] = new QLabel(Picture4);
        Label9[i]->setStyleSheet(QStringLiteral("background: rgb(0, 0, 64); color: rgb(255, 255, 192);"));
        Label9[i]->setGeometry(X(300 + (i % 2) * 4500), Y(BottomBaseline + 360 + (i / 2) * 300), X(4400), Y(280));
        Label10[i] = new QLabel(Picture4);
        Label10[i]->setAlignment(Qt::AlignCenter);
    }
    Line1 = new QFrame(Picture4);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setGeometry(X(BottomFirst - 250), Y(BottomBaseline), X(10 * BottomSlot + 200), 2);
    Picture3[10] = new QLabel(Picture4);
    Picture3[10]->setStyleSheet(QStringLiteral("background: black;"));
    Picture3[10]->setGeometry(Line1->x(), Y(BottomBaseline - BottomBarHeight - 30), Line1->height(),
                              Line1->y() - Y(BottomBaseline - BottomBarHeight - 30));
    for (int i = 0; i < 3; ++i) {
        Label11[i] = new QLabel(Picture4);
        // Below the 前10名 button, above the bars' baseline.
        Label11[i]->setGeometry(X(BottomFirst + 10 * BottomSlot + 100), Y(540 + i * 360), X(2500), Y(300));
    }
    Command4 = new QPushButton(QStringLiteral("前10名"), Picture4);
    Command4->setGeometry(X(ChartWidth - 1200), Y(60), X(1100), Y(360));
    Picture4->hide();
    stats->addWidget(charts);
    body->addWidget(Picture1);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("排序列表"), this));
    MSFlexGrid1 = new platform::FlexGrid(this);
    MSFlexGrid1->setCols(5);
    MSFlexGrid1->setFormatString(QStringLiteral("^序   |<考评对象                         |>考评分值|^考评等级   |"));
    MSFlexGrid1->setRows(1);
    // Column 4 has no width: it carries the sheet ids that Command1_Click saves, out of the user's
    // sight. The format string names only the four visible columns.
    MSFlexGrid1->setColWidth(4, 0);
    MSFlexGrid1->setSelectionModeFlex(platform::FlexGrid::flexSelectionByRow);
    for (int c = 0; c < 5; ++c)
        MSFlexGrid1->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    right->addWidget(MSFlexGrid1, 1);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);
    StatusBar1 = new QStatusBar(this);
    outer->addWidget(StatusBar1);

    // Loading: the scheme list, then the labels cleared; a window that could
    // not read its schemes closes.
    ui::LoadWindow(this, [this] { FillSchemeCombo(Combo1, AllSchemes(db::main())); });
    ClearLabel();

    // The activated signal comes only from a choice by the user, so refilling Combo2 in code does
    // not start a ranking. It also comes when the same entry is chosen again, which reads the
    // round afresh.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo1_Click(); });
    connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

// 0 stands for no scheme chosen.
qint64 frm考评结果排序::schemeId() const { return Combo1->currentIndex() < 0 ? 0 : Combo1->currentData().toLongLong(); }

// The resize call in the constructor comes before the grid exists, but Qt holds back the resize
// event of a hidden window until it is shown, so the grid is there when this runs.
void frm考评结果排序::resizeEvent(QResizeEvent *e)
{
    ResultWindow::resizeEvent(e);
    fitNameColumn();
}

// Called after each resize and after each filling of the grid. With 9000 twips of view and 3000
// taken by the other columns, the name gets 9000 - 3000 - 390 = 5610. When nothing is left over,
// the column keeps the width it had.
void frm考评结果排序::fitNameColumn()
{
    // The name column takes what the others leave.
    const int rest = platform::PixelsToTwipsX(MSFlexGrid1->viewport()->width()) - MSFlexGrid1->ColWidth(0)
                     - MSFlexGrid1->ColWidth(2) - MSFlexGrid1->ColWidth(3) - 390;
    if (rest > 0)
        MSFlexGrid1->setColWidth(1, rest);
}

double frm考评结果排序::获取满分值(qint64 item) { return ItemTopScore(db::main(), item); }

// Hides what belongs to single bars in both charts; the axes, baselines and place captions stay.
// Names are also emptied, whereas scores are only hidden, since showBars sets their text before
// showing them again.
void frm考评结果排序::ClearLabel()
{
    for (int i = 0; i < 10; ++i) {
        Label7[i]->hide();
        Label10[i]->hide();
        Label2[i]->hide();
        Label2[i]->clear();
        Label9[i]->hide();
        Label9[i]->clear();
        Picture2[i]->hide();
        Picture3[i]->hide();
    }
}

// The rounds and the box are refilled together, in that order, so that Combo2_Click can use the
// box's index on m_rounds. Bars are not drawn here; they wait for a round.
void frm考评结果排序::Combo1_Click()
{
    if (Combo1->currentIndex() < 0)
        return;
    Guarded([&] {
        m_rounds = SchemeRounds(db::main(), schemeId());
        FillRoundCombo(Combo2, m_rounds);
        Combo2->setEnabled(Combo2->count() > 0);
        m_fullMarks = SchemeFullMarks(db::main(), schemeId());
        // Without full marks the divisions below would divide by zero, so the scales assume 100
        // marks: 19.2 twips a mark above and 12.6 below.
        if (m_fullMarks == 0) {
            TopScale = 1920.0f / 100;
            BottomScale = 1260.0f / 100;
            return;
        }
        Label3[0]->setText(QStringLiteral("考评满分分值：") + TwoDecimals(m_fullMarks));
        // Twips per mark: full marks of 60 give 1920 / 60 = 32 for the top chart and 1260 / 60 =
        // 21 for the bottom one.
        TopScale = float(1920 / m_fullMarks);
        BottomScale = float(1260 / m_fullMarks);
        ClearLabel();
    });
}

// Sets a bar on the baseline and its score above it. For height 960 on baseline 2500 the top is
// 2500 - 960 - 30 = 1510. The bar keeps its x and width, and the score is 100 twips wider on
// either side so that a longer number stays centred.
void frm考评结果排序::placeBar(QLabel *bar, QLabel *score, int height, int baseline, int scoreGap)
{
    const QRect g = bar->geometry();
    const int top = Y(baseline - height - 30);
    bar->setGeometry(g.x(), top, g.width(), Y(height));
    // adjustSize has to come first: the score's height, needed to place it above the bar, depends
    // on the text and font.
    score->adjustSize();
    score->setGeometry(g.x() - X(100), top - score->height() - Y(scoreGap), g.width() + X(200), score->height());
    // A height of zero hides the bar but still shows the score, just above the baseline.
    bar->setVisible(height > 0);
    score->show();
}

// Fills the ten places of one chart. With seven entries, places 0 to 6 are drawn and 7 to 9 are
// hidden, so nothing of a longer round stays behind; entries beyond the tenth are ignored. The
// score's text is set before placeBar, which measures it.
void frm考评结果排序::showBars(const QList<Bar> &shown, QLabel *const names[10], QLabel *const scores[10],
                               QLabel *const bars[11], int baseline, int scoreGap)
{
    for (int i = 0; i < 10; ++i) {
        if (i < shown.size()) {
            names[i]->setText(shown[i].name);
            names[i]->show();
            scores[i]->setText(shown[i].score);
            placeBar(bars[i], scores[i], shown[i].height, baseline, scoreGap);
        } else {
            scores[i]->hide();
            names[i]->hide();
            names[i]->clear();
            bars[i]->hide();
        }
    }
}

void frm考评结果排序::Combo2_Click()
{
    const int index = Combo2->currentIndex();
    if (index < 0 || index >= m_rounds.size())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Guarded([&] {
        const QList<RankedSheet> list = RankRound(db::main(), schemeId(), m_rounds[index]);
        // Every new ranking starts on the top chart with the switch disabled, until the figures
        // below allow the last ten.
        Command3->setEnabled(false);
        Picture5->show();
        Picture5->raise();
        Picture4->hide();
        platform::FlexGridRows rows(5);
        rows.reserve(int(list.size()));
        // Room for the longest qint64, which has 20 characters with its minus sign.
        char16_t digits[24];
        for (int r = 0; r < list.size(); ++r) {
            rows.addRow();
            rows.setText(0, common::WholeNumberText(r + 1, digits));
            rows.setText(1, list[r].object);
            rows.setText(2, list[r].scoreText);
            rows.setText(3, list[r].grade);
            // The id goes into the hidden column, in the same row as its rank, so saving needs no
            // second lookup.
            rows.setText(4, common::WholeNumberText(list[r].id, digits));
        }
        MSFlexGrid1->Fill(std::move(rows));
        fitNameColumn();
        // Each chart's labels: those of a bar shown, every other one hidden
        // (names cleared) as ClearLabel leaves them.
        const RankingFigures f = ComputeRankingFigures(list, m_fullMarks);
        showBars(f.top, Label2, Label7, Picture2, TopBaseline, 30);
        showBars(f.bottom, Label9, Label10, Picture3, BottomBaseline, 0);
        // Leaves only the lambda, so the wait cursor is still restored below. The switch stays
        // disabled.
        if (list.isEmpty())
            return;
        Command3->setEnabled(f.bottomEnabled);
        Label3[1]->setText(f.bestAverage);
        Label3[2]->setText(f.bestHighest);
        Label3[3]->setText(f.bestLowest);
        Label6[0]->setText(f.average);
        Label6[1]->setText(f.highest);
        Label6[2]->setText(f.lowest);
        Label6[3]->setText(f.count);
        // These figures lie on the bottom panel, which the user can reach only when the switch is
        // enabled.
        if (f.bottomEnabled) {
            Label11[0]->setText(f.worstAverage);
            Label11[1]->setText(f.worstHighest);
            Label11[2]->setText(f.worstLowest);
        }
    });
    QApplication::restoreOverrideCursor();
}

void frm考评结果排序::Command1_Click()
{
    if (MSFlexGrid1->Rows() <= 1)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<qint64> ids;
    // Ids are gathered in row order, the sheet listed as 1 first, and row 0 is skipped as the
    // heading. They come from the grid and not from the boxes, so the ranks stored are those of
    // the list on show.
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r)
        ids.append(MSFlexGrid1->TextMatrix(r, 4).toLongLong());
    Guarded([&] { StoreRanks(db::main(), ids); });
    QApplication::restoreOverrideCursor();
}

void frm考评结果排序::Command2_Click()
{
    frmToExcel::Show(*MSFlexGrid1, QStringLiteral("排序表"),
                     Combo1->currentText() + QLatin1Char(' ') + Combo2->currentText() + QStringLiteral("考评排序表"));
}

// Combo2_Click has already drawn both charts, so switching only changes which panel is visible.
void frm考评结果排序::Command3_Click()
{
    Picture4->show();
    Picture4->raise();
    Picture5->hide();
}

void frm考评结果排序::Command4_Click()
{
    Picture5->show();
    Picture5->raise();
    Picture4->hide();
}

void RegisterRanking()
{
    // Only the way to make the window is stored here, under the same name the window takes as its
    // object name.
    platform::ScreenInfo info;
    info.create = [] { return new frm考评结果排序; };
    info.hourglass = true;
    platform::ScreenRegistry::instance().add(RankingScreen, info);
}

} // namespace evaluation::results::gui
