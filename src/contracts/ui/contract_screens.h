// Registers the contract windows: the countersign screen (menu 合同会签) and
// the dialogs other windows open with a contract as context.
#pragma once

namespace contracts {

void RegisterContractScreens();

} // namespace contracts
