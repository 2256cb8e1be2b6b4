/*
 * Copies the session globals to and from a list through one table of pointers, so reading and
 * writing share one order.
 */
#include "session.h"

namespace common {

namespace {
QString *const kValues[] = {&SessionEmployeeNo, &SessionEmployeeName, &SessionDeptNo, &SessionDeptName,
                            &SessionPostNo, &SessionPostName, &SessionDeptCategoryCode,
                            &SessionDeptCategoryName, &SessionPostCategoryNo, &SessionPostCategoryName};
}

QStringList sessionValues()
{
    QStringList out;
    for (QString *v : kValues)
        out << *v;
    return out;
}

void setSessionValues(const QStringList &values)
{
    int i = 0;
    // Extra values are ignored; an empty list blanks every global in the table, as clearSession()
    // needs.
    for (QString *v : kValues) {
        *v = i < values.size() ? values[i] : QString();
        ++i;
    }
}

void clearSession() { setSessionValues({}); }

} // namespace common
