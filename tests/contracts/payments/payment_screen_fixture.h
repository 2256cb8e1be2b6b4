// The demo database with the contract windows and the contract money windows
// registered, for driving them as a user opens them.
#pragma once

#include "contracts/payments/ui/payment_screens.h"
#include "contracts/ui/contract_screens.h"
#include "demo_screen_fixture.h"
#include "expenses/attachments/picker_windows.h"

class PaymentScreenTest : public testsupport::DemoScreenTest {
protected:
    void registerScreens() override
    {
        contracts::RegisterContractScreens();
        contracts::payments::RegisterPaymentScreens();
        expenses::attachments::RegisterAccountPickers();
    }
};
