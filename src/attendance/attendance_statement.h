// A list's statement with its bound values: what a reader runs, and what the
// benchmarks run bare beside the window that shows it.
#pragma once

#include "common/db.h"

#include <QString>

namespace attendance {

struct Statement {
    QString sql;
    db::Params params;
};

} // namespace attendance
