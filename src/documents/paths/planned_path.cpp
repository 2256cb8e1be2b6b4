/*
 * Edits a draft's routing path in memory through PlannedPathRef, whose references make each change
 * land directly in the caller's list and flag. Inserting, removing, changing and adding steps end
 * in Renumber, which rewrites the numbers and derives the flag again; MoveStepTo leaves that to
 * its caller. While the flag is false the list may still hold a placeholder, so the flag is tested
 * before the list's size or contents are used. The database is read only to fetch posts and stored
 * path steps; the remaining functions choose messages and the look of the grid's cards.
 */
#include "planned_path.h"

#include "custom_paths.h"

#include "documents/drafting/drafting_kinds.h"

#include <algorithm>

namespace documents::paths {

namespace {

// Removes only the pair CR LF; a single CR or LF stays in the text.
QString withoutLineBreaks(QString s) { return s.remove(QStringLiteral("\r\n")); }

} // namespace

// Whatever is in the list counts as a step here, so a placeholder must be gone before the call:
// InsertStep and AddSteps clear it, RemoveStep and ChangeStep return early while the flag is
// false.
void Renumber(PlannedPathRef path, bool singleStage)
{
    drafting::NumberSteps(path.steps, singleStage);
    path.hasSteps = !path.steps.isEmpty();
}

QString ProposedStepNumber(const PlannedPathRef &path, bool singleStage)
{
    if (singleStage)
        return QStringLiteral("0");
    // The size alone would count the placeholder and propose 2 on an empty path.
    return QString::number(path.hasSteps ? path.steps.size() + 1 : 1);
}

std::optional<qint64> ParseStepNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Checked digit by digit because toLongLong would also accept a sign, as in "+3". Leading
    // zeros pass: "007" gives 7.
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // `ok` is false when the digits exceed the range of qint64; such a number is refused like 0.
    if (!ok || v < 1)
        return std::nullopt;
    return v;
}

QString DesignatedNumberRefusal() { return QStringLiteral("流转环节号只能是大于0的整数，请核对流转环节号"); }

QString StepRangeRefusal(int count)
{
    return QStringLiteral("流转环节号只能在1 到 ") + QString::number(count) + QStringLiteral("范围内，请核对流转环节号");
}

QString InsertQuestion(const QString &typed) { return QStringLiteral("确定指定的流转环节其流转顺序是 ") + typed; }

std::optional<PlannedStep> PostStep(const db::Db &db, const QString &postCode)
{
    const auto p = PostAsStep(db, postCode);
    if (!p)
        return std::nullopt;
    PlannedStep s;
    s.部门 = p->deptCode;
    s.职能部门名称 = p->deptName;
    s.岗位 = p->postCode;
    s.岗位名称 = p->postName;
    s.姓名 = p->holder;
    s.英文名 = p->holderEnglish;
    return s;
}

int InsertPosition(const PlannedPathRef &path, qint64 d)
{
    const qint64 n = path.hasSteps ? path.steps.size() : 0;
    // With three steps, d = 2 gives position 1, d = 3 gives 2, and d = 4 gives -1. The comparison
    // is made in qint64, so a huge typed number is sorted out before the cast to int.
    if (n == 0 || d > n || d < 1)
        return -1;
    return int(d - 1);
}

void InsertStep(PlannedPathRef path, const PlannedStep &step, int position, bool singleStage)
{
    if (!path.hasSteps)
        path.steps.clear(); // the placeholder is no step
    // A position outside the list appends, so the result of InsertPosition can be passed on
    // unchanged.
    if (position < 0 || position > path.steps.size())
        path.steps.append(step);
    else
        path.steps.insert(position, step);
    Renumber(path, singleStage);
}

void RemoveStep(PlannedPathRef path, int i, bool singleStage)
{
    if (!path.hasSteps || i < 0 || i >= path.steps.size())
        return;
    path.steps.removeAt(i);
    // After the last step is removed the list is empty, and this call sets the flag to false.
    Renumber(path, singleStage);
}

