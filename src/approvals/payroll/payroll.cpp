/*
 * Keeps payroll sheets and their approval: it creates the tables, lists the steps waiting for a
 * post, shows a sheet's history and its grid, and records decisions. A step is open while its 审批日期
 * is NULL, and so is the sheet itself; the worklist and Decide both rest on this. For the grid,
 * LoadTemplate reads the item columns of each structure, and BuildSheet then places the sheet's
 * amounts in them in one pass over sorted rows. Decide closes one step and either opens the next
 * or ends the sheet, all within one transaction.
 */
#include "payroll.h"

#include "common/schema.h"

#include <QHash>
#include <QStringBuilder>

namespace approvals::payroll {

void CreatePayrollTables(const db::Db &db)
{
    // No foreign keys are declared, so links such as 工资单审批.工资单编号 to 工资单 hold only through what is
    // written. Rows whose partner is missing drop out of the inner joins below.
    common::createTables(db, {
        QStringLiteral("CREATE TABLE 工资单类型 ("
                       " 类型编号 VARCHAR(20) PRIMARY KEY,"
                       " 类型名称 VARCHAR(100))"),
        QStringLiteral("CREATE TABLE 工资单 ("
                       " 工资单编号 VARCHAR(30) PRIMARY KEY,"
                       " 工资单类别编号 VARCHAR(20),"
                       " 发放日期 INTEGER,"
                       " 说明 {TEXT},"
                       " 审批日期 {DATETIME},"
                       " 审批通过 {BIT})"),
        QStringLiteral("CREATE TABLE 工资审批路径 ("
                       " ID {ID},"
                       " 工资单类别编号 VARCHAR(20),"
                       " 审批环节序号 INTEGER,"
                       " 部门代号 VARCHAR(20),"
                       " 岗位代号 VARCHAR(20),"
                       " 起始日期 {DATETIME},"
                       " 终止日期 {DATETIME},"
                       " 备注 {TEXT})"),
        QStringLiteral("CREATE INDEX IX_工资审批路径_类别 ON 工资审批路径 (工资单类别编号, 审批环节序号)"),
        QStringLiteral("CREATE TABLE 工资单审批 ("
                       " ID {ID},"
                       " 工资单编号 VARCHAR(30) NOT NULL,"
                       " 审批环节 INTEGER,"
                       " 部门编号 VARCHAR(20),"
                       " 岗位编号 VARCHAR(20),"
                       " 审批人 VARCHAR(50),"
                       " 审批日期 {DATETIME},"
                       " 审批意见 {TEXT},"
                       " 同意 {BIT})"),
        QStringLiteral("CREATE INDEX IX_工资单审批_单 ON 工资单审批 (工资单编号, 审批环节)"),
        QStringLiteral("CREATE INDEX IX_工资单审批_岗位 ON 工资单审批 (部门编号, 岗位编号, 审批日期)"),
        QStringLiteral("CREATE TABLE 工资结构 ("
                       " ID {ID},"
                       " 结构编号 VARCHAR(20),"
                       " 结构名称 VARCHAR(100),"
                       " 工资类别编号 VARCHAR(20))"),
        QStringLiteral("CREATE TABLE 工资结构明细 ("
                       " ID {ID},"
                       " 结构ID INTEGER NOT NULL,"
                       " 项目编号 VARCHAR(20),"
                       " 项目名称 VARCHAR(100),"
                       " 发放日期 INTEGER,"
                       " 顺序 INTEGER,"
                       " 设置日期 {DATETIME},"
                       " 终止日期 {DATETIME})"),
        QStringLiteral("CREATE INDEX IX_工资结构明细_结构 ON 工资结构明细 (结构ID, 顺序)"),
        QStringLiteral("CREATE TABLE 工资项目 ("
                       " 项目编号 VARCHAR(20) PRIMARY KEY,"
                       " 项目名称 VARCHAR(100))"),
        QStringLiteral("CREATE TABLE 工资单明细 ("
                       " 明细ID {ID},"
                       " 工资单编号 VARCHAR(30) NOT NULL,"
                       " 工资结构 VARCHAR(130),"
                       " 对应ID INTEGER,"
                       " 部门编号 VARCHAR(20),"
                       " 岗位编号 VARCHAR(20),"
                       " 员工编号 VARCHAR(20),"
                       " 应发金额 {MONEY},"
                       " 实发金额 {MONEY},"
                       " 入卡金额 {MONEY},"
                       " 卡号 VARCHAR(50),"
                       " 单位名称 VARCHAR(100),"
                       " 对方账号 VARCHAR(50),"
                       " 划账金额 {MONEY})"),
        QStringLiteral("CREATE INDEX IX_工资单明细_单 ON 工资单明细 (工资单编号)"),
        QStringLiteral("CREATE TABLE 工资单项目明细 ("
                       " ID {ID},"
                       " 明细ID INTEGER NOT NULL,"
                       " 工资项目编号 VARCHAR(20),"
                       " 金额 {MONEY},"
                       " 计税项 {BIT},"
                       " 显示项 {BIT},"
                       " 扣项 {BIT},"
                       " 应发项 {BIT},"
                       " 参数项 {BIT})"),
        QStringLiteral("CREATE INDEX IX_工资单项目明细_明细 ON 工资单项目明细 (明细ID, 工资项目编号)"),
    });
}

// ---- Worklist -------------------------------------------------------------------

QString WorkItem::text() const
{
    // Built in one allocation.
    return typeName % QLatin1Char(' ') % sheetNo % QStringLiteral(" (发放日期：") % QString::number(payDay) % QStringLiteral("日)");
}

// Type "A1" paid on day 15 gives "A1(15)", the form that SplitTag takes apart again.
QString WorkItem::tag() const { return typeNo % QLatin1Char('(') % QString::number(payDay) % QLatin1Char(')'); }

// A step without 审批日期 is one still waiting for this post. The columns are read by position in
// Worklist, so their order must stay in step with it.
Statement WorklistStatement(const QString &deptNo, const QString &postNo)
{
    return {QStringLiteral("SELECT g.工资单编号, t.类型编号, t.类型名称, g.发放日期"
                           " FROM 工资单审批 s"
                           " INNER JOIN 工资单 g ON g.工资单编号 = s.工资单编号"
                           " INNER JOIN 工资单类型 t ON g.工资单类别编号 = t.类型编号"
                           " WHERE s.部门编号 = ? AND s.岗位编号 = ? AND s.审批日期 IS NULL"
                           " ORDER BY s.工资单编号"),
            {deptNo, postNo}};
}

QList<WorkItem> Worklist(const db::Db &db, const QString &deptNo, const QString &postNo)
{
    QList<WorkItem> out;
    const Statement st = WorklistStatement(deptNo, postNo);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        WorkItem w;
        w.sheetNo = r.str(0);
        w.typeNo = r.str(1);
        w.typeName = r.str(2);
        w.payDay = r.toInt(3);
        out << w;
    });
    return out;
}

