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

// A placeholder where it stands in the text of the query: outside comments,
// quoted names and quoted texts, or as a quoted text of its own (its quotes
// the value's). Elsewhere it is text like any other.
struct Placeholder {
    qsizetype start, end;
    bool first; // @参数1, else @参数2
};

// The placeholders of a text, and whether a '?' stands in it outside
// comments and quotes; the first marker standing there that is neither
// @参数1 nor @参数2 (@参数10, @参数3), as written.
struct Reading {
    QList<Placeholder> placeholders;
    bool questionMark = false;
    QString unknown;
};

// A character that goes on a name, as the engines read one.
bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.unicode() >= 0x80; }

Reading Read(const QString &text, db::Engine engine)
{
    static const QString marker = QStringLiteral("@参数");
    const bool pg = engine == db::Engine::PostgreSQL;
    const qsizetype n = text.size();
    Reading out;
    // The marker at `i`, when one stands there.
    auto markerAt = [&](qsizetype i) -> int {
        if (!QStringView(text).mid(i).startsWith(marker) || i + marker.size() >= n)
            return 0;
        const QChar digit = text[i + marker.size()];
        return digit == u'1' ? 1 : digit == u'2' ? 2 : 0;
    };
    // The end of the quoted text or name opened at `i` by `close` (past its
    // closing quote), doubled quotes inside; on PostgreSQL E'…' also takes
    // backslash escapes. The text's end where it is left open.
    auto quoted = [&](qsizetype i, QChar close, bool escapes) {
        for (qsizetype j = i + 1; j < n; ++j) {
            if (escapes && text[j] == u'\\') {
                ++j;
                continue;
            }
            if (text[j] == close) {
                if (close != u']' && j + 1 < n && text[j + 1] == close) {
                    ++j;
                    continue;
                }
                return j + 1;
            }
        }
        return n;
    };
    // The letter that makes the quoted text at `i` one of another kind
    // (E'…', B'…', X'…', N'…'; SQLite's X'…'), or none.
    auto prefix = [&](qsizetype i) {
        qsizetype k = i;
        while (k > 0 && wordChar(text[k - 1]))
            --k;
        const QString word = text.mid(k, i - k).toUpper();
        static const QStringList pgKinds = {QStringLiteral("E"), QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("N")};
        return (pg ? pgKinds.contains(word) : word == QLatin1String("X")) ? word : QString();
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'\'') {
            const QString before = prefix(i);
            const bool escapes = pg && before == QLatin1String("E");
            const qsizetype end = quoted(i, u'\'', escapes);
            const int which = markerAt(i + 1);
            if (which && before.isEmpty() && end == i + marker.size() + 3)
                out.placeholders.append({i, end, which == 1});
            i = end;
        } else if (c == u'"' || (!pg && (c == u'`' || c == u'['))) {
            i = quoted(i, c == u'[' ? QChar(u']') : c, false);
        } else if (c == u'-' && next == u'-') {
            while (i < n && text[i] != u'\n' && !(pg && text[i] == u'\r'))
                ++i;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (pg && c == u'$' && (i == 0 || !wordChar(text[i - 1]))) {
            // $tag$…$tag$ (the tag may be empty).
            qsizetype j = i + 1;
            while (j < n && wordChar(text[j]))
                ++j;
            if (j < n && text[j] == u'$' && !(j > i + 1 && text[i + 1].isDigit())) {
                const QString tag = text.mid(i, j - i + 1);
                const qsizetype end = text.indexOf(tag, j + 1);
                i = end < 0 ? n : end + tag.size();
            } else {
                i = j;
            }
        } else if (QStringView(text).mid(i).startsWith(marker)) {
            // The marker with what goes on it as on a name: @参数1 and
            // @参数2 alone are markers.
            qsizetype end = i + marker.size();
            while (end < n && wordChar(text[end]))
                ++end;
            const int which = end == i + marker.size() + 1 ? markerAt(i) : 0;
            if (which)
                out.placeholders.append({i, end, which == 1});
            else if (out.unknown.isEmpty())
                out.unknown = text.mid(i, end - i);
            i = end;
        } else {
            out.questionMark = out.questionMark || c == u'?';
            ++i;
        }
    }
    return out;
}

// `text` with each placeholder `read` found replaced by `replacement`;
// `each` told of each in order.
QString Replaced(const QString &text, const Reading &read, const QString &replacement, const std::function<void(bool first)> &each = {})
{
    QString out;
    qsizetype last = 0;
    for (const Placeholder &p : read.placeholders) {
        out += QStringView(text).mid(last, p.start - last);
        out += replacement;
        if (each)
            each(p.first);
        last = p.end;
    }
    out += QStringView(text).mid(last);
    return out;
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
    const QString joined = Joined(query);
    const Reading read = Read(joined, engine);
    if (!read.unknown.isEmpty())
        return QStringLiteral("含有不认识的参数标记（%1），参数标记只有 @参数1 和 @参数2").arg(read.unknown);
    const QString why = db::CheckTypedQuery(Replaced(joined, read, QStringLiteral("''")), engine, TypedLength(query));
    // The period's values take the statement's markers: a '?' of the text
    // itself (on PostgreSQL an operator's, jsonb's ? among them) would be
    // taken for one of them.
    if (why.isEmpty() && read.questionMark && !read.placeholders.isEmpty())
        return QStringLiteral("含有问号（?），有 @参数1 或 @参数2 的查询中问号会被当作参数标记");
    return why;
}

qsizetype TypedLength(const RawQuery &query)
{
    return query.select.size() + query.where.size() + query.group.size();
}

RawStatement BuildRawStatement(const RawQuery &query, db::Engine engine, const QString &start, const QString &end)
{
    // The placeholders, with the quotes the pieces write around them, become
    // bound values, each marker set apart by a blank on either side: the
    // text around it reads as the user typed it ('@参数1'and, x<'@参数2').
    RawStatement st;
    const QString joined = Joined(query);
    st.sql = Replaced(joined, Read(joined, engine), QStringLiteral(" ? "), [&](bool first) { st.params << (first ? start : end); });
    return st;
}

} // namespace evaluation::objective
