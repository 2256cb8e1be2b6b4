/*
 * Checks and saves evaluation scheme headers and maintains the evaluees of a scheme, with the code
 * lists that the choices come from. The list queries are built as statements apart from running
 * them, so the row readers, the grid fill and SchemeLoadStatements share the same SQL and column
 * order. Header saves take the number lock, test the number and write in one transaction. Evaluee
 * lists show rows without an end date, and the saves date new rows by the server's day. Staff
 * categories travel as codes and are turned into names inside the SQL, because staff records hold
 * the name.
 */
#include "evaluee_setup.h"

#include "common/lookups.h"
#include "common/numbering.h"
#include "evaluation/grid_fill.h"
#include "platform/flexgrid.h"

namespace evaluation {

namespace {

// Gives a typed null for empty text, so the column holds NULL and not an empty string. Text made
// of blanks is kept as it is.
QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// Refuses a number another scheme has; the caller holds the lock.
void refuseTakenSchemeNumber(const db::Db &db, const QString &number, qint64 exceptScheme)
{
    // InsertScheme passes 0 as exceptScheme, having no row of its own yet. UpdateScheme passes its
    // own id, so saving a scheme with its number unchanged is not refused.
    if (db.queryOne(QStringLiteral("SELECT 标识ID FROM 考评体系标识 WHERE 体系编号 = ? AND 标识ID <> ?"),
                    {number, exceptScheme}))
        throw Refused(QStringLiteral("体系编号已经存在！"));
}

// Turns a breach of the unique index into the same refusal as the check above, for a writer that
// did not take the lock. It reports whatever unique violation comes out of fn as a taken scheme
// number, so fn should not write to other uniquely indexed tables. Other database errors pass
// through unchanged.
template <typename Fn> void withSchemeNumberNet(Fn fn)
{
    try {
        fn();
    } catch (const db::Error &e) {
        if (e.isUniqueViolation())
            throw Refused(QStringLiteral("体系编号已经存在！"));
        throw;
    }
}

QStringList entries(const db::Db &db, const db::Statement &st)
{
    return ReadEntries(db, st.sql, st.params);
}

} // namespace

// Returns the first fault found, or nullopt. The number in the fault tells which field is meant: 0
// for the scheme number, 1 for the name. The order matters for the message: "A 1" with an empty
// name reports the missing name first, and the space once a name is there.
std::optional<HeaderFault> CheckSchemeHeader(const SchemeHeaderInput &in)
{
    const QString number = in.number.trimmed();
    if (number.isEmpty())
        return HeaderFault{QStringLiteral("请输入体系编号！"), 0};
    if (in.name.trimmed().isEmpty())
        return HeaderFault{QStringLiteral("请输入体系名称！"), 1};
    // Outer blanks were trimmed above and are accepted, so this finds inner ones; isSpace also
    // covers tabs and the full-width space.
    for (const QChar c : number)
        if (c.isSpace())
            return HeaderFault{QStringLiteral("体系编号不能含有空格！"), 0};
    return std::nullopt;
}

// Expects input that has passed CheckSchemeHeader, as blank fields are not tested here. 终止日期 and
// the category codes are left out of the insert, so a new scheme starts active and without staff
// categories.
qint64 InsertScheme(const db::Db &db, const SchemeHeaderInput &in, const QString &deptNo, const QString &postNo,
                    const QString &employeeNo)
{
    qint64 id = 0;
    withSchemeNumberNet([&] {
        db.transaction([&] {
            // The lock has to come before the check. Otherwise two users could both find the
            // number free and go on to insert it.
            common::LockNumberSeries(db, SchemeNumberSeries);
            const QString number = in.number.trimmed();
            refuseTakenSchemeNumber(db, number, 0);
            id = db.insert(QStringLiteral("INSERT INTO 考评体系标识 (体系编号, 体系名称, 类型, 启用日期, 考评负责部门代号,"
                                          " 考评岗位代号, 考评周期要求, 备注, czydh, Updatedate)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {number, in.name.trimmed(), in.type, in.start.startOfDay(), deptNo, postNo,
                            nullIfEmpty(in.cycle), nullIfEmpty(in.remark), employeeNo, common::ServerDateTime(db)},
                           QStringLiteral("标识ID"));
        });
    });
    return id;
}

// Changes the header texts and the start date; the type, department and post of a scheme stay as
// they were inserted.
void UpdateScheme(const db::Db &db, qint64 id, const SchemeHeaderInput &in, const QString &employeeNo)
{
    withSchemeNumberNet([&] {
        db.transaction([&] {
            common::LockNumberSeries(db, SchemeNumberSeries);
            const QString number = in.number.trimmed();
            refuseTakenSchemeNumber(db, number, id);
            const int n = db.exec(QStringLiteral("UPDATE 考评体系标识 SET 体系编号 = ?, 体系名称 = ?, 启用日期 = ?,"
                                                 " 考评周期要求 = ?, 备注 = ?, czydh = ?, Updatedate = ? WHERE 标识ID = ?"),
                                  {number, in.name.trimmed(), in.start.startOfDay(), nullIfEmpty(in.cycle),
                                   nullIfEmpty(in.remark), employeeNo, common::ServerDateTime(db), id});
            // No row was matched, so the scheme is gone; without this test the save would seem to
            // have worked.
            if (n != 1)
                throw Refused(QStringLiteral("该考评体系已经不存在！"));
        });
    });
}

// The category statements return the code first and the name second, which is the pair the entry
// lists are read from.
db::Statement StaffCategoryStatement()
{
    return {QStringLiteral("SELECT 类别码, 编码类别名称 FROM 员工工号编码规则名称 ORDER BY 类别码"), {}};
}

db::Statement PostCategoryStatement()
{
    return {QStringLiteral("SELECT 岗位类别编号, 岗位类别名称 FROM 岗位类别 ORDER BY 岗位类别编号"), {}};
}

db::Statement SupplierCategoryStatement()
{
    return {QStringLiteral("SELECT 供方类别编号, 类别名称 FROM 供方类别 ORDER BY 供方类别编号"), {}};
}

db::Statement ContractTypeStatement()
{
    return {QStringLiteral("SELECT 合同类型编号, 合同类型 FROM 合同类型 ORDER BY 合同类型编号"), {}};
}

QStringList StaffCategoryEntries(const db::Db &db) { return entries(db, StaffCategoryStatement()); }
QStringList PostCategoryEntries(const db::Db &db) { return entries(db, PostCategoryStatement()); }
QStringList SupplierCategoryEntries(const db::Db &db) { return entries(db, SupplierCategoryStatement()); }
QStringList ContractTypeEntries(const db::Db &db) { return entries(db, ContractTypeStatement()); }

// Reverses StoreStaffCategories: "01,02" gives 01 and 02, and a NULL column gives an empty list.
// Blanks around a code are dropped.
QStringList SplitCategoryCodes(const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return {};
    QStringList out;
    for (const QString &p : stored.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << p.trimmed();
    return out;
}

namespace {

// The columns every evaluee list reads first: ID, 对象编号, 对象名称.
EvalueeRow evalueeOf(const db::Cursor &c)
{
    EvalueeRow e;
    e.id = c.toLong(0);
    e.code = c.str(1);
    e.name = c.str(2);
    // str gives a text either way, so the flag is what keeps a missing name apart from an empty
    // one, as for a contract evaluee without a counterparty.
    e.nameNull = c.isNull(2);
    return e;
}

} // namespace

db::Statement EvalueesStatement(qint64 schemeId)
{
    return {QStringLiteral("SELECT ID, 对象编号, 对象名称 FROM 考评对象设置 WHERE 体系ID = ? AND 终止日期 IS NULL ORDER BY ID"),
            {schemeId}};
}

// Inner joins: an evaluee whose supplier is missing from 供方信息, or whose category is unknown, is
// left out of this list although its row is still live.
db::Statement SupplierEvalueesStatement(qint64 schemeId)
{
    return {QStringLiteral("SELECT e.ID, e.对象编号, e.对象名称, c.供方类别编号, c.类别名称 FROM 考评对象设置 e"
                           " JOIN 供方信息 s ON e.对象编号 = s.供应商编号"
                           " JOIN 供方类别 c ON s.类别 = c.供方类别编号"
                           " WHERE e.体系ID = ? AND e.终止日期 IS NULL ORDER BY e.ID"),
            {schemeId}};
}

// The staff join is a LEFT JOIN so that a post without a holder stays in the list; the post and
// its department must exist. ReadPostEvaluees and ReadEvalueeRows read these columns by position,
// so change the order in all three together.
db::Statement PostEvalueesStatement(qint64 schemeId)
{
    return {QStringLiteral("SELECT e.ID, e.对象编号, e.对象名称, d.职能部门编号, d.职能部门名称, s.姓名 FROM 考评对象设置 e"
                           " JOIN 岗位信息new p ON e.对象编号 = p.岗位代号"
                           " JOIN 职能部门new d ON p.职能部门代号 = d.职能部门编号"
                           " LEFT JOIN 员工档案 s ON p.工号 = s.工号"
                           " WHERE e.体系ID = ? AND e.终止日期 IS NULL ORDER BY d.职能部门编号, e.ID"),
            {schemeId}};
}

QList<EvalueeRow> ReadEvaluees(const db::Db &db, qint64 schemeId)
{
    QList<EvalueeRow> out;
    const db::Statement st = EvalueesStatement(schemeId);
    db.read(st.sql, st.params, [&](const db::Cursor &c) { out.append(evalueeOf(c)); });
    return out;
}

QList<EvalueeRow> ReadSupplierEvaluees(const db::Db &db, qint64 schemeId)
{
    QList<EvalueeRow> out;
    const db::Statement st = SupplierEvalueesStatement(schemeId);
    db.read(st.sql, st.params, [&](const db::Cursor &c) {
        EvalueeRow e = evalueeOf(c);
        e.category = c.str(3) + QLatin1Char(' ') + c.str(4);
        out.append(std::move(e));
    });
    return out;
}

QList<EvalueeRow> ReadPostEvaluees(const db::Db &db, qint64 schemeId)
{
    QList<EvalueeRow> out;
    const db::Statement st = PostEvalueesStatement(schemeId);
    db.read(st.sql, st.params, [&](const db::Cursor &c) {
        EvalueeRow e = evalueeOf(c);
        e.deptName = c.str(4);
        e.deptEntry = c.str(3) + QLatin1Char(' ') + e.deptName;
        // A post without a staff record shows [无]; otherwise the holder's name stands in the
        // brackets.
        e.holder = c.isNull(5) ? QStringLiteral("[无]") : QLatin1Char('[') + c.str(5) + QLatin1Char(']');
        out.append(std::move(e));
    });
    return out;
}

// Writes the same lists straight into grid rows and returns how many were added. Column 0 takes a
// running number from 1 and the last column the evaluee's ID; what goes between depends on the
// list.
int ReadEvalueeRows(const db::Db &db, qint64 schemeId, EvalueeList list, platform::FlexGridRows &rows)
{
    const db::Statement st = list == EvalueeList::Supplier ? SupplierEvalueesStatement(schemeId)
                             : list == EvalueeList::Post   ? PostEvalueesStatement(schemeId)
                                                           : EvalueesStatement(schemeId);
    // The columns must be set up before the call. The post list fills columns 1 to 4, so it needs
    // at least six; with fewer, the ID would overwrite a text cell.
    const int last = rows.cols() - 1;
    int n = 0;
    char16_t number[24];
    // Each text is taken once, from where the driver holds it, straight into
    // its cell (a NULL adds nothing); joined cells are built piece by piece.
    db.read(st.sql, st.params, [&](const db::Cursor &c) {
        rows.addRow();
        rows.setText(0, common::WholeNumberText(++n, number));
        switch (list) {
        case EvalueeList::Plain:
            SetCursorText(rows, 1, c, 1);
            SetCursorText(rows, 2, c, 2);
            break;
        case EvalueeList::Supplier:
            AppendCursorText(rows, 1, c, 3);
            rows.appendText(1, QStringView(u" "));
            AppendCursorText(rows, 1, c, 4);
            AppendCursorText(rows, 2, c, 1);
            rows.appendText(2, QStringView(u" "));
            AppendCursorText(rows, 2, c, 2);
            break;
        case EvalueeList::Post: {
            // Post layout: 1 department name, 2 post code, 3 post name with the holder in
            // brackets, 4 department code and name.
            SetCursorText(rows, 2, c, 1);
            AppendCursorText(rows, 3, c, 2);
            bool held = false;
            c.useText(5, [&](const QString &holder) {
                rows.appendText(3, QStringView(u"["));
                rows.appendText(3, holder);
                rows.appendText(3, QStringView(u"]"));
                held = true;
            });
            // The callback does not run for a NULL holder, so held stays false and the cell ends
            // in [无], matching ReadPostEvaluees.
            if (!held)
                rows.appendText(3, QStringView(u"[无]"));
            AppendCursorText(rows, 4, c, 3);
            rows.appendText(4, QStringView(u" "));
            // The department name goes into two cells, so both are filled inside the one callback
            // that has the text.
            c.useText(4, [&](const QString &deptName) {
                rows.appendText(4, deptName);
                rows.setText(1, deptName);
            });
            break;
        }
        }
        rows.setText(last, common::WholeNumberText(c.toLong(0), number));
    });
    return n;
}

// Builds the queries for opening a scheme without running them: two category lists, the header,
// then the evaluees. Types 0 and 3 share the plain list, 1 takes the post list and 2 the supplier
// list. Another type gets the first three statements and no evaluees.
QList<db::Statement> SchemeLoadStatements(qint64 schemeId, int type)
{
    QList<db::Statement> out{StaffCategoryStatement(), PostCategoryStatement(), SchemeHeaderStatement(schemeId)};
    switch (type) {
    case 0:
    case 3: out << EvalueesStatement(schemeId); break;
    case 1: out << PostEvalueesStatement(schemeId); break;
    case 2: out << SupplierEvalueesStatement(schemeId); break;
    default: break;
    }
    return out;
}

// ---- Post evaluees --------------------------------------------------------------

namespace {

// One parameter for each value, to match the question marks that Placeholders makes for the same
// list.
QVariantList bound(const QStringList &values)
{
    QVariantList out;
    for (const QString &v : values)
        out << v;
    return out;
}

// Midnight of the database server's day, so that a wrong clock on the desk does not shift start
// and end dates.
QDateTime serverToday(const db::Db &db) { return common::ServerDateTime(db).date().startOfDay(); }

} // namespace

// Offers the posts of a department as "code name[holder]". The inner join on the staff table
// leaves out posts without a holder, and without a department or a category there is nothing to
// offer.
QStringList DepartmentPostEntries(const db::Db &db, const QString &deptCode, const QStringList &categoryCodes,
                                  const QString &postCategory)
{
    if (categoryCodes.isEmpty() || deptCode.isEmpty())
        return {};
    QString sql = QStringLiteral("SELECT p.岗位代号, p.岗位名称, s.姓名 FROM 岗位信息new p JOIN 员工档案 s ON p.工号 = s.工号"
                                 " WHERE p.职能部门代号 = ?");
    db::Params params{deptCode};
    if (!postCategory.isEmpty()) {
        sql += QStringLiteral(" AND p.岗位类别代号 = ?");
        params << postCategory;
    }
    // The inner SELECT turns codes into names. The parameters must follow the question marks:
    // department, the optional post category, then the codes.
    sql += QStringLiteral(" AND s.员工类别 IN (SELECT 类别名称 FROM 员工类别 WHERE 类别码 IN (%1)) ORDER BY p.岗位代号")
               .arg(common::Placeholders(int(categoryCodes.size())));
    params << bound(categoryCodes);
    QStringList out;
    db.read(sql, params, [&](const db::Cursor &c) {
        out << c.str(0) + QLatin1Char(' ') + c.str(1) + QLatin1Char('[') + c.str(2) + QLatin1Char(']');
    });
    return out;
}

// Stores the codes as one text such as "01,02", or NULL for none. A code must not contain a comma,
// or SplitCategoryCodes would read it back as two.
void StoreStaffCategories(const db::Db &db, qint64 schemeId, const QStringList &codes)
{
    db.exec(QStringLiteral("UPDATE 考评体系标识 SET 被考核岗位类别代号 = ? WHERE 标识ID = ?"),
            {codes.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(codes.join(QLatin1Char(','))), schemeId});
}

// Rows with an id are updated and the others may be inserted. Evaluees missing from rows are left
// alone; removing one is DeleteEvaluee's task. The category codes are saved in the same
// transaction, so the list and its categories change together.
void SavePostEvaluees(const db::Db &db, qint64 schemeId, const QList<EvalueeEdit> &rows, const QStringList &categoryCodes)
{
    db.transaction([&] {
        const QDateTime today = serverToday(db);
        for (int i = 0; i < rows.size(); ++i) {
            const EvalueeEdit &e = rows[i];
            if (e.id) {
                db.exec(QStringLiteral("UPDATE 考评对象设置 SET 对象编号 = ?, 对象名称 = ? WHERE ID = ?"), {e.code, e.name, e.id});
                continue;
            }
            // A new row goes in only if no other row of the list has its code. With codes A, B, B
            // and the last one new, it equals the second row and is not inserted. The test looks
            // at the list passed in, not at the table.
            bool unique = true;
            for (int j = 0; j < rows.size(); ++j)
                if (j != i && rows[j].code == e.code)
                    unique = false;
            if (unique)
                db.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期) VALUES (?, ?, ?, ?)"),
                        {schemeId, e.code, e.name, today});
        }
        StoreStaffCategories(db, schemeId, categoryCodes);
    });
}

