// frmQVT签报查阅: the legacy sign-reports the user may see in a tree by estate
// (administrators: every estate and report), the searches by number, address
// and household, and the report chosen shown on the right with its
// attachments, opinions, routing line, position and result.
#pragma once

#include "signreports/statistics/report_lookup.h"

#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QWidget>

namespace signreports::gui {

inline const QString ReportLookupScreen = QStringLiteral("frmQVT签报查阅");

class frmQVT签报查阅 : public QWidget {
public:
    explicit frmQVT签报查阅(QWidget *parent = nullptr);

    // Empties the detail area.
    void 清空签报内容();
    // Shows the report of a tree node (the root or an estate: nothing).
    void TreeView1_NodeClick(QTreeWidgetItem *node);
    void Command2_Click();
    void Command4_Click();
    void List1_DblClick();
    void List3_DblClick();

    // The item of a tree key, or nullptr. A report under an estate not yet
    // opened is built with its estate's other reports.
    QTreeWidgetItem *nodeOf(const QString &key);

    QGroupBox *Frame1;
    QTreeWidget *TreeView1;
    QLabel *Label10;
    QLineEdit *Text5;
    QRadioButton *Option1;
    QRadioButton *Option2;
    QRadioButton *Option3;
    QPushButton *Command4;
    QPushButton *Command2;

    QGroupBox *Frame2;
    QLabel *Label1;
    QLabel *Label4;
    QLabel *Label5;
    QLineEdit *Text2;
    QLabel *Label6;
    QLineEdit *Text3;
    QLabel *Label7;
    QPlainTextEdit *Text1;
    QLabel *Label2;
    QListWidget *List1;
    QLabel *Label3;
    QListWidget *List3;
    QGroupBox *Frame3;
    QPlainTextEdit *Text4;
    QGroupBox *Frame4;
    QLabel *Label8;
    QPushButton *Command1;
    QPushButton *Command3;

    // The design size: the MDI sub-window opens at it.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
    void loadTree();
    void readTree(); // throws what it could not read
    void clearTree();
    QTreeWidgetItem *makeNode(const QString &key, const QString &text, const QString &number, int picture);
    // Builds the report nodes of `parent` on its first expansion.
    void buildChildren(QTreeWidgetItem *parent);
    QHash<QString, QTreeWidgetItem *> m_nodes;
    // The reports of the load, each built when its parent is first expanded
    // (the root at once): a tree of 100,000 reports opens with its estates.
    signreports::statistics::ReportTree m_tree;
    // The parents whose reports are not built yet, with their keys.
    QHash<QTreeWidgetItem *, QString> m_unbuilt;
};

} // namespace signreports::gui
