// Saving a drafted legacy report: the checks in their order, then, in one
// transaction, a new number (largest serial under the 文号字 plus one, under
// the series lock, retried on a taken number), the header, the one household
// line, its former and new standards and one pending routing row per entry
// of the kind's routing list. A refusal comes back after the rollback and
// nothing of the report remains.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace db { class Db; }

namespace signreports::legacy {

struct LegacyDraft {
    QString kindCode;       // "004" or "005"
    QString reason;
    QString oldHousehold;
    qint64 room = 0;
    QString newHousehold;
    QString phone, employer, idCard; // property-right change only
    QString estateItem;     // code, a blank and the name
    QString drafter;
    QDate draftDate;
    QDate purchase, moveIn, chargeStart, moveOut; // property-right change only
    QDate changeDate;       // the new standards' 调整日期 (and 变更日期 of a nature change)
    QString oldNature, newNature; // house-nature change only
    QList<QStringList> former; // rows of item, standard, charged, since
    QList<QStringList> fresh;  // rows of item, standard, charged
    int currentRow = 0;        // the new-standards grid's current row
};

struct Refusal {
    QString text;
    bool information = false; // information icon, title "提示"
    QString focus = {};       // the control that takes the focus, if any
};

// The refusal of a room deleted after it was chosen.
QString RoomGoneText();

// The checks before anything is written; nullopt when the draft passes.
std::optional<Refusal> CheckDraft(const LegacyDraft &draft);

// Saves a checked draft; `year` is the server's. Returns the saved number,
// or the refusal (a room no longer there, "请先设置签报文号规则",
// "请进行签报流程的设置", a full serial, a fee item without its code) after
// the rollback. Throws db::Error
// for a database failure (rolled back).
struct SaveOutcome {
    QString number;
    std::optional<Refusal> refused;
};
SaveOutcome SaveDraft(const db::Db &db, const LegacyDraft &draft, const QString &operatorNo, int year);

} // namespace signreports::legacy
