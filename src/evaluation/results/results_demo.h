// Demo rounds of the evaluation results, on the set-up demo's schemes (owned
// by 1003 办公室主任, post P003) and over the objective demo's period (the
// last full quarter):
// - "季度考核" of the post scheme GW-01: every post in office but the
//   company's leaders and the owner, scored, published, ranked, summaries
//   submitted (1012's post P006 among them);
// - "季度考核" of the department scheme BM-01: the four service centres,
//   open, with unscored rows, objective data not yet fetched and opinions;
// - "月度考核" of GW-01 this month: three posts, open, summaries awaiting
//   (1012 行政专员 writes one).
#pragma once

namespace db { class Db; }

namespace evaluation::results {

void FillResultsDemo(const db::Db &db);

} // namespace evaluation::results
