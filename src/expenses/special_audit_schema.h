// The special-audit rights table (专项审核权限表). Other programs fill it;
// this program only reads it: kind "Tavrin" drives the session's special-audit
// flag, kind "报销单" the claim approval query's department scope, kind "人事"
// the attendance views.
#pragma once

#include "common/db.h"

namespace expenses {

void CreateSpecialAuditTables(const db::Db &db);

} // namespace expenses
