// The claim approval desk Frm报销审批处理 (menu item 报销单审批): the pending
// routing steps of the session post and of the posts delegated to it, the
// claim sheet with its routing history, the opinion panel with the
// decisions, the reviewed claims and the search.
//
// A thin shell over expenses/approval: the window moves texts between its
// controls and the modules and shows the notices they return. Controls keep
// the names of the form's design (Label1(55) is Label1[55]).
#pragma once

#include "expenses/approval/approval_decisions.h"
#include "expenses/approval/approval_desk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStatusBar>
#include <QTreeWidget>
#include <QWidget>
#include <array>
#include <memory>

namespace platform { class FlexGrid; }
namespace common { class DepartmentTree; }

namespace expenses::approval::gui {

class Frm报销审批处理 : public QWidget {
public:
    explicit Frm报销审批处理(QWidget *parent = nullptr);
    ~Frm报销审批处理() override;

    // Panels.
    QWidget *Picture4 = nullptr; // pending list
    QWidget *Picture7 = nullptr; // reviewed claims
    QWidget *Picture1 = nullptr; // claim sheet
    QWidget *Picture2 = nullptr; // opinion panel
    QWidget *Picture5 = nullptr; // routing history
    QWidget *Picture6 = nullptr; // search panel
    QWidget *Picture8 = nullptr; // one-matter claim sheet

    QMap<int, QLabel *> Label1;  // captions and links by their design index
    QLabel *Label3 = nullptr;    // "编 辑"
    QLabel *Label4 = nullptr;    // preparer
    QLabel *Label5 = nullptr;    // claimant
    std::array<QRadioButton *, 2> Option1{};
    platform::FlexGrid *MSFlexGrid1 = nullptr; // routing history
    platform::FlexGrid *MSFlexGrid2 = nullptr; // worklist
    platform::FlexGrid *MSFlexGrid3 = nullptr; // claim lines
    platform::FlexGrid *MSFlexGrid5 = nullptr; // reviewed claims
    QPlainTextEdit *Text5 = nullptr;           // opinion
    QComboBox *Combo1 = nullptr;               // phrases
    QPushButton *Command2 = nullptr;           // 保存审批意见
    QPushButton *Command3 = nullptr;           // 同意
    QPushButton *Command4 = nullptr;           // 不同意
    // Search panel: scope, criteria, decision-date range.
    std::array<QRadioButton *, 2> Option2{};   // 在审批件中查询 / 在已审批件中查询
    QCheckBox *Check1 = nullptr;               // 报销部门
    QCheckBox *Check2 = nullptr;               // 报销人
    QCheckBox *Check3 = nullptr;               // 日期范围
    QCheckBox *Check4 = nullptr;               // 报销单编号
    std::array<QLineEdit *, 3> Text1{};        // department, claimant, claim number
    QPushButton *Command1 = nullptr;           // opens the department picker
    std::array<QDateEdit *, 2> DTPicker1{};
    // Reviewed list orderings.
    std::array<QRadioButton *, 3> Option3{};
    // Department picker.
    QWidget *Picture10 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QPushButton *Command5 = nullptr;           // 确定
    QPushButton *Command6 = nullptr;           // 取消
    std::array<QLineEdit *, 22> Text14{};      // one-matter fields
    QStatusBar *StatusBar2 = nullptr;

    // The approver post list, made at load.
    QStringList 获取岗位();
    QString 获取审批岗位名称(const QString &postCode);
    void 加载需审批报销单();
    void 清空报销单显示();
    // Shows a claim on the claim sheet with its routing history.
    void 加载报销单(qint64 claimId, bool readOnly);
    void 审批情况显示(qint64 claimId);
    // "送达时间" of a claim: its latest decision as "yyyy-MM-dd HH:mm", empty
    // when no step is decided yet (the worklist then shows the submission date).
    QString 获取送达时间(const QString &claimId);
    // Opens the attachments of a claim line, read-only.
    void 报销单附件显示(const QString &claimId, const QString &lineId);
    // Fills the one-matter-one-report panel Picture8 from the stored claim.
    void 一事一报报销单显示(qint64 claimId);
    void 加载部门树();
    void 加载下级部门(const QString &parentCode, bool hasRight);
    // Finds the next worklist row (from 1) matching the search criteria.
    void 审批件查询(int startRow);
    void 已审批件查询();
    // The search panel's "查询".
    void runSearch();
    // The reviewed list's click and double click.
    void reviewedClick(int row, int col);
    void reviewedDoubleClick();
    int resumeRow() const { return m_resume; }

    // The first activation fills the worklist (also called by showing).
    void activateDesk();
    // The pending-step entry of a worklist row (1-based), or nullptr.
    const PendingStep *entryOfRow(int row) const;
    const QStringList &approverPosts() const { return m_posts; }
    // Clicks on the desk's links (what a click on the label does).
    void clickLink(int index);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QLabel *link(int index, const QString &text, QWidget *parent);
    void buildTopBar(QWidget *bar);
    void buildPendingList();
    void buildReviewedList();
    void buildClaimSheet();
    void buildSearchPanel();
    void layoutOverlays();
    void fitWorklistColumns();
    QList<int> m_worklistWidths; // the worklist's design widths
    void fillWorklistGrid();
    // "需要您审批的报销单有 N 份": the worklist's steps not yet decided here.
    void showPendingCount();
    void worklistClick(int row, int col);
    void worklistDoubleClick();
    void headerSort(int col);
    void openOpinionPanel();
    void tidyAfterDecision();
    void approve();
    void reject();
    void saveOpinion();
    void loadPhraseList();
    void editPhrases();
    void refresh();
    SearchCriteria criteria() const;
    void openSearchPanel();
    void chooseScope(int index);
    void openDepartmentPicker();
    void closeDepartmentPicker(bool take);
    QDateTime now() const;

    QWidget *m_body = nullptr;
    bool m_activated = false;
    QStringList m_posts;
    QList<PendingStep> m_steps;   // by grid row (row r holds m_steps[r - 1])
    QSet<qint64> m_decided;       // step IDs decided here since the last fill
    QHash<qint64, QDateTime> m_arrivals; // claim ID → latest decision, read with the worklist
    int m_sortCol = -1;
    bool m_sortDescending = false;
    ApprovalIdentity m_identity;
    qint64 m_shownClaim = 0;
    QString m_shownKind;
    int m_resume = 1;
    std::unique_ptr<common::DepartmentTree> m_tree;
};

} // namespace expenses::approval::gui
