// The language the program's dates, calendars and numbers speak.
#pragma once

#include <QLocale>

namespace platform {

// Chinese (China): the program's locale whatever the system's LANG says.
QLocale ProgramLocale();

// Makes ProgramLocale() the default locale of the process, so every widget
// made afterwards (calendars, date boxes, spin boxes) and every QLocale()
// shows Chinese month and weekday names and Chinese date order; with an
// application made, Qt's own texts (the file, print and colour dialogs, the
// standard buttons) speak it too, from Qt's translations for that locale
// (Debian's qt6-translations-l10n) where they are installed. The program
// calls it once the application is made, before its first window; test
// programs do the same.
void UseProgramLocale();

// True when Qt's own translations for ProgramLocale() are in use.
bool QtTranslationsLoaded();

} // namespace platform