// Splits at the first "(": "A1(15)" gives "A1" and 15. A type number must therefore hold no "("
// itself. Without a bracket the whole tag is the type and the day is 0; text that is no number
// also gives day 0.
void SplitTag(const QString &tag, QString *typeNo, int *payDay)
{
    const int open = tag.indexOf(QLatin1Char('('));
    if (open < 0) {
        *typeNo = tag;
        *payDay = 0;
        return;
    }
    *typeNo = tag.left(open);
    QString day = tag.mid(open + 1);
    day.remove(QLatin1Char(')'));
    *payDay = day.trimmed().toInt();
}

// ---- History ----------------------------------------------------------------------

Statement HistoryStatement(const QString &sheetNo)
{
    // The name comes from the employee the post's row points to, not from the step's approver. The
    // left join keeps a step whose post has no matching employee, while a step with an unknown
    // department or post is left out.
    return {QStringLiteral("SELECT s.ID, s.审批人, s.审批日期, s.审批意见, s.同意, d.职能部门名称, p.岗位名称,"
                           " e.姓名"
                           " FROM 工资单审批 s"
                           " INNER JOIN 职能部门new d ON s.部门编号 = d.职能部门编号"
                           " INNER JOIN 岗位信息new p ON s.岗位编号 = p.岗位代号"
                           " LEFT JOIN 员工档案 e ON p.工号 = e.工号"
                           " WHERE s.工资单编号 = ? ORDER BY s.审批环节, s.ID"),
            {sheetNo}};
}

