// The cost-allocation window frm费用分摊 (menu item 费用分摊): the
// department's allocation sheets with their state texts and approval steps,
// and the sheet panel on which one sheet is entered, split over departments,
// saved, given its files, voided, copied and submitted as an expense claim.
//
// A thin shell over the allocation modules (src/expenses/allocation): every
// rule, number and write lives there; the window moves texts between its
// controls and those modules and shows the notices they return. Controls
// keep the names of the form's design (Option2(1) is Option2[1]).
#pragma once

#include "expenses/allocation/allocation_people.h"
#include "expenses/allocation/allocation_sheet.h"
#include "common/serverclock.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QWidget>
#include <array>

class QMdiSubWindow;

namespace platform {
class FlexGrid;
}

namespace expenses::allocation::gui {

inline const QString AllocationScreen = QStringLiteral("frm费用分摊");
// The general account picker, opened with the sheet's context.
inline const QString AccountPickerScreen = QStringLiteral("frm财务科目浏览");
inline const QString PickerMode = QStringLiteral("分摊单");

class frm费用分摊 : public QWidget {
public:
    explicit frm费用分摊(QWidget *parent = nullptr);
    ~frm费用分摊() override;

    // ---- Controls ------------------------------------------------------------------
    QCheckBox *Check1 = nullptr;          // 显示所有单据
    QLabel *Label1_0 = nullptr;           // list title
    platform::FlexGrid *MSFlexGrid5 = nullptr; // sheet list
    QTreeWidget *TreeView2 = nullptr;     // sheet tree (nothing fills it)
    QGroupBox *Frame6 = nullptr;          // 分摊单审批情况
    platform::FlexGrid *MSFlexGrid1 = nullptr; // approval steps
    QFrame *Picture1 = nullptr;           // toolbar
    QMap<int, QLabel *> Label11;          // 0 preparer, 1 claimant, 2–6 captions
    QComboBox *Combo3 = nullptr;          // claimants
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command7 = nullptr,
                *Command8 = nullptr, *Command10 = nullptr, *Command17 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    std::array<QLabel *, 9> Panels{};

    QFrame *Picture2 = nullptr;           // sheet panel
    QLabel *Image1 = nullptr;             // close picture
    QLabel *Label3 = nullptr, *Label5 = nullptr, *Label13 = nullptr, *Label8 = nullptr;
    QPushButton *Command4 = nullptr;      // calendar button
    QCalendarWidget *MonthView1 = nullptr;
    QComboBox *Combo1 = nullptr, *Combo2 = nullptr, *Combo4 = nullptr;
    std::array<QRadioButton *, 3> Option2{}, Option3{};
    QGroupBox *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr, *Frame5 = nullptr;
    QWidget *Picture5 = nullptr;          // payee fields
    QLineEdit *Text2 = nullptr, *Text3 = nullptr, *Text4 = nullptr, *Text5 = nullptr, *Text6 = nullptr,
              *Text7 = nullptr, *Text8 = nullptr, *Text9 = nullptr, *Text10 = nullptr, *Text11 = nullptr,
              *Text13 = nullptr, *Text14 = nullptr, *Text15 = nullptr, *Text16 = nullptr, *Text17 = nullptr,
              *Text18 = nullptr, *Text19 = nullptr, *Text20 = nullptr, *Text21 = nullptr, *Text22 = nullptr,
              *Text23 = nullptr, *Text24 = nullptr;
    QLineEdit *Text1 = nullptr;           // cell editor of the shares grid
    QPushButton *Command5 = nullptr, *Command6 = nullptr, *Command9 = nullptr, *Command11 = nullptr,
                *Command16 = nullptr, *Command18 = nullptr;
    QTreeWidget *TreeView1 = nullptr;     // departments
    QLabel *Label10 = nullptr;            // the tree's hint
    platform::FlexGrid *MSFlexGrid2 = nullptr; // shares
    platform::FlexGrid *MSFlexGrid4 = nullptr; // files

    QFrame *Picture3 = nullptr;           // taxable-account panel
    QTreeWidget *TreeView3 = nullptr;
    QPushButton *Command19 = nullptr, *Command20 = nullptr;

    QFrame *Picture6 = nullptr;           // payee list
    platform::FlexGrid *MSFlexGrid3 = nullptr;
    QLineEdit *Text12 = nullptr;
    QPushButton *Command12 = nullptr, *Command13 = nullptr, *Command14 = nullptr, *Command15 = nullptr;

    // ---- Window values ---------------------------------------------------------------
    QStringList ClaimantJobNos;
    QString ClaimantBank, ClaimantCardName, ClaimantCardNo;

