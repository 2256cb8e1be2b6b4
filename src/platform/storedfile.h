// Handing a stored file (an attachment, a company file, a revision copy) to
// the desktop. Files that would run as a program when opened (executables,
// scripts, launchers such as .desktop files) are never started: the user is
// told instead.
#pragma once

#include <QString>

namespace platform {

// True when opening the file through the desktop could run it as a program:
// by its extension (any letter case), by its contents (ELF or PE header, a
// "#!" line) or by its executable permission bits.
bool IsRunnableFile(const QString &path);

// The message shown for such a file.
QString RunnableFileRefusal(const QString &fileName);

// Opens the file with the desktop's "open" action (ui::dialogs().shellOpen)
// unless it is runnable, in which case it says RunnableFileRefusal (title
// `title`, the program's title when empty) and returns false.
bool OpenStoredFile(const QString &path, const QString &title = QString());

} // namespace platform
