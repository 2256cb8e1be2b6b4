// The one writer of the files the program keeps on the disk (stored files
// fetched from the database, a body's page and pictures for the document
// view): a file is replaced whole.
//
// - The bytes go into a temporary file of a short name in the file's folder,
//   ".tavrin-XXXXXX.part", which takes the file's name only once all is
//   written: a failed or killed write leaves the earlier file, and a name as
//   long as the disk holds still leaves room for the temporary one.
// - Sync::ToDisk: the temporary file is synced to the disk before it takes
//   the name, and the folder after, so after a power loss the name holds the
//   earlier copy or the new one, never a short or empty file.
//   Sync::None is for working copies that every opening writes again (a
//   sync per file was what an opening waited for).
// - A new file gets the usual permissions under the umask (0666 & ~umask);
//   a replaced file keeps its own.
// - Each write holds a lock on its temporary file while it writes. A
//   temporary file a killed write left behind is removed by the next write
//   into the same folder, from this or any other workstation: only names of
//   the writer's own form, only when nobody holds its lock, and only when it
//   has not changed for kLeftoverSeconds (a writer elsewhere whose lock this
//   one cannot see still writes into its file).
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// A temporary file unchanged for this long, and not locked, is a leftover.
constexpr int kLeftoverSeconds = 60;

// The longest file name the disks hold, in bytes of the local encoding.
constexpr qsizetype kMaxFileNameBytes = 255;

class ReplacedFile {
public:
    enum class Sync { ToDisk, None };

    // Opens the temporary file beside `path`; failed() says when it could
    // not be made (nameTooLong() when the file's own name does not fit).
    explicit ReplacedFile(const QString &path, Sync sync = Sync::ToDisk);
    // Without commit() the temporary file is removed and the earlier file
    // stays as it was.
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile &) = delete;
    ReplacedFile &operator=(const ReplacedFile &) = delete;

    bool failed() const { return m_fd < 0; }
    bool nameTooLong() const { return m_nameTooLong; }

    // Appends the bytes; false when they could not all be written.
    bool write(const QByteArray &bytes);
    // The written bytes take the file's name, replacing any earlier file;
    // then the folder's leftovers are removed. False (the earlier file kept)
    // when it failed.
    bool commit();

private:
    void discard();

    QString m_path;
    QByteArray m_temp; // encoded path of the temporary file
    Sync m_sync;
    int m_fd = -1;
    bool m_nameTooLong = false;
};

// Gives `path`, a new file another writer has just made, the permissions a
// new file of this writer gets in its folder (0666 under the umask and the
// folder's defaults): the web engine makes its PDFs for their owner alone.
// False when it could not.
bool TakeNewFilePermissions(const QString &path);

} // namespace platform
