/*
 * Routes time reads through one replaceable function.
 */
#include "clock.h"

namespace platform {
namespace {
// While empty, now() reads the system clock.
std::function<QDateTime()> g_clock;
}

QDateTime now() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }
void setClock(std::function<QDateTime()> clock) { g_clock = std::move(clock); }

} // namespace platform
