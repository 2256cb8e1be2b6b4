// Saving a draft: the field checks, the number of a new document, and the
// one transaction that writes the record, the body's pictures, the
// attachments and the planned path. A failed save writes nothing.
#pragma once

#include "drafting_numbering.h"
#include "drafting_types.h"

#include "common/db.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace documents::drafting {

// One row of the attachment grid (columns 1, 5 and 6 and the row data).
struct AttachmentRow {
    QString file;          // column 1: title.ext of a stored file, a local path, or "请编辑…文件"
    QString link;          // column 2: "浏览" or "编辑"
    QString templateMark;  // column 5: the work path (and "|" template id) of a prescribed attachment
    qint64 recordId = 0;   // column 6: XZ文件附件.UniqueID, 0 while not stored
    qint64 rowData = 0;    // the stored copy is current (= recordId), or 0
    bool isPlaceholder() const { return file.contains(QStringLiteral("请编辑")); }
    bool isPrescribed() const { return !templateMark.isEmpty(); }
};

// 附件标题 and 扩展名 of a file path: the name after the last "/" or "\",
// split at its last "." (a name without "." is all title).
QPair<QString, QString> AttachmentTitleAndExtension(const QString &path);

// What the window holds when it saves or sends.
struct DraftInput {
    QString mode;                 // the mode word of the window's tag; empty for a new draft
    bool linked = false;          // 关联起草标志
    qint64 linkedId = 0;          // 关联起草文件ID
    qint64 pictureSourceId = 0;   // the document whose HTML body was opened (forwarding)
    bool kindChosen = false;      // a node of the kind tree is selected
    bool kindIsType = false;      // … and it is a type node, not a kind
    KindSettings kind;
    QString title;                // as typed
    QString draftDate;            // text of the drafting-date box
    QString deptCode, deptName, deptShortName, deptEntry; // deptEntry: the Combo3 item "code name"
    QString postCode, postName;
    // A reopened draft's department (deptCode) that no department row holds
    // any more: never saved over with another.
    bool deptGone = false;
    QString dueDate;              // text of the due-date box
    QString urgency;
    QString seal;                 // empty: no seal
    bool approval = false;        // Check5
    bool allowEdit = false;       // Check8
    bool singleStage = false;     // "平行流转"
    QString recipientPost;        // Text1(4)'s tag
    QString bodyKind;             // Label24's tag: "HTML", "RTF" or empty
    bool rtfBodyEmpty = false;    // the rich-text body holds no text
    // The body to store, given the number of this save (RTF placeholders or
    // 《编号自动生成》 filled by the caller's body).
    std::function<QString(const QString &number)> body;
    QList<AttachmentRow> attachments;
    bool pathSet = false;         // 已设流转路径标志
    QList<PathStep> path;
    QString existingNumber;       // the number label's tag; empty for a new document
    // A reopened draft ("草稿") stored without a number: it takes its number
    // on its own row (its pictures, attachments and path stay with it), so
    // that the draft stays one draft. 0 for a new document.
    qint64 numberlessDraftId = 0;
    QString htmlFolder;           // the HTML working folder (pictures)
};

// A refusal of a check: its text, and whether it is a plain box (path
// checks) rather than an information box titled with the program's name.
struct Refusal {
    QString text;
    bool plain = false;
    QString focus = {}; // "title", "body" or empty
};

// The field checks the save and the send share, in their order; `today` is
// the server's date.
std::optional<Refusal> CheckDraftFields(const DraftInput &in, const QDate &today);
// The refusal of a draft whose department is gone.
QString DeptGoneText(const QString &deptCode);
// The path checks of the save (department-head step).
std::optional<Refusal> CheckHeadStep(const DraftInput &in);
// The seal questions (Yes/No) a save or send of a new or reopened draft asks;
// `verb` is "保存" or "发送".
QStringList SealQuestions(const DraftInput &in, const QString &verb);

// Parses a date typed in a header box ("2024-03-01", "2024/3/1"); invalid when
// it is not a date.
QDate ParseDraftDate(const QString &text);

struct SaveResult {
    qint64 documentId = 0;
    QString number;                 // 编号
    QList<qint64> attachmentIds;    // column 6 of each grid row after the save
    QDateTime savedAt;
    QString body;                   // the body text written to 文件内容
};

// A save refused or failed; what() is the message (already shown when
// `shown`).
class SaveError : public std::runtime_error {
public:
    SaveError(const QString &message, bool shown = false)
        : std::runtime_error(message.toStdString()), m_shown(shown) {}
    QString message() const { return QString::fromUtf8(what()); }
    bool shown() const { return m_shown; }
private:
    bool m_shown;
};

// Writes the draft in one transaction (numbering a new document, or a
// reopened draft stored without a number, under its series lock, retried on
// a unique-key clash). Throws SaveError, NumberingError or db::Error; nothing
// is written then.
SaveResult SaveDraft(const db::Db &db, const DraftInput &in);

// The body pictures of a saved draft, inside the save's transaction.
// 保存网页图片 stores one picture the HTML body names (its row keeps the name
// when the picture is missing on this workstation); 保存转发文件图片 gives a
// forwarded draft the pictures of the document it forwards.
void 保存网页图片(const db::Db &db, qint64 fileId, const QString &imageName, const QString &folder);
void 保存转发文件图片(const db::Db &db, qint64 fileId, qint64 sourceId);

} // namespace documents::drafting
