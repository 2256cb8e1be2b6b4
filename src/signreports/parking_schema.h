// The tables of parking-fee discount requests. Another program sharing the
// database makes the requests, their attachments, their record paths and
// their first routing steps; this program decides the steps.
#pragma once

namespace db { class Db; }

namespace signreports {

// 停车费优惠签报记录, …记录附件, …审批单, …审批路径, …审批路径设置 and
// …审批路径设置详细.
void CreateParkingTables(const db::Db &db);

} // namespace signreports
