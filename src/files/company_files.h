// The company file library: files kept whole in 公司文件信息, each with a
// number, title, category, abstract, keywords, an access level and a download
// permission. A user sees the files at or below the file level of the post
// they work in.
#pragma once

#include "common/db.h"
#include "common/packedtexts.h"
#include "common/searchtext.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace files {

// The title of the company-file windows' message boxes.
inline const QString kBoxTitle = QStringLiteral("Quillam2008版");

void CreateCompanyFileTables(const db::Db &db);
// Demo files in four categories at levels 1–3, some downloadable.
void FillCompanyFileDemo(const db::Db &db);

// The file level of a post: the highest FileLevel of the permission groups
// granted to it (a NULL level counts 1), rounded half to even; 1 when it has
// no granted group.
int UserFileLevel(const db::Db &db, const QString &postNo);
// The statement UserFileLevel runs (the levels of the post's granted groups).
db::Statement UserFileLevelStatement(const QString &postNo);

// The numeric value of a typed level as the search reads it: the number at
// the start of the text (leading blanks skipped), 0 when there is none.
double LeadingNumber(const QString &text);

// The search criteria of the two list windows. Empty texts are no criterion;
// a category of "全部" or empty is none. Typed "%" and "_" keep their LIKE
// meaning; every text is bound.
struct Criteria {
    QString number, category, name, abstract, level, keyword;
    bool isEmpty() const;
    // A typed text holds a NUL: the search finds nothing.
    bool findsNothing() const { return common::AnyHasNul(number, category, name, abstract, level, keyword); }
};

struct ListedFile {
    qint64 id = 0;
    QString number, category, title, abstract, keywords, level, uploaderName;
    QDate uploaded; // the day of the upload
    bool downloadable = false;
};

// The rows of a file list, held compactly: the texts of all rows side by
// side in one buffer, so a list of tens of thousands of files is a few blocks
// of memory, read front to back when it is measured and freed at once.
class FileRows {
public:
    // The texts of a row, by position.
    enum Text { Number, Category, Title, Abstract, Keywords, Level, UploaderName, kTexts };

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    void reserve(int rows, int charsPerRow = 32);
    // Drops every row and keeps the room they took: the next list read into
    // it grows no buffer it had already grown.
    void clear()
    {
        m_texts.clear();
        m_rows.clear();
    }
    void append(const ListedFile &f);
    // A row built in place: its id, day and mark first, then its texts in
    // the order of Text, each added once (a list read from the database
    // takes each value from where the driver holds it).
    void startRow(qint64 id, QDate uploaded, bool downloadable)
    {
        m_rows.push_back(Row{id, uploaded, downloadable});
    }
    void addText(QStringView text)
    {
        m_texts.startItem();
        m_texts.add(text);
    }
    // Column `column` of the cursor's row as the next text (empty for a NULL).
    void addText(const db::Cursor &row, int column)
    {
        m_texts.startItem();
        m_texts.addWith([&](QString &chars) { row.appendText(column, chars); });
    }

    // One row's text, a view into the list (valid while the list is unchanged).
    QStringView text(int row, Text t) const
    {
        return m_texts.view(row * kTexts + t);
    }
    qint64 id(int row) const { return m_rows[size_t(row)].id; }
    QDate uploaded(int row) const { return m_rows[size_t(row)].uploaded; }
    bool downloadable(int row) const { return m_rows[size_t(row)].downloadable; }
    // The whole row.
    ListedFile at(int row) const;
    ListedFile last() const { return at(size() - 1); }

    class const_iterator {
    public:
        using value_type = ListedFile;
        using difference_type = std::ptrdiff_t;
        const_iterator(const FileRows *rows, int i) : m_rows(rows), m_i(i) {}
        ListedFile operator*() const { return m_rows->at(m_i); }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator &o) const { return m_i != o.m_i; }

