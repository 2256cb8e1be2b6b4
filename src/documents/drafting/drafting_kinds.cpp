/*
 * Reads from the database what the drafting window offers and fills in: the kind tree, body
 * templates and their pictures, routing paths, addressees and the header's lists. Each function
 * runs its own queries on the connection it is given and returns plain values, so nothing is
 * cached between calls. Departments and posts travel as "code name" entries, which HeadStepFor
 * takes apart again with CodeOfEntry and NameOfEntry. LoadDefaultPath builds a new path from the
 * head step and the kind's stored defaults and then numbers it, while LoadStoredPath returns a
 * saved path with the numbers it already has.
 */
#include "drafting_kinds.h"

#include "drafting_body.h"

#include "common/blob.h"

#include <QDir>
#include <QFileInfo>

namespace documents::drafting {

namespace {

// Removes the pair "\r\n" and joins what stood on either side; a lone "\r" or "\n" stays.
QString noBreaks(QString s)
{
    return s.remove(QStringLiteral("\r\n"));
}

} // namespace

KindTree LoadKindTree(const db::Db &db, const QString &deptNo)
{
    KindTree tree;
    const db::Rows types = db.query(QStringLiteral("SELECT ID, 类型编号, 类型名称 FROM XZ文件类型 WHERE 终止日期 IS NULL ORDER BY ID"));
    for (const db::Row &t : types) {
        TypeNode type;
        type.id = t.toLong(QStringLiteral("ID"));
        type.code = t.str(QStringLiteral("类型编号"));
        type.name = t.str(QStringLiteral("类型名称"));
        // Runs once per type. The outer join keeps a kind that has no numbering rule, with the
        // rule's columns null. The parentheses around the OR matter: without them, kinds named for
        // the department would appear under every type, whatever their own 文件类型.
        const db::Rows kinds = db.query(
            QStringLiteral("SELECT XZ文件名称.ID, XZ文件名称.文件编号, XZ文件名称.文件名称, XZ文件名称.流程类型, XZ文件名称.是否公告,"
                           " XZ文件名称.是否通知, XZ文件名称.印章名称, XZ文件名称.审批文件, 编码规则.编号 AS 规则编号, 编码规则.文头,"
                           " 编码规则.是否部门简称, 编码规则.是否含年, 编码规则.是否含月, 编码规则.流水号位数"
                           " FROM XZ文件名称 LEFT OUTER JOIN 编码规则 ON XZ文件名称.文件编号 = 编码规则.编号"
                           " WHERE XZ文件名称.文件类型 = ? AND (XZ文件名称.公用 = 1 OR XZ文件名称.文件编号 IN"
                           " (SELECT 文件编号 FROM 文件使用部门设置 WHERE 部门 = ?)) ORDER BY XZ文件名称.ID"),
            {type.code, deptNo});
        for (const db::Row &k : kinds) {
            KindNode node;
            node.id = k.toLong(QStringLiteral("ID"));
            KindSettings &s = node.settings;
            s.kindId = node.id;
            s.文件名称 = k.str(QStringLiteral("文件名称"));
            s.是否通知 = k.flag(QStringLiteral("是否通知"));
            s.是否公告 = k.flag(QStringLiteral("是否公告"));
            s.印章名称 = k.str(QStringLiteral("印章名称"));
            s.文头 = k.str(QStringLiteral("文头"));
            s.是否部门简称 = k.flag(QStringLiteral("是否部门简称"));
            s.是否含年 = k.flag(QStringLiteral("是否含年"));
            s.是否含月 = k.flag(QStringLiteral("是否含月"));
            s.流水号位数 = k.toInt(QStringLiteral("流水号位数"));
            // A missing or senseless digit count falls back to 6, so serial 12 is later padded to
            // "000012".
            if (s.流水号位数 <= 0)
                s.流水号位数 = 6;
            // A null 文件编号 can match neither the department list nor a numbering rule, so such a
            // kind gets here when it is public, and hasNumberingRule is false for it.
            s.文件编号 = k.isNull(QStringLiteral("文件编号")) ? QStringLiteral("自定义") : k.str(QStringLiteral("文件编号"));
            s.审批文件 = k.flag(QStringLiteral("审批文件"));
            s.流程类型 = k.str(QStringLiteral("流程类型"));
            // 规则编号 is the rule's own key, so null here means that the join found no rule.
            // NextDocumentNumber refuses such a kind.
            s.hasNumberingRule = !k.isNull(QStringLiteral("规则编号"));
            node.text = s.文件名称 + QLatin1Char('(') + s.流程类型 + QLatin1Char(')');
            type.kinds << node;
        }
        tree.types << type;
    }
    const auto custom = db.queryOne(QStringLiteral("SELECT Value FROM SystemSetup WHERE Code = ?"), {QStringLiteral("自定义文件")});
    // The custom kind is hidden by the exact value "否" alone; a missing setting or another value
    // leaves it listed.
    tree.customListed = !(custom && custom->str(QStringLiteral("Value")) == QStringLiteral("否"));
    return tree;
}

bool BodyTemplate::isHtml() const
{
    return IsHtmlKind(kind);
}

std::optional<BodyTemplate> LoadBodyTemplate(const db::Db &db, qint64 kindId)
{
    // The order by ID makes the choice stable when a kind has several templates.
    const auto row = db.queryOne(QStringLiteral("SELECT ID, 模板标题, 模板文件类型, 模板内容 FROM XZ文件模板 WHERE 行政文件ID = ? ORDER BY ID"), {kindId});
    if (!row)
        return std::nullopt;
    return BodyTemplate{row->toLong(QStringLiteral("ID")), row->str(QStringLiteral("模板标题")),
                        row->str(QStringLiteral("模板文件类型")), row->str(QStringLiteral("模板内容"))};
}

namespace {

// Shared by template and document pictures, which differ in table and key column. Those two names
// are put into the SQL text itself, so they must be fixed names from the code and never user
// input; the key is bound as a parameter. The result can be lower than the number of rows, since
// refused names and failed writes are not counted.
int writePictures(const db::Db &db, const QString &table, const QString &keyColumn, qint64 key, const QString &folder)
{
    int written = 0;
    const db::Rows rows = db.query(QStringLiteral("SELECT ID, ImageName FROM %1 WHERE %2 = ? ORDER BY ID").arg(table, keyColumn), {key});
    for (const db::Row &r : rows) {
        const QString path = FindInFolderIgnoringCase(folder, r.str(QStringLiteral("ImageName")));
        if (path.isEmpty())
            continue;
        // A name such as "fileimg/a.jpg" needs its subfolder before the file can be written.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (WriteFieldToFile(common::BlobField{table, QStringLiteral("ID"), r.toLong(QStringLiteral("ID")), QStringLiteral("Image"), db}, path))
            ++written;
    }
    return written;
}

} // namespace

int WriteTemplatePictures(const db::Db &db, qint64 templateId, const QString &folder)
{
    // Made up front, so the subfolder is there even when the template has no pictures.
    QDir(folder).mkpath(QStringLiteral("fileimg"));
    return writePictures(db, QStringLiteral("XZ文件模板图片"), QStringLiteral("TemplatID"), templateId, folder);
}

int WriteDocumentPictures(const db::Db &db, qint64 documentId, const QString &folder)
{
    QDir(folder).mkpath(QStringLiteral("fileimg"));
    return writePictures(db, QStringLiteral("XZ文件记录图片"), QStringLiteral("FileID"), documentId, folder);
}

std::optional<DeptHead> FindDeptHead(const db::Db &db, const QString &deptCode)
{
    // The left join keeps a head post that nobody holds: the post is returned and the holder's
    // names have no staff row behind them. With several head posts the order by code decides which
    // comes first.
    const auto row = db.queryOne(QStringLiteral("SELECT 岗位代号, 岗位名称, 姓名, 英文名 FROM 岗位信息new"
                                                " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                                                " WHERE 职能部门代号 = ? AND 部门主管 = 1 AND 终止日期 IS NULL ORDER BY 岗位代号"),
                                 {deptCode});
    if (!row)
        return std::nullopt;
    return DeptHead{row->str(QStringLiteral("岗位代号")), row->str(QStringLiteral("岗位名称")), row->str(QStringLiteral("姓名")),
                    row->str(QStringLiteral("英文名"))};
}

QString HeadNotFoundText(const QString &deptEntry)
{
    return QStringLiteral("未能确定") + deptEntry + QStringLiteral(" 的部门主管");
}

PathStep HeadStepFor(const db::Db &db, const QString &deptEntry, bool *headMissing)
{
    PathStep s;
    s.是否主送 = 1;
    s.部门主管审批 = 1;
    // The step starts out undetermined and is overwritten when a head is found. With an empty
    // entry it is returned like this and headMissing stays false; with a department that has no
    // head post it keeps this post, carries the department's code and name, and headMissing
    // becomes true.
    s.岗位 = UnresolvedHeadPost;
    s.岗位名称 = QStringLiteral("请确定主管岗位");
    // Cleared before the early return, so the caller's flag never keeps a value from an earlier
    // call.
    if (headMissing)
        *headMissing = false;
    if (deptEntry.isEmpty())
        return s;
    s.部门 = CodeOfEntry(deptEntry);
    s.职能部门名称 = NameOfEntry(deptEntry);
    if (const auto head = FindDeptHead(db, s.部门)) {
        s.岗位 = head->post;
        s.岗位名称 = head->postName;
        s.姓名 = head->holder;
        s.英文名 = head->english;
    } else if (headMissing) {
        *headMissing = true;
    }
    return s;
}

// Overwrites whatever numbers the steps had, going by their place in the list, so it has to run
// again after steps are added, removed or moved.
void NumberSteps(QList<PathStep> &steps, bool singleStage)
{
    for (qsizetype i = 0; i < steps.size(); ++i)
        steps[i].顺序 = singleStage ? QStringLiteral("0") : QString::number(i + 1);
}

DefaultPath LoadDefaultPath(const db::Db &db, const QString &kindCode, const QString &deptEntry)
{
    DefaultPath p;
    const auto kind = db.queryOne(QStringLiteral("SELECT 修改路径, 流程类型, 部门主管审批, 审批文件 FROM XZ文件名称 WHERE 文件编号 = ?"), {kindCode});
    if (kind) {
        p.kindFound = true;
        p.singleStage = kind->str(QStringLiteral("流程类型")) == QStringLiteral("单级");
        p.approval = kind->flag(QStringLiteral("审批文件"));
        p.editable = kind->flag(QStringLiteral("修改路径"));
        // The head step goes in before the stored defaults and so becomes the first step of the
        // path.
        if (kind->flag(QStringLiteral("部门主管审批")))
            p.steps << HeadStepFor(db, deptEntry, &p.headMissing);
    }
    // Runs even when the kind was not found; the path then has no head step and editable keeps its
    // default of true. The inner joins drop a default step whose department or post no longer
    // exists, while the left join keeps a post without a holder.
    const db::Rows rows = db.query(
        QStringLiteral("SELECT d.部门编号, d.岗位编号, d.需要回复, 职能部门new.职能部门名称, 岗位信息new.岗位名称, 员工档案.姓名, 员工档案.英文名"
                       " FROM XZ文件默认流转路径设置 d"
                       " INNER JOIN 职能部门new ON d.部门编号 = 职能部门new.职能部门编号"
                       " INNER JOIN 岗位信息new ON d.岗位编号 = 岗位信息new.岗位代号"
                       " LEFT OUTER JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                       " WHERE d.文件编号 = ? ORDER BY d.环节序号, d.ID"),
        {kindCode});
    for (const db::Row &r : rows) {
        PathStep s;
        s.部门 = noBreaks(r.str(QStringLiteral("部门编号")));
        s.职能部门名称 = noBreaks(r.str(QStringLiteral("职能部门名称")));
        s.岗位 = noBreaks(r.str(QStringLiteral("岗位编号")));
        s.岗位名称 = noBreaks(r.str(QStringLiteral("岗位名称")));
        s.姓名 = noBreaks(r.str(QStringLiteral("姓名")));
        s.英文名 = r.str(QStringLiteral("英文名"));
        s.是否主送 = r.flag(QStringLiteral("需要回复")) ? 1 : 0;
        p.steps << s;
    }
    // Numbering waits until the list is complete, so dropped rows leave no gap: a head step and
    // two defaults become "1", "2" and "3", or "0" three times for a single-stage kind.
    NumberSteps(p.steps, p.singleStage);
    return p;
}

QList<PathStep> LoadStoredPath(const db::Db &db, qint64 documentId)
{
    QList<PathStep> steps;
    // In a single-stage path the steps share the number 0, so UniqueID decides their order.
    const db::Rows rows = db.query(
        QStringLiteral("SELECT p.部门, p.岗位, p.顺序, p.是否主送, p.部门主管审批, p.显示收件人, 职能部门new.职能部门名称, 岗位信息new.岗位名称,"
                       " 员工档案.姓名, 员工档案.英文名 FROM XZ文件流转路径 p"
                       " INNER JOIN 职能部门new ON p.部门 = 职能部门new.职能部门编号"
                       " INNER JOIN 岗位信息new ON p.岗位 = 岗位信息new.岗位代号"
                       " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                       " WHERE p.文件ID = ? ORDER BY p.顺序, p.UniqueID"),
        {documentId});
    for (const db::Row &r : rows) {
        PathStep s;
        // The stored number is kept and not counted anew: if step 2 of three is left out because
        // its post is gone, the others still read "1" and "3".
        s.顺序 = QString::number(r.toInt(QStringLiteral("顺序")));
        s.部门 = r.str(QStringLiteral("部门"));
        s.职能部门名称 = r.str(QStringLiteral("职能部门名称"));
        s.岗位 = r.str(QStringLiteral("岗位"));
        s.岗位名称 = r.str(QStringLiteral("岗位名称"));
        s.姓名 = r.str(QStringLiteral("姓名"));
        s.英文名 = r.str(QStringLiteral("英文名"));
        s.部门主管审批 = r.flag(QStringLiteral("部门主管审批")) ? 1 : 0;
        s.是否主送 = r.flag(QStringLiteral("是否主送")) ? 1 : 0;
        s.显示收件人 = r.flag(QStringLiteral("显示收件人")) ? 1 : 0;
        steps << s;
    }
    return steps;
}

std::optional<Recipient> LoadRecipient(const db::Db &db, const QString &postCode)
{
    // The post must belong to an existing department or nothing is returned. A vacant post still
    // gives its department and post name, because the staff row is joined from the left.
    const auto row = db.queryOne(QStringLiteral("SELECT 岗位名称, 职能部门名称, 姓名, 英文名 FROM 岗位信息new"
                                                " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                                                " LEFT JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号 WHERE 岗位代号 = ?"),
                                 {postCode});
    if (!row)
        return std::nullopt;
    return Recipient{row->str(QStringLiteral("职能部门名称")), row->str(QStringLiteral("岗位名称")), row->str(QStringLiteral("姓名")),
                     row->str(QStringLiteral("英文名"))};
}

QString EnglishName(const db::Db &db, const QString &jobNo)
{
    const auto row = db.queryOne(QStringLiteral("SELECT 英文名 FROM 员工档案 WHERE 工号 = ?"), {jobNo});
    return row ? row->str(QStringLiteral("英文名")) : QString();
}

QList<DeptEntry> UserDepartments(const db::Db &db, const QString &jobNo)
{
    QList<DeptEntry> out;
    // Starts from the posts the user holds, where a null 离岗日期 marks one not yet left. There is one
    // row per post, so two posts in the same department list that department twice.
    const db::Rows rows = db.query(QStringLiteral("SELECT 职能部门new.职能部门编号, 职能部门new.职能部门名称, 职能部门new.简称 FROM 岗位员工new"
                                                  " INNER JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号"
                                                  " INNER JOIN 职能部门new ON 职能部门new.职能部门编号 = 岗位信息new.职能部门代号"
                                                  " WHERE 岗位员工new.离岗日期 IS NULL AND 岗位员工new.员工代号 = ? ORDER BY 岗位员工new.ID"),
                                   {jobNo});
    for (const db::Row &r : rows)
        out << DeptEntry{r.str(QStringLiteral("职能部门编号")) + QLatin1Char(' ') + r.str(QStringLiteral("职能部门名称")),
                         r.str(QStringLiteral("简称"))};
    return out;
}

QStringList UserPostsIn(const db::Db &db, const QString &jobNo, const QString &deptCode)
{
    QStringList out;
    // Takes the bare department code, not the "code name" entry, and lists posts in the order they
    // were assigned.
    const db::Rows rows = db.query(QStringLiteral("SELECT 岗位员工new.岗位代号, 岗位信息new.岗位名称 FROM 岗位员工new"
                                                  " INNER JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号"
                                                  " WHERE 岗位员工new.离岗日期 IS NULL AND 岗位员工new.员工代号 = ? AND 岗位信息new.职能部门代号 = ?"
                                                  " ORDER BY 岗位员工new.ID"),
                                   {jobNo, deptCode});
    for (const db::Row &r : rows)
        out << r.str(QStringLiteral("岗位代号")) + QLatin1Char(' ') + r.str(QStringLiteral("岗位名称"));
    return out;
}

std::optional<DeptEntry> DepartmentEntry(const db::Db &db, const QString &deptCode)
{
    const auto r = db.queryOne(QStringLiteral("SELECT 职能部门编号, 职能部门名称, 简称 FROM 职能部门new WHERE 职能部门编号 = ?"),
                               {deptCode});
    if (!r)
        return std::nullopt;
    return DeptEntry{r->str(QStringLiteral("职能部门编号")) + QLatin1Char(' ') + r->str(QStringLiteral("职能部门名称")),
                     r->str(QStringLiteral("简称"))};
}

QString PostEntry(const db::Db &db, const QString &postCode)
{
    const auto r = db.queryOne(QStringLiteral("SELECT 岗位代号, 岗位名称 FROM 岗位信息new WHERE 岗位代号 = ?"), {postCode});
    // Same form as the items of UserPostsIn, so the two can be compared as text.
    return r ? r->str(QStringLiteral("岗位代号")) + QLatin1Char(' ') + r->str(QStringLiteral("岗位名称")) : QString();
}

QStringList UrgencyLevels(const db::Db &db)
{
    QStringList out;
    for (const db::Row &r : db.query(QStringLiteral("SELECT 紧急程度 FROM XZ紧急程度 ORDER BY 序")))
        out << r.str(QStringLiteral("紧急程度"));
    return out;
}

QList<SealEntry> SealsInUse(const db::Db &db)
{
    QList<SealEntry> out;
    // A seal with a 作废日期 is left out, whatever that date is, even one still to come.
    for (const db::Row &r : db.query(QStringLiteral("SELECT ID, 名称 FROM XZ印章设置 WHERE 作废日期 IS NULL ORDER BY 名称")))
        out << SealEntry{r.toLong(QStringLiteral("ID")), r.str(QStringLiteral("名称"))};
    return out;
}

} // namespace documents::drafting
