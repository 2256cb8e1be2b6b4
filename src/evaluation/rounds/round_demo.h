// Demo rounds built by the round builder on the set-up demo's schemes, owned
// by 1003 办公室主任 (1001 总经理办公室, P003), over the objective demo's
// period (the last full quarter), named "季度综合考核":
// - the department scheme BM-01: the four service centres; scored by
//   P001 总经理 on every sheet and by 1012 行政专员 (P006) on the first, with
//   opinions; the other sheets open for 1012;
// - the post scheme GW-01: every post in office held by a 管理人员 but the
//   leaders' and the owner's (listed as the scheme's evaluees when missing);
//   the first ten sheets scored by P002 副总经理 with opinions, the rest open
//   (1012 scores the peers of 行政人事部 and the own sheet).
#pragma once

namespace db { class Db; }

namespace evaluation::rounds {

inline constexpr const char *DemoRoundName = "季度综合考核";

void FillRoundDemo(const db::Db &db);

} // namespace evaluation::rounds
