// The session values, written at login and read everywhere.
#pragma once

#include <QString>
#include <QStringList>

// The ten session values, in the order of the command line.
inline QString SessionEmployeeNo;
inline QString SessionEmployeeName;
inline QString SessionDeptNo;
inline QString SessionDeptName;
inline QString SessionPostNo;
inline QString SessionPostName;
inline QString SessionDeptCategoryCode;
inline QString SessionDeptCategoryName;
inline QString SessionPostCategoryNo;
inline QString SessionPostCategoryName;

// The program's whole command line, stored by the login window.
inline QString LaunchCommandLine;

// Whether the session's department and post hold a special-audit right.
inline bool SpecialAuditFlag = false;
// The departments an employee is authorised for (the claim window's scope).
inline QStringList AuthorisedDepts;

namespace common {

// The session values as a list, in command-line order.
QStringList sessionValues();
// Sets the ten values in command-line order (missing ones become "").
void setSessionValues(const QStringList &values);
void clearSession();

} // namespace common
