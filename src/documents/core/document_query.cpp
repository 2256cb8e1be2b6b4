/*
 * Turns the query panel's structured condition into SQL predicates with placeholders, and maps the
 * query scopes to and from their words and option indexes. sql() visits the fields in a fixed
 * order and appends each value right after the term that needs it, so the nth placeholder gets the
 * nth value. Fields left unset add no term. Text matches pass through likeContains, whose escapes
 * work only with the ESCAPE clause written in the same term.
 */
#include "document_query.h"

#include <QStringList>

namespace documents {

QString queryScopeWord(QueryScope scope)
{
    switch (scope) {
    case QueryScope::Desk: return QStringLiteral("桌面");
    case QueryScope::Outbox: return QStringLiteral("发件箱");
    case QueryScope::Cabinet: return QStringLiteral("文件柜");
    case QueryScope::Drafts: return QStringLiteral("草稿箱");
    }
    return {};
}

std::optional<QueryScope> queryScopeFromWord(const QString &word)
{
    // Comparing through queryScopeWord keeps the words in one place, but a new scope must also be
    // added to this list or its word gives nullopt.
    for (QueryScope s : {QueryScope::Desk, QueryScope::Outbox, QueryScope::Cabinet, QueryScope::Drafts})
        if (queryScopeWord(s) == word)
            return s;
    return std::nullopt;
}

std::optional<QueryScope> queryScopeFromOption(int index)
{
    switch (index) {
    case 0: return QueryScope::Desk;
    case 1: return QueryScope::Outbox;
    case 2: return QueryScope::Cabinet;
    case 3: return QueryScope::Drafts;
    default: return std::nullopt;
    }
}

QString likeContains(const QString &text)
{
    QString t = text;
    // Backslashes are doubled first; done later, this would also double the ones added before %
    // and _. For example, 5%_a becomes %5\%\_a%.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

bool DocumentQueryCondition::isEmpty() const
{
    return !titleContains && !department && !senderNameContains && !sentFrom && !sentTo && !fileKind
           && !numberContains && !ended;
}

DocumentQueryCondition::Sql DocumentQueryCondition::sql(db::Engine engine) const
{
    (void)engine;
    QStringList terms;
    Sql out;
    if (titleContains) {
        terms << QStringLiteral("XZ文件记录.文件标题 LIKE ? ESCAPE '\\'");
        out.values << likeContains(*titleContains);
    }
    if (department) {
        terms << QStringLiteral("XZ文件记录.部门 = ?");
        out.values << *department;
    }
    if (senderNameContains) {
        terms << QStringLiteral("XZ文件记录.拟稿人 IN (SELECT 工号 FROM 员工档案 WHERE 姓名 LIKE ? ESCAPE '\\')");
        out.values << likeContains(*senderNameContains);
    }
    if (sentFrom) {
        terms << QStringLiteral("XZ文件记录.发送日期 >= ?");
        out.values << sentFrom->startOfDay();
    }
    if (sentTo) {
        terms << QStringLiteral("XZ文件记录.发送日期 < ?");
        // The bound is the start of the following day, exclusive: for sentTo 2024-03-05, a
        // document sent that day at 23:59 still matches.
        out.values << sentTo->addDays(1).startOfDay();
    }
    if (fileKind) {
        terms << QStringLiteral("XZ文件记录.文件类型 = ?");
        out.values << *fileKind;
    }
    if (numberContains) {
        terms << QStringLiteral("XZ文件记录.编号 LIKE ? ESCAPE '\\'");
        out.values << likeContains(*numberContains);
    }
    if (ended) {
        terms << (*ended ? QStringLiteral("COALESCE(XZ文件记录.是否结束, 0) <> 0")
                         : QStringLiteral("COALESCE(XZ文件记录.是否结束, 0) = 0"));
    }
    out.text = terms.join(QStringLiteral(" AND "));
    return out;
}

} // namespace documents
