// The expense claim window frm报销单处理 (menu item 报销单填报): the claims of
// the user's departments by state, page by page, and the claim sheet on which
// a claim is filled in, saved, submitted, voided or refilled.
//
// The window is a thin shell over the claim modules of src/expenses: every
// rule, number and write lives there; the window moves texts between its
// controls and those modules and shows the notices they return.
//
// Controls keep the names of the form's design (Label1(31) is Label1[31],
// Text5(2) is Text5[2]), so that the window reads like the form it replaces.
// Panels: the top bar Picture11[0], the navigation pane Picture11[1], the
// list panel Picture8, the claim sheet Picture1 and the floating panels
// Picture2 (bank card), Picture5 (payee), Picture6 (payee accounts), Picture7
// (approval status), Picture9 (payment information) and Frame2 (budget).
#pragma once

#include "claim_label.h"
#include "common/serverclock.h"
#include "expenses/claim_bank.h"
#include "expenses/claim_lists.h"
#include "expenses/claim_scope.h"
#include "expenses/claim_sheet.h"
#include "expenses/claim_types.h"

#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <array>

class QKeyEvent;
class QMdiSubWindow;
class QTimer;

namespace platform {
class FlexGrid;
}

namespace expenses::gui {

// The screen registry names of the claim window and of the windows it opens.
inline const QString ClaimWindowScreen = QStringLiteral("frm报销单处理");
inline const QString AttachmentWindowScreen = QStringLiteral("frm报销单附件");
inline const QString AccountPickerScreen = QStringLiteral("frm报销财务科目浏览");
inline const QString VoucherPrintScreen = QStringLiteral("frm财务凭证打印");

class frm报销单处理 : public QWidget {
public:
    explicit frm报销单处理(QWidget *parent = nullptr);
    ~frm报销单处理() override;

    // ---- Controls ------------------------------------------------------------
    QMap<int, ClaimLabel *> Label1;
    std::array<QFrame *, 3> Picture11{}; // top bar, navigation pane, bottom strip
    QFrame *Picture8 = nullptr;          // list panel
    QFrame *Picture1 = nullptr;          // claim sheet
    QFrame *Picture2 = nullptr;          // bank card panel
    QFrame *Picture5 = nullptr;          // payee panel
    QFrame *Picture6 = nullptr;          // payee account picker
    QFrame *Picture7 = nullptr;          // approval status
    QFrame *Picture9 = nullptr;          // payment information
    QGroupBox *Frame2 = nullptr;         // budget figures of a line
    QWidget *Picture3 = nullptr;         // payment-method options
    QWidget *Picture10 = nullptr;        // budget-type options
    QWidget *Picture4 = nullptr;         // delete image of the current line
    std::array<QLabel *, 7> Image1{};    // state icons 0–4, 6; the marker 5
    std::array<ClaimLabel *, 4> Image2{};    // pager: first, previous, next, last

    platform::FlexGrid *MSFlexGrid1 = nullptr; // claim list
    platform::FlexGrid *MSFlexGrid2 = nullptr; // approval status
    platform::FlexGrid *MSFlexGrid3 = nullptr; // payee accounts
    platform::FlexGrid *MSFlexGrid5 = nullptr; // claim lines