    private:
        const FileRows *m_rows;
        int m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Row {
        qint64 id = 0;
        QDate uploaded;
        bool downloadable = false;
    };
    common::PackedTexts m_texts; // row r's text t is item r * kTexts + t
    std::vector<Row> m_rows;
};

struct ListResult {
    QString refusal; // set when a typed level is above the user's level: no query ran
    FileRows rows;
};

// "您的权限不能查看级别为 " + typed + " 的文件!"
QString LevelRefusal(const QString &typedLevel);

// The select list of both list windows (before WHERE), with the uploader's name.
QString FileListSql(db::Engine e);

// Every file at or below `userLevel`, newest upload first (files without
// content too: the upload window's list after a write).
FileRows ListAllFiles(const db::Db &db, int userLevel);
// The search of both windows: only files with content, newest upload first.
// The rows are read into `reuse` (its own rows dropped first), so a window
// searching again reads into the buffers of its previous list.
ListResult SearchFiles(const db::Db &db, int userLevel, const Criteria &c, FileRows reuse = {});
// The statement of a search that runs (no typed NUL, no refused level).
db::Statement SearchFilesStatement(db::Engine e, int userLevel, const Criteria &c);

// The categories in use, in the order the grouping returns them (by name).
QStringList Categories(const db::Db &db);

// What the upload window writes.
struct FileInput {
    QString number, title, category, abstract, keywords, level;
    bool downloadable = false;
    QString path; // the file to upload; empty on a modify that keeps the stored file
};

struct WriteResult {
    bool ok = false;
    QString message; // the success text or the refusal, shown in a box titled kBoxTitle
    qint64 id = 0;
};

// Checks of "确定" in their order (empty number, title, level, category).
QString MissingFieldMessage(const FileInput &in);
// A text longer than its column holds ("文件名称不能超过200个字!"): refused
// alike on both engines, nothing written.
QString TooLongFieldMessage(const FileInput &in);
// Adds a file with its content. Refuses a text longer than its column, a number in use ("文件编号已经存在,不能新增!"),
// a level that is not a whole number 0–32767, an empty or unreadable file,
// a file that is not a PDF when it may not be downloaded, and stops when the
// server time cannot be read. One transaction; the number's uniqueness holds
// under concurrent adds.
WriteResult AddFile(const db::Db &db, const FileInput &in, const QString &uploaderNo);
// Changes file `id`; with a path also its content, uploader and upload time.
// A file deleted meanwhile is reported, nothing written.
WriteResult ModifyFile(const db::Db &db, qint64 id, const FileInput &in, const QString &uploaderNo);
// Deletes file `id`; false when it was already gone.
bool DeleteFile(const db::Db &db, qint64 id);

struct StoredFile {
    qint64 id = 0;
    QString title, extension;
    bool downloadable = false;
    QByteArray bytes;
};
std::optional<StoredFile> ReadFile(const db::Db &db, qint64 id);

// The name of a copy opened through the shell: title "_" yyyyMMddHHmmss "." extension,
// the title's "/", "\\" and other characters a file name cannot hold replaced
// by "_", cut short where the name would pass 255 bytes.
QString ShellCopyName(const QString &title, const QString &extension, const QDateTime &at);
// Writes the copy into the program folder and opens it through the shared
// opener (programs and scripts are refused there). A title naming a parent
// folder (".."), an extension that would lead out of the folder, or a failed
// write, shows the error box and opens nothing. Returns the copy's path ("" when nothing was opened).
QString OpenThroughShell(const StoredFile &file, const QString &listedTitle);

// True when the extension names a PDF, in any letter case.
bool IsPdfExtension(const QString &extension);

// The file a newly opened viewer shows: the upload window's choice when only
// it is set, the query window's when only it is set, else none (0).
qint64 ChooseViewerFile(qint64 uploadWindowId, qint64 queryWindowId);

// The ids the two list windows hand to the viewer (their public FileID).
inline qint64 UploadWindowFileId = 0;
inline qint64 QueryWindowFileId = 0;

} // namespace files
