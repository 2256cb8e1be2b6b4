// Demo rows of the objective data: raw-data queries and formulas for the
// set-up demo's department, shared and post items, and their collections
// for the demo period, saved by 1003 (办公室主任 of 总经理办公室, the
// department that collects them).
#pragma once

#include <QDate>
#include <utility>

namespace db { class Db; }

namespace evaluation::objective {

// The period the demo collects: the last full quarter before the demo day.
std::pair<QDate, QDate> DemoPeriod();

void FillObjectiveDemo(const db::Db &db);

} // namespace evaluation::objective
