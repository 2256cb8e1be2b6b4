// Sending a saved draft: in one transaction the record is marked sent (its
// HTML body filled and frozen) and the first routing rows are delivered —
// the seal keeper's step for a sealed notice or announcement, else every
// step of a single-stage path or the first of a multi-stage one.
#pragma once

#include "drafting_save.h"

#include "documents/core/freezing.h"

#include "common/db.h"

#include <functional>
#include <optional>

namespace documents::drafting {

struct SendInput {
    qint64 documentId = 0;
    bool html = false;                 // Label24's tag is "HTML"
    bool sealStep = false;             // a seal on a notice or announcement
    QString seal;
    bool singleStage = false;
    QList<PathStep> path;
    BodyPlaceholderValues values;      // sendTime is filled by the send
    // The body the save just wrote (SaveResult::body), so that the send does
    // not read it back; the stored body is read when this is not given.
    std::optional<QString> savedBody{};
    // An HTML body's filling and freezing, when the window does it: called
    // inside the send with the moment of sending, it fills `body` in place
    // (kept as the editable copy) and returns the frozen body readers see.
    std::function<QString(const QString &sendTime, QString &body)> fillAndFreeze{};
};

// Why a send did not happen; what() is the message.
class SendError : public std::runtime_error {
public:
    explicit SendError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The message when the named seal is not in use.
QString SealNotFoundText(const QString &seal);

// Sends the saved draft. Throws SendError (a draft no longer unsent, a seal
// not in use, a step without post) or db::Error; nothing is written then.
// Returns the moment of sending (the server's clock, read once).
QDateTime SendSavedDraft(const db::Db &db, SendInput in);

} // namespace documents::drafting
