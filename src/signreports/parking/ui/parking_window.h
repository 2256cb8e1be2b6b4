// The parking-fee discount approval window frm停车费优惠签报审批 (menu item
// 停车费优惠签报审批): the session post's pending requests by estate, the
// requests it decided (with filters and a pop-up calendar), the chosen
// request with its attachments, the decisions and the opinions panel.
// Controls keep the names of the form (Text4(0) is Text4[0], Label1(13) is
// Label1_13).
#pragma once

#include "signreports/parking/parking.h"

#include "platform/flexgrid.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

namespace signreports::gui {

inline const QString ParkingWindowScreen = QStringLiteral("frm停车费优惠签报审批");

// Item data of the tree nodes: the key ("G" + estate, "Y|" + number), on a
// request node its step's ID and 序 (the decided list shows the step's
// opinion when clicked); on an estate node not yet opened the range of its
// steps in the list.
enum ParkingNodeRole {
    ParkingKeyRole = Qt::UserRole,
    ParkingStepIdRole,
    ParkingOrderRole,
    ParkingFirstRole,
    ParkingEndRole
};

class frm停车费优惠签报审批 : public QWidget {
public:
    explicit frm停车费优惠签报审批(QWidget *parent = nullptr);
    ~frm停车费优惠签报审批() override;

    // Pending worklist.
    QLabel *Label1_13 = nullptr;
    QTreeWidget *TreeView2 = nullptr;
    QPushButton *Command1 = nullptr; // 查看已审批的记录

    // Decided-list panel.
    QFrame *Picture2 = nullptr;
    QLabel *Label1_10 = nullptr;
    QToolButton *Image1 = nullptr; // hides the panel
    QTreeWidget *TreeView1 = nullptr;
    QGroupBox *Frame4 = nullptr; // 列表条件
    QCheckBox *Check1[3] = {};
    QLineEdit *Text6[5] = {};
    QPushButton *Command5[4] = {};
    QPushButton *Command6 = nullptr; // 刷新
    QCalendarWidget *MonthView1 = nullptr;
    QString MonthView1Tag; // the index of the date box the calendar writes

    // Display area.
    QGroupBox *Frame2 = nullptr;
    QLineEdit *Text3 = nullptr;    // 签报文号
    QLineEdit *Text5[2] = {};      // 优惠开始日期, 拟稿日期
    QWidget *Picture1 = nullptr;
    QLabel *Label2 = nullptr;      // title
    QGroupBox *Frame3 = nullptr;
    QLineEdit *Text4[10] = {};
    QPlainTextEdit *Text1 = nullptr; // 事由
    platform::FlexGrid *MSFlexGrid3 = nullptr; // attachments
    QLineEdit *Text7 = nullptr;    // 拟稿人
    QPushButton *Command10 = nullptr; // 查看审批情况

    // Decision.
    QGroupBox *Frame1 = nullptr;
    QPlainTextEdit *Text2 = nullptr; // opinion
    QPushButton *Command3 = nullptr; // 同意
    QPushButton *Command4 = nullptr; // 不同意
    QPushButton *Command2 = nullptr; // 关闭

    // Opinions panel.
    QFrame *Picture3 = nullptr;
    QLabel *Label3_1 = nullptr;
    platform::FlexGrid *MSFlexGrid2 = nullptr;
    QPushButton *Command11 = nullptr; // 关闭窗口

    // The path table that 获取审批路径 builds (entry 0 the head step when one
    // is required); nothing in the window reads it.
    QList<parking::PathEntry> PathTable;

    void 签报列表();
    void 已审批的签报列表();
    void 显示签报单(const QString &key);
    QString 显示收费项目(const QString &code);
    // Chooses the path for the rate in Text4(9) and the garage in Text4(0),
    // given the garage list and the estate choice ("code name"); says why
    // when it cannot. No control of the window calls it.
    bool 获取审批路径(const QList<parking::Garage> &garages, const QString &estateChoice);
    bool 查找部门主管(const QString &estateChoice);

    void TreeView2_NodeClick(QTreeWidgetItem *node);
    void TreeView1_NodeClick(QTreeWidgetItem *node);
    void Command1_Click();
    void Command3_Click(); // agree
    void Command4_Click(); // disagree
    void Command5_Click(int index);
    void MonthView1_DateClick(const QDate &date);
    void Command10_Click();
    void MSFlexGrid3_Click();
    void MSFlexGrid3_DblClick();
    void Text4_8_Change();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void buildDecidedPanel(int left, int width, int height);
    void buildDisplay(int left, int width, int height);
    void buildOpinionsPanel(int width, int height);
    void 清空显示();
    void 打开附件();
    // The common part of both trees' node clicks: true when a request is shown.
    bool showNode(QTreeWidgetItem *node);
    void fillTree(QTreeWidget *tree, QList<parking::ParkingStep> steps);
    // Makes the request nodes of an estate node on its first expansion.
    void addRequestNodes(QTreeWidget *tree, QTreeWidgetItem *estate);
    QList<parking::ParkingStep> m_pendingSteps, m_decidedSteps;
    void decide(bool agree);
    void removeDecidedNode(QTreeWidgetItem *node);
    parking::DecidedFilter filter() const;
    QTreeWidgetItem *m_shownNode = nullptr; // the pending node whose request is shown
    bool m_centred = false;
};

} // namespace signreports::gui
