// The whole schema of the program, created on an empty database.
#pragma once

#include "common/db.h"

namespace app {

// Creates every table the program reads or writes.
void CreateFullSchema(const db::Db &db);

} // namespace app
