// Helpers shared by the claim modules' implementations (not part of their
// interface).
#pragma once

#include "claim_types.h"
#include "common/db.h"
#include "common/dialect.h"
#include "common/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

namespace expenses::detail {

// A refusal found inside a transaction: thrown to roll it back.
struct Refused {
    Notice notice;
};

// The values of a string list, to bind.
db::Params params(const QStringList &values);
// A text bound as NULL when empty.
QVariant textOrNull(const QString &s);
// Money bound as a value.
QVariant money(const Money &m);
// A stored date or date-time as the claim lists show it: "yyyy-MM-dd", with
// " HH:mm:ss" when it has a time of day; "" for NULL.
QString dateText(const db::Row &row, const QString &column);
// Text before the first blank.
QString beforeFirstBlank(const QString &s);
// The day of a date-time as "yyyy-MM-dd" and its minute as "yyyy-MM-dd HH:mm",
// as QDateTime::toString writes them, "" for an invalid one; written digit by
// digit, without the locale's formatter (lists show tens of thousands).
QString dayText(const QDateTime &t);
QString minuteText(const QDateTime &t);
// Room for one such text, or a number's, written in place.
using TextBuffer = Money::TextBuffer;
// The day's text written into `buf` (a view of it): a list's bulk fill takes
// it without a string made and freed per cell.
QStringView dayText(const QDateTime &t, TextBuffer &buf);
// A number's decimal text, as QString::number writes it, into `buf`.
QStringView numberText(qint64 n, TextBuffer &buf);
// An amount's "0.00" text, as Money::format writes it, into `buf`.
QStringView moneyText(const Money &m, TextBuffer &buf);

} // namespace expenses::detail

namespace expenses {
struct ClaimUser;
struct Notice;
struct ClaimStatus;
}

namespace expenses::detail {

// Why the user may not change an unsubmitted claim now (gone, voided,
// submitted, written by someone else); an empty notice allows it. `action`
// is the verb of the refusal ("修改", "删除", "提交", "作废").
Notice editRefusal(const db::Db &db, qint64 claimId, const ClaimUser &user, const QString &action);

} // namespace expenses::detail

namespace expenses::detail {

// Why a claim cannot be refilled now (gone, already refilled, not rejected,
// or returned by the cashier and not written by the user); empty when it can.
Notice refillRefusal(const db::Db &db, qint64 claimId, const ClaimUser &user);

// Copies the attachment records of a line of `sourceClaimId`, with their
// pictures and files, onto another line.
void copyLineAttachments(const db::Db &db, qint64 sourceClaimId, qint64 fromLineId, qint64 toLineId,
                         const ClaimUser &user, const QDateTime &now);

} // namespace expenses::detail

namespace expenses::detail {

// The state columns of a 报销单表 row (报批日期, 审批日期, 审批通过, 作废日期,
// 财务支付确认日期, 出纳退回).
ClaimStatus statusOf(const db::Row &row);

} // namespace expenses::detail

namespace expenses::detail {

// Runs a query and calls `row` for each result row, read by column position
// (db::Db::read): for lists of many rows, where building a named record per
// row would dominate.
void forEachRow(const db::Db &db, const QString &sql, const db::Params &params,
                const std::function<void(const db::Cursor &)> &row);

} // namespace expenses::detail
