// The order tables of the header sort: the column a sort picture stands on
// gives a fixed order over the list's statement; nothing of the grid (header
// texts included) ever enters SQL. Empty values come first ascending, last
// descending, on both engines.
#pragma once

#include "desk_pages.h"

#include <QString>

namespace documents::desk {

// The ORDER BY clause for column `col` of `list`, or "" when the column has
// no order (the list then loads in its default order).
QString SortOrderClause(DeskList list, int col, bool ascending);

} // namespace documents::desk
