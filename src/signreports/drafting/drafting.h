// What the drafting saves and processings share: the check result of an
// entry, the outcome of a save or processing, and the one transaction every
// save runs in.
#pragma once

#include "signreports/attachments.h"
#include "signreports/record.h"

#include "common/db.h"

#include <QString>
#include <functional>

namespace signreports {

struct EntryCheck {
    QString message;
    QString focus; // control name to focus, "" for none
    explicit operator bool() const { return !message.isEmpty(); }
};

struct SaveOutcome {
    bool saved = false;
    QString message;   // why not
    QString title;     // title of the message box ("" the program's)
    int icon = 0;      // ui::MsgFlags icon
    qint64 id = 0;
    QString number;
    QList<AttachmentItem> attachments; // the stored items after a save
};

// Runs `write` (which numbers or re-saves the report and writes its rows,
// setting out.id and out.number) and then the attachment step, in one
// transaction: afterwards everything is stored, or nothing and out says why
// (a Refusal's text, an unreadable file titled "写图像数据出错!", or the
// database's error box).
SaveOutcome RunSave(const db::Db &db, const QList<AttachmentItem> &attachments,
                    const std::function<void(SaveOutcome &out)> &write);

// The header of a save: a first save (empty `number`) numbers the report
// with the kind's prefix and inserts it, a re-save rewrites the unsubmitted
// report `number`. Sets out.id and out.number. Inside RunSave's write.
void SaveHeader(const db::Db &db, Kind kind, const QString &number, const HeaderValues &v, const QDate &today,
                SaveOutcome &out);

struct ProcessOutcome {
    bool done = false;
    QString message; // the success message, or why nothing was written
};
// Runs `apply` in one transaction: done, or nothing written and the
// Refusal's text or the database's error box as the message.
ProcessOutcome RunProcess(const db::Db &db, const std::function<void()> &apply);

// An amount box's text for a money column: NULL when empty or no amount.
QVariant AmountOrNull(const QString &text);
// An amount as Money::format(decimals) writes it ("0.00", halves away from
// zero).
QString MoneyText(Money amount, int decimals = 2);
// A money column as "0.00"; "" for NULL.
QString AmountText(const db::Row &row, const QString &column);
QString AmountText(const db::Cursor &row, int column);

// The error box of a failed database action.
QString DatabaseErrorText(const db::Error &e);

} // namespace signreports
