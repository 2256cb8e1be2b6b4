#include "contract_schema.h"

#include "common/db.h"

namespace contracts {

void CreateContractTables(const db::Db &db)
{
    (void)db;
}

} // namespace contracts
