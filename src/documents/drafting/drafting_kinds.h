// The kind tree of the drafting window (types and the kinds the department
// may use, with each kind's numbering settings), the kinds' body templates,
// the default routing path with its department-head step, a stored planned
// path, the addressee post and the lists of the header.
#pragma once

#include "drafting_types.h"

#include "common/db.h"

#include <QList>
#include <QString>
#include <optional>

namespace documents::drafting {

struct KindNode {
    qint64 id = 0;          // XZ文件名称.ID
    QString text;           // 文件名称 + "(" + 流程类型 + ")"
    KindSettings settings;
};

struct TypeNode {
    qint64 id = 0;          // XZ文件类型.ID
    QString code;           // 类型编号
    QString name;           // 类型名称
    QList<KindNode> kinds;
};

struct KindTree {
    QList<TypeNode> types;
    bool customListed = true; // the custom type and kind follow the types
};

// The types in use and, under each, the kinds that are public or named for
// the department. A kind without numbering rule is listed (its flags 0) and
// marked, so that numbering it is refused with a clear message.
KindTree LoadKindTree(const db::Db &db, const QString &deptNo);

// The body template of a kind (the first row).
struct BodyTemplate {
    qint64 id = 0;
    QString title;   // 模板标题: the file name of an HTML template
    QString kind;    // 模板文件类型
    QString content; // 模板内容
    bool isHtml() const;
};
std::optional<BodyTemplate> LoadBodyTemplate(const db::Db &db, qint64 kindId);

// Writes the pictures of an HTML template into `folder` under their names
// (subfolders allowed; names that would leave the folder skipped). Returns
// how many were written.
int WriteTemplatePictures(const db::Db &db, qint64 templateId, const QString &folder);
// Writes the pictures of a stored document into `folder` the same way.
int WriteDocumentPictures(const db::Db &db, qint64 documentId, const QString &folder);

// The head post of a department.
struct DeptHead {
    QString post, postName, holder, english;
};
std::optional<DeptHead> FindDeptHead(const db::Db &db, const QString &deptCode);
// The message when a department has no head post.
QString HeadNotFoundText(const QString &deptEntry);
// The department-head step for a department entry ("code name", or empty
// for none). `headMissing` is set when the department has no head post.
PathStep HeadStepFor(const db::Db &db, const QString &deptEntry, bool *headMissing = nullptr);

// The routing settings of a kind and its default path.
struct DefaultPath {
    bool kindFound = false;
    bool editable = true;
    bool singleStage = false;
    bool approval = false;
    QList<PathStep> steps;
    bool headMissing = false; // the head step stays undetermined
};
DefaultPath LoadDefaultPath(const db::Db &db, const QString &kindCode, const QString &deptEntry);
// Numbers the steps: "1", "2", … multi-stage; "0" single-stage.
void NumberSteps(QList<PathStep> &steps, bool singleStage);

// The stored planned path of a document, in 顺序 order (steps whose
// department or post is gone are left out).
QList<PathStep> LoadStoredPath(const db::Db &db, qint64 documentId);

// The addressee boxes for a post: department name, post name, holder and
// English name.
struct Recipient {
    QString deptName, postName, holder, english;
};
std::optional<Recipient> LoadRecipient(const db::Db &db, const QString &postCode);

// The English name of a staff member; empty when none.
QString EnglishName(const db::Db &db, const QString &jobNo);

// The departments of the user's current posts ("code name" with the short
// name), the posts of one department, the urgency levels and the seals.
struct DeptEntry {
    QString entry;
    QString shortName;
};
QList<DeptEntry> UserDepartments(const db::Db &db, const QString &jobNo);
QStringList UserPostsIn(const db::Db &db, const QString &jobNo, const QString &deptCode);
// The department `deptCode` as the department list shows it ("code name",
// its 简称), whoever holds its posts; nothing when there is no such
// department.
std::optional<DeptEntry> DepartmentEntry(const db::Db &db, const QString &deptCode);
// "code name" of the post `postCode`, or empty when there is no such post.
QString PostEntry(const db::Db &db, const QString &postCode);
QStringList UrgencyLevels(const db::Db &db);
struct SealEntry {
    qint64 id = 0;
    QString name;
};
QList<SealEntry> SealsInUse(const db::Db &db);

} // namespace documents::drafting
