#include "programlocale.h"

namespace platform {

QLocale ProgramLocale() { return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China); }

void UseProgramLocale() { QLocale::setDefault(ProgramLocale()); }

} // namespace platform
