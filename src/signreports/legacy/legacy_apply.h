// Applying an approved legacy sign-report to the property and fee data: the
// households of a room, their change records, the fee standards and their
// log, the monthly fee ledger, the room's house nature and its log.
//
// Guarantee: each apply is one transaction that first marks the report
// applied (自动修改 = 1) in a statement that requires it to exist, not to be
// void and not yet applied; so a report is applied once, even from two
// workstations at once (the second waits, then is refused and writes
// nothing). A refusal or a database error rolls everything back; the caller
// says why after the rollback. Operator columns get the applying user's job
// number; "today" and "now" are the database server's. Where a routine uses
// "the first row" it is the lowest key. New ledger lines are numbered under
// the series lock of WYZJ.ZJ_HM: the largest ZJ_HM of digits plus one, in
// eight digits.
#pragma once

#include "common/money.h"

#include <QString>

namespace db { class Db; }

namespace signreports::legacy {

struct ApplyOutcome {
    bool applied = false;
    QString refusal; // why nothing was applied; empty when applied
};

// The kinds of apply routine.
ApplyOutcome ApplyPropertyChange(const db::Db &db, const QString &number, const QString &operatorNo);
ApplyOutcome ApplyNatureChange(const db::Db &db, const QString &number, const QString &operatorNo);
ApplyOutcome ApplyOneTimeReduction(const db::Db &db, const QString &number, const QString &operatorNo);
ApplyOutcome ApplyLongTermReduction(const db::Db &db, const QString &number, const QString &operatorNo);
ApplyOutcome ApplyStandardAdjustment(const db::Db &db, const QString &number, const QString &operatorNo);
ApplyOutcome ApplyNewHousehold(const db::Db &db, const QString &number, const QString &operatorNo);
ApplyOutcome ApplyRename(const db::Db &db, const QString &number, const QString &operatorNo);

// A move-out asks first, outside any transaction: the question names the
// room and its household. `household` is the household asked about; the
// apply moves it out only while it is still the room's current household.
struct MoveOutQuestion {
    QString question;  // empty when refused
    QString refusal;
    qint64 household = 0;
};
MoveOutQuestion AskMoveOut(const db::Db &db, const QString &number);
ApplyOutcome ApplyMoveOut(const db::Db &db, const QString &number, qint64 household, const QString &operatorNo);

// ---- Helpers the routines share (tested on their own) ----------------------

// The share of `amount` over `count` lines: q = amount / count rounded to
// four decimals (halves to even), the share cut down to whole cents (toward
// minus infinity), the remainder rounded to cents (halves away from zero).
struct LegacyShares {
    Money share;
    Money remainder;
};
LegacyShares ShareByCents(const Money &amount, int count);

// An amount in its shortest decimal form: 80, 12.5, -3.34.
QString AmountText(const Money &amount);

// The month after a charge month "YYYYMM" (200812 → 200901); empty when the
// text is no such month.
QString FollowingMonth(const QString &month);
// Whether the text is a charge month "YYYYMM" with a month 01 to 12.
bool IsChargeMonth(const QString &month);

// The code of a house nature "code name" (the text before the first blank,
// the whole text without one); empty for an empty text or NoHouseNature.
QString NatureCode(const QString &nature);

} // namespace signreports::legacy
