// The routing library's answer to the desk: documents::DeskActions over the
// routing modules, installed by RegisterRoutingScreens when the program
// registers its screens.
#pragma once

#include "documents/core/desk_actions.h"

#include <memory>

namespace documents::routing {

// The desk actions of the routing library (what it has not built yet is
// answered by the desk's stand-in).
std::unique_ptr<DeskActions> MakeRoutingDeskActions();

// Installs the routing desk actions (the program's screen registrar).
void RegisterRoutingScreens();

} // namespace documents::routing
