// The claim window's state lists under their own names: a reader per state
// (the list read again with its count) and a page filler per state.
#include "claim_window.h"

#include "expenses/claim_scope.h"
#include "expenses/claim_sheet.h"

#include "common/db.h"

namespace expenses::gui {

// A reader asks for one state only. Callers redraw the panel themselves, as 作废报销单 does with 报销单列表.
void frm报销单处理::读取新报销单() { rereadLists({ClaimState::New}); }
void frm报销单处理::读取审批中报销单() { rereadLists({ClaimState::InApproval}); }
void frm报销单处理::读取支付中报销单() { rereadLists({ClaimState::Paying}); }
void frm报销单处理::读取未批准报销单() { rereadLists({ClaimState::Rejected}); }
void frm报销单处理::读取出纳拒付报销单() { rereadLists({ClaimState::Refused}); }
void frm报销单处理::读取已支付报销单() { rereadLists({ClaimState::Paid}); }

void frm报销单处理::列表新报销单(int page) { listPage(ClaimState::New, page); }
void frm报销单处理::列表审批中报销单(int page) { listPage(ClaimState::InApproval, page); }
void frm报销单处理::列表支付中报销单(int page) { listPage(ClaimState::Paying, page); }
void frm报销单处理::列表未批准报销单(int page) { listPage(ClaimState::Rejected, page); }
void frm报销单处理::列表出纳拒付报销单(int page) { listPage(ClaimState::Refused, page); }
void frm报销单处理::列表已支付报销单(int page) { listPage(ClaimState::Paid, page); }

// 加载部门树 passes the scope stored here to its query, so this has to run before the tree is loaded.
// The expenses:: qualifier picks the function over the variable of the same name.
void frm报销单处理::加载授权部门()
{
    const ClaimUser user = ClaimUser::fromSession();
    ClaimDeptScope = expenses::ClaimDeptScope(db::main(), user.deptNo, user.employeeNo, SpecialAuditFlag);
}

// The categories are kept as well as listed, since 重新填报 hands them to PrepareRefill. They are
// loaded before List3 is cleared, so a failed read leaves the old items.
void frm报销单处理::科目类别列表()
{
    ExpenseCategories = LoadExpenseCategories(db::main());
    List3->clear();
    for (const QString &item : CategoryListItems(ExpenseCategories))
        List3->addItem(item);
}

QString frm报销单处理::获取税额科目(const QString &category)
{
    return TaxAccountText(db::main(), category);
}

// On a change of state 报销单列表 draws page 1 by re-entering this method with the states now equal;
// the requested page is drawn after that.
void frm报销单处理::listPage(ClaimState state, int page)
{
    if (m_listState != state)
        报销单列表(state); // the state's columns, at its first page
    ShowPage(page);
}

void frm报销单处理::showListPage(int page)
{
    switch (m_listState) {
    case ClaimState::New: 列表新报销单(page); break;
    case ClaimState::InApproval: 列表审批中报销单(page); break;
    case ClaimState::Paying: 列表支付中报销单(page); break;
    case ClaimState::Rejected: 列表未批准报销单(page); break;
    case ClaimState::Refused: 列表出纳拒付报销单(page); break;
    case ClaimState::Paid: 列表已支付报销单(page); break;
    }
}

} // namespace expenses::gui