    // Claim number, category, date, payment box, claimant, tax account,
    // department.
    std::array<QLineEdit *, 7> Text5{};
    QLineEdit *Text1 = nullptr;  // summary editor
    QLineEdit *Text2 = nullptr;  // amount and tax editor
    std::array<QLineEdit *, 2> Text6{}; // card number, bank
    QLineEdit *Text8 = nullptr;  // payee
    QLineEdit *Text9 = nullptr;  // payee's bank
    QLineEdit *Text10 = nullptr; // payee's account
    QLineEdit *Text12 = nullptr; // payee account grid editor
    QPlainTextEdit *Text13 = nullptr; // payment information
    QLineEdit *txtMoney = nullptr;    // budget balance
    std::array<QRadioButton *, 2> Option2{}; // 预算, 非预算
    std::array<QRadioButton *, 3> Option3{}; // 现金, 银行-网上银行, 支票
    // Drop-downs: category, date, payment, account, claimant.
    std::array<QPushButton *, 5> Command10{};
    QPushButton *Command2 = nullptr;  // department tree
    QPushButton *Command1 = nullptr;  // payee picker: 选择
    QPushButton *Command11 = nullptr; // payee panel: open the picker
    QPushButton *Command12 = nullptr; // 新增 / 取消
    QPushButton *Command13 = nullptr; // 保存
    QPushButton *Command14 = nullptr; // 删除
    QPushButton *Command15 = nullptr; // 退出
    QTreeWidget *TreeView1 = nullptr; // departments
    QListWidget *List1 = nullptr;     // claimants
    QListWidget *List3 = nullptr;     // expense categories
    QCalendarWidget *MonthView1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    // ---- Form-level values -----------------------------------------------------
    QStringList ClaimDeptScope;
    StateLists lists;
    QList<ExpenseCategory> ExpenseCategories;
    QString CategoryTaxAccount;
    bool ClaimSaved = false;
    bool FirstActivationDone = false;

    // The sheet mode: "新增", "重新填报", "新报销单" or the state of a shown claim.
    QString sheetMode() const { return m_sheetMode; }
    // The claim the sheet holds (0 while it is not stored).
    qint64 sheetClaimId() const { return m_sheetClaimId; }
    // The list on display.
    ClaimState listState() const { return m_listState; }
    int currentPage() const { return m_page; }
    int pageCount() const { return m_pages; }
    // Claims a page shows (grid rows less the header).
    int pageSize() const { return std::max(1, m_gridRows - 1); }
    // The business date: the server's, read at every activation, or read now
    // when no activation could. Invalid when the server cannot say (its box
    // has said why): the action stops there.
    QDate today() const;

    // ---- Procedures ----------------------------------------------------------------
    // "Activation": the first one shows the 新报销单 list; every one reads the
    // server's date and maximises the window.
    void Form_Activate();
    // Re-reads the six state lists.
    void ReadStateLists();
    void 报销单列表(ClaimState state);
    void ShowPage(int page);
    // Each state's list read again (with its count), and a page of it shown
    // (page from 1), under the names the lists go by (claim_window_named.cpp).
    void 读取新报销单();
    void 读取审批中报销单();
    void 读取支付中报销单();
    void 读取未批准报销单();
    void 读取出纳拒付报销单();
    void 读取已支付报销单();
    void 列表新报销单(int page);
    void 列表审批中报销单(int page);
    void 列表支付中报销单(int page);
    void 列表未批准报销单(int page);
    void 列表出纳拒付报销单(int page);
    void 列表已支付报销单(int page);
    // The start-up's scope and category list, and a category's tax account
    // ("code name", empty when it has none).
    void 加载授权部门();
    void 科目类别列表();
    QString 获取税额科目(const QString &category);
    void 报销单显示(qint64 claimId);
    // The department box from a claim as stored: its code, a blank and its
    // name, with the department's category code as tag.
    void 获取报销单部门(const ClaimSheet &stored);
    void 新建报销单();
    void 保存报销单();
    bool 提交报销单(qint64 claimId);
    bool 作废报销单();
    void 重新填报();
    void 凭证打印();
    void 审批情况列表();
    void 刷新报销单详细(qint64 claimId);
    // The claim row of the list: its index in the state list, or -1.
    int currentEntryIndex() const;
    const ClaimListEntry *currentEntry() const;

    // The sheet as the controls hold it, and the controls set from a sheet.
    ClaimSheet sheetFromControls() const;
    void sheetToControls(const ClaimSheet &sheet);
    // Whether the lines can be edited (a new, refilled or own unsubmitted claim).
    bool linesEditable() const;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Construction of the panels.
    void buildTopBar();
    void buildNavigation();
    void buildListPanel();
    void buildSheet();
    void buildSheetHeader(QWidget *host);
    void buildLinesGrid(QWidget *host);
    void buildBankCardPanel();
    void buildPayeePanels();
    void buildApprovalPanel();
    void buildPaymentPanel();
    void buildBudgetFrame();
    void buildFloatingPickers();
    void buildStatusBar();
    ClaimLabel *label(int index, const QString &text, QWidget *parent);
    ClaimLabel *link(int index, const QString &text, QWidget *parent, bool red = false);
    void load();

