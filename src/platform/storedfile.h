// Handing a stored file (an attachment, a company file, a revision copy) to
// the desktop. Files that would run as a program when opened (executables,
// scripts, launchers such as .desktop files) are never started: the user is
// told instead.
#pragma once

#include <QString>

class QPrinter;

namespace platform {

// True when opening the file through the desktop could run it as a program:
// by its extension (any letter case), by its contents (ELF or PE header, a
// "#!" line) or by its executable permission bits.
bool IsRunnableFile(const QString &path);

// The message shown for such a file.
QString RunnableFileRefusal(const QString &fileName);

// Opens the file with the desktop's "open" action (ui::dialogs().shellOpen)
// unless it is runnable, in which case it says RunnableFileRefusal (title
// `title`, the program's title when empty) and returns false. Where no
// program takes the file it says `notOpened` (StoredFileText(path) when
// empty; a caller's own text names the path too) and returns false: the
// user always hears why nothing opened.
bool OpenStoredFile(const QString &path, const QString &title = QString(), const QString &notOpened = QString());
// "没有可以打开此文件的程序。文件在：" and the file's path.
QString StoredFileText(const QString &path);

// The user's documents folder (made when missing; the home folder when the
// system names none): where printed PDFs go and where save dialogs start.
QString DocumentsFolder();
// A file name placed in the documents folder; a path with a folder stays.
QString InDocumentsFolder(const QString &nameOrPath);
// A name in the documents folder not taken yet: "审批结果.pdf", then
// "审批结果 (2).pdf", …
QString NewDocumentPath(const QString &fileName);

// Hands a file the program has just written (a printed PDF, a bank file) to
// the desktop; when no opener takes it, says where the file is (WrittenFileText).
void OpenWrittenFile(const QString &path);
QString WrittenFileText(const QString &path);
// After a print: when it went to a file (a PDF where no printer is
// installed), makes its text read as drawn (MendPdfText) and hands it over
// as OpenWrittenFile does; a print on paper, and one that wrote no file
// (it drew nothing), is left alone.
void OpenPrintedFile(const QPrinter &printer);

} // namespace platform
