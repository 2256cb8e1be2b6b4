/*
 * Shows the result of one evaluated object, chosen through three combos that narrow one another:
 * scheme, round, published sheet. A user's choice refills the next combo from the database, and
 * Command1_Click loads the chosen sheet's items, result fields and opinions into the two grids and
 * the three read-only boxes. m_rounds runs parallel to Combo3, whose index picks the round for the
 * sheet query, while Combo1 and Combo2 carry ids as item data. Activations after the first read
 * the schemes again. The print buttons take the grids as they were last filled.
 */
#include "single_result_window.h"

#include "common/gridprint.h"
#include "common/session.h"
#include "platform/elidedlabel.h"
#include "platform/flexgrid.h"
#include "platform/screens.h"
#include "platform/twips.h"
#include "platform/ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace evaluation::results::gui {

namespace {

constexpr int TwipsScaleMode = 1;

} // namespace

frm考评结果::frm考评结果(QWidget *parent) : ResultWindow(parent)
{
    setObjectName(SingleResultScreen);
    setWindowTitle(QStringLiteral("考评结果"));
    resize(1000, 640);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;

    Frame1 = new QGroupBox(this);
    auto *f1 = new QGridLayout(Frame1);
    Combo1 = new QComboBox(Frame1);
    Combo3 = new QComboBox(Frame1);
    Combo2 = new QComboBox(Frame1);
    Command1 = new QPushButton(QStringLiteral("察看"), Frame1);
    Command2 = new QPushButton(QStringLiteral("打印"), Frame1);
    // Two rows, each box as wide as its longest entry: a scheme's number and
    // name, a round's date and name, an evaluee's post and holder show whole.
    for (QComboBox *box : {Combo1, Combo3, Combo2})
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    f1->addWidget(new QLabel(QStringLiteral("选择考评体系"), Frame1), 0, 0);
    f1->addWidget(Combo1, 0, 1);
    f1->addWidget(new QLabel(QStringLiteral("选择考评日期"), Frame1), 0, 2);
    f1->addWidget(Combo3, 0, 3, 1, 2);
    f1->addWidget(new QLabel(QStringLiteral("选择考评对象"), Frame1), 1, 0);
    f1->addWidget(Combo2, 1, 1);
    f1->addWidget(Command1, 1, 3);
    f1->addWidget(Command2, 1, 4);
    f1->setColumnStretch(1, 2);
    f1->setColumnStretch(3, 1);
    f1->setColumnStretch(4, 1);
    left->addWidget(Frame1);

    left->addWidget(new QLabel(QStringLiteral("考评清单"), this));
    MS1 = new platform::FlexGrid(this);
    MS1->setCols(6);
    // The six captions match setCols(6) and the six texts Command1_Click writes per row; a column
    // added here needs a text there too.
    MS1->setFormatString(QStringLiteral("序  |<项目          |<考评标准                    |>数据    |>权重  |>考评分值  "));
    MS1->setRows(2);
    MS1->setWordWrap(true);
    left->addWidget(MS1, 1);

    Frame2 = new QGroupBox(this);
    auto *f2 = new QHBoxLayout(Frame2);
    const QStringList labels = {QStringLiteral("考评得分"), QStringLiteral("考评结果"), QStringLiteral("考评排序")};
    for (int i = 0; i < 3; ++i) {
        f2->addWidget(new QLabel(labels[i], Frame2));
        Text1[i] = new QLineEdit(Frame2);
        Text1[i]->setReadOnly(true);
        f2->addWidget(Text1[i]);
    }
    left->addWidget(Frame2);
    body->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("考评意见"), this));
    MSFlexGrid1 = new platform::FlexGrid(this);
    MSFlexGrid1->setCols(3);
    MSFlexGrid1->setFormatString(QStringLiteral("序  |<部门                |<考评意见                              "));
    MSFlexGrid1->setRows(2);
    MSFlexGrid1->setWordWrap(true);
    right->addWidget(MSFlexGrid1, 1);
    Command3 = new QPushButton(QStringLiteral("考评意见打印"), this);
    auto *h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(Command3);
    right->addLayout(h);
    body->addLayout(right, 2);
    outer->addLayout(body, 1);

    StatusBar1 = new QStatusBar(this);
    // The user's department and post as long as they are: cut with an
    // ellipsis, the whole on hover.
    for (const auto &[caption, name] : {std::pair{QStringLiteral("部门"), SessionDeptName},
                                         std::pair{QStringLiteral("岗位"), SessionPostName}}) {
        StatusBar1->addWidget(new QLabel(caption, StatusBar1));
        auto *panel = new QLabel(QLatin1Char(' ') + name, StatusBar1);
        StatusBar1->addWidget(panel);
        platform::ElideWhereCut(panel);
    }
    outer->addWidget(StatusBar1);
    for (int c = 0; c < MS1->Cols(); ++c)
        MS1->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);
    for (int c = 0; c < MSFlexGrid1->Cols(); ++c)
        MSFlexGrid1->setColAlignmentFixed(c, platform::FlexGrid::flexAlignCenterCenter);

    // activated fires on a choice by the user, not on setCurrentIndex or addItem, so refilling a
    // combo does not start the next refresh by itself.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int) { 考评日期刷新(); });
    connect(Combo3, qOverload<int>(&QComboBox::activated), this, [this](int) {
        // A later activation refills Combo1 with nothing chosen while Combo3 still holds its
        // rounds; without this test the sheet query would run with no scheme id.
        if (Combo1->currentIndex() >= 0)
            考评对象刷新();
    });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

