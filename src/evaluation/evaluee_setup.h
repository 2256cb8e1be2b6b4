// Scheme headers and evaluees as the header editor and its four frames keep
// them.
//
// What it guarantees: a header save is one transaction that refuses, writing
// nothing, a blank or blank-containing 体系编号 or one another scheme has
// (checked under the scheme table's numbering lock); each frame's 确定 writes
// its rows (and, for posts, the staff-category choice) in one transaction;
// the post re-synchronisation is one transaction. Dates are the server's.
#pragma once

#include "scheme_setup.h"

#include <QDate>

namespace platform { class FlexGridRows; }

namespace evaluation {

// ---- Headers -------------------------------------------------------------------

struct SchemeHeaderInput {
    QString number, name, type, cycle, remark;
    QDate start;
};

// "请输入体系编号！", "请输入体系名称！" or a number with a blank inside; the
// field to focus is 0 (number) or 1 (name).
struct HeaderFault {
    QString message;
    int field = 0;
};
std::optional<HeaderFault> CheckSchemeHeader(const SchemeHeaderInput &in);

// A new scheme owned by a department and post; returns its 标识ID.
// Refused("体系编号已经存在！") when another scheme has the number.
qint64 InsertScheme(const db::Db &db, const SchemeHeaderInput &in, const QString &deptNo, const QString &postNo,
                    const QString &employeeNo);
// The header of an existing scheme (owner, type, staff categories and void
// date stay). Refused when it is gone or the number is taken.
void UpdateScheme(const db::Db &db, qint64 id, const SchemeHeaderInput &in, const QString &employeeNo);

// The lines of the lookup lists: code, a blank, name.
QStringList StaffCategoryEntries(const db::Db &db);    // 员工工号编码规则名称
QStringList PostCategoryEntries(const db::Db &db);     // 岗位类别
QStringList SupplierCategoryEntries(const db::Db &db); // 供方类别
QStringList ContractTypeEntries(const db::Db &db);     // 合同类型
// Their statements (code, name).
db::Statement StaffCategoryStatement();
db::Statement PostCategoryStatement();
db::Statement SupplierCategoryStatement();
db::Statement ContractTypeStatement();

// The codes of a stored staff-category choice ("01,02" → {"01", "02"}).
QStringList SplitCategoryCodes(const QVariant &stored);

// ---- Evaluees ------------------------------------------------------------------

// One listed evaluee: its record id and the texts of its grid columns.
struct EvalueeRow {
    qint64 id = 0;
    QString code, name; // 对象编号, 对象名称 ("" when NULL)
    bool nameNull = false;
    QString category;   // suppliers: 供方类别编号 + " " + 类别名称
    QString deptName;   // posts: 职能部门名称
    QString deptEntry;  // posts: 职能部门编号 + " " + 职能部门名称
    QString holder;     // posts: "[" + 姓名 + "]" or "[无]"
};

// The live evaluees of a department or contract scheme, by ID.
QList<EvalueeRow> ReadEvaluees(const db::Db &db, qint64 schemeId);
// The live evaluees of a supplier scheme whose supplier and category exist.
QList<EvalueeRow> ReadSupplierEvaluees(const db::Db &db, qint64 schemeId);
// The live evaluees of a post scheme whose post and department exist, by
// department.
QList<EvalueeRow> ReadPostEvaluees(const db::Db &db, qint64 schemeId);

// Their statements. Columns: ID, 对象编号, 对象名称; suppliers then
// 供方类别编号, 类别名称; posts then 职能部门编号, 职能部门名称, 姓名.
db::Statement EvalueesStatement(qint64 schemeId);
db::Statement SupplierEvalueesStatement(qint64 schemeId);
db::Statement PostEvalueesStatement(qint64 schemeId);

// The evaluee list of a frame as its grid shows it.
enum class EvalueeList {
    Plain,    // departments, contracts: 序, 对象编号, 对象名称, ID
    Supplier, // 序, category ("code name"), supplier ("对象编号 对象名称"), ID
    Post,     // 序, 职能部门名称, 对象编号, 对象名称 + "[姓名]" ("[无]"), "部门编号 部门名称", ID
};
// The list read by position straight into grid rows (the texts as the
// Read…Evaluees rows give them, 序 counting from 1); returns the rows added.
int ReadEvalueeRows(const db::Db &db, qint64 schemeId, EvalueeList list, platform::FlexGridRows &rows);

// The statements the header editor runs to show a scheme whose type is
// SchemeTypes[type] (lookups, header, the frame's evaluees; none for an
// unknown type).
QList<db::Statement> SchemeLoadStatements(qint64 schemeId, int type);

// ---- Post evaluees --------------------------------------------------------------

// The posts of a department whose holder's staff category is among the
// ticked codes (and of the post category, when one is given), by post code:
// 岗位代号 + " " + 岗位名称 + "[" + 姓名 + "]". Empty with no ticked code or
// no department code.
QStringList DepartmentPostEntries(const db::Db &db, const QString &deptCode, const QStringList &categoryCodes,
                                  const QString &postCategory = QString());

// Stores a post scheme's staff-category choice ("01,02"; NULL for none).
void StoreStaffCategories(const db::Db &db, qint64 schemeId, const QStringList &codes);

// One row of the post frame's grid: its record id (0: new), post code and
// post name.
struct EvalueeEdit {
    qint64 id = 0;
    QString code;
    QVariant name;
};

// The post frame's 确定: updates the stored rows, inserts the new ones whose
// code no other row has (dated the server's today), stores the staff-category
// choice; one transaction.
void SavePostEvaluees(const db::Db &db, qint64 schemeId, const QList<EvalueeEdit> &rows, const QStringList &categoryCodes);

// 更新全部对象, one transaction: ends (today) the evaluees `noHolderIds`,
// deletes the live evaluees whose holder's category is not chosen, then adds
// for each department of `deptCodes` its posts held in a chosen category (of
// `postCategory` when given) that the scheme does not list yet. Returns the
// number of evaluees added.
int ResyncPostEvaluees(const db::Db &db, qint64 schemeId, const QStringList &categoryCodes, const QStringList &deptCodes,
                       const QList<qint64> &noHolderIds, const QString &postCategory = QString());

// ---- Department, supplier and contract evaluees ------------------------------------

// A frame's 确定: updates the rows with an id, inserts the others (dated the
// server's today); one transaction.
void SaveEvaluees(const db::Db &db, qint64 schemeId, const QList<EvalueeEdit> &rows);
// The suppliers of a category, by number: 供应商编号 + " " + 供应商名称.
QStringList SupplierEntries(const db::Db &db, const QString &categoryCode);
// "无", then the counterparties (对方单位) of a type's contracts by contract
// number; a contract without one is skipped.
QStringList ContractCounterparties(const db::Db &db, const QString &typeCode);
// A supplier evaluee from its grid text "number name": the number before the
// first blank, the whole rest as the name.
EvalueeEdit SupplierEvaluee(qint64 id, const QString &cell);

// The names (员工类别.类别名称) of staff-category codes.
QStringList StaffCategoryNames(const db::Db &db, const QStringList &codes);

// Deletes one evaluee (any frame).
void DeleteEvaluee(const db::Db &db, qint64 id);

} // namespace evaluation
