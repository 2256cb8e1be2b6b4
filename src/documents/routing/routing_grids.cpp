/*
 * Turns a document's routing rows into two listings, who has answered what and which steps are
 * passed or still planned, and writes them into grids. Both listings load the viewer's own
 * auxiliary step numbers first, then put the joined rows through one shared visibility test, so a
 * change to that test affects both. The listings touch no widget and the fillers touch no
 * database: callers build the rows, then hand them over.
 */
#include "routing_grids.h"

#include "routing_engine.h"

#include "common/lookups.h"
#include "platform/flexgrid.h"

#include <QFontMetrics>

namespace documents::routing {

namespace {

// A null date comes back as an empty string, which both listings then read as "not answered yet".
QString timeText(const db::Row &r, const QString &col)
{
    if (r.isNull(col))
        return QString();
    return r.dateTime(col).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The first rule that holds lists the row. A null 附加顺序 marks a main step, which is listed for
// every viewer; a stored 0 is not null and has to pass one of the later rules.
bool listedAuxiliary(const db::Row &r, const RouteViewer &v, const QList<int> &ownAux, bool sealFlag, bool postTests)
{
    if (r.isNull(QStringLiteral("附加顺序")))
        return true;
    if (r.flag(QStringLiteral("公开")))
        return true;
    // Unified-reply rows open up by step number: with 2 in ownAux, those of step 2 pass this rule
    // and those of step 3 do not, unless sealFlag lifts the limit.
    if (r.flag(QStringLiteral("统一回复")) && (sealFlag || ownAux.contains(r.toInt(QStringLiteral("顺序")))))
        return true;
    // The empty check keeps a viewer without a job number from matching rows whose CzyDH is empty.
    if (!v.jobNo.isEmpty() && r.str(QStringLiteral("CzyDH")) == v.jobNo)
        return true;
    // The step listing passes false, so there an auxiliary row is not listed merely because it
    // sits on the viewer's post.
    if (postTests) {
        const QString post = r.str(QStringLiteral("岗位"));
        if (v.posts.contains(post) || (!v.sessionPost.isEmpty() && post == v.sessionPost))
            return true;
    }
    return false;
}

} // namespace

QList<ReviewStatusRow> ReviewStatusRows(const db::Db &db, qint64 documentId, ReviewGrid grid, const RouteViewer &viewer,
                                        bool sealFlag)
{
    const QList<int> ownAux = OwnAuxiliarySteps(db, documentId, viewer.posts);
    // A main step's null number counts as -1, so in descending order it follows its auxiliaries:
    // 2-2, 2-1, then 2. The related view sorts by UniqueID inside a step instead.
    const QString order = grid == ReviewGrid::Related ? QStringLiteral(" ORDER BY f.顺序, f.UniqueID")
                                                      : QStringLiteral(" ORDER BY f.顺序, COALESCE(f.附加顺序, -1) DESC, f.UniqueID");
    // The inner joins drop a row whose department or post has no master record. Reader and post
    // holder are left joins, so a row without either stays listed.
    const auto rows = db.query(QStringLiteral(
        "SELECT f.岗位, f.顺序, f.回复内容, f.回复日期, f.是否主送, f.附加顺序, f.盖章环节, f.公开, f.拒绝盖章, f.CzyDH, f.统一回复, f.备注,"
        " e.姓名 AS 查阅人姓名, d.职能部门名称, p.岗位名称, h.姓名 AS 持有人姓名"
        " FROM XZ文件流转情况 f INNER JOIN 职能部门new d ON f.部门 = d.职能部门编号"
        " LEFT OUTER JOIN 员工档案 e ON f.查阅人 = e.工号"
        " INNER JOIN 岗位信息new p ON f.岗位 = p.岗位代号"
        " LEFT OUTER JOIN 员工档案 h ON p.工号 = h.工号"
        " WHERE f.文件ID = ?") + order,
        {documentId});
    QList<ReviewStatusRow> out;
    const QString crlf = QStringLiteral("\r\n");
    for (const auto &r : rows) {
        // The seal flag counts for the processing grid alone; the other two views ignore it even
        // when it is passed as true.
        if (!listedAuxiliary(r, viewer, ownAux, grid == ReviewGrid::Processing && sealFlag, true))
            continue;
        ReviewStatusRow row;
        row.post = r.str(QStringLiteral("岗位"));
        row.ownPost = viewer.posts.contains(row.post);
        row.replied = timeText(r, QStringLiteral("回复日期"));
        // The recorded reader has priority over the post's present holder, so an answered row
        // keeps the name of whoever replied after the post changes hands.
        QString name = r.str(QStringLiteral("查阅人姓名"));
        if (name.isEmpty())
            name = r.str(QStringLiteral("持有人姓名"));
        if (name.isEmpty())
            name = QStringLiteral("空");
        row.reader = (row.replied.isEmpty() ? QString() : row.replied + crlf) + r.str(QStringLiteral("职能部门名称"))
                   + QLatin1Char(' ') + r.str(QStringLiteral("岗位名称")) + QLatin1Char(' ') + name;
        row.remark = r.str(QStringLiteral("备注"));
        const bool remark = !r.isNull(QStringLiteral("备注"));
        const bool hasReply = !r.isNull(QStringLiteral("回复内容"));
        const QString reply = r.str(QStringLiteral("回复内容"));
        const QString waiting = r.flag(QStringLiteral("是否主送")) ? QStringLiteral("尚未回复") : QStringLiteral("待阅处");
        // Outside seal steps the reply date decides: without one just the waiting text shows. With
        // a date, a null reply still shows the waiting text after the remark, while an empty,
        // non-null reply shows as empty.
        if (!r.flag(QStringLiteral("盖章环节"))) {
            if (row.replied.isEmpty())
                row.opinion = waiting;
            else
                row.opinion = (remark ? row.remark + crlf : QString()) + (hasReply ? reply : waiting);
        } else if (row.replied.isEmpty()) {
            row.opinion = QStringLiteral("尚未盖章");
        } else if (r.flag(QStringLiteral("拒绝盖章"))) {
            row.opinion = (remark ? row.remark + crlf : QString()) + (hasReply ? reply + QLatin1Char(' ') : QString())
                        + QStringLiteral("拒绝盖章");
        } else {
            // Unlike a refusal, a completed seal leaves the remark out of the opinion; it is still
            // carried in row.remark.
            row.opinion = (hasReply ? reply + QLatin1Char(' ') : QString()) + QStringLiteral("已经盖章");
        }
        out << row;
    }
    return out;
}

void FillReviewStatusGrid(platform::FlexGrid *grid, const QList<ReviewStatusRow> &rows, bool colour)
{
    if (!grid)
        return;
    if (grid->Cols() < 5)
        grid->setCols(5);
    // Cutting back to the heading row drops the previous listing, so the grid can be refilled;
    // data rows are appended below one by one.
    grid->setRows(1);
    grid->setColAlignment(1, 1); // left, centred vertically
    grid->setColAlignment(2, 1);
    const QFontMetrics fm(grid->font());
    // Font metrics are in pixels and grid sizes in twips; 15 twips per pixel corresponds to 96 dpi
    // (1440 / 96).
    const int twipsPerPixel = 15;
    for (int i = 0; i < rows.size(); ++i) {
        const ReviewStatusRow &r = rows[i];
        grid->setRows(grid->Rows() + 1);
        const int row = grid->Rows() - 1;
        grid->setTextMatrix(row, 0, QString::number(i + 1));
        grid->setTextMatrix(row, 1, r.reader);
        grid->setTextMatrix(row, 2, r.opinion);
        grid->setTextMatrix(row, 3, r.remark);
        grid->setTextMatrix(row, 4, r.replied);
        if (colour && r.ownPost) {
            // The back colour goes to the current cell, so row and column must be set before it.
            grid->setRow(row);
            for (int c : {1, 2}) {
                grid->setCol(c);
                grid->setCellBackColor(OwnPostColour());
            }
        }
        if (!r.opinion.isEmpty()) {
            // A column of width 0 would otherwise cause a division by zero below.
            const int colWidth = qMax(1, grid->ColWidth(2));
            int n = 0;
            for (const QString &piece : r.opinion.split(QStringLiteral("\r\n"))) {
                ++n;
                const int w = fm.horizontalAdvance(piece) * twipsPerPixel + 90;
                // Estimates wrapping: a 400-pixel piece is 400 * 15 + 90 = 6090 twips, and in a
                // 3000-twip column it adds 6090 / 3000 = 2 lines to its own one, so n grows by 3.
                if (w > colWidth)
                    n += w / colWidth;
            }
            const int h = fm.height() * twipsPerPixel * n + 300;
            if (h > grid->RowHeightMin())
                grid->setRowHeight(row, h);
        }
    }
}

RouteSteps RouteStepRows(const db::Db &db, qint64 documentId, const RouteViewer &viewer)
{
    RouteSteps out;
    const QList<int> ownAux = OwnAuxiliarySteps(db, documentId, viewer.posts);
    const auto flow = db.queryOne(QStringLiteral("SELECT 流转类型 FROM XZ文件记录 WHERE UniqueID = ?"), {documentId});
    // A document that is not found counts as single-stage and ends up with no path rows and the
    // locked number "0".
    const bool multi = flow && flow->str(QStringLiteral("流转类型")).trimmed() == QStringLiteral("多级");
    const auto rows = db.query(QStringLiteral(
        "SELECT f.UniqueID, f.岗位, f.顺序, f.回复日期, f.附加顺序, f.CzyDH, f.公开, f.统一回复, d.职能部门名称, p.岗位名称, h.姓名"
        " FROM XZ文件流转情况 f INNER JOIN 职能部门new d ON f.部门 = d.职能部门编号"
        " INNER JOIN 岗位信息new p ON f.岗位 = p.岗位代号"
        " LEFT OUTER JOIN 员工档案 h ON p.工号 = h.工号"
        " WHERE f.文件ID = ? ORDER BY f.顺序, COALESCE(f.附加顺序, -1) DESC, f.UniqueID"),
        {documentId});
    int last = 0;
    bool any = false;
    for (const auto &r : rows) {
        if (!listedAuxiliary(r, viewer, ownAux, false, false))
            continue;
        RouteStepRow s;
        const int step = r.toInt(QStringLiteral("顺序"));
        const int aux = r.toInt(QStringLiteral("附加顺序"));
        s.number = QString::number(step) + (aux != 0 ? QStringLiteral("-") + QString::number(aux) : QString());
        s.dept = r.str(QStringLiteral("职能部门名称"));
        s.post = r.str(QStringLiteral("岗位名称")) + QLatin1Char('(') + r.str(QStringLiteral("姓名")) + QLatin1Char(')');
        s.ended = timeText(r, QStringLiteral("回复日期"));
        // Only auxiliary rows get the waiting text; a pending main step keeps an empty time.
        if (s.ended.isEmpty() && aux > 0)
            s.ended = QStringLiteral("等待回复");
        s.kind = aux > 0 ? (r.flag(QStringLiteral("统一回复")) ? QStringLiteral("内审环节") : QStringLiteral("辅助审阅环节"))
                         : QStringLiteral("主审阅环节");
        s.adder = r.str(QStringLiteral("CzyDH"));
        s.id = r.toLong(QStringLiteral("UniqueID"));
        s.ownPost = viewer.posts.contains(r.str(QStringLiteral("岗位")));
        // The last own row in sort order decides addVisible. Because a main step sorts after its
        // auxiliaries, a user holding both 2-1 and a pending 2 ends with true; an own auxiliary
        // row at step 3 would then switch it off again, while ownStep stays 2.
        if (s.ownPost) {
            if (aux > 0) {
                out.addVisible = false;
            } else if (r.isNull(QStringLiteral("回复日期"))) {
                out.addVisible = true;
                out.ownStep = step;
            }
        }
        // Rows arrive in ascending step order, so after the loop this holds the highest listed
        // step number.
        last = step;
        any = true;
        out.rows << s;
    }
    if (multi) {
        // Continues after the delivered steps: with last = 2 and a path of 2, 3 and 4, steps 3 and
        // 4 are appended, last becomes 4 and "5" is offered. With nothing delivered the whole path
        // above 0 is listed.
        const auto path = db.query(QStringLiteral(
            "SELECT w.UniqueID, w.部门, w.岗位, w.顺序, w.CzyDH, d.职能部门名称, p.岗位名称, h.姓名"
            " FROM XZ文件流转路径 w INNER JOIN 职能部门new d ON w.部门 = d.职能部门编号"
            " INNER JOIN 岗位信息new p ON w.岗位 = p.岗位代号 LEFT OUTER JOIN 员工档案 h ON p.工号 = h.工号"
            " WHERE w.文件ID = ? AND w.顺序 > ? ORDER BY w.顺序, w.UniqueID"),
            {documentId, any ? last : 0});
        for (const auto &r : path) {
            RouteStepRow s;
            // The id of such a row belongs to XZ文件流转路径, not to the routing table, so this flag
            // must be checked before the id is used.
            s.fromPath = true;
            s.number = QString::number(r.toInt(QStringLiteral("顺序")));
            s.dept = r.str(QStringLiteral("部门")) + QLatin1Char(' ') + r.str(QStringLiteral("职能部门名称"));
            s.post = r.str(QStringLiteral("岗位")) + QLatin1Char(' ') + r.str(QStringLiteral("岗位名称")) + QLatin1Char('(')
                   + r.str(QStringLiteral("姓名")) + QLatin1Char(')');
            s.ended = QStringLiteral("还未流转");
            s.kind = QStringLiteral("主审阅环节");
            s.adder = r.str(QStringLiteral("CzyDH"));
            s.id = r.toLong(QStringLiteral("UniqueID"));
            last = r.toInt(QStringLiteral("顺序"));
            out.rows << s;
        }
        out.offeredNumber = QString::number(last + 1);
    } else {
        out.offeredNumber = QStringLiteral("0");
        out.numberLocked = true;
    }
    return out;
}

void FillRouteStepsGrid(platform::FlexGrid *grid, const RouteSteps &steps)
{
    if (!grid)
        return;
    if (grid->Cols() < 7)
        grid->setCols(7);
    grid->setRows(1);
    for (const RouteStepRow &s : steps.rows) {
        grid->setRows(grid->Rows() + 1);
        const int row = grid->Rows() - 1;
        // The order of the cells is the column order of the grid, with the row id last in column
        // 6; the colouring below relies on 1 to 3 being department, post and time.
        const QStringList cells{s.number, s.dept, s.post, s.ended, s.kind, s.adder, QString::number(s.id)};
        for (int c = 0; c < cells.size(); ++c)
            grid->setTextMatrix(row, c, cells[c]);
        if (s.ownPost) {
            grid->setRow(row);
            for (int c : {1, 2, 3}) {
                grid->setCol(c);
                grid->setCellBackColor(OwnPostColour());
            }
        }
    }
}

} // namespace documents::routing
