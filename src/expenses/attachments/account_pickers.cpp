/*
 * Builds the account trees of two pickers from database rows, as flat node lists. Each build reads
 * its rows first, then walks the accounts or lines to be offered and climbs recursively from each
 * to its ancestors, which are added on the way back so that parents come first. One TreeBuilder
 * per call holds the result and the recursive lambdas share it, so an ancestor placed for one
 * account is found again for the next. A set of visited codes or line numbers, started afresh for
 * each climb, ends cycles.
 */
#include "account_pickers.h"

#include "common/dialect.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <climits>
#include <functional>

namespace expenses::attachments {

namespace {

// Keeps the nodes in order of adding, with a hash from key to position. Nodes are only appended
// through add, as a direct change to the list would leave the hash behind.
class TreeBuilder {
public:
    QList<PickerNode> nodes;
    bool has(const QString &key) const { return m_index.contains(key); }
    int indexOf(const QString &key) const { return m_index.value(key, -1); }
    // A second add of a key returns false and leaves the first node's text and parent as they
    // were. A parent key that is not in the tree yet is dropped, so ancestors have to be added
    // before their descendants.
    bool add(const QString &key, const QString &text, const QString &parent)
    {
        if (has(key))
            return false;
        m_index.insert(key, nodes.size());
        nodes.append({key, text, has(parent) ? parent : QString()});
        return true;
    }

private:
    QHash<QString, int> m_index;
};

// SplitNodeText cuts at the first blank, so it gets the code back only if the code itself holds no
// blank.
QString nodeText(const QString &code, const QString &name) { return code + QLatin1Char(' ') + name; }

} // namespace

bool FormulaTakesIn(const QString &formula, int line)
{
    return formula.contains(QStringLiteral("R%1E").arg(line));
}

QPair<QString, QString> SplitNodeText(const QString &text)
{
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {text, QString()};
    return {text.left(blank), text.mid(blank + 1)};
}

QList<PickerNode> 报销财务科目列表(const db::Db &db, const QString &dept, const QString &year, const QString &category)
{
    TreeBuilder tree;
    {
        struct Line {
            int no = 0;
            QString formula, code, name, category;
        };
        QList<Line> list{Line{}}; // position 0 stays empty
        // Lines of several approved plans come in one list, and an account with two categories
        // gives its line twice, once for each. Line numbers can therefore repeat, which is why
        // total lines are keyed by list position (X) and plain lines by line number (VV).
        db.forEach(QStringLiteral("SELECT d.科目代码, d.公式, a.科目名称, k.类别, d.序"
                                  " FROM 预算计划 p INNER JOIN 预算详细 d ON p.计划编号 = d.计划编号"
                                  " INNER JOIN 财务科目 a ON d.科目代码 = a.科目代号"
                                  " LEFT JOIN 科目类别对应科目 k ON a.科目代号 = k.科目代号"
                                  " WHERE p.部门代号 = ? AND p.年度 = ? AND p.审核通过 = 1 AND p.审核完成日期 IS NOT NULL"
                                  " ORDER BY d.序, d.ID"),
                   {dept, year}, [&](const db::Row &r) {
                       list.append({r.toInt(QStringLiteral("序")), r.str(QStringLiteral("公式")),
                                    r.str(QStringLiteral("科目代码")), r.str(QStringLiteral("科目名称")),
                                    r.str(QStringLiteral("类别"))});
                   });
        // The total lines that take in each line number, read from their
        // formulas once ("R12E" takes in line 12), in position order.
        QHash<QString, QList<int>> takenInBy;
        static const QRegularExpression term(QStringLiteral("R(\\d+)E"));
        for (int pos = 1; pos < list.size(); ++pos) {
            const QString &formula = list.at(pos).formula;
            if (formula.isEmpty())
                continue;
            // A formula that names a line twice, such as "R3E+R3E", is listed once for it.
            QSet<QString> seen;
            for (auto it = term.globalMatch(formula); it.hasNext();) {
                const QString n = it.next().captured(1);
                if (!seen.contains(n)) {
                    seen.insert(n);
                    takenInBy[n].append(pos);
                }
            }
        }
        // The key of the total line that takes in line n, adding it and its
        // own total lines; `visiting` breaks formula cycles. A total line
        // already in the tree is taken first (the earliest added).
        std::function<QString(int, QSet<int> &)> TreeviewKey = [&](int n, QSet<int> &visiting) -> QString {
            const QList<int> totals = takenInBy.value(QString::number(n));
            QString placed;
            int placedAt = INT_MAX;
            for (int pos : totals) {
                const QString key = QStringLiteral("X%1").arg(pos);
                const int at = tree.indexOf(key);
                if (at >= 0 && at < placedAt && list.at(pos).no != n) {
                    placed = key;
                    placedAt = at;
                }
            }
            if (!placed.isEmpty())
                return placed;
            for (int pos : totals) {
                const Line &l = list.at(pos);
                if (l.no == n || visiting.contains(l.no))
                    continue;
                visiting.insert(n);
                const QString parent = TreeviewKey(l.no, visiting);
                const QString key = QStringLiteral("X%1").arg(pos);
                tree.add(key, nodeText(l.code, l.name), parent);
                return key;
            }
            return QString();
        };
        for (int pos = 1; pos < list.size(); ++pos) {
            const Line &l = list.at(pos);
            // Only lines without a formula start a climb. A total line appears just when such a
            // line leads to it, and its own category is not checked.
            if (l.category != category || !l.formula.isEmpty())
                continue;
            const QString key = QStringLiteral("VV%1").arg(l.no);
            // Tested before the climb, so that a repeated line number does not bring in further
            // total lines.
            if (tree.has(key))
                continue;
            QSet<int> visiting;
            const QString parent = TreeviewKey(l.no, visiting);
            tree.add(key, nodeText(l.code, l.name), parent);
        }
        return tree.nodes;
    }
}

QList<PickerNode> 非预售科目列表(const db::Db &db, const QString &category)
{
    TreeBuilder tree;
    struct Account {
        QString code, name, parent, category;
    };
    QList<Account> list;
    // Ended accounts are left out here, so they cannot serve as ancestors either. Accounts without
    // a parent sort first, then those with shorter parent codes.
    db.forEach(QStringLiteral("SELECT a.科目代号, a.科目名称, a.上级科目代号, k.类别"
                              " FROM 财务科目 a LEFT JOIN 科目类别对应科目 k ON a.科目代号 = k.科目代号"
                              " WHERE a.终止日期 IS NULL"
                              " ORDER BY length(COALESCE(a.上级科目代号, '')), COALESCE(a.上级科目代号, ''), a.科目代号"),
               {}, [&](const db::Row &r) {
                   list.append({r.str(QStringLiteral("科目代号")), r.str(QStringLiteral("科目名称")),
                                r.str(QStringLiteral("上级科目代号")), r.str(QStringLiteral("类别"))});
               });
    // An account with several categories has several rows; the climb needs only its name and
    // parent, so the first row will do.
    QHash<QString, int> firstOf;
    for (int i = 0; i < list.size(); ++i)
        if (!firstOf.contains(list.at(i).code))
            firstOf.insert(list.at(i).code, i);
    // Returns the key under which a child can be placed, adding the account and its ancestors if
    // needed, whatever their category. An empty result, for an unknown code or a cycle, makes the
    // child a top-level node.
    std::function<QString(const QString &, QSet<QString> &)> FYSTK = [&](const QString &code, QSet<QString> &visiting) {
        const QString key = QStringLiteral("K ") + code;
        if (tree.has(key))
            return key;
        const auto it = firstOf.constFind(code);
        if (it == firstOf.constEnd() || visiting.contains(code))
            return QString();
        visiting.insert(code);
        const Account &a = list.at(*it);
        const QString parent = a.parent.isEmpty() ? QString() : FYSTK(a.parent, visiting);
        tree.add(key, nodeText(a.code, a.name), parent);
        return key;
    };
    for (const Account &a : list) {
        if (a.category != category)
            continue;
        // Starting with its own code makes an account that names itself as parent a top-level
        // node.
        QSet<QString> visiting{a.code};
        const QString parent = a.parent.isEmpty() ? QString() : FYSTK(a.parent, visiting);
        // Has no effect if the account was already added as an ancestor of an earlier one.
        tree.add(QStringLiteral("K ") + a.code, nodeText(a.code, a.name), parent);
    }
    return tree.nodes;
}

QList<PickerNode> BuildClaimPickerTree(const db::Db &db, const QString &dept, const QString &year,
                                       const QString &typeWord, const QString &category)
{
    return typeWord == QStringLiteral("预算") ? 报销财务科目列表(db, dept, year, category) : 非预售科目列表(db, category);
}

QList<PickerNode> BuildGeneralPickerTree(const db::Db &db, const QString &dept, const QString &mode,
                                         const QString &typeWord, const QString &category)
{
    TreeBuilder tree;
    const auto engine = db.engine();
    QString sql = QStringLiteral("SELECT a.科目代号, a.科目名称, a.上级科目代号 FROM 财务科目 a");
    db::Params params;
    // The budget accounts come from the budget systems of the department's category that are in
    // force today, an open end date counting as still in force. For "分摊单" the account's own flag
    // decides instead and the department plays no part.
    if (typeWord == QStringLiteral("预算") && mode != QStringLiteral("分摊单")) {
        const QString today = db::sql::serverToday(engine);
        sql += QStringLiteral(" INNER JOIN 预算体系明细表 m ON a.科目代号 = m.明细科目代号"
                              " INNER JOIN 预算体系索引 s ON m.体系ID = s.ID"
                              " INNER JOIN 职能部门new d ON d.职能部门类别代号 = s.部门类别代号"
                              " WHERE d.职能部门编号 = ? AND s.起始日期 <= %1 AND (s.终止日期 IS NULL OR s.终止日期 > %1)")
                   .arg(today);
        params << dept;
    } else if (typeWord == QStringLiteral("预算")) {
        sql += QStringLiteral(" WHERE a.预算 = 1");
    } else if (typeWord == QStringLiteral("非预算")) {
        sql += QStringLiteral(" WHERE a.非预算 = 1");
    } else if (typeWord == QStringLiteral("其他")) {
        sql += QStringLiteral(" WHERE a.其他 = 1");
    } else {
        return {}; // no accounts serve this claim type
    }
    // The AND relies on every branch above having written a WHERE, and the category must be bound
    // after the department to match the order of the placeholders. The subquery, unlike a join,
    // adds no repeated rows for an account.
    if (!category.isEmpty()) {
        sql += QStringLiteral(" AND a.科目代号 IN (SELECT 科目代号 FROM 科目类别对应科目 WHERE 类别 = ?)");
        params << category;
    }
    // Shorter codes come first, so 6601 is placed before 660101 and need not be fetched as its
    // ancestor.
    sql += QStringLiteral(" ORDER BY length(a.科目代号), a.科目代号");
    struct Account {
        QString code, name, parent;
    };
    QList<Account> rows;
    db.forEach(sql, params, [&](const db::Row &r) {
        rows.append({r.str(QStringLiteral("科目代号")), r.str(QStringLiteral("科目名称")), r.str(QStringLiteral("上级科目代号"))});
    });
    auto keyOf = [](const QString &code) { return code + QStringLiteral(" K"); };
    // Adds an ancestor from the chart, whatever its flags; empty when it is
    // not in the chart (its descendants then stand at the top level).
    std::function<QString(const QString &, QSet<QString> &)> AddShangJi = [&](const QString &code, QSet<QString> &visiting) {
        if (tree.has(keyOf(code)))
            return keyOf(code);
        if (visiting.contains(code))
            return QString();
        visiting.insert(code);
        // One query for each ancestor not yet in the tree; the key test above spares it for those
        // already placed.
        auto row = db.queryOne(QStringLiteral("SELECT 科目代号, 科目名称, 上级科目代号 FROM 财务科目 WHERE 科目代号 = ?"), {code});
        if (!row)
            return QString();
        const QString parent = row->str(QStringLiteral("上级科目代号"));
        const QString p = parent.isEmpty() ? QString() : AddShangJi(parent, visiting);
        tree.add(keyOf(code), nodeText(code, row->str(QStringLiteral("科目名称"))), p);
        return keyOf(code);
    };
    for (const Account &a : rows) {
        QSet<QString> visiting{a.code};
        const QString p = a.parent.isEmpty() ? QString() : AddShangJi(a.parent, visiting);
        // Rows repeated by the budget joins, and accounts already added as ancestors, are dropped
        // here by their key.
        tree.add(keyOf(a.code), nodeText(a.code, a.name), p);
    }
    return tree.nodes;
}

} // namespace expenses::attachments
