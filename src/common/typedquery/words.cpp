// The word check: a typed text read as the engine's lexer reads it, refused
// early and in plain words for what the engine or the server would refuse
// later.
#include "parts.h"

namespace db::typed {

// Both engines' names go on through every character beyond ASCII (a
// full-width bracket, an ideographic space), as through letters and digits.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.unicode() >= 0x80; }

namespace {

const QString MarkerText = QStringLiteral("含有参数标记");
const QString QuoteText = QStringLiteral("引号不成对");

// Whether the '?' at `at` stands where a value would, as a marker does (after
// an operator, a bracket or a comma, or at the start), not after a value or
// within jsonb's @? as an operator's character does.
bool standsForOperand(const QString &sql, qsizetype at)
{
    if (at > 0 && sql[at - 1] == u'@')
        return false;
    qsizetype k = at - 1;
    while (k >= 0 && sql[k].isSpace())
        --k;
    if (k < 0)
        return true;
    const QChar last = sql[k];
    return !(isWordChar(last) || last == u')' || last == u']' || last == u'\'' || last == u'"' || last == u'$');
}

} // namespace

// `sql` with the marker at `markers[i]` replaced by `replacement(i)`.
QString replaceMarkers(const QString &sql, const QList<qsizetype> &markers, const std::function<QString(qsizetype)> &replacement)
{
    QString out;
    out.reserve(sql.size() + markers.size() * 4);
    qsizetype copied = 0;
    for (qsizetype i = 0; i < markers.size(); ++i) {
        out += QStringView(sql).mid(copied, markers[i] - copied);
        out += replacement(i);
        copied = markers[i] + 1;
    }
    out += QStringView(sql).mid(copied);
    return out;
}

Scan scan(const QString &sql, Engine engine, bool markersAllowed)
{
    Scan s;
    const bool pg = engine == Engine::PostgreSQL;
    QString word;
    auto endWord = [&] {
        if (!word.isEmpty())
            s.words << word.toUpper();
        word.clear();
    };
    auto refuse = [&](const QString &why) {
        s.why = why;
        return s;
    };
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == u'\'') {
            // A text; on PostgreSQL E'…' takes backslash escapes.
            const bool escapes = pg && word.compare(u"E", Qt::CaseInsensitive) == 0;
            endWord();
            qsizetype j = i + 1;
            bool closed = false;
            for (; j < n; ++j) {
                if (escapes && sql[j] == u'\\') {
                    ++j;
                    continue;
                }
                if (sql[j] == u'\'') {
                    if (j + 1 < n && sql[j + 1] == u'\'') {
                        ++j;
                        continue;
                    }
                    closed = true;
                    break;
                }
            }
            if (!closed)
                return refuse(QuoteText);
            i = j;
            continue;
        }
        QChar close;
        if (c == u'"')
            close = u'"';
        else if (!pg && c == u'`')
            close = u'`';
        else if (!pg && c == u'[')
            close = u']';
        if (!close.isNull()) {
            // A quoted name: its words count as words.
            endWord();
            qsizetype j = i + 1;
            bool closed = false;
            for (; j < n; ++j) {
                if (sql[j] == close) {
                    if (close != u']' && j + 1 < n && sql[j + 1] == close) {
                        ++j;
                        endWord();
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (isWordChar(sql[j]))
                    word += sql[j];
                else
                    endWord();
            }
            endWord();
            if (!closed)
                return refuse(close == u']' ? QStringLiteral("方括号不成对") : QuoteText);
            i = j;
            continue;
        }
        if (c == u'&' && (next == u'\'' || next == u'"') && word.compare(u"U", Qt::CaseInsensitive) == 0)
            return refuse(QStringLiteral("含有 Unicode 转义写法（U&）"));
        if (c == u'-' && next == u'-') {
            // PostgreSQL ends a line comment at a carriage return too.
            endWord();
            qsizetype eol = i + 2;
            while (eol < n && sql[eol] != u'\n' && !(pg && sql[eol] == u'\r'))
                ++eol;
            i = eol;
            continue;
        }
        if (c == u'/' && next == u'*') {
            // PostgreSQL nests block comments and SQLite does not: a comment
            // inside a comment is read differently by the two, so refused.
            endWord();
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype inner = sql.indexOf(QStringLiteral("/*"), i + 2);
            if (end < 0)
                return refuse(QStringLiteral("注释没有结束"));
            if (inner >= 0 && inner < end)
                return refuse(QStringLiteral("含有嵌套的注释"));
            i = end + 1;
            continue;
        }
        if (c == u'$') {
            if (!word.isEmpty() && !word[0].isDigit()) {
                word += c; // inside a name (a$b)
                continue;
            }
            endWord();
            if (!pg)
                return refuse(isWordChar(next) ? MarkerText : QStringLiteral("含有不能识别的符号（$）"));
            if (next.isDigit())
                return refuse(MarkerText);
            // $tag$…$tag$ (the tag may be empty).
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            if (j < n && sql[j] == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                const qsizetype end = sql.indexOf(tag, j + 1);
                if (end < 0)
                    return refuse(QuoteText);
                i = end + tag.size() - 1;
            }
            continue;
        }
        if (!pg && (c == u':' || c == u'@') && isWordChar(next))
            return refuse(MarkerText);
        if (c == u';')
            return refuse(QStringLiteral("含有多条语句"));
        if (c == u'?') {
            if (!markersAllowed) {
                if (!pg || standsForOperand(sql, i))
                    return refuse(MarkerText);
                // A text that takes no values holds no marker: on PostgreSQL
                // '?' is then an operator's character (jsonb's ?, ?| and ?&).
                endWord();
                continue;
            }
            // Glued to a name, a number or '$', the server would read the
            // numbered marker as part of it ($1 in a name, $$1 a quote).
            const QChar before = i > 0 ? sql[i - 1] : QChar();
            if (isWordChar(before) || before == u'$' || isWordChar(next) || next == u'$')
                return refuse(QStringLiteral("参数标记紧挨着名称、数字或 $ 符号"));
            endWord();
            s.markers << i;
            continue;
        }
        if (isWordChar(c)) {
            word += c;
            continue;
        }
        endWord();
    }
    endWord();
    return s;
}

// Server functions that act outside the statement's transaction or whose
// only use in a query is a refusal: by name, or by the beginning of the name.
const QString *deniedFunction(const QString &w)
{
    static const QStringList names = {
        QStringLiteral("SETVAL"), QStringLiteral("NEXTVAL"), QStringLiteral("SET_CONFIG"), QStringLiteral("TXID_CURRENT"),
        QStringLiteral("PG_CURRENT_XACT_ID"), QStringLiteral("PG_NOTIFY"), QStringLiteral("QUERY_TO_XML"),
        QStringLiteral("QUERY_TO_XMLSCHEMA"), QStringLiteral("QUERY_TO_XML_AND_XMLSCHEMA"), QStringLiteral("CURSOR_TO_XML"),
        QStringLiteral("CURSOR_TO_XMLSCHEMA"), QStringLiteral("LOAD_EXTENSION"), QStringLiteral("WRITEFILE"),
        QStringLiteral("READFILE"), QStringLiteral("FTS3_TOKENIZER")};
    static const QStringList prefixes = {
        QStringLiteral("PG_TERMINATE_"), QStringLiteral("PG_CANCEL_"), QStringLiteral("PG_SIGNAL_"), QStringLiteral("PG_READ_"),
        QStringLiteral("PG_LS_"), QStringLiteral("PG_STAT_FILE"), QStringLiteral("PG_STAT_RESET"), QStringLiteral("PG_RELOAD_"),
        QStringLiteral("PG_ROTATE_"), QStringLiteral("PG_FILE_"), QStringLiteral("PG_ADVISORY_"), QStringLiteral("PG_TRY_ADVISORY_"),
        QStringLiteral("PG_SLEEP"), QStringLiteral("PG_SWITCH_"), QStringLiteral("PG_CREATE_"), QStringLiteral("PG_DROP_"),
        QStringLiteral("PG_REPLICATION_"), QStringLiteral("PG_LOGICAL_"), QStringLiteral("PG_PROMOTE"), QStringLiteral("PG_LOG_"),
        QStringLiteral("PG_WAL_"), QStringLiteral("PG_BACKUP_"), QStringLiteral("PG_START_BACKUP"), QStringLiteral("PG_STOP_BACKUP"),
        QStringLiteral("PG_IMPORT_"), QStringLiteral("PG_EXPORT_"), QStringLiteral("PG_COPY_"), QStringLiteral("PG_SET_"),
        QStringLiteral("LO_"), QStringLiteral("DBLINK")};
    for (const QString &name : names)
        if (w == name)
            return &name;
    for (const QString &p : prefixes)
        if (w.startsWith(p))
            return &w;
    return nullptr;
}

QString check(const QString &sql, Engine engine, bool markersAllowed, qsizetype typedChars, Scan &s)
{
    static const QStringList writing = {
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("DROP"),
        QStringLiteral("ALTER"), QStringLiteral("CREATE"), QStringLiteral("INTO"), QStringLiteral("TRUNCATE"),
        QStringLiteral("GRANT"), QStringLiteral("REVOKE"), QStringLiteral("ATTACH"), QStringLiteral("DETACH"),
        QStringLiteral("PRAGMA"), QStringLiteral("VACUUM"), QStringLiteral("MERGE"), QStringLiteral("COPY"),
        QStringLiteral("CALL"), QStringLiteral("EXEC"), QStringLiteral("EXECUTE"), QStringLiteral("LOCK"),
        QStringLiteral("REINDEX"), QStringLiteral("ANALYZE"),
        QStringLiteral("LISTEN"), QStringLiteral("NOTIFY"), QStringLiteral("DISCARD"), QStringLiteral("REFRESH")};
    if (sql.contains(QChar(0)))
        return QStringLiteral("含有空字符（NUL）");
    const qsizetype typed = typedChars < 0 ? sql.size() : typedChars;
    if (typed > TypedQueryMaxChars)
        return QStringLiteral("语句太长（%1 个字符，最多 %2 个）").arg(typed).arg(TypedQueryMaxChars);
    s = scan(sql, engine, markersAllowed);
    if (!s.why.isEmpty())
        return s.why;
    if (s.words.isEmpty() || (s.words.first() != QStringLiteral("SELECT") && s.words.first() != QStringLiteral("WITH")))
        return QStringLiteral("不是查询语句");
    for (qsizetype i = 0; i < s.words.size(); ++i) {
        const QString &w = s.words[i];
        if ((w == QStringLiteral("UPDATE") || w == QStringLiteral("SHARE")) && i > 0
            && (s.words[i - 1] == QStringLiteral("FOR") || s.words[i - 1] == QStringLiteral("KEY")))
            return QStringLiteral("含有锁定数据行的子句（FOR %1）").arg(w);
        if (writing.contains(w))
            return QStringLiteral("含有写入数据的语句（%1）").arg(w);
        if (deniedFunction(w))
            return QStringLiteral("调用了查询中不能使用的函数（%1）").arg(w);
    }
    return QString();
}

QString timeoutText(int seconds)
{
    return QStringLiteral("运行超过 %1 秒仍未完成，已停止").arg(seconds);
}

QString rowLimitText(int most)
{
    return QStringLiteral("结果超过 %1 行，已停止").arg(most);
}

// A size in bytes as a user reads it: whole megabytes or kilobytes where it
// is one, else bytes.
QString sizeText(qint64 bytes)
{
    constexpr qint64 kb = 1024, mb = 1024 * 1024;
    if (bytes >= mb && bytes % mb == 0)
        return QStringLiteral("%1 MB").arg(bytes / mb);
    if (bytes >= kb && bytes % kb == 0)
        return QStringLiteral("%1 KB").arg(bytes / kb);
    return QStringLiteral("%1 字节").arg(bytes);
}

QString sizeLimitText(qint64 most)
{
    return QStringLiteral("结果超过 %1，已停止").arg(sizeText(most));
}

const QString WritesText = QStringLiteral("会改动数据");

} // namespace db::typed
