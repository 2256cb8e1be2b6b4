/*
 * Reads the legacy sign-report tables to build the tree of reports a user may see, to search them,
 * to gather one report's detail and to write out and open an attachment. The tree, the searches
 * and the detail pick reports with the same number expression and legacy condition, so the number
 * of a node can be passed on to LoadReportDetail. The ids in that detail then lead to LoadOpinion
 * and OpenReportAttachment. Nothing is kept between calls: each one queries the database it is
 * given, so a row listed earlier may be gone by the next call.
 */
#include "report_lookup.h"

#include "legacy_reports.h"

#include "common/blob.h"
#include "common/searchtext.h"
#include "platform/paths.h"
#include "platform/storedfile.h"
#include "platform/ui.h"

#include <QFile>
#include <QSet>
#include <QStringList>

namespace signreports::statistics {

namespace lookup_rows {

// Number "A-7" of type "维修" gives the key "#A-7" and the text "A-7 维修". The "#" keeps a report
// apart from an estate, whose key starts with "$", when both have the same code.
TreeNode reportNode(const QString &number, const QString &kind, const QString &parent)
{
    return {QLatin1Char('#') + number, number + QLatin1Char(' ') + kind, parent, number};
}

// The reports a search's rows name (number, report key, kind, drafter),
// each once, in report key order; only `job`'s own unless `anyDrafter`.
SearchResult collect(const db::Db &db, const QString &sql, const db::Params &params, const QString &job, bool anyDrafter)
{
    SearchResult out;
    QSet<QString> seen;
    db.forEach(sql, params, [&](const db::Row &r) {
        // Set before the tests below, so a row that is then dropped still counts as a match.
        out.anyMatch = true;
        if (r.value(1).isNull()) // a household line whose report is gone
            return;
        const QString number = r.value(0).toString();
        // The drafter is tested before the number is remembered: another drafter's row must not
        // enter `seen`, or it would hide a later report of `job` with the same number.
        if ((!anyDrafter && r.value(3).toString() != job) || seen.contains(number))
            return;
        seen.insert(number);
        out.reports << reportNode(number, r.value(2).toString(), QString());
    });
    return out;
}

} // namespace lookup_rows

using namespace lookup_rows;

bool IsAdministrator(const db::Db &db, const QString &job)
{
    // A user code without a row gives no row here and so counts as no administrator.
    const auto row = db.queryOne(QStringLiteral("SELECT 管理员 FROM 用户 WHERE 用户代号 = ? ORDER BY 用户代号 LIMIT 1"), {job});
    return row && row->flag(QStringLiteral("管理员"));
}

ReportTree LoadReportTree(const db::Db &db, const QString &job)
{
    const bool admin = IsAdministrator(db, job);
    ReportTree tree;
    QSet<QString> keys;
    // The statement and its parameters are chosen by the same flag and must stay in step: the
    // administrator's has no placeholder, the other has one.
    db.forEach(admin ? QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 ORDER BY GYD_DH")
                     : QStringLiteral("SELECT GYD_DH, GYD_Name FROM 设置管理处 WHERE GYD_DH IN"
                                      " (SELECT gyddh FROM 操作员小区对照表 WHERE czyid = ?) ORDER BY GYD_DH"),
               admin ? db::Params{} : db::Params{job}, [&](const db::Row &r) {
                   const QString key = QLatin1Char('$') + r.value(0).toString();
                   // An estate code stored twice gives one node, named after the row that comes
                   // first.
                   if (keys.contains(key))
                       return;
                   keys.insert(key);
                   tree.estates << TreeNode{key, r.value(1).toString(), TreeRootKey, QString()};
               });
    QString sql = QStringLiteral("SELECT ") + NumberExpression() + QStringLiteral(", s.签报类型, s.管理处 FROM 签报情况表 s WHERE ")
                  + LegacyCondition();
    db::Params params;
    // The blank added to both sides makes the comparison whole: for the code "01", the value "01
    // 东区" gives "01 " and fits, while "011 西区" gives "011" and does not. A 管理处 without a blank
    // after the code fits none. `job` is bound twice, first as the drafter and then as the user of
    // the estate list.
    if (!admin) {
        // The estate part compared whole with each of the user's estate codes.
        sql += QStringLiteral(" AND s.用户代号 = ? AND EXISTS (SELECT 1 FROM 操作员小区对照表 o WHERE o.czyid = ?"
                              " AND o.gyddh NOT LIKE '% %' AND substr(s.管理处, 1, length(o.gyddh) + 1) = o.gyddh || ' ')");
        params << job << job;
    }
    sql += QStringLiteral(" ORDER BY s.ID");
    // Each report once, the first of its number.
    QSet<QString> numbers;
    // The parent key of each 管理处 value: the estate's stored key, one
    // string for all of an estate's reports.
    QHash<QString, QString> parents;
    db.read(sql, params, [&](const db::Cursor &r) {
        const QString number = r.str(0);
        const qsizetype seen = numbers.size();
        numbers.insert(number); // one look-up: a number seen before leaves the set as it was
        if (numbers.size() == seen)
            return;
        const QString management = r.str(2);
        auto parent = parents.constFind(management);
        // Both ways leave `parent` on a valid entry, since insert returns the place of the new
        // one. A value whose estate has no node gets the root key, so no report names a parent
        // that is not in the tree.
        if (parent == parents.cend()) {
            const auto estate = keys.constFind(QLatin1Char('$') + EstatePart(management));
            parent = parents.insert(management, estate != keys.cend() ? *estate : TreeRootKey);
        }
        tree.reports << reportNode(number, r.str(1), *parent);
    });
    return tree;
}

SearchResult SearchReports(const db::Db &db, SearchKind kind, const QString &text, const QString &job)
{
    if (common::HasNul(text)) // no stored value holds one
        return {};
    const QString number = NumberExpression();
    if (kind == SearchKind::Number)
        return collect(db,
                       QStringLiteral("SELECT ") + number + QStringLiteral(", s.ID, s.签报类型, s.用户代号 FROM 签报情况表 s WHERE ")
                           + LegacyCondition() + QStringLiteral(" AND ") + number + QStringLiteral(" = ? ORDER BY s.ID ")
                           + QStringLiteral("LIMIT 1"),
                       {text}, job, true);
    // The household lines that match: the user's own reports among them, and
    // whether any line matched at all (also of other drafters' reports, or of
    // a report that is gone).
    db::Params params;
    // This select is used twice, inside the IN below and alone as a probe, so `params` holds its
    // own values and nothing else. In the larger statement the drafter's placeholder comes before
    // it, hence job + params.
    QString lines;
    if (kind == SearchKind::Address) {
        // The inner joins drop a household line whose room or building is not found, so such a
        // line cannot match an address.
        lines = QStringLiteral("SELECT h.签报文号 FROM 签报业主表 h JOIN 室表 r ON r.S_ID = h.s_ID JOIN 楼表 b ON b.L_ID = r.L_ID"
                               " WHERE ")
                + RoomAddressExpression() + QStringLiteral(" LIKE ? ESCAPE '\\'");
        params << ContainsPattern(text);
    } else {
        lines = QStringLiteral("SELECT h.签报文号 FROM 签报业主表 h WHERE h.原业户 = ? OR h.新业户 = ?");
        params << text << text;
    }
    SearchResult out = collect(db,
                               QStringLiteral("SELECT ") + number + QStringLiteral(", s.ID, s.签报类型, s.用户代号 FROM 签报情况表 s WHERE ")
                                   + LegacyCondition() + QStringLiteral(" AND s.用户代号 = ? AND ") + number + QStringLiteral(" IN (")
                                   + lines + QStringLiteral(") ORDER BY s.ID"),
                               db::Params{job} + params, job, false);
    // An empty result so far only says that none of the user's own reports match. The probe asks
    // for one matching line without regard to the drafter; if there is one, anyMatch is true with
    // no reports, which a caller can tell apart from nothing found.
    if (!out.anyMatch)
        out.anyMatch = db.queryOne(lines + QStringLiteral(" LIMIT 1"), params).has_value();
    return out;
}

QString NothingFoundMessage(SearchKind kind)
{
    switch (kind) {
    case SearchKind::Number: return QStringLiteral("没有查询到该签报");
    case SearchKind::Address: return QStringLiteral("没有关于该地址的签报");
    case SearchKind::Household: return QStringLiteral("没有关于该业户的签报");
    }
    return QString();
}

std::optional<ReportDetail> LoadReportDetail(const db::Db &db, const QString &number)
{
    // The columns are read by position below, up to 5, 6 and 7 for the status, so their order must
    // be kept. Of several reports with the number, the one with the lowest ID is taken, as in the
    // tree.
    const auto head = db.queryOne(QStringLiteral("SELECT s.拟稿人, s.拟稿日期, s.签报类型, s.签报事由, s.结果, s.发送, s.作废, s.结束"
                                                 " FROM 签报情况表 s WHERE ")
                                      + LegacyCondition() + QStringLiteral(" AND ") + NumberExpression()
                                      + QStringLiteral(" = ? ORDER BY s.ID LIMIT 1"),
                                  {number});
    if (!head)
        return std::nullopt;
    ReportDetail d;
    d.drafter = FieldText(head->value(0));
    d.draftDate = DateFieldText(head->value(1));
    d.title = QStringLiteral("关于") + FieldText(head->value(2)) + QStringLiteral("的签报");
    d.reason = FieldText(head->value(3));

    // The address line: one household line names its room and household,
    // several the building of the first.
    const db::Rows lines = db.query(QStringLiteral("SELECT h.原业户, ") + RoomAddressExpression() + QStringLiteral(", ")
                                        + BuildingAddressExpression()
                                        + QStringLiteral(" FROM 签报业主表 h LEFT JOIN 室表 r ON r.S_ID = h.s_ID"
                                                         " LEFT JOIN 楼表 b ON b.L_ID = r.L_ID WHERE h.签报文号 = ? ORDER BY h.ID"),
                                    {number});
    // The left joins keep a line whose room is not found, so the number of lines stays true and
    // two lines never pass for one. A single line without a room address leaves the address empty
    // instead of showing the household alone.
    if (lines.size() == 1 && !lines[0].value(1).isNull())
        d.address = lines[0].value(1).toString() + QLatin1Char(' ') + FieldText(lines[0].value(0));
    else if (lines.size() > 1)
        d.address = FieldText(lines[0].value(2));

    db.forEach(QStringLiteral("SELECT ID, 附件名称, 文件名 FROM 签报附件情况表 WHERE 签报文号 = ? ORDER BY ID"), {number},
               [&](const db::Row &r) {
                   d.attachments << DetailEntry{r.value(0).toLongLong(),
                                                FieldText(r.value(1)) + QLatin1Char(' ') + FieldText(r.value(2))};
               });

    // The steps in step order: the routing line, the decided ones' opinions
    // (in the order they were written) and the first pending step.
    QStringList names;
    // One pass gathers all three. With steps 1 A (dated), 2 B and 3 C (both undated), the names
    // are A, B, C, the decided list holds A, and the pending step is B, so the routing reads
    // "A→B→C" with B as the position.
    QString pending, firstStep;
    bool pendingFound = false;
    QVector<std::pair<qint64, QString>> decided;
    db.forEach(QStringLiteral("SELECT ID, 用户代号, 用户名, 顺序, 日期 FROM 签报流转情况表 WHERE 签报文号 = ? ORDER BY 顺序 NULLS LAST, ID"), {number},
               [&](const db::Row &r) {
                   const QString name = FieldText(r.value(2));
                   names << name;
                   // isNull means that no step 1 was seen yet. A null name is therefore stored as
                   // empty but not null text, or a second row with order 1 would take its place.
                   if (!r.value(3).isNull() && r.value(3).toInt() == 1 && firstStep.isNull())
                       firstStep = name.isNull() ? QStringLiteral("") : name;
                   if (r.value(4).isNull()) {
                       // A flag of its own is needed because the pending step's name may itself be
                       // empty; later undated steps leave the first one standing.
                       if (!pendingFound)
                           pending = name;
                       pendingFound = true;
                   } else {
                       decided << std::make_pair(r.value(0).toLongLong(),
                                                 FieldText(r.value(1)) + QLatin1Char(' ') + name + QStringLiteral(" 会签日期:")
                                                     + DateFieldText(r.value(4)));
                   }
               });
    // Pairs compare by id first, so the step order of the query is given up here: step 2 with id
    // 40 comes before step 1 with id 41.
    std::sort(decided.begin(), decided.end());
    for (const auto &o : decided)
        d.opinions << DetailEntry{o.first, o.second};

    const QString line = names.join(QStringLiteral("→"));
    const QString status = StatusText(head->value(5), head->value(6), head->value(7));
    const QString position = QStringLiteral("\r\n当前位置：");
    // The branches hang on the exact words of StatusText; any text but these three ends in the
    // last branch, which gives the drafter as the position. A void report keeps an empty routing.
    if (status == QStringLiteral("作废")) {
        d.result = status;
    } else if (status == QStringLiteral("结束")) {
        d.routing = status;
        d.result = FieldText(head->value(4));
    } else if (status == QStringLiteral("流转中")) {
        // With no pending step the position is step 1's user, else empty.
        d.routing = line + position + (pendingFound ? pending : firstStep);
        d.result = status;
    } else {
        d.routing = line + position + d.drafter;
        d.result = status;
    }
    return d;
}

std::optional<Opinion> LoadOpinion(const db::Db &db, qint64 stepId)
{
    const auto row = db.queryOne(QStringLiteral("SELECT 用户名, 意见 FROM 签报流转情况表 WHERE ID = ?"), {stepId});
    if (!row)
        return std::nullopt;
    return Opinion{FieldText(row->value(0)), FieldText(row->value(1))};
}

bool OpenReportAttachment(const db::Db &db, qint64 id)
{
    const auto row = db.queryOne(QStringLiteral("SELECT 文件名 FROM 签报附件情况表 WHERE ID = ?"), {id});
    if (!row) {
        ui::MsgBox(QStringLiteral("该附件已不存在"), ui::vbOKOnly | ui::vbInformation);
        return false;
    }
    QString path;
    // A FileError from any step in this block is shown and ends the call, so a file already lying
    // under the same name is not opened in place of the attachment.
    try {
        path = common::SafeWorkPath(platform::workFolder(QStringLiteral("附件")), row->str(QStringLiteral("文件名")));
        QByteArray bytes;
        if (!ReadFieldToBytes({QStringLiteral("签报附件情况表"), QStringLiteral("ID"), id, QStringLiteral("内容"), db}, bytes)) {
            ui::MsgBox(QStringLiteral("该附件没有内容"), ui::vbOKOnly | ui::vbInformation);
            return false;
        }
        WriteBytesToFile(bytes, path);
    } catch (const common::FileError &e) {
        ui::MsgBox(e.description(), ui::vbOKOnly | ui::vbInformation);
        return false;
    }
    // The copy just written is deleted again, so a program or script does not stay in the work
    // folder, and the result is false whatever the call returns.
    if (platform::IsRunnableFile(path)) {
        platform::OpenStoredFile(path); // says why it is not opened
        QFile::remove(path);
        return false;
    }
    return platform::OpenStoredFile(path, QString(), QStringLiteral("浏览失败！\n电子文档名为：") + path);
}

} // namespace signreports::statistics