void frm考评结果::onActivate()
{
    if (!m_loadStarted) {
        // The first activation is the window's loading: it opens also when
        // the schemes cannot be read, says so, and reads them again when the
        // user comes back to it.
        m_loadStarted = true;
        ui::LoadWindowStaysOpen(this, QStringLiteral("考评体系列表"), [this] {
            Combo1->clear();
            FillSchemeCombo(Combo1, SchemesInForce(db::main()));
        }, [](const std::exception &e) {
            ErrorBox(db::DescriptionOf(e));
        });
        // The loading above has just read the schemes, so the refresh below is left to later
        // activations.
        return;
    }
    考评体系刷新();
}

// Clears before the guarded read: when the query fails, the list stands empty beside the error box
// instead of offering the old schemes.
void frm考评结果::考评体系刷新()
{
    Combo1->clear();
    Guarded([&] { FillSchemeCombo(Combo1, SchemesInForce(db::main())); });
}

// Empties m_rounds together with Combo3 and fills both in the same order, so an index in one names
// the same round in the other. With no scheme chosen both stay empty.
void frm考评结果::考评日期刷新()
{
    Combo3->clear();
    m_rounds.clear();
    if (Combo1->currentIndex() < 0)
        return;
    Guarded([&] {
        m_rounds = DatedRounds(db::main(), Combo1->currentData().toLongLong());
        for (const DatedRound &r : m_rounds)
            Combo3->addItem(r.entryText());
    });
    // Stands outside the guarded part, so no round is preselected even when the filling stopped
    // half-way; the user has to choose one, which starts 考评对象刷新.
    Combo3->setCurrentIndex(-1);
}

void frm考评结果::考评对象刷新()
{
    Combo2->clear();
    const int i = Combo3->currentIndex();
    // The upper bound keeps m_rounds[i] valid should the box and the list differ in length.
    if (i < 0 || i >= m_rounds.size())
        return;
    Guarded([&] {
        // The entry shows the object's name and carries the sheet's id, which Command1_Click reads
        // back with currentData.
        for (const SheetEntry &s : PublishedSheets(db::main(), Combo1->currentData().toLongLong(), m_rounds[i]))
            Combo2->addItem(s.object, s.id);
    });
    Combo2->setCurrentIndex(-1);
}

