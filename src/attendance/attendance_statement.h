// The area's list statements are the shared kind (db::Statement).
#pragma once

#include "common/db.h"

namespace attendance {

using Statement = db::Statement;

} // namespace attendance
