// Demo small works on the property demo's estates: categories (one
// single-stage), projects pending at 陈志强's 物业运营部经理 post (one through
// a delegation from 工程技术部经理), projects he decided, and files.
#pragma once

#include "common/db.h"

namespace approvals::smallworks {

void FillSmallWorksDemo(const db::Db &db);

} // namespace approvals::smallworks
