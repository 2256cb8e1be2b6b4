// The program's working folders on this workstation. The old program kept
// its working files beside the executable and some in the Windows folder;
// here both are per-user folders.
#pragma once

#include <QString>

namespace platform {

// The program folder: $TAVRIN_DATA_DIR when set (tests), else the per-user
// data folder ~/.local/share/Morvessa2011. Created when missing.
QString programFolder();
// Stands in for the Windows folder: <programFolder>/Windows. Created.
QString windowsFolder();
// A working subfolder of the program folder ("Temp", "MyPictureFile",
// "附件", "HTMLTemplate"), created when missing; empty when the name is not
// a plain folder name or the folder cannot be made.
QString workFolder(const QString &name);
// A file kept in the program folder (MDI.BMP, 企业logo.jpg, Command.Dll, the
// ini files); empty when the name is not a plain file name.
QString programFile(const QString &name);

// The path of `fileNameFromDatabase` inside `folder`, or an empty string
// when the name is empty, "." or "..", holds "/", "\\", NUL or another
// control character, or would otherwise lead out of the folder (an existing
// symbolic link pointing outside it). Names from the database go through
// this before any file is written or opened.
QString safeChildPath(const QString &folder, const QString &fileNameFromDatabase);

// A plain file name made from a title: every character a file name cannot
// hold ("/", "\\", ":", "*", "?", "\"", "<", ">", "|" and control characters)
// becomes "_"; surrounding blanks go.
QString plainFileName(QString title);

} // namespace platform