void MoveStepTo(QList<PlannedStep> &steps, int from, int to)
{
    if (from < 0 || from >= steps.size())
        return;
    // The check of `from` above also excludes an empty list, for which clamp would get an upper
    // bound of -1 below its lower bound of 0. Moving 0 to 2 in A, B, C gives B, C, A.
    to = std::clamp(to, 0, int(steps.size()) - 1);
    if (from != to)
        steps.move(from, to);
}

void ChangeStep(PlannedPathRef path, int i, const StepChange &change, int target, bool singleStage)
{
    if (!path.hasSteps || i < 0 || i >= path.steps.size())
        return;
    // Refers to a slot in the list, so all fields must be written before MoveStepTo shifts the
    // steps. The fields are copied one by one because assigning the whole post would overwrite the
    // department-head flag.
    PlannedStep &s = path.steps[i];
    s.部门 = change.post.部门;
    s.职能部门名称 = change.post.职能部门名称;
    s.岗位 = change.post.岗位;
    s.岗位名称 = change.post.岗位名称;
    s.姓名 = change.post.姓名;
    s.英文名 = change.post.英文名;
    s.是否主送 = change.needsReply ? 1 : 0;
    // Clears the mark on all steps, this one included, before it is set below. Without the
    // request, the other steps keep their marks.
    if (change.showAsRecipient)
        for (PlannedStep &o : path.steps)
            o.显示收件人 = 0;
    s.显示收件人 = change.showAsRecipient ? 1 : 0;
    // `target` counts from 1 and `i` from 0: moving the first step to number 3 calls MoveStepTo
    // with 0 and 2. A target above the step count ends at the last place through the clamp there.
    if (!singleStage && target >= 1 && target != i + 1)
        MoveStepTo(path.steps, i, target - 1);
    Renumber(path, singleStage);
}

int FindStep(const PlannedPathRef &path, const QString &dept, const QString &post, const QString &person)
{
    // With three empty texts each condition below would hold and the first step would be reported
    // as found.
    if (!path.hasSteps || (dept.isEmpty() && post.isEmpty() && person.isEmpty()))
        return -1;
    for (int i = 0; i < path.steps.size(); ++i) {
        const PlannedStep &s = path.steps[i];
        if ((dept.isEmpty() || s.职能部门名称.contains(dept)) && (post.isEmpty() || s.岗位名称.contains(post)) &&
            (person.isEmpty() || s.姓名.contains(person)))
            return i;
    }
    return -1;
}

void SetAllReply(PlannedPathRef path, bool on)
{
    if (!path.hasSteps)
        return;
    for (PlannedStep &s : path.steps)
        s.是否主送 = on ? 1 : 0;
}

void AddSteps(PlannedPathRef path, const QList<PlannedStep> &steps, bool overwrite, bool singleStage)
{
    // Overwriting with an empty list therefore leaves an empty path with the flag false.
    if (overwrite || !path.hasSteps)
        path.steps.clear();
    // Iterates over copies, so the flags set here do not reach the caller's list.
    for (PlannedStep s : steps) {
        s.是否主送 = 1;
        s.部门主管审批 = 0;
        s.显示收件人 = 0;
        path.steps.append(s);
    }
    Renumber(path, singleStage);
}

QList<PlannedStep> CustomPathSteps(const db::Db &db, qint64 pathId)
{
    QList<PlannedStep> out;
    for (const PathStep &c : ListSteps(db, pathId)) {
        PlannedStep s;
        s.部门 = withoutLineBreaks(c.deptCode);
        s.职能部门名称 = withoutLineBreaks(c.deptName);
        s.岗位 = withoutLineBreaks(c.postCode);
        s.岗位名称 = withoutLineBreaks(c.postName);
        s.姓名 = c.holder;
        s.英文名 = c.holderEnglish;
        s.是否主送 = 1;
        out << s;
    }
    return out;
}

