/*
 * Builds the user messages, translates claim states to and from their names, tests a claim's
 * columns against a state and sets up a new sheet.
 */
#include "claim_types.h"

#include "common/session.h"

namespace expenses {

Notice Notice::info(const QString &text)
{
    return Notice{text, ui::vbOKOnly | ui::vbInformation, QStringLiteral("系统提示")};
}

Notice Notice::plain(const QString &text) { return Notice{text, ui::vbOKOnly, QString()}; }

Notice Notice::infoUntitled(const QString &text) { return Notice{text, ui::vbOKOnly | ui::vbInformation, QString()}; }

Notice ErrorNotice(const db::Error &e)
{
    return Notice{db::ErrorBoxText(e.description(),
                                   QStringLiteral("错误号：") + e.number() + QStringLiteral("\n错误描述：") + e.description()),
                  ui::vbOKOnly | ui::vbInformation, QStringLiteral("提示")};
}

// Copies the session values, so later changes to the session do not reach a ClaimUser already
// made.
ClaimUser ClaimUser::fromSession()
{
    return ClaimUser{SessionEmployeeNo, SessionEmployeeName, SessionDeptNo, SessionDeptName,
                     SessionDeptCategoryCode};
}

QString StateName(ClaimState s)
{
    switch (s) {
    case ClaimState::New: return QStringLiteral("新报销单");
    case ClaimState::InApproval: return QStringLiteral("审批中");
    case ClaimState::Paying: return QStringLiteral("支付中");
    case ClaimState::Rejected: return QStringLiteral("未批准");
    case ClaimState::Refused: return QStringLiteral("出纳拒付");
    case ClaimState::Paid: return QStringLiteral("已支付");
    }
    return QString();
}

// StateFromName searches this list, so a state left out here cannot be found by its name.
QList<ClaimState> AllClaimStates()
{
    return {ClaimState::New, ClaimState::InApproval, ClaimState::Paying,
            ClaimState::Rejected, ClaimState::Refused, ClaimState::Paid};
}

std::optional<ClaimState> StateFromName(const QString &name)
{
    for (ClaimState s : AllClaimStates())
        if (StateName(s) == name)
            return s;
    return std::nullopt;
}

// Each state is tested on its own, and a claim can meet none: one submitted and decided with
// approved at -1 (NULL) matches no case. voided counts for New alone.
bool ClaimStatus::isIn(ClaimState state) const
{
    const bool closed = submitted && decided;
    switch (state) {
    case ClaimState::New: return !submitted && !voided;
    case ClaimState::InApproval: return submitted && !decided;
    case ClaimState::Paying: return closed && approved == 1 && !paid && refused == 0;
    case ClaimState::Rejected: return closed && approved == 0;
    case ClaimState::Refused: return closed && approved == 1 && refused == 1;
    case ClaimState::Paid: return closed && approved == 1 && paid;
    }
    return false;
}

// Tax is left out of the test, so a line with only a tax typed still counts as blank.
bool ClaimLine::isBlank() const
{
    return summary.trimmed().isEmpty() && accountCode.isEmpty() && amount.trimmed().isEmpty();
}

// claimId stays 0, which marks the sheet as not stored, and claimantNo stays empty because only
// the user's name is taken over.
ClaimSheet NewClaimSheet(const ClaimUser &user, const QDate &today)
{
    ClaimSheet s;
    s.deptCode = user.deptNo;
    s.deptName = user.deptName;
    s.deptCategory = user.deptCategory;
    s.claimDate = today;
    s.claimant = user.employeeName;
    s.lines.append(ClaimLine{});
    return s;
}

} // namespace expenses