QList<HistoryRow> History(const db::Db &db, const QString &sheetNo)
{
    QList<HistoryRow> out;
    const Statement st = HistoryStatement(sheetNo);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        HistoryRow h;
        h.stepId = r.toLong(0);
        // A recorded approver wins; until there is one, the name of the post's employee shows who
        // is expected to decide.
        const QString who = r.isNull(1) ? r.str(7) : r.str(1);
        h.who = r.str(5) + QLatin1Char(' ') + r.str(6) + QLatin1Char(' ') + who;
        h.decided = !r.isNull(2);
        // The date alone tells whether a step is decided. An open step keeps date, opinion and
        // result empty, so its unset 同意 is not shown as a refusal.
        if (h.decided) {
            h.date = r.date(2).toString(QStringLiteral("yyyy-MM-dd"));
            h.opinion = r.str(3);
            h.result = r.flag(4) ? QStringLiteral("同意") : QStringLiteral("不同意");
        }
        out << h;
    });
    return out;
}

// ---- Sheet view ---------------------------------------------------------------------

int SheetTemplate::itemColumns() const
{
    // The widest structure sets the width for the whole sheet: structures with 3 and 5 items give
    // 5 columns, and the narrower one leaves two unused. Without structures it is 0.
    int n = 0;
    for (const auto &s : structures)
        n = std::max<int>(n, s.itemLabels.size());
    return n;
}

// The pointer leads into `structures`, so it holds only while the template lives and its list is
// unchanged.
const StructureTemplate *SheetTemplate::find(const QString &label) const
{
    for (const auto &s : structures)
        if (s.label == label)
            return &s;
    return nullptr;
}

Statement TemplateStatement(const QString &typeNo, int payDay)
{
    // Sorting by structure number first keeps the items of one structure together, which
    // LoadTemplate's grouping depends on; 顺序 then sets the order of the item columns.
    return {QStringLiteral("SELECT 工资结构.结构编号, 工资结构.结构名称, 工资结构明细.项目编号, 工资结构明细.项目名称"
                           " FROM 工资结构 INNER JOIN 工资结构明细 ON 工资结构.ID = 工资结构明细.结构ID"
                           " WHERE 工资结构.工资类别编号 = ? AND 工资结构明细.发放日期 = ?"
                           " ORDER BY 工资结构.结构编号, 工资结构明细.顺序"),
            {typeNo, payDay}};
}

SheetTemplate LoadTemplate(const db::Db &db, const QString &typeNo, int payDay)
{
    SheetTemplate t;
    QString previous;
    bool first = true;
    const Statement st = TemplateStatement(typeNo, payDay);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        const QString number = r.str(0);
        // `first` is needed because an empty structure number would equal the initial `previous`,
        // and last() below would then be called on an empty list. Rows that share a number fall
        // into one structure, labelled with the first name read.
        if (first || number != previous) {
            StructureTemplate s;
            // BuildSheet looks this label up with the text in 工资单明细.工资结构, so number, one blank and
            // name must match it exactly.
            s.label = number + QLatin1Char(' ') + r.str(1);
            t.structures << s;
            previous = number;
            first = false;
        }
        auto &s = t.structures.last();
        const QString item = r.str(2);
        s.itemNumbers << item;
        s.itemLabels << item + QLatin1Char(' ') + r.str(3);
    });
    return t;
}

// BuildSheet counts on exactly five captions here: its item columns start at cell 5.
QStringList FrontCaptions()
{
    return {QStringLiteral("序"), QStringLiteral("部门"), QStringLiteral("岗位"), QStringLiteral("员工编号"),
            QStringLiteral("姓名")};
}

