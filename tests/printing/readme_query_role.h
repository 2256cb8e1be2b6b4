// The query role as the README tells an office to make it: the statements,
// the pg_hba.conf lines (the program's and the role's, as words) and the
// settings; and the role made from them, word for word but for its name and
// the owner's.
#pragma once

#include "common/db.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace testsupport {

struct ReadmeQueryRole {
    QStringList statements;
    QList<QStringList> hbaLines;
    QString user, password;

    // The statements word for word but for the role's name, the owner's and
    // the database's.
    QStringList statementsFor(const QString &role, const QString &owner, const QString &database) const
    {
        QStringList out;
        for (QString st : statements)
            out << st.replace(user, role)
                       .replace(QStringLiteral("ROLE %1 ").arg(hbaLines.value(0).value(2)), QStringLiteral("ROLE %1 ").arg(owner))
                       .replace(QStringLiteral("DATABASE %1 ").arg(hbaLines.value(0).value(1)), QStringLiteral("DATABASE %1 ").arg(database));
        return out;
    }
};

inline ReadmeQueryRole readmeQueryRole()
{
    QFile file(QStringLiteral(TAVRIN_README));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << TAVRIN_README;
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression fence(QStringLiteral("```(\\w*)\\n(.*?)```"), QRegularExpression::DotMatchesEverythingOption);
    ReadmeQueryRole r;
    for (auto it = fence.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString lang = m.captured(1), body = m.captured(2);
        if (lang == QLatin1String("sql") && body.contains(QStringLiteral("tavrin_query"))) {
            // A statement ends with ';' at the end of its line (a block's
            // own statements stand within the line).
            static const QRegularExpression end(QStringLiteral(";[ \t]*(\n|$)"));
            for (const QString &st : body.split(end, Qt::SkipEmptyParts))
                if (!st.trimmed().isEmpty())
                    r.statements << st.trimmed();
        } else if (lang.isEmpty() && body.startsWith(QStringLiteral("host"))) {
            r.hbaLines << body.simplified().split(QLatin1Char(' '));
        } else if (lang == QLatin1String("ini") && body.contains(QStringLiteral("QueryUID="))) {
            for (const QString &line : body.split(QLatin1Char('\n'))) {
                if (line.startsWith(QStringLiteral("QueryUID=")))
                    r.user = line.mid(9).trimmed();
                if (line.startsWith(QStringLiteral("QueryPWD=")))
                    r.password = line.mid(9).trimmed();
            }
        }
    }
    return r;
}

// Makes the README's query role as `role` on `d`'s database, its default
// privileges for the tables `d`'s user makes later.
inline void makeReadmeQueryRole(const db::Db &d, const ReadmeQueryRole &readme, const QString &role)
{
    const QString owner = d.scalar(QStringLiteral("SELECT CAST(current_user AS TEXT)")).toString();
    d.batch(readme.statementsFor(role, owner, d.scalar(QStringLiteral("SELECT CAST(current_database() AS TEXT)")).toString()));
}

} // namespace testsupport