// Brings the live post evaluees in line with the chosen staff categories in three steps: end the
// given posts without a holder, delete those whose holder has another category, then add missing
// posts of the given departments. Returns the number added. An empty choice is refused first, as
// the IN lists need at least one code.
int ResyncPostEvaluees(const db::Db &db, qint64 schemeId, const QStringList &categoryCodes, const QStringList &deptCodes,
                       const QList<qint64> &noHolderIds, const QString &postCategory)
{
    if (categoryCodes.isEmpty())
        throw Refused(QStringLiteral("请选择员工类别"));
    int added = 0;
    db.transaction([&] {
        const QDateTime today = serverToday(db);
        // These rows keep their history through an end date. The scheme id in the condition keeps
        // an id of another scheme from being touched.
        for (qint64 id : noHolderIds)
            db.exec(QStringLiteral("UPDATE 考评对象设置 SET 终止日期 = ? WHERE ID = ? AND 体系ID = ?"), {today, id, schemeId});
        // Both queries below embed this text, so the codes must be bound once more for each use.
        const QString names = QStringLiteral("SELECT 类别名称 FROM 员工类别 WHERE 类别码 IN (%1)")
                                  .arg(common::Placeholders(int(categoryCodes.size())));
        // The inner join on staff means a post without a holder is not matched here; noHolderIds
        // covers those.
        db.exec(QStringLiteral("DELETE FROM 考评对象设置 WHERE 体系ID = ? AND 终止日期 IS NULL AND 对象编号 IN ("
                               "SELECT p.岗位代号 FROM 岗位信息new p"
                               " JOIN 职能部门new d ON p.职能部门代号 = d.职能部门编号"
                               " JOIN 员工档案 s ON p.工号 = s.工号"
                               " WHERE s.员工类别 NOT IN (%1))")
                    .arg(names),
                db::Params{schemeId} << bound(categoryCodes));
        for (const QString &dept : deptCodes) {
            // IS NOT NULL matters: a single NULL in a NOT IN list makes the test unknown for the
            // posts not found in it, and nothing would be added. Only live evaluees block a post,
            // so one that was ended earlier can come back as a new row.
            QString sql = QStringLiteral("SELECT p.岗位代号, p.岗位名称 FROM 岗位信息new p JOIN 员工档案 s ON p.工号 = s.工号"
                                         " WHERE p.职能部门代号 = ? AND s.员工类别 IN (%1)"
                                         " AND p.岗位代号 NOT IN (SELECT 对象编号 FROM 考评对象设置"
                                         " WHERE 体系ID = ? AND 终止日期 IS NULL AND 对象编号 IS NOT NULL)")
                              .arg(names);
            // Binding order for codes 01 and 02: department, 01, 02, scheme id, and last the post
            // category if one is given.
            db::Params params{dept};
            params << bound(categoryCodes) << schemeId;
            if (!postCategory.isEmpty()) {
                sql += QStringLiteral(" AND p.岗位类别代号 = ?");
                params << postCategory;
            }
            sql += QStringLiteral(" ORDER BY p.岗位代号");
            // The posts are read whole before the inserts (the read must not see them).
            QList<std::pair<QString, QString>> posts;
            db.read(sql, params, [&](const db::Cursor &c) { posts.append({c.str(0), c.str(1)}); });
            for (const auto &[code, name] : posts) {
                db.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期) VALUES (?, ?, ?, ?)"),
                        {schemeId, code, name, today});
                ++added;
            }
        }
    });
    return added;
}

