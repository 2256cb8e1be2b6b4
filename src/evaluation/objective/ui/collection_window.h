// The objective-data collection window frm客观数据采集 (menu 客观数据采集):
// the items the session's department collects, the period boxes, the result
// grid of a collection or of a stored record, and the record panel. Thin over
// evaluation/objective/collection.h.
#pragma once

#include "evaluation/objective/collection.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QMdiSubWindow;

namespace platform { class FlexGrid; class FlexGridRows; }

namespace evaluation::objective::gui {

inline const QString CollectionScreen = QStringLiteral("frm客观数据采集");
// The tint of a row whose value is the item's default.
inline const QColor DefaultedTint = QColor(255, 230, 160);

class frm客观数据采集 : public QWidget {
public:
    explicit frm客观数据采集(QWidget *parent = nullptr);

    QLabel *Label1[6] = {};
    QComboBox *Combo1 = nullptr;
    QLineEdit *Text1 = nullptr, *Text2 = nullptr; // period start and end
    QPushButton *Command1 = nullptr; // 开始采集
    QPushButton *Command2 = nullptr; // 保存数据
    QPushButton *Command3 = nullptr; // 退出
    QPushButton *Command4 = nullptr; // ▼
    platform::FlexGrid *MSFlexGrid1 = nullptr; // result
    QWidget *Picture1 = nullptr;               // the button panel
    QWidget *Picture2 = nullptr;               // record panel
    platform::FlexGrid *MSFlexGrid2 = nullptr; // records
    QPushButton *Image1 = nullptr;             // the panel's close picture

    // The rows behind the result grid (a fresh collection or a stored record).
    const QList<CollectedRow> &rows() const { return m_rows; }
    // The tooltip of a result row's 客观数据 cell: why it took the default
    // (empty for a computed row).
    QString defaultReason(int row) const;

    void 获取客观数据设置列表();
    void 客观数据记录列表();
    void 部门列表();
    void 获取原始数据(int col);
    void 获取共用数据(int col);
    void 计算客观数据(int row);
    void 显示客观数据记录(const QString &recordNumber);

    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();
    void Image1_Click();
    void MSFlexGrid2_DblClick();

protected:
    void showEvent(QShowEvent *e) override;
    // Closed: a connection of the typed-query runner's still being opened
    // for the items' queries is given up.
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();
    void resetResultGrid(bool keepColumns);
    void showRows();
    void fillResultGrid(platform::FlexGridRows &&rows);
    void appendRecord(const CollectionRecord &rec);
    const CollectableItem *chosen() const;

    QList<CollectableItem> m_items;
    QList<RawDataRow> m_columns; // 原始数据列: the chosen item's raw-data rows
    QList<CollectedRow> m_rows;
    Period m_period;
    bool m_loaded = false;
    QPointer<QMdiSubWindow> m_sub;
};

void RegisterCollectionWindow();

} // namespace evaluation::objective::gui