QStringList TailCaptions()
{
    return {QStringLiteral("应发"),   QStringLiteral("实发"),         QStringLiteral("入卡金额"),
            QStringLiteral("卡号"),   QStringLiteral("劳务代理公司"), QStringLiteral("银行账号"),
            QStringLiteral("划账金额")};
}

namespace {

// Stored values shown as their plain text, NULL as empty.
QString plainMoney(const db::Cursor &r, int column)
{
    if (r.isNull(column))
        return QString();
    return r.money(column).format();
}

} // namespace

Statement NoteStatement(const QString &sheetNo)
{
    return {QStringLiteral("SELECT 说明 FROM 工资单 WHERE 工资单编号 = ?"), {sheetNo}};
}

// BuildSheet reads the columns by position, so a new one belongs at the end of the outer list.
// Because of the inner joins, a detail row without any item amount, or with an unknown employee,
// post or department, does not appear on the sheet.
Statement SheetStatement(const QString &sheetNo)
{
    // The sheet's detail rows (one per employee and structure) are put in
    // order first, joined with their names; their amounts then join in that
    // order and only each detail row's own amounts are sorted by item. The
    // server so sorts a few small groups instead of every amount row with
    // its texts, which spilled to disk on a big sheet. The order is the
    // plain one over all rows: structure, department (shorter numbers
    // first), employee, item number, amount row; two detail rows of one
    // employee and structure still interleave their amounts by item.
    return {QStringLiteral("SELECT m.明细ID, m.工资结构, m.对应ID, m.部门编号, m.岗位编号, m.员工编号, m.入卡金额, m.卡号,"
                           " i.工资项目编号, i.金额, i.扣项, i.应发项, i.参数项, m.单位名称, m.对方账号, m.划账金额,"
                           " m.职能部门名称, m.岗位名称, m.姓名"
                           " FROM (SELECT m.明细ID, m.工资结构, m.对应ID, length(m.部门编号) AS 部门长度, m.部门编号, m.岗位编号,"
                           " m.员工编号, m.入卡金额, m.卡号, m.单位名称, m.对方账号, m.划账金额, d.职能部门名称, p.岗位名称, e.姓名"
                           " FROM 工资单明细 m"
                           " INNER JOIN 岗位信息new p ON m.岗位编号 = p.岗位代号"
                           " INNER JOIN 员工档案 e ON m.员工编号 = e.工号"
                           " INNER JOIN 职能部门new d ON m.部门编号 = d.职能部门编号"
                           " WHERE m.工资单编号 = ?"
                           " ORDER BY m.工资结构, 部门长度, m.部门编号, m.员工编号) m"
                           " INNER JOIN 工资单项目明细 i ON m.明细ID = i.明细ID"
                           " INNER JOIN 工资项目 w ON w.项目编号 = i.工资项目编号"
                           " ORDER BY m.工资结构, m.部门长度, m.部门编号, m.员工编号, i.工资项目编号, i.ID"),
            {sheetNo}};
}

