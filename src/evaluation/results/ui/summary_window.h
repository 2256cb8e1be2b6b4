// The self-summary window frm考评小结输入 (caption "考评小结输入"): the sheets
// of the session post awaiting their summaries and those submitted, a sheet
// shown on a page with its summary items, edited in place by a growing
// editor; 保存 and 提交 act on the sheet open on the page while it is
// editable, a row's 提交 link on its row.
#pragma once

#include "results_ui.h"

#include "evaluation/results/summaries.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace platform { class FlexGrid; }

namespace evaluation::results::gui {

inline const QString SummaryScreen = QStringLiteral("frm考评小结输入");

class frm考评小结输入 : public ResultWindow {
public:
    explicit frm考评小结输入(QWidget *parent = nullptr);

    QWidget *Picture1[3] = {};  // top, left and bottom bars
    QWidget *Picture2[2] = {};  // the two tabs
    QLabel *Label1[14] = {};
    QWidget *Picture3 = nullptr; // 新考评小结
    platform::FlexGrid *MSFlexGrid1 = nullptr;
    QWidget *Picture6 = nullptr; // 已提交的考评小结
    platform::FlexGrid *MSFlexGrid3 = nullptr;
    QWidget *Picture4 = nullptr; // the sheet panel
    QWidget *Picture5 = nullptr; // the page
    platform::FlexGrid *MSFlexGrid2 = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    void 新小结刷新();
    void 已提交小结刷新();
    void 小结显示(qint64 sheet, bool editable);
    bool 保存();
    // Submits a sheet after the question; the open sheet is saved first
    // when it is the one submitted.
    void 提交(qint64 sheet);

    void Label1_Click(int index);
    void MSFlexGrid1_Click();
    void MSFlexGrid1_DblClick();
    void MSFlexGrid3_Click();
    void MSFlexGrid3_DblClick();
    void MSFlexGrid2_Click();
    void Text1_Change();

    // The sheet open on the page (0: none) and whether it is editable.
    qint64 openSheet() const { return m_openSheet; }
    bool editable() const { return m_editable; }
    // The link label under the mouse ("" when none).
    QString HoverLink;
    void hover(int index);
    void leaveLinks();

    // The opening size (the MDI area narrows it to what it holds).
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *e) override;

private:
    void fillList(platform::FlexGrid *grid, const QList<SummarySheet> &sheets, bool submitted);
    void setSaveSubmitEnabled(bool on);
    void fitNameColumn(platform::FlexGrid *grid);
    int neededHeight(const QString &text) const;
    int sheetColumnWidth() const;
    void fitSheetColumn();
    void placeEditor();
    qint64 m_openSheet = 0;
    bool m_editable = false;
    int m_lineHeight = 0;
    // The lists' columns as designed (both lists alike but for column 6).
    QList<int> m_listWidths;
};

void RegisterSummary();

} // namespace evaluation::results::gui
