// The language the program's dates, calendars and numbers speak.
#pragma once

#include <QLocale>

namespace platform {

// Chinese (China): the program's locale whatever the system's LANG says.
QLocale ProgramLocale();

// Makes ProgramLocale() the default locale of the process, so every widget
// made afterwards (calendars, date boxes, spin boxes) and every QLocale()
// shows Chinese month and weekday names and Chinese date order. The program
// calls it once the application is made, before its first window; test
// programs do the same.
void UseProgramLocale();

} // namespace platform
