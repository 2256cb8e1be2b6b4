// The scheme hub Frm考评体系设置 (caption "考评体系设置"): the active schemes
// of the session post, the chosen scheme's header and items with their
// totals, the item editor, the void and the launchers of the other set-up
// windows. A single maximised MDI child.
#pragma once

#include "evaluation/scheme_setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QWidget>

class QMdiSubWindow;
class QPainter;
class QPrinter;

namespace platform { class FlexGrid; }

namespace evaluation::gui {

inline const QString HubScreen = QStringLiteral("Frm考评体系设置");
inline const QString HubCaption = QStringLiteral("考评体系设置");
inline const QString HeaderEditorWindow = QStringLiteral("Frm考评体系名称设置");
inline const QString StandardsDialog = QStringLiteral("frm考评标准设置");
inline const QString BandsDialog = QStringLiteral("frm考评结果评判标准设置");
inline const QString ScorerDialog = QStringLiteral("frm考评数据输入部门设置");
inline const QString PrintDialog = QStringLiteral("frm打印控制");

// Item grid columns.
enum HubColumn {
    ColNo = 0, ColNumber, ColName, ColDataType, ColDataCode, ColDescription, ColWeight, ColRemark,
    ColDirect, ColGrade, ColFullMarks, ColSummary, ColSpare, ColId, HubColumns
};

class Frm考评体系设置 : public QWidget {
public:
    explicit Frm考评体系设置(QWidget *parent = nullptr);

    // Scheme list and header.
    QListWidget *List1 = nullptr;
    QPushButton *Command1 = nullptr; // 新增体系
    QPushButton *Command5 = nullptr; // 体系查看
    QPushButton *Command2 = nullptr; // 体系作废
    QGroupBox *Frame3 = nullptr;
    QLineEdit *Text2[3] = {};        // number, name, start date
    QLabel *Label3 = nullptr;        // the scheme type
    platform::FlexGrid *MS1 = nullptr;
    // Item editor.
    QGroupBox *Frame1 = nullptr;
    QLineEdit *Text1[6] = {};        // 0 number, 1 name, 3 weight, 4 remark, 5 direct full marks (2: Text1Desc)
    QPlainTextEdit *Text1Desc = nullptr; // Text1(2), the description
    QComboBox *Combo1 = nullptr;     // data kind
    QComboBox *Combo2 = nullptr;     // objective-data item
    QComboBox *Combo3 = nullptr;     // full marks among the standards
    QRadioButton *Option1 = nullptr; // 分值分
    QRadioButton *Option2 = nullptr; // 等级分
    QRadioButton *Option3 = nullptr; // 直接打分
    QCheckBox *Check1 = nullptr;     // 有小结
    QLineEdit *Text3 = nullptr;      // weight total
    QLineEdit *Text4 = nullptr;      // full-marks total
    QPushButton *Command3 = nullptr; // 设置考评标准
    QPushButton *Command4 = nullptr; // 设置考评数据输入部门
    QPushButton *Command10 = nullptr; // 设置考评结果评判标准
    // Button bar.
    QPushButton *Cmd_Add = nullptr;  // 新增考评项目 / 取消新增
    QPushButton *Cmd_Save = nullptr; // 保存考评项目
    QPushButton *Command7 = nullptr; // 删除考评项目
    QPushButton *Command9 = nullptr; // 打印考评体系
    QPushButton *Command6 = nullptr; // 退出
    QStatusBar *StatusBar1 = nullptr;

    // Procedures.
    void FillListBox();
    // The schemes listed, the first one shown with its items (throws).
    void loadSchemes();
    void 显示体系表头();
    void 加载考评项目();
    void 获取客观数据设置列表(const QString &schemeType);
    void 保存项目();
    double 计算满分值(qint64 itemId, const QString &grade);

    // Events.
    void Form_Activate();
    void List1_Click();
    void MS1_Click();
    void Cmd_Add_Click();
    void Cmd_Save_Click();
    void Command7_Click();
    void Command2_Click();
    void Command4_Click();
    void Command3_Click();
    void Command10_Click();
    void Command1_Click();
    void Command5_Click();
    void Combo1_Click();
    void Command9_Click();

    // The direct print: the title lines of a page (returns where the table
    // starts) and one cell's text, on a painter in twips.
    int 标题打印(QPainter &p, int pageWidth);
    void 单元格内容打印(QPainter &p, int y, int rowHeight, const QString &text, int column, int alignment, double scale);
    QList<int> ColumnLeft, ColumnRight;

    // The selected scheme's id, 0 when none.
    qint64 selectedSchemeId() const;
    // The header editor's write-back: a new scheme's line at the end, or the
    // text of the line at `index`.
    void addSchemeLine(qint64 id, const QString &text);
    void setSchemeLine(int index, const QString &text);
    // The item loaded into the editor (0: none).
    qint64 loadedItemId() const { return m_loadedItem; }
    bool adding() const;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void fillItemGrid(const QList<ItemRow> &items);
    void writeItemRow(int row, const ItemRow &item);
    void fitRowHeight(int row);
    void fitDescriptionColumn();
    void setAdding(bool on);
    void clearEditor();
    void refillFullMarks(qint64 itemId, const QString &selected);
    ItemInput editorInput() const;
    qint64 currentRowItem() const;
    int rowOfItem(qint64 itemId) const;
    void setScoringMode(ScoringMode m);
    void focusField(ItemField f);
    void printDirect();

    QMdiSubWindow *m_sub = nullptr;
    bool m_firstShow = true;
    qint64 m_loadedItem = 0;
};

void RegisterHub();

// Where the direct print goes: the default printer, or (for tests and
// previews) a PDF file when one is set; an empty name restores the printer.
void SetDirectPrintFile(const QString &pdfFile);

} // namespace evaluation::gui
