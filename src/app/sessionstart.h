// How a session starts: the built-in super user, the staff check, the posts
// a user may log in to, and the session a launcher hands over on the command
// line. No window here; the login window calls these.
#pragma once

#include "common/db.h"
#include "common/org.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace app {

// SessionEmployeeNo of the built-in super user's session.
inline const QString kSuperUserSessionNo = QStringLiteral("超级用户");

// The built-in super user's name and password: settings [Program] SuperUser
// and SuperPassword of the program settings, "tekLa" and "plover" when the
// keys are missing. An empty SuperPassword turns the built-in user off (the
// login never lets an empty password through).
QString SuperUserName();
QString SuperUserPassword();
// Whether typed name and password are the built-in super user's: whole text,
// case-sensitive, no trimming.
bool IsBuiltInSuperUser(const QString &typedUser, const QString &typedPassword);
// Whether the session is the built-in super user's (SessionEmployeeNo is
// exactly "超级用户").
bool IsSuperUserSession();

// VB's Trim: leading and trailing blanks (spaces) removed, nothing else.
QString TrimBlanks(const QString &text);

// The staff check: a 员工档案 row whose 工号 is the typed user name as typed
// and whose 帐号密码 is the typed password without its leading and trailing
// blanks. Whether the employee has left is not tested here.
bool StaffPasswordMatches(const db::Db &db, const QString &typedUser, const QString &typedPassword);

// The ten session values of a post choice, each trimmed of blanks.
QStringList TrimmedSessionValues(const common::PostChoice &choice);

// A launcher's command line split at every ",", no quoting: the first ten
// pieces as they are (blanks kept); nullopt when there are fewer than ten.
std::optional<QStringList> SplitLaunchCommandLine(const QString &commandLine);

// Whether the ten command-line values describe a real session: the job
// number belongs to an employee who has not left and who holds the post
// (the fifth value) now, and all ten values are those of that post as the
// login's post list shows it (blanks around a value aside).
bool LaunchSessionIsValid(const db::Db &db, const QStringList &values);

} // namespace app
