// The area's list statements are the shared kind (db::Statement).
#pragma once

#include "common/db.h"

namespace approvals {

using Statement = db::Statement;

} // namespace approvals
