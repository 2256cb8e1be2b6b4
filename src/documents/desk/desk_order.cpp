/*
 * Turns a clicked grid column into the ORDER BY text for a desk list. SortOrderClause asks
 * orderColumn for the database column, gives up with an empty string when there is none, and
 * otherwise adds the direction, the place of NULLs and the key from tieBreak. The column number
 * only selects among fixed names, and the statement that receives the clause must include the
 * tables those names refer to.
 */
#include "desk_util.h"
#include "desk_order.h"

namespace documents::desk {

namespace {

// The column of the order, "" for none.
QString orderColumn(DeskList list, int col)
{
    // The case numbers are grid columns as LayoutOf lays them out, with column 0 the row number.
    // Moving a header there means moving its case here, or a click would sort by a different
    // field. For example, column 4 is the sending date for notices but the urgency for approvals.
    switch (list) {
    case DeskList::Notices:
    case DeskList::Announcements: // table A
        switch (col) {
        case 2: return u("XZ文件记录.编号");
        case 3: return u("XZ文件记录.文件标题");
        case 4: return u("XZ文件记录.发送日期");
        case 5: return u("职能部门new.职能部门名称");
        case 6: return u("岗位信息new.岗位名称");
        case 7: return u("员工档案.姓名");
        case 8: return u("XZ文件记录.到期日期");
        default: return {};
        }
    case DeskList::Approvals:
    case DeskList::Circulation: // their columns 2 to 9
        switch (col) {
        case 2: return u("XZ文件记录.编号");
        case 3: return u("XZ文件记录.文件标题");
        case 4: return u("XZ文件记录.紧急程度");
        case 5: return u("XZ文件记录.发送日期");
        case 6: return u("职能部门new.职能部门名称");
        case 7: return u("岗位信息new.岗位名称");
        case 8: return u("员工档案.姓名");
        case 9: return u("XZ文件流转情况.送达时间");
        default: return {};
        }
    case DeskList::Finished:
    case DeskList::Sent: // tables B and D
        switch (col) {
        case 1: return u("XZ文件记录.文件类型");
        case 2: return u("XZ文件记录.是否同意");
        case 3: return u("XZ文件记录.编号");
        case 4: return u("XZ文件记录.文件标题");
        case 5: return u("XZ文件记录.发送日期");
        case 6: return u("XZ文件记录.结束日期");
        default: return {};
        }
    case DeskList::InFlow: // table C; 6 to 8 are the current step's (sorted after the load)
        switch (col) {
        case 1: return u("XZ文件记录.文件类型");
        case 2: return u("XZ文件记录.编号");
        case 3: return u("XZ文件记录.文件标题");
        case 4: return u("XZ文件记录.紧急程度");
        case 5: return u("XZ文件记录.发送日期");
        case 6: return u("职能部门new.职能部门名称");
        case 7: return u("岗位信息new.岗位名称");
        case 8: return u("员工档案.姓名");
        default: return {};
        }
    case DeskList::Reviewed:
    case DeskList::LookBack: // table E
        switch (col) {
        case 1: return u("XZ文件记录.文件类型");
        case 2: return u("XZ文件记录.是否同意");
        case 3: return u("XZ文件记录.编号");
        case 4: return u("XZ文件记录.文件标题");
        case 5: return u("职能部门new.职能部门名称");
        case 6: return u("XZ文件记录.发送日期");
        case 7: return u("XZ文件记录.结束日期");
        default: return {};
        }
    // Drafts and Query have no table, so SortOrderClause returns an empty string for them.
    default:
        return {};
    }
}

// The key that keeps equal values in a fixed order.
QString tieBreak(DeskList list)
{
    // LookBack shares its column table with Reviewed but not its key: it is ordered by the routing
    // row, Reviewed by the document.
    switch (list) {
    case DeskList::Notices:
    case DeskList::Announcements:
    case DeskList::Approvals:
    case DeskList::Circulation:
    case DeskList::LookBack:
        return u("XZ文件流转情况.UniqueID");
    default:
        return u("XZ文件记录.UniqueID");
    }
}
} // namespace

// Notices, column 4, descending gives "ORDER BY XZ文件记录.发送日期 DESC NULLS LAST, XZ文件流转情况.UniqueID".
// The final key is ascending in both directions; without it, rows with equal dates could change
// places between two loads and so move between pages.
QString SortOrderClause(DeskList list, int col, bool ascending)
{
    const QString column = orderColumn(list, col);
    if (column.isEmpty())
        return {};
    return u("ORDER BY ") + column + (ascending ? u(" ASC NULLS FIRST, ") : u(" DESC NULLS LAST, ")) + tieBreak(list);
}

} // namespace documents::desk
