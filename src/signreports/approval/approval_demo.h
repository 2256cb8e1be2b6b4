// Demo rows of the sign-report approval, on the property demo and the
// approval paths the sign-report area makes once: fee-standard adjustment
// reports (made by another program) with their household lines and files,
// one waiting for the operations manager (P021), who asked the finance
// manager (P008) first, one for the general manager (P001); and a one-time
// reduction with a word-processor attachment, saved and submitted as the
// drafter does, so that P021 has every kind waiting.
#pragma once

namespace db { class Db; }

namespace signreports::approval {

void FillApprovalDemo(const db::Db &db);

} // namespace signreports::approval
