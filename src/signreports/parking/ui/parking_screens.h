// Registers the parking-fee discount approval window under its class name.
#pragma once

namespace signreports {

void RegisterParkingApprovalScreens();

} // namespace signreports
