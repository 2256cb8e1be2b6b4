// Demo print formats: two formats of the evaluation-scheme window for the
// general manager's office (a head and foot with a picture; a list of the
// schemes with serial numbers and list lines).
#pragma once

namespace db { class Db; }

namespace printing {

void FillPrintFormatDemo(const db::Db &db);

} // namespace printing
