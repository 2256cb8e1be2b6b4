// cmdlYSSP: the data-access object of the budget plan screens. Stateless;
// every operation runs on the connection it is given (the shared one by
// default), binds every value, and reports a failure in one box (its
// description, information icon, "系统提示") before returning an empty
// result. Table and column names of the look-ups are chosen from a fixed list
// of the organisation and account tables, never taken as they come.
#pragma once

#include "common/db.h"

#include <QString>
#include <optional>

class QComboBox;

namespace budgets {

class cmdlYSSP {
public:
    explicit cmdlYSSP(db::Db db = db::main()) : m_db(db) {}

    // Every plan.
    std::optional<db::Rows> GetYSJH() const;
    // The plans of a department; with a review status only those in it.
    std::optional<db::Rows> GetYSJHInfo(const QString &deptNo, const QString &reviewStatus) const;
    // The plans of a department whose year lies in the range, both included.
    std::optional<db::Rows> GetYSJHInfoByDepNumAndYear(int fromYear, int toYear, const QString &deptNo) const;
    // A plan's lines with 科目名称, 部门代号, 年度 and 预算控制, by ID.
    std::optional<db::Rows> GetYSXX(const QString &planNo) const;
    // Routing steps with 姓名 of the posts' holders: of one plan, its present
    // holders; with an empty plan number every step of every plan with every
    // holder its post ever had. By step number.
    std::optional<db::Rows> GetYSJHSPInfo(const QString &planNo) const;
    // The stored opinion of the department and post on the plan; "" when none.
    QString GetYSJHSPByDepNumAndWorkNum(const QString &planNo, const QString &deptNo, const QString &postNo) const;
    static db::Statement OpinionStatement(const QString &planNo, const QString &deptNo, const QString &postNo);
    // The `resultColumn` of the first row of `table` whose `matchColumn` equals
    // `value`; "" when none. Tables and columns outside the fixed list, and a
    // NULL result, are errors.
    QString GetNumByName(const QString &table, const QString &matchColumn, const QString &value,
                         const QString &resultColumn) const;
    QString GetNameByNum(const QString &table, const QString &matchColumn, const QString &value,
                         const QString &resultColumn) const;
    // Departments (职能部门代号) and posts ever held by one job number. The
    // job number defaults to the setting [Budget] GeneralManager ("GM-001").
    std::optional<db::Rows> GetDNumAndWNumByENum(const QString &employeeNo = QString()) const;
    // The job number of a holder (present or past) of the department's post.
    QString GetENumByDNumAndWNum(const QString &deptNo, const QString &postNo) const;
    // Saves the opinion into the pending step of the department and post with
    // that step number (the first such row): "" when written,
    // "数据保存失败，未找到对应数据！" when there is no such pending step, "No"
    // after an error box (a step number that is not a whole number included).
    QString UpdateYSSP(const QString &planNo, const QString &deptNo, const QString &postNo, const QString &opinion,
                       const QString &stepNo) const;
    // Whether the plan is approved, or its current step lies beyond the step
    // the path gives the department and post.
    bool CheckPassed(const QString &planNo, const QString &deptNo, const QString &postNo) const;
    // Rejects the plan at the department and post's pending step(s), in one
    // transaction.
    void SetUnChecked(const QString &planNo, const QString &deptNo, const QString &postNo) const;
    // Agrees at the department and post's pending step(s) and moves the plan
    // to the next path step, or closes it approved when the plan belongs to
    // that department; one transaction.
    void SetChecked(const QString &planNo, const QString &deptNo, const QString &postNo) const;
    // Fills the combo box with `displayColumn` of every row of `table`, ordered
    // by `orderColumn`; a non-empty `indexText` keeps the rows whose
    // `orderColumn` equals it.
    void FillComboBoxFromSQL(QComboBox &combo, const QString &table, const QString &displayColumn,
                             const QString &orderColumn, const QString &indexText) const;
    // The same, where a failure is the caller's to say (throws): a window's
    // loading.
    void ReadComboBoxFromSQL(QComboBox &combo, const QString &table, const QString &displayColumn,
                             const QString &orderColumn, const QString &indexText) const;
    // The latest comparison's rows with 科目名称 from 财务科目.
    std::optional<db::Rows> GetJHBJJGInfo() const;

    // Whether a table and column are in the fixed list the look-ups accept.
    static bool KnownColumn(const QString &table, const QString &column);

private:
    QString lookUp(const QString &table, const QString &matchColumn, const QString &value,
                   const QString &resultColumn) const;
    db::Db m_db;
};

} // namespace budgets
