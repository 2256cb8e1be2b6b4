/*
 * Looks up the people and accounts around an allocation sheet: who may be named as claimant, bank
 * cards, a department's payees and the progress of an approval. The functions keep no state and
 * read the database on each call. ApprovalStatus relies on 获取部门岗位人员 to turn department and post
 * codes into names, and Claimant::name undoes the label that ClaimantList builds.
 */
#include "allocation_people.h"

#include "expenses/claim_internal.h"

namespace expenses::allocation {

QString Claimant::name() const
{
    const int i = text.indexOf(QLatin1Char('['));
    // Cuts the label before its first bracket, so "A[B-C]" gives "A"; text without a bracket is
    // returned whole.
    return i < 0 ? text : text.left(i);
}

// Appends the results of two queries without removing duplicates. Someone found by both appears
// twice, and a person with several posts has an entry for each, told apart by the post in the
// label.
QList<Claimant> ClaimantList(const db::Db &db, const QString &employeeNo, const QString &deptNo, const QString &postNo)
{
    QList<Claimant> out;
    auto add = [&](const db::Row &r) {
        out.append({r.str(QStringLiteral("姓名")) + QLatin1Char('[') + r.str(QStringLiteral("职能部门名称")) + QLatin1Char('-')
                        + r.str(QStringLiteral("岗位名称")) + QLatin1Char(']'),
                    r.str(QStringLiteral("工号"))});
    };
    // The join on "mine" gives rows only if the employee holds a post in the given department;
    // otherwise this part is empty. The employee's own entry is included.
    db.forEach(QStringLiteral("SELECT g.岗位名称, f.职能部门名称, e.姓名, e.工号"
                              " FROM 岗位信息new g INNER JOIN 职能部门new f ON g.职能部门代号 = f.职能部门编号"
                              " INNER JOIN 员工档案 e ON g.工号 = e.工号"
                              " INNER JOIN 岗位信息new mine ON f.职能部门编号 = mine.职能部门代号"
                              " WHERE mine.工号 = ? AND g.职能部门代号 = ?"
                              " ORDER BY g.岗位代号, mine.岗位代号"),
               {employeeNo, deptNo}, add);
    // Adds the staff of the departments that 报销部门设置 opens to the given post, whatever department
    // the employee belongs to.
    db.forEach(QStringLiteral("SELECT g.岗位名称, f.职能部门名称, e.姓名, e.工号"
                              " FROM 岗位信息new g INNER JOIN 职能部门new f ON g.职能部门代号 = f.职能部门编号"
                              " INNER JOIN 员工档案 e ON g.工号 = e.工号"
                              " INNER JOIN 报销部门设置 s ON g.职能部门代号 = s.部门编号"
                              " WHERE s.岗位编号 = ? ORDER BY s.部门编号, g.岗位代号"),
               {postNo}, add);
    return out;
}

BankCard ClaimantCard(const db::Db &db, const QString &jobNo)
{
    BankCard c;
    // At most one card is read; without any, the returned fields stay empty, which is not treated
    // as an error.
    const auto r = db.queryOne(QStringLiteral("SELECT 银行, 卡名, 卡号 FROM 银行卡设置 WHERE 员工编号 = ?") + db::sql::limit(1),
                               {jobNo});
    if (r) {
        c.bank = r->str(QStringLiteral("银行"));
        c.cardName = r->str(QStringLiteral("卡名"));
        c.cardNo = r->str(QStringLiteral("卡号"));
    }
    return c;
}

QList<Payee> ListPayees(const db::Db &db, const QString &deptNo)
{
    QList<Payee> out;
    db.forEach(QStringLiteral("SELECT ID, 对方单位, 开户银行, 银行帐号 FROM 银行帐号 WHERE 部门编号 = ? ORDER BY ID"), {deptNo},
               [&](const db::Row &r) {
                   out.append({r.toLong(QStringLiteral("ID")), r.str(QStringLiteral("对方单位")), r.str(QStringLiteral("开户银行")),
                               r.str(QStringLiteral("银行帐号"))});
               });
    return out;
}

PayeeSave SavePayee(const db::Db &db, const QString &deptNo, const Payee &p)
{
    PayeeSave s;
    if (p.name.isEmpty()) {
        s.refusal = Notice::plain(QStringLiteral("对方单位不能为空"));
        return s;
    }
    // Id 0 marks a payee not stored yet, so it is inserted and the new id returned. Any other id
    // is updated, and a refusal leaves the returned id at 0.
    if (p.id == 0) {
        s.id = db.insert(QStringLiteral("INSERT INTO 银行帐号 (部门编号, 对方单位, 开户银行, 银行帐号) VALUES (?, ?, ?, ?)"),
                         {deptNo, p.name, detail::textOrNull(p.bank), detail::textOrNull(p.account)});
        return s;
    }
    // The department is part of the condition, so an id belonging to another department changes
    // nothing and is reported like a deleted payee.
    const int n = db.exec(QStringLiteral("UPDATE 银行帐号 SET 对方单位 = ?, 开户银行 = ?, 银行帐号 = ? WHERE ID = ? AND 部门编号 = ?"),
                          {p.name, detail::textOrNull(p.bank), detail::textOrNull(p.account), p.id, deptNo});
    if (n == 0)
        s.refusal = Notice::plain(QStringLiteral("该收款单位信息已不存在，可能已被其他用户删除！"));
    else
        s.id = p.id;
    return s;
}

void DeletePayee(const db::Db &db, const QString &deptNo, qint64 id)
{
    // No row matching both values is not an error; the call then does nothing.
    db.exec(QStringLiteral("DELETE FROM 银行帐号 WHERE ID = ? AND 部门编号 = ?"), {id, deptNo});
}

// Mode 1 reads the code as a department and returns its name, ignoring the date. Mode 2 reads it
// as a post and returns its holder. Other modes, and codes with no match, give an empty string.
QString 获取部门岗位人员(const db::Db &db, const QString &code, int mode, const QDate &date)
{
    if (mode == 1)
        return db.scalar(QStringLiteral("SELECT 职能部门名称 FROM 职能部门new WHERE 职能部门编号 = ?"), {code}).toString();
    if (mode != 2)
        return QString();
    // Without a date the present holder is wanted: someone with no leaving date, the earliest
    // entrant first if there are several.
    if (!date.isValid())
        return db.scalar(QStringLiteral("SELECT e.姓名 FROM 岗位员工new p INNER JOIN 员工档案 e ON p.员工代号 = e.工号"
                                        " WHERE p.岗位代号 = ? AND p.离岗日期 IS NULL ORDER BY p.入岗日期")
                             + db::sql::limit(1),
                         {code})
            .toString();
    // The tenure covers the whole day: entered on or before it, left on or after it.
    const QDateTime dayEnd(date, QTime(23, 59, 59));
    // Comparing with both ends of the day makes the time of day irrelevant. Someone who left at
    // 10:00 still counts for that day, and so does a successor who entered at 15:00; the ordering
    // then picks the earlier entrant.
    const QDateTime dayStart(date, QTime(0, 0));
    return db.scalar(QStringLiteral("SELECT e.姓名 FROM 岗位员工new p INNER JOIN 员工档案 e ON p.员工代号 = e.工号"
                                    " WHERE p.岗位代号 = ? AND p.入岗日期 <= ? AND (p.离岗日期 IS NULL OR p.离岗日期 >= ?)"
                                    " ORDER BY p.入岗日期")
                         + db::sql::limit(1),
                     {code, dayEnd, dayStart})
        .toString();
}

QList<StatusRow> ApprovalStatus(const db::Db &db, qint64 claimId)
{
    QList<StatusRow> out;
    // Read first: the names are looked up while going through the steps.
    const db::Rows steps = db.query(QStringLiteral("SELECT 部门代号, 岗位代号, 审批意见, 审批日期, 同意 FROM 报销单审批"
                                                   " WHERE 报销单ID = ? ORDER BY 审批环节序号, ID"),
                                    {claimId});
    for (const db::Row &r : steps) {
                   StatusRow s;
                   const QDateTime decided = r.dateTime(QStringLiteral("审批日期"));
                   s.dept = 获取部门岗位人员(db, r.str(QStringLiteral("部门代号")), 1, QDate());
                   // A decided step shows who held the post on the day of the decision, so a later
                   // change of staff does not alter it. An undecided step shows the present
                   // holder.
                   s.approver = 获取部门岗位人员(db, r.str(QStringLiteral("岗位代号")), 2,
                                               decided.isValid() ? decided.date() : QDate());
                   s.opinion = r.str(QStringLiteral("审批意见"));
                   s.date = decided.isValid() ? decided.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
                   const bool agreed = r.flag(QStringLiteral("同意"));
                   // A missing 同意 value is marked like an agreement, whether or not the step has a
                   // date. A stored 0 gives the cross only once there is a decision date; before
                   // that the mark stays empty.
                   if (agreed || r.isNull(QStringLiteral("同意")))
                       s.mark = QStringLiteral("√");
                   else if (decided.isValid())
                       s.mark = QStringLiteral("×");
                   out << s;
    }
    return out;
}

} // namespace expenses::allocation
