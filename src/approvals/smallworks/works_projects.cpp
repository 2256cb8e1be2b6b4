/*
 * Holds the small-works tables and the reading and writing around them: a user's project lists,
 * the approval history and the attached files. The list, history and file queries are built as SQL
 * text with bound values, and their readers fetch columns by position, so a change to a SELECT
 * list must be matched in its reader. Attachments go from disk into the database in AddFile and
 * come back as working copies on disk through WorkCopy.
 */
#include "works_projects.h"

#include "common/digits.h"

#include "common/blob.h"
#include "common/schema.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace approvals::smallworks {

// 审批日期 and 审批通过 are nullable because a project in approval has neither. 附件内容 is nullable too, as
// AddFile inserts the row before its content. The index matches the filter and leading sort column
// of FilesStatement.
void CreateProjectTables(const db::Db &db)
{
    common::createTables(db, {
        QStringLiteral("CREATE TABLE 零星工程立项记录 ("
                       " 立项编号 VARCHAR(30) PRIMARY KEY,"
                       " 工程名称 VARCHAR(200),"
                       " 工程地址 VARCHAR(200),"
                       " 工程类别 VARCHAR(50),"
                       " 对应管理处 VARCHAR(20),"
                       " 对应部门 VARCHAR(20),"
                       " 工程期限 VARCHAR(50),"
                       " 工程介绍 {TEXT},"
                       " 业委会要求 {TEXT},"
                       " 急修项目 VARCHAR(20),"
                       " 申报人 VARCHAR(50),"
                       " 申报日期 {DATETIME},"
                       " 提交审批日期 {DATETIME},"
                       " 审批日期 {DATETIME},"
                       " 审批通过 {BIT},"
                       " 开工日期 {DATETIME},"
                       " 结算日期 {DATETIME},"
                       " 确认单生成日期 {DATETIME},"
                       " 确认日期 {DATETIME},"
                       " 开工单生成日期 {DATETIME},"
                       " 预算金额 {MONEY},"
                       " 结算金额 {MONEY})"),
        QStringLiteral("CREATE TABLE 零星工程附件 ("
                       " ID {ID},"
                       " 编号 VARCHAR(30) NOT NULL,"
                       " 性质 VARCHAR(20),"
                       " 附件名称 VARCHAR(255),"
                       " 序 INTEGER,"
                       " 附件内容 {BLOB})"),
        QStringLiteral("CREATE INDEX IX_零星工程附件_编号 ON 零星工程附件 (编号, 序)"),
    });
}

namespace {

// "yyyy-MM-dd" (the ISO form, written digit by digit); "" for NULL.
QString dateText(const db::Cursor &r, int column)
{
    return r.isNull(column) ? QString() : common::IsoDateText(r.date(column));
}

} // namespace

