/*
 * Shows claims as a flat list whose cell texts are made on request from the stored records. The
 * model owns the records and one department name shared by the rows; the view owns the model and
 * turns a change of its current index into a plain row number for its listeners.
 */
#include "query_list.h"

#include <QItemSelectionModel>

namespace expenses::approval::gui {

// The reset pair makes attached views drop their old indexes; the data may change only between the
// two calls.
void QueriedClaimsModel::setClaims(QList<QueriedClaim> claims, const QString &deptName)
{
    beginResetModel();
    m_claims = std::move(claims);
    m_deptName = deptName;
    endResetModel();
}

QString QueriedClaimsModel::text(int row, int col) const
{
    if (row < 0 || row >= m_claims.size())
        return QString();
    const QueriedClaim &c = m_claims[row];
    switch (col) {
    case 0: return QString::number(row + 1);
    case 1: return c.claimDate.toString(QStringLiteral("yyyy-MM-dd"));
    case 2: return m_deptName;
    case 3: return c.amount.format();
    case 4: return c.tax.format();
    case 5: return c.kind;
    case 6: return c.contractState;
    case 7: return c.stateWord;
    }
    return QString();
}

// A valid parent has no rows: the tree view asks this for each row, and the list has no second
// level.
int QueriedClaimsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_claims.size());
}

int QueriedClaimsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QueriedClaimsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return text(index.row(), index.column());
}

QVariant QueriedClaimsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Same order as the cases in text(); a new column needs both, and ColumnCount.
    static const char16_t *const heads[ColumnCount] = {u"序",   u"报销日期",   u"部门",     u"金额",
                                                       u"税额", u"报销单类别", u"合同状态", u"审批状态"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QVariant();
    return QString::fromUtf16(heads[section]);
}

QueriedClaimsList::QueriedClaimsList(QWidget *parent)
    : QTreeView(parent), m_model(new QueriedClaimsModel(this))
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Every row is one line of text: the view need not measure them one by one.
    setUniformRowHeights(true);
    // Must precede the connection below: setModel installs the selection model whose signal is
    // used there.
    setModel(m_model);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { Q_EMIT currentRowChanged(current.isValid() ? current.row() : -1); });
}

// The range is checked here because claim() indexes the list unchecked.
qint64 QueriedClaimsList::claimIdAt(int row) const
{
    return row >= 0 && row < m_model->rowCount() ? m_model->claim(row).claimId : 0;
}

} // namespace expenses::approval::gui
