// The approval query's list of claims: a report view over the claims as
// read, one record each; the texts of a row are written when it is drawn
// (or asked for), so that filling ten thousand claims builds no item per row.
// It keeps the item names of the tree widget it stands for
// (topLevelItemCount, topLevelItem(i)->text(col), clear).
#pragma once

#include "expenses/approval/claim_query.h"

#include <QAbstractTableModel>
#include <QTreeView>

namespace expenses::approval::gui {

class QueriedClaimsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The columns: 序, 报销日期, 部门, 金额, 税额, 报销单类别, 合同状态, 审批状态.
    static constexpr int ColumnCount = 8;

    // The claims replace the rows; `deptName` is the 部门 of every row.
    void setClaims(QList<QueriedClaim> claims, const QString &deptName);
    const QueriedClaim &claim(int row) const { return m_claims[row]; }
    // The text of a cell as the list shows it.
    QString text(int row, int col) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<QueriedClaim> m_claims;
    QString m_deptName;
};

class QueriedClaimsList : public QTreeView {
    Q_OBJECT
public:
    explicit QueriedClaimsList(QWidget *parent = nullptr);

    QueriedClaimsModel *claims() const { return m_model; }
    // The claim id of a row; 0 outside.
    qint64 claimIdAt(int row) const;

    // The tree widget's names for the rows.
    struct Item {
        const QueriedClaimsModel *model;
        int row;
        QString text(int col) const { return model->text(row, col); }
        const Item *operator->() const { return this; }
    };
    int topLevelItemCount() const { return m_model->rowCount(); }
    Item topLevelItem(int row) const { return Item{m_model, row}; }
    void clear() { m_model->setClaims({}, QString()); }

Q_SIGNALS:
    // The current row changed to `row` (-1: none).
    void currentRowChanged(int row);

private:
    QueriedClaimsModel *m_model;
};

} // namespace expenses::approval::gui
