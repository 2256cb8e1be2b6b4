/*
 * Creates one high-resolution printer on the first call and never deletes it.
 */
#include "program_printer.h"

#include <QPrinter>

namespace printing {

QPrinter *ProgramPrinter()
{
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return printer;
}

} // namespace printing
