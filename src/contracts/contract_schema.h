// The contract tables that other areas read and write.
#pragma once

namespace db { class Db; }

namespace contracts {

// 合同信息 and its types, plans, payment and receipt records, paths,
// routing steps, files and performance nodes; the suppliers.
void CreateContractTables(const db::Db &db);

} // namespace contracts
