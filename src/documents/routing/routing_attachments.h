// A document's attachments on the desk: opening one (a copy written into the
// work folder and handed to the desktop, runnable files refused), revision
// copies opened with revision tracking switched on, and storing the edited
// copies back.
#pragma once

#include "common/db.h"

#include <QDateTime>
#include <QString>

namespace platform {
class FlexGrid;
}

namespace documents::routing {

// The file name an attachment title and extension are written under: path
// separators and other characters a file name cannot hold become "_", and a
// name that would lead elsewhere ("..", a leading dot) is made plain.
QString AttachmentFileName(const QString &title, const QString &extension);

// 打开附件: writes attachment `id` into `workFolder` (a revision copy under
// its own title, anything else under the time stamp "yyyyMMddHHmmss" of
// `now`), switches revision tracking on for a word-processor revision copy
// and opens the file. Messages: "附件内容为空", the refusal of a runnable
// file, "没有能够打开所选附件文件，…" (with the path for a revision copy).
// Returns the path written ("" when nothing was written).
QString OpenAttachment(const db::Db &db, qint64 id, bool revisionCopy, const QString &workFolder, const QDateTime &now);

// 保存修订附件: stores back every revision copy of the processing view's
// grid (column 0 file name, column 4 the copy's id) whose row mark is 1 from
// workFolder/"修订_" + file name; a file that is gone stores nothing. Every
// mark goes back to 0. Each copy is replaced whole or not at all. Returns the
// number of copies stored.
int StoreRevisionCopies(const db::Db &db, platform::FlexGrid *grid, const QString &workFolder);

} // namespace documents::routing
