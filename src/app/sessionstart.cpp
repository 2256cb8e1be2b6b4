#include "sessionstart.h"

#include "common/session.h"
#include "common/settings.h"

namespace app {

QString SuperUserName()
{
    return common::GetSetting(QStringLiteral("Program"), QStringLiteral("SuperUser"), QStringLiteral("tekLa"));
}

QString SuperUserPassword()
{
    return common::GetSetting(QStringLiteral("Program"), QStringLiteral("SuperPassword"), QStringLiteral("plover"));
}

bool IsBuiltInSuperUser(const QString &typedUser, const QString &typedPassword)
{
    const QString password = SuperUserPassword();
    if (password.isEmpty())
        return false;
    return typedUser == SuperUserName() && typedPassword == password;
}

bool IsSuperUserSession() { return SessionEmployeeNo == kSuperUserSessionNo; }

QString TrimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

bool StaffPasswordMatches(const db::Db &db, const QString &typedUser, const QString &typedPassword)
{
    // No stored job number or password holds a NUL character: such input is
    // refused like any wrong password, and never reaches the database.
    if (typedUser.contains(QChar(0)) || typedPassword.contains(QChar(0)))
        return false;
    return db.queryOne(QStringLiteral("SELECT 工号 FROM 员工档案 WHERE 工号 = ? AND 帐号密码 = ?"),
                       {typedUser, TrimBlanks(typedPassword)})
        .has_value();
}

QStringList TrimmedSessionValues(const common::PostChoice &choice)
{
    QStringList values = choice.sessionValues();
    for (QString &v : values)
        v = TrimBlanks(v);
    return values;
}

std::optional<QStringList> SplitLaunchCommandLine(const QString &commandLine)
{
    const QStringList pieces = commandLine.split(QLatin1Char(','));
    if (pieces.size() < 10)
        return std::nullopt;
    return pieces.mid(0, 10);
}

bool LaunchSessionIsValid(const db::Db &db, const QStringList &values)
{
    if (values.size() < 10 || values[0].isEmpty())
        return false;
    // Every value must be the one the login's post list would give for that
    // post (blanks around a value aside): a department, name or category of
    // another post never comes in with it.
    const QList<common::PostChoice> posts = common::CurrentPostChoices(db, values[0]);
    for (const common::PostChoice &p : posts) {
        const QStringList stored = TrimmedSessionValues(p);
        bool same = stored.size() == 10;
        for (int i = 0; same && i < 10; ++i)
            same = TrimBlanks(values[i]) == stored[i];
        if (same)
            return true;
    }
    return false;
}

} // namespace app
