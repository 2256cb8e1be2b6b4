// Small helpers shared by the desk's sources (one unity batch compiles them
// together, so they live here once).
#pragma once

#include <QString>

namespace documents::desk {

inline QString u(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace documents::desk