// Turns the sorted amount rows into a grid of headers, employees and one totals row. A change of
// structure starts a header and a change of employee starts a line; amounts in between go into the
// current line. A structure missing from the template still gets its employee lines, but without
// item amounts or sums.
SheetView BuildSheet(const db::Db &db, const QString &sheetNo, const SheetTemplate &tmpl)
{
    SheetView v;
    const int n = tmpl.itemColumns();
    v.itemColumns = n;
    // With three item columns the front captions take cells 0 to 4, the items 5 to 7 and the tail
    // 8 to 14. The fixed offsets below, such as 7 + n for 入卡金额, follow from this layout.
    const int cols = v.columns();
    const Statement note = NoteStatement(sheetNo);
    v.note = db.scalar(note.sql, note.params).toString();

    // Row 0: the design captions, N item columns and the seven tail captions.
    SheetRow head;
    head.kind = SheetRow::Header;
    head.cells = QStringList(cols, QString());
    const QStringList front = FrontCaptions(), tail = TailCaptions();
    for (int c = 0; c < 5; ++c)
        head.cells[c] = front[c];
    for (int k = 0; k < tail.size(); ++k)
        head.cells[5 + n + k] = tail[k];
    v.rows << head;

    int headerRow = 0;
    const StructureTemplate *current = nullptr;
    // An index and not a reference, because appending to v.rows can move the rows; -1 means no
    // employee line yet.
    int employeeRow = -1;
    bool started = false;
    QString prevStructure, prevEmployee;
    int running = 1;
    Money gross, net;
    // These flags tell a sum of zero from no counted item at all: the first is shown as an amount,
    // the second leaves the cell empty.
    bool grossSet = false, netSet = false;

    // An employee's sums are complete only when the next line begins, so this has to run before
    // each new employee line and once more after the last row is read.
    auto flushAmounts = [&] {
        if (employeeRow < 0)
            return;
        if (grossSet)
            v.rows[employeeRow].cells[v.grossCol()] = gross.format();
        if (netSet)
            v.rows[employeeRow].cells[v.netCol()] = net.format();
    };

    auto startHeader = [&](const QString &label) {
        // The first structure takes over row 0, which already has its captions; each later one
        // appends a header row of its own.
        if (!started) {
            headerRow = 0;
        } else {
            SheetRow h;
            h.kind = SheetRow::Header;
            h.cells = QStringList(cols, QString());
            v.rows << h;
            headerRow = v.rows.size() - 1;
        }
        current = tmpl.find(label);
        // Taken only after the append above, which could have left an earlier reference dangling.
        auto &cells = v.rows[headerRow].cells;
        if (current) {
            if (headerRow != 0) {
                // Starts at 1, so the caption "序" stands only in row 0.
                for (int c = 1; c < 5; ++c)
                    cells[c] = front[c];
                for (int k = 0; k < tail.size(); ++k)
                    cells[5 + n + k] = tail[k];
            }
            cells[v.hiddenCol()] = label;
            for (int k = 0; k < current->itemLabels.size(); ++k)
                cells[5 + k] = current->itemLabels[k];
        }
        // Item columns that a narrower structure does not use get a blank, as do all these cells
        // of a later header whose label is unknown. Cell 0 and the hidden column are left as they
        // are.
        for (int c = 1; c <= 11 + n; ++c)
            if (cells[c].isEmpty())
                cells[c] = QStringLiteral(" ");
    };

    // The structure's item positions, looked up once per amount row.
    QHash<QString, int> itemColumn;
    const StructureTemplate *indexed = nullptr;
    const Statement sheet = SheetStatement(sheetNo);
    // The amounts of one 明细 row come one after another: its structure and
    // employee are compared only where the 明细 row changes.
    qint64 prevDetail = 0;
    db.read(sheet.sql, sheet.params, [&](const db::Cursor &r) {
        const qint64 detail = r.toLong(0);
        // `started` keeps a first row with number 0 from matching the initial prevDetail, and a
        // NULL number never counts as the same detail row.
        const bool sameDetail = started && !r.isNull(0) && detail == prevDetail;
        prevDetail = detail;
        const QString structure = sameDetail ? prevStructure : r.str(1);
        const QString employee = sameDetail ? prevEmployee : r.str(5);
        bool newRow = false;
        if (!sameDetail) {
            // A new structure starts a new line even for the same employee, so someone paid under
            // two structures has two lines. Two detail rows of one employee within a structure
            // share a line, whose text cells come from the first row read.
            if (!started || structure != prevStructure) {
                flushAmounts();
                startHeader(structure);
                started = true;
                newRow = true;
            } else if (employee != prevEmployee) {
                flushAmounts();
                newRow = true;
            }
        }
        if (newRow) {
            SheetRow e;
            e.kind = SheetRow::Employee;
            e.cells = QStringList(cols, QString());
            // The number runs on through all structures and does not start again under a new
            // header.
            e.cells[0] = QString::number(running++);
            e.cells[1] = r.str(3) + QLatin1Char(' ') + r.str(16);
            e.cells[2] = r.str(4).trimmed() + QLatin1Char(' ') + r.str(17).trimmed();
            e.cells[3] = employee;
            e.cells[4] = r.str(18);
            e.cells[7 + n] = plainMoney(r, 6);
            e.cells[8 + n] = r.str(7);
            e.cells[9 + n] = r.str(13);
            e.cells[10 + n] = r.str(14);
            e.cells[11 + n] = plainMoney(r, 15);
            e.cells[v.hiddenCol()] = r.str(2);
            v.rows << e;
            employeeRow = v.rows.size() - 1;
            v.hasEmployees = true;
            prevEmployee = employee;
            prevStructure = structure;
            gross = net = Money();
            grossSet = netSet = false;
        }
        // Placed by item number within the structure's items (the first
        // of a number that stands twice).
        if (!current)
            return;
        if (indexed != current) {
            itemColumn.clear();
            // Runs backwards because insert replaces an existing key: for the items A, B, A the
            // entry for A is first 2 and ends as 0.
            for (int k = current->itemNumbers.size() - 1; k >= 0; --k)
                itemColumn.insert(current->itemNumbers[k], k);
            indexed = current;
        }
        const int k = itemColumn.value(r.str(8), -1);
        // An item that the template does not list is left out of the sums as well as the grid.
        if (k < 0)
            return;
        const bool noAmount = r.isNull(9);
        const Money amount = r.money(9);
        v.rows[employeeRow].cells[5 + k] = noAmount ? QString() : amount.format();
        // A deduction is shown without a minus but subtracted in the sums. With 5000 as a 应发项 and
        // 300 as a 扣项 that is no 应发项, neither being a 参数项, gross is 5000 and net 4700.
        const Money sign = r.flag(10) ? -amount : amount;
        if (r.flag(11)) {
            gross += sign;
            grossSet = true;
        }
        // A 参数项 is shown but does not count towards net pay; a NULL flag is treated the same way,
        // so only an explicit false lets the amount in.
        if (!r.isNull(12) && !r.flag(12)) {
            net += sign;
            netSet = true;
        }
    });
    flushAmounts();

    if (v.hasEmployees) {
        SheetRow t;
        t.kind = SheetRow::Totals;
        t.cells = QStringList(cols, QString());
        t.cells[4 + n] = QStringLiteral("合计：");
        Money g, ne;
        // Adds up the formatted cells, so the totals agree with what the lines show; a cell that
        // cannot be parsed, such as an empty one, counts as zero. The totals row is appended after
        // the loop and so is not part of it.
        for (const auto &row : v.rows)
            if (row.kind == SheetRow::Employee && !row.cells[0].isEmpty()) {
                g += Money::parse(row.cells[v.grossCol()]).value_or(Money());
                ne += Money::parse(row.cells[v.netCol()]).value_or(Money());
            }
        t.cells[v.grossCol()] = g.format();
        t.cells[v.netCol()] = ne.format();
        v.rows << t;
    }
    return v;
}