// Updates rows with an id and inserts those with 0, in one transaction. Unlike SavePostEvaluees,
// it makes no test for repeated codes and does not touch the staff categories.
void SaveEvaluees(const db::Db &db, qint64 schemeId, const QList<EvalueeEdit> &rows)
{
    db.transaction([&] {
        const QDateTime today = serverToday(db);
        for (const EvalueeEdit &e : rows) {
            if (e.id)
                db.exec(QStringLiteral("UPDATE 考评对象设置 SET 对象编号 = ?, 对象名称 = ? WHERE ID = ?"), {e.code, e.name, e.id});
            else
                db.exec(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称, 开始日期) VALUES (?, ?, ?, ?)"),
                        {schemeId, e.code, e.name, today});
        }
    });
}

QStringList SupplierEntries(const db::Db &db, const QString &categoryCode)
{
    return ReadEntries(db, QStringLiteral("SELECT 供应商编号, 供应商名称 FROM 供方信息 WHERE 类别 = ? ORDER BY 供应商编号"),
                       {categoryCode});
}

// The list opens with the NoObjectiveData entry, so it has one choice even when the type has no
// contracts.
QStringList ContractCounterparties(const db::Db &db, const QString &typeCode)
{
    QStringList out{NoObjectiveData};
    db.read(QStringLiteral("SELECT 对方单位 FROM 合同信息 WHERE 合同类型 = ? AND 对方单位 IS NOT NULL ORDER BY 合同编号"),
            {typeCode}, [&](const db::Cursor &c) { out << c.str(0); });
    return out;
}

// Takes apart a joined cell like the one ReadEvalueeRows builds in column 2 of the supplier list.
// The id passes through, and 0 makes SaveEvaluees insert the row.
EvalueeEdit SupplierEvaluee(qint64 id, const QString &cell)
{
    return {id, CodeOf(cell), NameOf(cell)};
}

// The names come in code order, not in the order of the list passed in, and a code missing from
// 员工类别 yields no name. Do not pair them with codes by position.
QStringList StaffCategoryNames(const db::Db &db, const QStringList &codes)
{
    QStringList out;
    if (codes.isEmpty())
        return out;
    db.read(QStringLiteral("SELECT 类别名称 FROM 员工类别 WHERE 类别码 IN (%1) ORDER BY 类别码").arg(common::Placeholders(int(codes.size()))),
            bound(codes), [&](const db::Cursor &c) { out << c.str(0); });
    return out;
}

// Removes the row itself, whereas ResyncPostEvaluees ends posts without a holder by date and keeps
// their rows.
void DeleteEvaluee(const db::Db &db, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM 考评对象设置 WHERE ID = ?"), {id});
}

} // namespace evaluation
