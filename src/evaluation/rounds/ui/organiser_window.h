// The round organiser frm考评 (caption "考评组织处理"): a fixed-size MDI
// child, centred, opened by the menu item 组织考评. The owner of a scheme
// chooses it, unticks evaluees, names the round, gives its period and starts
// it: the seven steps run in one transaction over the round builder.
#pragma once

#include "common/serverclock.h"
#include "evaluation/rounds/round_builder.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>
#include <memory>

namespace platform { class FlexGrid; }

namespace evaluation::rounds::gui {

inline const QString OrganiserScreen = QStringLiteral("frm考评");
inline const QString ResultViewerScreen = QStringLiteral("frm考评结果察看");

class frm考评 : public QWidget {
public:
    explicit frm考评(QWidget *parent = nullptr);
    ~frm考评() override;

    QListWidget *List1 = nullptr;
    QLineEdit *Text1[7] = {}; // 0 体系编号, 1 体系名称, 2 考评类型, 6 ticked count
    QPlainTextEdit *Text1_3 = nullptr; // 考评周期
    QPushButton *Command1 = nullptr;   // 察看考评情况
    QCheckBox *Check1 = nullptr;       // 选择全部
    platform::FlexGrid *MS1 = nullptr;
    QDateEdit *DTP1[2] = {};
    QLineEdit *Text2 = nullptr;
    QPushButton *Command2 = nullptr;   // start
    QProgressBar *PB1 = nullptr;
    QLabel *lab_w = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *Panel[7] = {};

    // The scheme type code of the chosen scheme (0 before one is chosen).
    int schemeTypeCode() const { return m_typeCode; }

    void 装载考评体系列表();
    void List1_Click();
    QStringList 获取员工类别(const QVariant &storedCodes);
    void 装载考评对象列表(qint64 schemeId, int typeCode);
    QList<Evaluee> 获取考评对象(int typeCode, const QString &categoryRowCode, const QVariant &counterparty);
    void MS1_Click();
    void Check1_Click();
    int 考评对象数量() const;
    void Command1_Click();
    void Command2_Click();

    // The seven steps of a start (inside its transaction).
    void 获取客观数据();
    void 获取打分人信息();
    void 获取项目();
    bool 建立考评表();
    void 建立考评表项目();
    void 采集客观数据();
    void 建立打分表();
    // What the steps use, one at a time.
    QString 获取考评表流水号();
    QString 获取部门主管(const QString &deptCode);
    QStringList 获取服务部门(const QString &supplierCode);
    void 上评组B权重处理(qint64 sheetItemId);

protected:
    void showEvent(QShowEvent *e) override;

private:
    QListWidgetItem *selectedEntry() const;
    qint64 selectedSchemeId() const;
    void setCount(int n);
    void setRunning(bool running);
    void step(int value);

    int m_typeCode = 0;
    QStringList m_categoryFilter;
    std::unique_ptr<RoundBuilder> m_builder;
    common::ServerClock *m_clock = nullptr;
    bool m_firstShow = true;
    QElapsedTimer m_barDrawn; // since the bar was last drawn during a build
};

void RegisterOrganiserWindow();

} // namespace evaluation::rounds::gui