// ---- Decisions ------------------------------------------------------------------------

namespace {
std::function<void()> &decisionHook()
{
    // One hook for the whole process, created on first use; an empty function switches it off.
    static std::function<void()> hook;
    return hook;
}
} // namespace

void SetDecisionHook(std::function<void()> hook) { decisionHook() = std::move(hook); }

// The NULL condition lets a sheet be ended only once: a second call changes no row and returns
// false, leaving the first date and result in place.
bool EndRouting(const db::Db &db, const QString &sheetNo, bool passed, const QDate &today)
{
    return db.exec(QStringLiteral("UPDATE 工资单 SET 审批日期 = ?, 审批通过 = ? WHERE 工资单编号 = ? AND 审批日期 IS NULL"),
                   {today, passed ? 1 : 0, sheetNo}) == 1;
}

DecisionResult Decide(const db::Db &db, const QString &sheetNo, const Approver &approver, bool agree,
                      const QString &opinion, const QDate &today)
{
    DecisionResult result;
    // Checked before the database is touched; an opinion of blanks alone does not count as a
    // reason for disagreeing.
    if (!agree && opinion.trimmed().isEmpty()) {
        result.refusal = QString::fromUtf8(NeedOpinionText);
        return result;
    }
    // An empty opinion is stored as NULL, not as an empty text.
    const QVariant stored = opinion.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(opinion);
    // Thrown when the sheet turns out to be ended after the step has already been updated. The
    // plain returns in the callback serve the cases where nothing has been written yet.
    struct SheetDecided {};
    try {
    db.transaction([&] {
        // Picks the open step of this department and post on a sheet that is itself still open; if
        // there are several, the one with the highest 审批环节, then the highest ID.
        const auto step = db.queryOne(QStringLiteral("SELECT s.ID, s.审批环节, g.工资单类别编号 FROM 工资单审批 s"
                                                     " INNER JOIN 工资单 g ON g.工资单编号 = s.工资单编号"
                                                     " WHERE s.工资单编号 = ? AND s.部门编号 = ? AND s.岗位编号 = ?"
                                                     " AND s.审批日期 IS NULL AND g.审批日期 IS NULL"
                                                     " ORDER BY s.审批环节 DESC, s.ID DESC"),
                                      {sheetNo, approver.deptNo, approver.postNo});
        if (!step) {
            result.refusal = QString::fromUtf8(StepGoneText);
            return;
        }
        // Runs between reading the step and updating it, the moment at which another user's
        // decision could come in.
        if (decisionHook())
            decisionHook()();
        // The date is tested again because the step may have been decided since it was read; then
        // no row changes and the caller gets the same refusal as for a missing step.
        const int changed = db.exec(QStringLiteral("UPDATE 工资单审批 SET 审批日期 = ?, 审批人 = ?, 审批意见 = ?, 同意 = ?"
                                                   " WHERE ID = ? AND 审批日期 IS NULL"),
                                    {today, approver.name, stored, agree ? 1 : 0, step->toLong("ID")});
        if (changed != 1) {
            result.refusal = QString::fromUtf8(StepGoneText);
            return;
        }
        auto finish = [&](bool passed) {
            if (!EndRouting(db, sheetNo, passed, today))
                throw SheetDecided{};
            result.ended = true;
            result.passed = passed;
        };
        if (agree) {
            // Takes the lowest later number whose route has no 终止日期, so gaps do no harm: with 1, 2
            // and 5, and 2 terminated, step 1 leads to 5. If two routes share a number, the lower
            // ID is used and the other gets no step.
            const auto next = db.queryOne(QStringLiteral("SELECT 审批环节序号, 部门代号, 岗位代号 FROM 工资审批路径"
                                                         " WHERE 工资单类别编号 = ? AND 终止日期 IS NULL"
                                                         " AND 审批环节序号 > ? ORDER BY 审批环节序号, ID LIMIT 1"),
                                          {step->str("工资单类别编号"), step->toInt("审批环节")});
            if (next) {
                // The new step has no 审批日期, which is what puts the sheet on the next post's
                // worklist.
                db.insert(QStringLiteral("INSERT INTO 工资单审批 (工资单编号, 审批环节, 部门编号, 岗位编号)"
                                         " VALUES (?, ?, ?, ?)"),
                          {sheetNo, next->toInt("审批环节序号"), next->str("部门代号"), next->str("岗位代号")});
                result.nextStep = next->toInt("审批环节序号");
            } else {
                finish(true);
            }
        } else {
            // One disagreement ends the sheet at once; no further step is opened.
            finish(false);
        }
        result.done = true;
    });
    } catch (const SheetDecided &) {
        // Starts from a fresh result, so that nothing set during the abandoned attempt reaches the
        // caller beside the refusal.
        result = DecisionResult();
        result.refusal = QString::fromUtf8(StepGoneText);
    }
    return result;
}

} // namespace approvals::payroll