// Selects steps at the given posts, whoever decided them, plus those decided under the user's own
// job number. Two posts give "s.岗位 IN (?,?)" with the job number bound last, in the order of the
// marks. Without posts, "1 = 0" stands in for the empty IN list and the user's own decisions still
// appear.
Statement ListsStatement(const QStringList &posts, const QString &employeeNo)
{
    db::Params params;
    QString postCondition = QStringLiteral("1 = 0");
    if (!posts.isEmpty()) {
        QStringList marks;
        for (const QString &p : posts) {
            marks << QStringLiteral("?");
            params << p;
        }
        postCondition = QStringLiteral("s.岗位 IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    params << employeeNo;
    return {QStringLiteral("SELECT s.ID, s.编号, s.序, s.部门, s.岗位, s.审批日期, s.审批意见, s.决策,"
                           " p.工程名称, p.工程地址, p.工程类别, p.对应管理处, p.对应部门, p.工程期限, p.工程介绍,"
                           " p.业委会要求, p.急修项目, p.申报人, p.申报日期, p.审批日期 AS 审批完成日期, p.审批通过"
                           " FROM 零星工程审批表 s INNER JOIN 零星工程立项记录 p ON s.编号 = p.立项编号"
                           " WHERE ") +
                postCondition + QStringLiteral(" OR s.审批人工号 = ? ORDER BY s.审批日期 DESC, s.ID"),
            params};
}

// Splits one result set by whether the step has a date. Decided steps arrive newest first; pending
// ones have equal NULL dates and so come in ID order.
ProjectLists LoadLists(const db::Db &db, const QStringList &posts, const QString &employeeNo)
{
    ProjectLists lists;
    const Statement st = ListsStatement(posts, employeeNo);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        // Each step is written where its list keeps it.
        const bool decided = !r.isNull(5);
        ProjectStep &s = (decided ? lists.decided : lists.pending).emplaceBack();
        s.stepId = r.toLong(0);
        s.number = r.str(1);
        s.seq = r.toInt(2);
        s.opinion = r.str(6);
        s.decision = r.flag(7);
        s.decided = decided;
        s.name = r.str(8);
        s.address = r.str(9);
        s.category = r.str(10);
        s.office = r.str(11);
        s.officeDept = r.str(12);
        s.period = r.str(13);
        s.intro = r.str(14);
        s.committee = r.str(15);
        s.urgent = r.str(16);
        s.applicant = r.str(17);
        s.appliedOn = dateText(r, 18);
        s.finishedOn = dateText(r, 19);
        // Keeps three states apart: empty for no outcome yet, "1" for passed and "0" for rejected.
        s.passed = r.isNull(20) ? QString() : (r.flag(20) ? QStringLiteral("1") : QStringLiteral("0"));
        // Department and post are filled for pending steps only; decided entries leave them empty.
        if (!decided) {
            s.dept = r.str(3);
            s.post = r.str(4);
        }
    });
    return lists;
}

QList<QPair<QString, QString>> Offices(const db::Db &db)
{
    QList<QPair<QString, QString>> out;
    db.read(QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 ORDER BY GYD_DH"), {},
            [&](const db::Cursor &r) { out << qMakePair(r.str(0), r.str(1)); });
    return out;
}

// An unknown code gives an empty name.
QString OfficeName(const QList<QPair<QString, QString>> &offices, const QString &code)
{
    for (const auto &o : offices)
        if (o.first == code)
            return o.second;
    return QString();
}

// The finish date is tested first, so a project without one reads as 审批中 whatever passed holds.
QString DecidedSheetTitle(const ProjectStep &s)
{
    QString status;
    if (s.finishedOn.isEmpty())
        status = QStringLiteral("审批中");
    else if (s.passed == QLatin1String("1"))
        status = QStringLiteral("审批通过");
    else
        status = QStringLiteral("审批未通过");
    return QStringLiteral("工程立项审批单 [") + status + QLatin1Char(']');
}

// The inner joins drop a step whose department or post is missing from its master table. The left
// join keeps a step whose post has no matching employee, with an empty name.
Statement HistoryStatement(const QString &number)
{
    return {QStringLiteral("SELECT s.审批人, s.审批日期, s.同意, s.审批意见, d.职能部门名称, p.岗位名称, e.姓名"
                           " FROM 零星工程审批表 s"
                           " INNER JOIN 职能部门new d ON s.部门 = d.职能部门编号"
                           " INNER JOIN 岗位信息new p ON s.岗位 = p.岗位代号"
                           " LEFT JOIN 员工档案 e ON p.工号 = e.工号"
                           " WHERE s.编号 = ? ORDER BY s.序, s.ID"),
            {number}};
}

QList<HistoryRow> History(const db::Db &db, const QString &number)
{
    QList<HistoryRow> out;
    const Statement st = HistoryStatement(number);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        HistoryRow h;
        const QString approver = r.str(0);
        // A step without a recorded approver shows the employee now assigned to the post.
        const QString who = !approver.isEmpty() ? approver : r.str(6);
        h.who = r.str(4) + QLatin1Char(' ') + r.str(5) + QLatin1Char(' ') + who;
        // Result and opinion stay empty here, so an opinion saved ahead of the decision does not
        // appear in the history.
        if (r.isNull(1)) {
            h.date = QStringLiteral("等待审批");
        } else {
            h.date = r.dateTime(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            h.result = r.flag(2) ? QStringLiteral("同意") : QStringLiteral("不同意");
            h.opinion = r.str(3);
        }
        out << h;
    });
    return out;
}