    // The dispatcher of the labels.
    void onLabelClick(int index);
    void layoutPanels();
    void placeSheet();
    void setSheetOpen(bool open);
    void setListEnabled(bool enabled);
    void moveMarker(ClaimState state);

    // The list.
    void onListClick(int row, int col);
    void onListDblClick(int row, int col);
    void onPager(int index);
    void fitSummaryColumn();
    void widenToText(platform::FlexGrid *grid, int col);
    void selectClaimRow(qint64 claimId);
    ClaimLabel *countLabel(ClaimState s) const;
    void updateCountLabels();
    // Reads the given state lists again and updates their counts.
    void rereadLists(std::initializer_list<ClaimState> states);
    // The page filler of a state's list, and the current list's page
    // through its state's filler.
    void listPage(ClaimState state, int page);
    void showListPage(int page);

    // The sheet.
    void onLinesClick(int row, int col);
    void hideLineEditors();
    void placeEditor(QLineEdit *editor, int row, int col, const QString &text);
    void onSummaryChanged(const QString &text);
    void onAmountChanged(const QString &text);
    // The amount editor's text into its cell, a line added below it as typing does.
    void writeAmountCell(const QString &text);
    void growLines();
    void recomputeTotals();
    void showTotals(const SheetTotals &t);
    void clearLineAccounts();
    void chooseCategory(int position);
    void onBudgetTypeClicked();
    void onDateClicked(const QDate &date);
    void 选择报销科目();
    void deleteCurrentLine();
    void 显示明细附件(int row);
    void 显示科目预算(int row);
    void toggleBelow(QWidget *panel, QWidget *anchor, bool alignRight);
    void hideSheetPanels();
    void fillLines(const QList<ClaimLine> &lines);
    QList<ClaimLine> gridLines() const;
    void addInputRow();
    void setLinkShown(int index, bool shown, bool enabled = true);
    bool summaryKey(QKeyEvent *e);
    bool filterAmountKey(QKeyEvent *e);
    QDateTime serverNow() const;

    // Department tree and claimants.
    void 加载部门树();
    void 报销人列表();
    void onTreeNodeClick(QTreeWidgetItem *item);
    void onClaimantClick(QListWidgetItem *item);

    // Bank card and payee panels.
    void loadPaymentData();
    void onCardSet();
    void onPayeeConfirm();
    void onPayeeGridClick();
    void onPayeeEditorEnter();
    void onPayeeNew();
    void onPayeeSave();
    void onPayeeDelete();
    void onPayeeChoose();
    void placePayeeEditor();
    void openPayeeEditor();
    bool payeeEditorKey(QKeyEvent *e);
    QList<PayeeAccount> payeeRows() const;

    bool tell(const Notice &n);
    int ask(const Notice &n);
    void showError(const std::exception &e);

    QString m_sheetMode;
    qint64 m_sheetClaimId = 0;
    bool m_sheetOwn = true;     // the user may change the claim on the sheet
    QString m_sheetKind;        // 报销单类型 of the claim on the sheet
    qint64 m_refillOfClaimId = 0;
    QString RefillClaimNo;
    ClaimState m_listState = ClaimState::New;
    int m_page = 0;
    int m_pages = 0;
    int m_gridRows = 10;
    QList<ClaimListRow> m_pageRows;
    bool PlacingSummaryEditor = false;
    bool m_firstShow = true;
    QDate m_serverDate;
    QPointer<QMdiSubWindow> m_subWindow;
    common::ServerClock *m_clock = nullptr;
    QWidget *m_content = nullptr;
};

// A named text box (the window's controls are found by name in tests).
QLineEdit *box(QWidget *parent, const QString &name);

} // namespace expenses::gui
