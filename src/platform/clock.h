// The workstation clock, behind a seam so tests can fix "now".
// Business dates come from the database server (GetServerDate); this clock is
// only for what the workstation itself stamps (file names, timers).
#pragma once

#include <QDateTime>
#include <functional>

namespace platform {

QDateTime now();
inline QDate today() { return now().date(); }
// Installs a fixed or scripted clock; an empty function restores the real one.
void setClock(std::function<QDateTime()> clock);

} // namespace platform