// Files without a 序 come first, then the numbered ones; ID settles ties in order of insertion.
Statement FilesStatement(const QString &number)
{
    return {QStringLiteral("SELECT ID, 性质, 附件名称, 序 FROM 零星工程附件 WHERE 编号 = ? ORDER BY 序 NULLS FIRST, ID"),
            {number}};
}

QList<FileRow> Files(const db::Db &db, const QString &number)
{
    QList<FileRow> out;
    const Statement st = FilesStatement(number);
    db.read(st.sql, st.params, [&](const db::Cursor &r) {
        out << FileRow{r.toLong(0), r.str(2), r.str(1), r.isNull(3) ? QString() : QString::number(r.toInt(3))};
    });
    return out;
}

// Returns the new row's ID, or 0 with the reason in refusal, which must point to a string.
// Missing, unreadable and empty files are turned away before anything is written.
qint64 AddFile(const db::Db &db, const QString &number, int seq, const QString &path, QString *refusal)
{
    const QFileInfo info(path);
    QString name = path;
    // Cuts after the last separator of either kind: "C:\a\b.pdf" has it at index 4, so the name
    // starts at 5 as "b.pdf". Without a separator, -1 + 1 = 0 keeps the whole text.
    name = name.mid(std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/'))) + 1);
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
        *refusal = QString::fromUtf8(UnreadableFileText) + name;
        return 0;
    }
    if (f.size() == 0) {
        *refusal = QString::fromUtf8(EmptyFileText) + name;
        return 0;
    }
    f.close();
    qint64 id = 0;
    // The content is stored under the ID the insert returns, so the row has to come first; one
    // transaction holds both writes.
    db.transaction([&] {
        id = db.insert(QStringLiteral("INSERT INTO 零星工程附件 (编号, 性质, 附件名称, 序) VALUES (?, ?, ?, ?)"),
                       {number, QStringLiteral("审批"), name, seq});
        common::StoreFileInField({QStringLiteral("零星工程附件"), QStringLiteral("ID"), id, QStringLiteral("附件内容"), db},
                                 path);
    });
    return id;
}

// A folder per file ID keeps attachments with the same name from overwriting each other.
QString WorkCopyFolder(qint64 fileId)
{
    const QString temp = platform::workFolder(QStringLiteral("Temp"));
    const QString folder = temp + QStringLiteral("/零星工程附件/") + QString::number(fileId);
    QDir().mkpath(folder);
    return folder;
}

// Returns the path of a copy on disk, or an empty string with the reason in problem, which must
// point to a string.
QString WorkCopy(const db::Db &db, qint64 fileId, bool refresh, QString *problem)
{
    const auto row = db.queryOne(QStringLiteral("SELECT 附件名称 FROM 零星工程附件 WHERE ID = ?"), {fileId});
    if (!row) {
        *problem = QStringLiteral("该附件已不存在！");
        return QString();
    }
    const QString folder = WorkCopyFolder(fileId);
    // The stored name comes from the database, so an empty result here is refused instead of being
    // used as a path.
    const QString path = platform::safeChildPath(folder, row->str("附件名称"));
    if (path.isEmpty()) {
        *problem = QStringLiteral("附件名称不合法，无法打开：") + row->str("附件名称");
        return QString();
    }
    // Without refresh an existing copy is returned as it is, including changes made to it on disk;
    // refresh overwrites it with the stored content.
    if (!refresh && QFileInfo::exists(path))
        return path;
    QByteArray bytes;
    if (!ReadFieldToBytes({QStringLiteral("零星工程附件"), QStringLiteral("ID"), fileId, QStringLiteral("附件内容"), db},
                          bytes)) {
        *problem = QStringLiteral("该附件没有内容，无法打开：") + row->str("附件名称");
        return QString();
    }
    try {
        WriteBytesToFile(bytes, path);
    } catch (const common::FileError &e) {
        *problem = e.description();
        return QString();
    }
    return path;
}

} // namespace approvals::smallworks
