// The program's one printer: the print dialog's set-up and orientation stay
// in force after the dialog closes.
#pragma once

class QPrinter;

namespace printing {

QPrinter *ProgramPrinter();

} // namespace printing
