// Small-works approval (menu 工程立项审批): the projects pending at the
// user's posts (own and delegated) and those decided, the project sheet with
// its files and the opinion, and the project's approval history. The label
// buttons go to one dispatcher by their index.
#pragma once

#include "approvals/smallworks/works_decisions.h"
#include "approvals/smallworks/works_projects.h"
#include "approvals/smallworks/works_routing.h"

#include <QLabel>
#include <QMap>
#include <QWidget>
#include <functional>

class QFrame;
class QPlainTextEdit;
class QStatusBar;

namespace platform { class FlexGrid; }

namespace approvals::gui {

inline const QString WorksScreen = QStringLiteral("frm工程立项审批");

// A label that acts as a button.
class LabelButton : public QLabel {
public:
    LabelButton(const QString &text, QWidget *parent, std::function<void()> onClick);
    void click() { if (isEnabled() && m_onClick) m_onClick(); }

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    std::function<void()> m_onClick;
};

class frm工程立项审批 : public QWidget {
public:
    explicit frm工程立项审批(QWidget *parent = nullptr);

    QLabel *Label1(int index) const { return m_labels.value(index); }
    QPlainTextEdit *Text1(int index) const { return m_fields.value(index); }
    QFrame *Picture1_0 = nullptr, *Picture1_1 = nullptr, *Picture1_2 = nullptr;
    QFrame *Picture2 = nullptr; // pending list panel
    QFrame *Picture4 = nullptr; // decided list panel
    QFrame *Picture3 = nullptr; // project sheet
    QFrame *Picture9 = nullptr; // approval history
    platform::FlexGrid *MSFlexGrid1 = nullptr; // pending
    platform::FlexGrid *MSFlexGrid3 = nullptr; // decided
    platform::FlexGrid *MSFlexGrid2 = nullptr; // files
    platform::FlexGrid *MSFlexGrid6 = nullptr; // history
    QPlainTextEdit *Text2 = nullptr;           // the opinion
    QStatusBar *StatusBar1 = nullptr;

    void Label1_Click(int index);
    void 获取审批岗位();
    void 获取工程类别();
    QString 获取审批岗位名称(const QString &dept, const QString &post);
    void 审批表列表();
    void 新审批列表();
    void 已审批列表();
    void 立项内容(int row);
    void 已审批立项内容(int row);
    void 审批情况列表(const QString &number);
    void 附件列表(const smallworks::ProjectStep &record);
    void 添加附件();
    void 附件保存(const QString &path);
    void 附件添加(const QString &fileName);
    bool 获取审批方式(int index) const;
    void 审批同意();
    void 审批不同意();
    void 保存意见();
    bool 决策者意见(const QString &number) const;
    // Opens the file of a row of MSFlexGrid2, as a double-click does.
    void OpenFileRow(int row);

    const smallworks::ProjectLists &lists() const { return m_lists; }
    QString projectNumber() const { return m_projectNumber; }
    QString sheetMode() const { return m_sheetMode; }
    bool opinionEdited() const { return m_opinionEdited; }
    const smallworks::ApprovalIdentity &identity() const { return m_identity; }
    QStringList approverPosts() const { return m_posts; }

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void 获取管理处();
    void fillList(platform::FlexGrid *g, const QList<smallworks::ProjectStep> &list, const QString &action);
    void fillSheetFields(platform::FlexGrid *g, int row, const smallworks::ProjectStep &s);
    void showPanel(QFrame *panel);
    void layOut();
    void layOutList(QFrame *panel, platform::FlexGrid *g);
    void fitListColumns(platform::FlexGrid *g);
    void decide(bool agree);
    int m_openPending = -1;   // the pending list entry whose sheet is open

    QMap<int, QLabel *> m_labels;
    QMap<int, QPlainTextEdit *> m_fields;
    QStringList m_posts;
    QList<smallworks::Category> m_categories;
    QList<QPair<QString, QString>> m_offices;
    smallworks::ProjectLists m_lists;
    smallworks::ApprovalIdentity m_identity;
    QString m_projectNumber;  // Label1(29).Tag
    int m_pendingSeq = 0;     // MSFlexGrid1.Tag
    QString m_sheetMode;      // Picture3.Tag
    bool m_opinionEdited = false;
    bool m_activated = false;
};

} // namespace approvals::gui
