// The contracts of the demo database: types of both categories, contracts
// of several departments waiting for 物业运营部经理 (1004) and 财务部经理
// (1006) in single- and multi-stage routing, with and without the decision
// right, passed and failed ones; their files, performance nodes with checks,
// payment and receipt plans with records, and suppliers.
#pragma once

namespace db { class Db; }

namespace contracts {

void FillContractDemo(const db::Db &db);

} // namespace contracts
