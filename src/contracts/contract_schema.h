// The contract tables that other areas read and write.
#pragma once

namespace db { class Db; }

namespace contracts {

// 合同信息, 合同付款计划表, 合同付款记录.
void CreateContractTables(const db::Db &db);

} // namespace contracts