    // ---- Procedures --------------------------------------------------------------------
    void Form_Activate();
    void 加载分摊单列表();
    void 清空分摊单信息();
    void 获取银行卡信息();
    void 加载部门树();
    void 加载科目树();
    void 审批情况列表(const QString &claimId);
    void 附件列表(const QString &sheetNo);

    void Command1_Click();  // 新增 / 取消新增
    bool Command2_Click();  // 保存; true when saved
    void Command3_Click();  // 查看详细/编辑
    void Command4_Click();  // calendar
    void Command5_Click();  // 上传附件
    void Command6_Click();  // 删除行
    void Command7_Click();  // 退出
    void Command8_Click();  // 提交
    void Command9_Click();  // account picker
    void Command10_Click(); // 作废
    void Command11_Click(); // payee list
    void Command12_Click(); // payee 新增 / 取消
    void Command13_Click(); // payee 确定
    void Command14_Click(); // payee 删除
    void Command16_Click(); // 删除附件
    void Command17_Click(); // 复制分摊单
    void Command18_Click(); // taxable-account panel
    void Command19_Click(); // its 确定
    void Command20_Click(); // its 关闭
    void Check1_Click();
    void Combo2_Click();
    void Combo3_Click(int index);
    void Option3_Click(int index);
    void Image1_Click();
    void MonthView1_DateClick(const QDate &date);
    void TreeView1_DblClick();
    void MSFlexGrid2_Click(int row, int col);
    void Text1_Enter();
    void MSFlexGrid5_Click();
    void MSFlexGrid4_Click(int row, int col);
    void OpenFileOfRow(int row);
    void MSFlexGrid3_Click(int row, int col);
    void MSFlexGrid3_DblClick();
    void Text12_Enter();
    void Text12_KeyPress(int &KeyAscii); // Enter stores the cell
    void Text12_Change();
    void Text21_Change(); // 数量: 金额 = 数量 × 单价
    void Text22_Change(); // 单价: the same
    void Command15_Click(); // payee 关闭
    void TreeView3_DblClick(); // the taxable account, as 确定
    void Label11_Click(int index); // Label11(1) shows the claimant list
    void MSFlexGrid5_DblClick(); // the current sheet into the sheet panel
    void MSFlexGrid4_DblClick(int row); // opens the row's file

    // The sheet as the controls hold it, and the controls set from a sheet.
    AllocationSheet sheetFromControls() const;
    void sheetToControls(const AllocationSheet &sheet);
    bool newSheetMode() const;
    bool sheetDirty() const { return m_dirty; }
    // The business date: the server's, read at every activation, or read now
    // when no activation could. Invalid when the server cannot say (its box
    // has said why): the action stops there.
    QDate today() const;

protected:
    void showEvent(QShowEvent *e) override;
    // Opens wide enough for the sheet panel's boxes to show their values
    // whole, within the main window's area.
    QSize sizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildList();
    void buildToolbar();
    void buildSheetPanel();
    void buildFloatingPanels();
    // Shows the sheet panel over the list, the window made large enough for it.
    void showSheetPanel();
    void load();
    void applyCommands(const SheetCommands &c);
    // Every field of the sheet takes typing and choices, or none does (a
    // sheet that cannot be saved: 审批中, 已作废, another's).
    void setSheetEditable(bool editable);
    void recomputeTotals();
    void setShareHeader();
    QList<ShareRow> gridShares() const;
    void placeCellEditor(QLineEdit *editor, platform::FlexGrid *grid, int row, int col);
    // The share grid's box Text1: its check and the cells it fills (true), or
    // the check's message (false, the box left open). takeOpenShareCell takes
    // a cell typed without Enter before a save (true when none is open).
    bool takeShareCell();
    bool takeOpenShareCell();
    void widenColumn(platform::FlexGrid *grid, int col, const QString &text);
    // Widens a visible column to a text `textTwips` wide, with the cell margins.
    void widenColumnTo(platform::FlexGrid *grid, int col, int textTwips);
    int listRowOf(const QString &number) const;
    void setPayeeRowNumbers();
    void closeTaxPanel();
    void markDirty() { m_dirty = true; }
    bool tell(const Notice &n);
    int ask(const Notice &n);
    void showError(const std::exception &e);
    QDateTime serverNow() const;

    QDate m_serverDate;
    // The server's date and time in Panels[7] and Panels[8].
    common::ServerClock *m_clock = nullptr;
    bool m_dirty = false;
    bool m_sheetEditable = true;
    bool m_firstShow = true;
    QString m_claimTag; // Label3's Tag: the 报销单ID of the loaded sheet
    QString m_claimantNo; // Label11(1)'s Tag
    QPointer<QMdiSubWindow> m_subWindow;
    QWidget *m_listArea = nullptr;
    QGridLayout *m_body = nullptr;
};

} // namespace expenses::allocation::gui
