// The statements behind the work-log lists, apart from their reading, so a
// list and its benchmark run the very same statement.
#pragma once

#include "common/db.h"

#include <QString>

namespace worklogs {

// A list's SELECT with the values bound to its markers.
struct ListStatement {
    QString sql;
    db::Params values;
};

} // namespace worklogs
