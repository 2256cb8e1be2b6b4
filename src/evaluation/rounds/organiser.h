// What the round organiser lists: the schemes a department and post own and
// the evaluees of a scheme by its type (departments with their head post,
// post holders, suppliers, contracts).
#pragma once

#include <QDate>
#include <QList>
#include <QStringView>
#include <functional>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db { class Db; struct Statement; }

namespace evaluation::rounds {

// One entry of the scheme list: 体系编号 + " " + 体系名称, keyed by 标识ID.
struct OrganiserScheme {
    qint64 id = 0;
    QString text;
};

// 装载考评体系列表: the active schemes owned by the department and post, by 标识ID.
QList<OrganiserScheme> OrganiserSchemes(const db::Db &db, const QString &deptNo, const QString &postNo);

// 获取员工类别: the names (员工类别.类别名称) of a post scheme's stored staff
// category codes ("01,02"); empty for NULL. The codes are bound, one each.
QStringList StaffCategoryFilter(const db::Db &db, const QVariant &storedCodes);

// One evaluee row of the organiser's grid.
struct Evaluee {
    QString code;        // column 2
    QString name;        // column 3
    QString summaryPost; // column 5: the post that writes the self-summary ("" none)
    bool ticked = true;  // column 1
};

// 装载考评对象列表: the live evaluees of a scheme (type code 1 to 4), in the
// order of their evaluee rows:
// 1 departments, once each, column 5 the department's head post (the lowest
//   code when it has several, "" without one); rows without a name are left
//   out;
// 2 post holders: "dept post jobno" / "deptname postname holder", column 5
//   the post code; only holders of the staff categories `categoryNames` when
//   it is not empty; rows without a name are left out;
// 3 suppliers: a named row is one supplier, a row without a name its whole
//   category (CategoryMembers);
// 4 contracts: every row stands for the current contracts of its type
//   (CategoryMembers), narrowed to the counterparty its name gives unless the
//   name is NULL or "无".
QList<Evaluee> SchemeEvaluees(const db::Db &db, qint64 schemeId, int typeCode, const QStringList &categoryNames,
                              const QDate &today);

// One evaluee as SchemeEvaluees reads it; the texts hold only during the call.
struct EvalueeText {
    QStringView code, name, summaryPost;
};

// SchemeEvaluees one evaluee at a time, in the same order, without a list.
void ReadSchemeEvaluees(const db::Db &db, qint64 schemeId, int typeCode, const QStringList &categoryNames,
                        const QDate &today, const std::function<void(const EvalueeText &)> &row);

// The statement SchemeEvaluees reads a scheme's evaluee rows with (for types
// 3 and 4 the category rows it then widens to their members).
db::Statement SchemeEvalueesStatement(qint64 schemeId, int typeCode, const QStringList &categoryNames);

// 获取考评对象: the members of a supplier category (type 3: every supplier
// of the category) or a contract type (type 4: the contracts of the type that
// are not suspended and end on `today` or later; with a counterparty other
// than "无", only its contracts), by code.
QList<Evaluee> CategoryMembers(const db::Db &db, int typeCode, const QString &categoryRowCode,
                               const QVariant &counterparty, const QDate &today);

} // namespace evaluation::rounds
