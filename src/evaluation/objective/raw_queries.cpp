#include "raw_queries.h"

#include "common/typedquery.h"

#include <QRegularExpression>

namespace evaluation::objective {

namespace {

QString key(const QString &piece)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(piece).replace(blanks, QStringLiteral(" ")).trimmed().toUpper();
}

// The day of a date column as "YYYY-MM-DD" text, the same on both engines.
QString day(const char *column)
{
    return QStringLiteral("substr(CAST(%1 AS TEXT), 1, 10)").arg(QString::fromUtf8(column));
}

QList<RawQuery> build()
{
    const QString period = QStringLiteral(" Between '@参数1' And '@参数2'");
    return {
        {QStringLiteral("部门在岗人数（截至时段末）"),
         QStringLiteral("Select a.职能部门代号 As 部门编号, b.职能部门名称 As 部门名称, Count(a.工号) As 人数 From 岗位信息new a, 职能部门new b"),
         QStringLiteral("Where a.职能部门代号 = b.职能部门编号 And a.终止日期 Is Null And ") + day("a.起始日期") + QStringLiteral(" <= '@参数2'"),
         QStringLiteral("Group By a.职能部门代号, b.职能部门名称")},
        {QStringLiteral("部门岗位数（截至时段末）"),
         QStringLiteral("Select a.职能部门代号 As 部门编号, b.职能部门名称 As 部门名称, Count(*) As 岗位数 From 岗位信息new a, 职能部门new b"),
         QStringLiteral("Where a.职能部门代号 = b.职能部门编号 And a.终止日期 Is Null And ") + day("a.起始日期") + QStringLiteral(" <= '@参数2'"),
         QStringLiteral("Group By a.职能部门代号, b.职能部门名称")},
        // The claims of the period summed by department code before the
        // department's name is joined: a period holds most of the claims,
        // and grouping them by the code alone reads them once, without
        // joining each to its department or sorting them by two texts (the
        // outer group has one row per department).
        {QStringLiteral("部门报销金额"),
         QStringLiteral("Select b.职能部门编号 As 部门编号, b.职能部门名称 As 部门名称, Sum(a.金额) As 金额 From 职能部门new b,"
                        " (Select 部门代号, Sum(金额) As 金额 From 报销单表 Where 作废日期 Is Null And ") + day("报销日期") + period +
             QStringLiteral(" Group By 部门代号) a"),
         QStringLiteral("Where a.部门代号 = b.职能部门编号"),
         QStringLiteral("Group By b.职能部门编号, b.职能部门名称")},
        {QStringLiteral("部门报销单数"),
         QStringLiteral("Select b.职能部门编号 As 部门编号, b.职能部门名称 As 部门名称, Sum(a.单数) As 单数 From 职能部门new b,"
                        " (Select 部门代号, Count(*) As 单数 From 报销单表 Where 作废日期 Is Null And ") + day("报销日期") + period +
             QStringLiteral(" Group By 部门代号) a"),
         QStringLiteral("Where a.部门代号 = b.职能部门编号"),
         QStringLiteral("Group By b.职能部门编号, b.职能部门名称")},
        {QStringLiteral("公司报销总额（共用数据）"),
         QStringLiteral("Select Sum(金额) As 金额 From 报销单表"),
         QStringLiteral("Where 作废日期 Is Null And ") + day("报销日期") + period,
         QString()},
        {QStringLiteral("岗位在岗（截至时段末）"),
         QStringLiteral("Select 岗位代号 As 岗位代号, 岗位名称 As 岗位名称, Count(工号) As 在岗 From 岗位信息new"),
         QStringLiteral("Where 终止日期 Is Null And ") + day("起始日期") + QStringLiteral(" <= '@参数2'"),
         QStringLiteral("Group By 岗位代号, 岗位名称")},
        {QStringLiteral("岗位工作日志篇数"),
         QStringLiteral("Select a.岗位 As 岗位代号, b.岗位名称 As 岗位名称, Count(*) As 篇数 From office工作日志 a, 岗位信息new b"),
         QStringLiteral("Where a.岗位 = b.岗位代号 And ") + day("a.日期") + period,
         QStringLiteral("Group By a.岗位, b.岗位名称")},
        {QStringLiteral("员工考勤天数"),
         QStringLiteral("Select a.工号 As 工号, b.姓名 As 姓名, Count(*) As 天数 From 考勤机数据匹配信息 a, 员工档案 b"),
         QStringLiteral("Where a.工号 = b.工号 And ") + day("a.考勤日期") + period,
         QStringLiteral("Group By a.工号, b.姓名")},
    };
}

} // namespace

const QList<RawQuery> &ProvidedRawQueries()
{
    static const QList<RawQuery> queries = build();
    return queries;
}

const RawQuery *FindProvidedRawQuery(const QString &select, const QString &where, const QString &group)
{
    const QString s = key(select), w = key(where), g = key(group);
    for (const RawQuery &q : ProvidedRawQueries())
        if (key(q.select) == s && key(q.where) == w && key(q.group) == g)
            return &q;
    return nullptr;
}

namespace {

// A placeholder with the quotes the pieces write around it.
const QRegularExpression &Placeholder()
{
    static const QRegularExpression placeholder(QStringLiteral("'?@参数([12])'?"));
    return placeholder;
}

// The three pieces in turn, each on a line of its own: a piece that ends in
// a line comment leaves the next one standing.
QString Joined(const RawQuery &query)
{
    return query.select + QLatin1Char('\n') + query.where + QLatin1Char('\n') + query.group;
}

} // namespace

QString CheckRawQuery(const RawQuery &query, db::Engine engine)
{
    // Each placeholder read as the text it stands for; the length counted as
    // the pieces were typed.
    return db::CheckTypedQuery(QString(Joined(query)).replace(Placeholder(), QStringLiteral("''")), engine, TypedLength(query));
}

qsizetype TypedLength(const RawQuery &query)
{
    return query.select.size() + query.where.size() + query.group.size();
}

RawStatement BuildRawStatement(const RawQuery &query, const QString &start, const QString &end)
{
    // The placeholders, with the quotes the pieces write around them, become
    // bound values, each marker set apart by a blank on either side: the
    // text around it reads as the user typed it ('@参数1'and, x<'@参数2').
    const QString text = Joined(query);
    const QRegularExpression &placeholder = Placeholder();
    RawStatement st;
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        st.sql += text.mid(last, m.capturedStart() - last) + QStringLiteral(" ? ");
        st.params << (m.captured(1) == QLatin1String("1") ? start : end);
        last = m.capturedEnd();
    }
    st.sql += text.mid(last);
    return st;
}

} // namespace evaluation::objective