QString RoutingPost::nodeText() const
{
    return code + QLatin1Char(' ') + name + QStringLiteral(" [") + holder + QLatin1Char(']');
}

QList<RoutingPost> RoutingPostsOf(const db::Db &db, const QStringList &deptCodes)
{
    QList<RoutingPost> out;
    constexpr int kChunk = 200; // bound parameters per statement
    // 450 codes run as 200, 200 and 50; an empty list runs no statement, which avoids an invalid
    // empty IN (). The sorting holds within one statement, so beyond 200 departments the result is
    // ordered chunk by chunk.
    for (int from = 0; from < deptCodes.size(); from += kChunk) {
        const QStringList part = deptCodes.mid(from, kChunk);
        QStringList marks;
        db::Params params;
        for (const QString &c : part) {
            marks << QStringLiteral("?");
            params << c;
        }
        // The inner joins drop posts without a holder, whereas PostAsStep keeps them.
        db.forEach(QStringLiteral("SELECT 岗位信息new.职能部门代号, 岗位信息new.岗位代号, 岗位信息new.岗位名称, 员工档案.姓名, 员工档案.英文名"
                                  " FROM 岗位信息new"
                                  " INNER JOIN 职能部门new ON 职能部门new.职能部门编号 = 岗位信息new.职能部门代号"
                                  " INNER JOIN 员工档案 ON 岗位信息new.工号 = 员工档案.工号"
                                  " INNER JOIN 岗位类别 ON 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号"
                                  " WHERE 岗位信息new.职能部门代号 IN (") +
                       marks.join(u',') +
                       QStringLiteral(") AND 职能部门new.终止日期 IS NULL AND 岗位信息new.终止日期 IS NULL"
                                      " AND 岗位类别.非阅处对象 = 0 AND 员工档案.岗位编号 IS NOT NULL"
                                      " ORDER BY 岗位信息new.职能部门代号, 岗位信息new.岗位代号"),
                   params, [&](const db::Row &r) {
                       out << RoutingPost{r.str(QStringLiteral("职能部门代号")), r.str(QStringLiteral("岗位代号")),
                                          r.str(QStringLiteral("岗位名称")), r.str(QStringLiteral("姓名")),
                                          r.str(QStringLiteral("英文名"))};
                   });
    }
    return out;
}

// The division rounds down: 7000 twips give 3 columns, and 2000 would give 0, raised to 1.
int CardColumns(int widthTwips) { return std::max(1, widthTwips / kCardWidthTwips); }

int CardPicture(bool singleStage, bool last, bool recipient)
{
    // The arrow points to a following step, so the last card and the cards of parallel routing
    // have none.
    const bool arrow = !singleStage && !last;
    if (recipient)
        return arrow ? 2 : 3;
    return arrow ? 0 : 1;
}

QString StepLabel(bool needsReply, bool approvalFile)
{
    if (approvalFile)
        return needsReply ? QStringLiteral("审批环节") : QStringLiteral("非审批环节");
    return needsReply ? QStringLiteral("需回复") : QStringLiteral("不需回复");
}

QString CardText(const PlannedStep &step, int index, bool singleStage, bool approvalFile)
{
    const QString indent = QStringLiteral("    ");
    QStringList lines;
    if (!singleStage)
        lines << indent + QStringLiteral("[ ") + QString::number(index + 1) + QStringLiteral(" ]");
    // Only the value exactly 1 counts as needing a reply. A card has five lines step by step and
    // four in parallel routing.
    lines << indent + step.职能部门名称 << indent + step.岗位名称 << indent + step.姓名
          << indent + StepLabel(step.是否主送 == 1, approvalFile);
    return lines.join(QStringLiteral("\r\n"));
}

QString AllOnCaption(bool approvalFile) { return approvalFile ? QStringLiteral("全部为审批环节") : QStringLiteral("全部需回复"); }
QString AllOffCaption(bool approvalFile) { return approvalFile ? QStringLiteral("全部为非审批环节") : QStringLiteral("全部可不回复"); }

} // namespace documents::paths