// Loads items, result fields and opinions one after another within one Guarded. If a later read
// throws, the parts before it already show the new sheet and the error box names the cause.
void frm考评结果::Command1_Click()
{
    if (Combo2->currentIndex() < 0)
        return;
    const qint64 sheet = Combo2->currentData().toLongLong();
    Guarded([&] {
        // Read before the repainting is switched off, so a failing query leaves the grid as it was
        // and still drawing.
        const QList<ResultItem> items = ResultItems(db::main(), sheet);
        MS1->setRedraw(false);
        // One row more than the items, for the heading; a sheet without items leaves the heading
        // alone.
        MS1->setRows(1 + int(items.size()));
        const int lineHeight = LinesHeight(this, 1, QStringLiteral("分值"));
        for (int k = 0; k < items.size(); ++k) {
            const int r = k + 1;
            const ResultItem &i = items[k];
            const QStringList texts = {QString::number(r), i.name, i.description, i.scoreText, i.weightText,
                                       FourDecimals(i.weighted)};
            for (int c = 0; c < texts.size(); ++c) {
                MS1->setTextMatrix(r, c, texts[c]);
                GrowColumn(MS1, r, c, this);
                // GrowColumn has widened the column to the text, so the height follows from the
                // explicit line breaks. With a line height of 240 twips, three lines ask for 3 *
                // 240 + 60 = 780. The row only grows, so the tallest of its six cells decides.
                const int lines = int(texts[c].split(QStringLiteral("\r\n")).size());
                if (lines > 1 && lines * lineHeight + 60 > MS1->RowHeight(r))
                    MS1->setRowHeight(r, lines * lineHeight + 60);
            }
            MS1->setCellAlignment(r, 1, platform::FlexGrid::flexAlignLeftCenter);
            MS1->setCellAlignment(r, 2, platform::FlexGrid::flexAlignLeftCenter);
            // Greys rows 2, 4, 6 and so on, from column 1, leaving the number column in its own
            // colour.
            if (r % 2 == 0)
                for (int c = 1; c < 6; ++c)
                    MS1->setCellBackColor(r, c, QColor(224, 224, 224));
        }
        MS1->setRedraw(true);

        // Total, grade and rank come ready as texts from the stored sheet; nothing is summed from
        // the items shown above.
        const ResultFields f = SheetResult(db::main(), sheet);
        Text1[0]->setText(f.total);
        Text1[1]->setText(f.grade);
        Text1[2]->setText(f.rank);

        const QList<SheetOpinion> opinions = SheetOpinions(db::main(), sheet);
        MSFlexGrid1->setRedraw(false);
        MSFlexGrid1->setRows(1 + int(opinions.size()));
        const int opinionLine = LinesHeight(this, 1, QStringLiteral("职能部门名称"));
        for (int k = 0; k < opinions.size(); ++k) {
            const int r = k + 1;
            MSFlexGrid1->setTextMatrix(r, 0, QString::number(r));
            MSFlexGrid1->setTextMatrix(r, 1, opinions[k].deptNo + QLatin1Char(' ') + opinions[k].deptName);
            MSFlexGrid1->setTextMatrix(r, 2, opinions[k].text);
            GrowColumn(MSFlexGrid1, r, 1, this);
            // Column 2 is not widened to the opinions, so their wrapped lines are estimated. With
            // c = 3000 and a line of w = 7000, n takes 1 for the line, 7000 / 3000 = 2 and 1 for
            // the remainder, 4 in all, which leaves a line to spare. The test for c > 0 guards the
            // division.
            const int c = MSFlexGrid1->ColWidth(2);
            int n = 0;
            for (const QString &line : opinions[k].text.split(QStringLiteral("\r\n"))) {
                ++n;
                const int w = TextWidth(this, line) + 90;
                if (c > 0 && w > c)
                    n += w / c + (w % c != 0 ? 1 : 0);
            }
            if (n * opinionLine + 60 > MSFlexGrid1->RowHeight(r))
                MSFlexGrid1->setRowHeight(r, n * opinionLine + 60);
        }
        MSFlexGrid1->setRedraw(true);
    });
}

void frm考评结果::Command2_Click()
{
    Guarded([&] {
        // Prints the rows Command1_Click left in MS1 without querying the sheet again here; a
        // failure ends in the error box through Guarded.
        common::PrintGrid(*MS1, TwipsScaleMode, QStringLiteral("考评表"),
                          QStringLiteral("考评对象：") + Combo2->currentText() + QStringLiteral(" 考评日期：") + Combo3->currentText(), true, 0);
    });
}

void frm考评结果::Command3_Click()
{
    Guarded([&] {
        common::PrintGrid(*MSFlexGrid1, TwipsScaleMode, QStringLiteral("考评表意见"),
                          QStringLiteral("考评对象：") + Combo2->currentText() + QStringLiteral(" 考评日期：") + Combo3->currentText(), true, 0);
    });
}

void RegisterSingleResult()
{
    platform::ScreenInfo info;
    // The factory passes no parent. The registry key is the same string the constructor sets as
    // the object name.
    info.create = [] { return new frm考评结果; };
    info.hourglass = true;
    platform::ScreenRegistry::instance().add(SingleResultScreen, info);
}

} // namespace evaluation::results::gui
