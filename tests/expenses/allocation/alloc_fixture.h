// The claim fixture's organisation, accounts and routes, plus the
// allocation tables, a bank card for 张三 and a valid sheet of three shares.
#pragma once

#include "../claim_fixture.h"
#include "expenses/allocation/allocation_schema.h"
#include "expenses/allocation/allocation_sheet.h"

class AllocTest : public ClaimTest {
protected:
    AllocTest() : ClaimTest(AllocationTables()) {}
    // The claim tables with the allocation settings.
    static const testsupport::Prepared &AllocationTables();
    void SetUp() override;

    // 办公费 of 1000.00 with 60.00 tax, by ratio 50/30/20 over 0101, 0203,
    // 020301, paid in cash to 张三's card.
    expenses::allocation::AllocationSheet validSheet() const;
    // Saves validSheet() (or `s`) and returns its number.
    QString saveSheet(const expenses::allocation::AllocationSheet &s);
    QString saveSheet() { return saveSheet(validSheet()); }
    // The pending step decided, the claim closed and the sheet completed
    // by the approval desk's GenerateClaimsFromAllocation.
    void decideClaim(qint64 claimId, bool passed, const QDateTime &when);
};
