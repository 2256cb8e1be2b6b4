/*
 * Stores company files with their descriptions in one table, and lists, searches, changes and
 * opens them subject to a numeric file level. Listing and searching share one SELECT, whose column
 * positions readRows depends on. Adding and modifying run the same course: check the fields, check
 * the chosen file, take the server's time, then lock the number series and write row and content
 * in one transaction. Refusals come back as messages in the result, while database errors other
 * than a duplicate number are passed on as exceptions. Opening a file writes the bytes from
 * ReadFile to a local copy first.
 */
#include "company_files.h"

#include "common/blob.h"
#include "common/dialect.h"
#include "common/lookups.h"
#include "common/numbering.h"
#include "common/schema.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/storedfile.h"
#include "platform/ui.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <array>
#include <cmath>

namespace files {

// Negative counts are taken as zero. The row count is widened before it is multiplied, so a large
// list does not overflow int.
void FileRows::reserve(int rows, int charsPerRow)
{
    m_rows.reserve(size_t(std::max(rows, 0)));
    m_texts.reserve(qsizetype(std::max(rows, 0)) * kTexts, qsizetype(std::max(rows, 0)) * std::max(charsPerRow, 0));
}

void FileRows::append(const ListedFile &f)
{
    // The row is started first and its texts follow in the order of the Text index. at() and
    // readRows depend on that same order, so a new text has to be added in all three places.
    startRow(f.id, f.uploaded, f.downloadable);
    for (const QString *text : {&f.number, &f.category, &f.title, &f.abstract, &f.keywords, &f.level, &f.uploaderName})
        addText(*text);
}

ListedFile FileRows::at(int row) const
{
    ListedFile f;
    f.id = id(row);
    f.uploaded = uploaded(row);
    f.downloadable = downloadable(row);
    // Pointers in the order in which append adds the texts, so index t fills the member that was
    // stored at t.
    QString *texts[kTexts] = {&f.number, &f.category, &f.title, &f.abstract, &f.keywords, &f.level, &f.uploaderName};
    for (int t = 0; t < kTexts; ++t)
        *texts[t] = text(row, Text(t)).toString();
    return f;
}

// Has no WHERE or ORDER BY; callers append their own. The LEFT JOIN keeps files whose uploader has
// no employee record. readRows takes the columns by position (0 the ID, 6 the level, 7 the day, 8
// the download flag, 9 the name), so both must change together.
QString FileListSql(db::Engine e)
{
    // The upload day comes as "yyyy-MM-dd" text: no date-time is made per row.
    return QStringLiteral("SELECT f.ID, f.编号, f.文件类别, f.文件名称, f.摘要, f.关键字, f.文件级别, ") +
           db::sql::dateText(e, QStringLiteral("f.上传日期"), db::sql::DateStyle::YYYY_MM_DD) +
           QStringLiteral(", f.文件下载, e.姓名 FROM 公司文件信息 f LEFT JOIN 员工档案 e ON e.工号 = f.上传人工号");
}

namespace {

// Rows of FileListSql, read by position straight into the compact list
// `out` (emptied first; the room it has is kept). A level's text is made
// once per level, not per row.
FileRows readRows(const db::Db &db, const QString &sql, const db::Params &params, FileRows out = {})
{
    out.clear();
    out.reserve(256);
    // Levels 0 to 15 find their text by array index and larger ones through the hash: level 3 uses
    // slot 3, level 40 a hash entry.
    constexpr qint64 kSmallLevels = 16;
    std::array<QString, kSmallLevels> smallLevels;
    QHash<qint64, QString> levels;
    db.read(sql, params, [&](const db::Cursor &r) {
        out.startRow(r.toLong(0), r.date(7), r.flag(8));
        for (int column = 1; column <= 5; ++column) // number, category, title, abstract, keywords
            out.addText(r, column);
        const QVariant level = r.value(6);
        if (level.isNull()) {
            // A missing level still adds an empty text; leaving it out would move the uploader's
            // name into the level's place.
            out.addText(QStringView());
        } else if (const qint64 n = level.toLongLong();
                   (level.typeId() == QMetaType::LongLong || level.typeId() == QMetaType::Int) && n >= 0 && n < kSmallLevels) {
            // A whole level as the column holds it: its text made once.
            QString &text = smallLevels[size_t(n)];
            // A null string marks a slot not yet used, since a converted number is never null.
            if (text.isNull())
                text = QString::number(n);
            out.addText(text);
        } else {
            // Values in other column types go through double: 3.0 is listed as "3" and shares its
            // text with other rows, while 2.5 is converted for its row alone.
            const double v = level.toDouble();
            if (v == std::floor(v)) {
                QString &text = levels[qint64(v)];
                if (text.isNull())
                    text = QString::number(qint64(v));
                out.addText(text);
            } else {
                out.addText(QString::number(v));
            }
        }
        out.addText(r, 9); // the uploader's name
    });
    return out;
}

// An empty text would become a pattern that matches every non-null value, so callers add the
// condition only for a field that is filled in.
QString contains(const QString &text) { return QStringLiteral("%") + text + QStringLiteral("%"); }

// Empty optional texts are stored as NULL; the null value still carries the string type.
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

// The typed level as stored: a whole number 0–32767.
std::optional<int> storedLevel(const QString &typed)
{
    // The whole text must be a number: " 12 " gives 12, while "12a", "3.5" and an empty text give
    // no value. This is stricter than LeadingNumber, which serves the search.
    bool ok = false;
    const int v = typed.trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 32767)
        return std::nullopt;
    return v;
}

QString extensionOf(const QString &path)
{
    // Taken after the last dot and without it: "a.tar.gz" gives "gz", and a name without a dot
    // gives an empty text. IsPdfExtension expects this form.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString levelMessage() { return QStringLiteral("文件级别必须是0到32767之间的整数!"); }

// Checks the chosen file before it is stored; a refusal text when it cannot
// be uploaded. The file itself travels to the database in blocks when the row
// is written.
QString checkUpload(const FileInput &in)
{
    const QFileInfo info(in.path);
    if (!info.isFile())
        return QStringLiteral("找不到要上传的文件：") + in.path;
    if (info.size() == 0)
        return QStringLiteral("要上传的文件是空文件，不能上传!");
    QFile f(in.path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取要上传的文件：") + f.errorString();
    // A file that may not be downloaded must pass two tests, its extension and its first four
    // bytes, so a renamed document of another type is refused. Downloadable files may be of any
    // type.
    if (!in.downloadable && (!IsPdfExtension(extensionOf(in.path)) || f.read(4) != "%PDF"))
        return QStringLiteral("不允许下载的文件只能是PDF文件!");
    return QString();
}

// The stored file of row `id`.
common::BlobField fileField(const db::Db &db, qint64 id)
{
    return common::BlobField{QStringLiteral("公司文件信息"), QStringLiteral("ID"), id, QStringLiteral("文件"), db};
}

} // namespace

// The unique index on 编号 backs the duplicate check in AddFile and ModifyFile, which turn its
// violation into the usual message. 文件 allows NULL because the row is inserted before its content
// is stored.
void CreateCompanyFileTables(const db::Db &db)
{
    common::createTables(db, {
        QStringLiteral("CREATE TABLE 公司文件信息 ("
                       " ID {ID},"
                       " 编号 VARCHAR(50) NOT NULL,"
                       " 文件名称 VARCHAR(200) NOT NULL,"
                       " 文件类别 VARCHAR(100) NOT NULL,"
                       " 摘要 VARCHAR(2000),"
                       " 关键字 VARCHAR(200),"
                       " 文件级别 INTEGER NOT NULL,"
                       " 上传人工号 VARCHAR(20),"
                       " 上传日期 {DATETIME},"
                       " 附件后缀 VARCHAR(50),"
                       " 文件 {BLOB},"
                       " 文件下载 {BIT} DEFAULT 0)"),
        QStringLiteral("CREATE UNIQUE INDEX UX_公司文件信息_编号 ON 公司文件信息 (编号)"),
        QStringLiteral("CREATE INDEX IX_公司文件信息_上传日期 ON 公司文件信息 (上传日期)"),
    });
}

// Selects the level of each group granted to the post, possibly several rows. "Group" is quoted
// because it is a reserved word in SQL.
db::Statement UserFileLevelStatement(const QString &postNo)
{
    return {QStringLiteral("SELECT g.FileLevel FROM \"Group\" g"
                           " JOIN 岗位权限设置 p ON g.GroupID = p.组代号"
                           " WHERE p.岗位代号 = ? AND p.授权 = 1"),
            {postNo}};
}

// The highest level among the post's groups counts, and a group without a level counts as 1:
// levels 2, NULL and 5 give 5. A post without any granted group also gets 1.
int UserFileLevel(const db::Db &db, const QString &postNo)
{
    const db::Statement st = UserFileLevelStatement(postNo);
    const db::Rows rows = db.query(st.sql, st.params);
    if (rows.isEmpty())
        return 1;
    // The start value is also the floor of the result: a single group with level -5 still gives
    // -1.
    double best = -1;
    for (const db::Row &r : rows) {
        const double v = r.isNull(QStringLiteral("FileLevel")) ? 1.0 : std::nearbyint(r.toDouble(QStringLiteral("FileLevel")));
        best = std::max(best, v);
    }
    return int(std::clamp(best, -32768.0, 32767.0));
}

double LeadingNumber(const QString &text)
{
    // Reads only the number at the start and ignores the rest: "12abc" gives 12, " 3.5x" gives 3.5
    // and "abc" gives 0. An exponent is not recognised, so "1e3" gives 1.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

bool Criteria::isEmpty() const
{
    // The category 全部 stands for no restriction and counts as empty here, just as
    // SearchFilesStatement adds no condition for it.
    return number.isEmpty() && (category.isEmpty() || category == QStringLiteral("全部")) && name.isEmpty() &&
           abstract.isEmpty() && level.isEmpty() && keyword.isEmpty();
}

QString LevelRefusal(const QString &typedLevel)
{
    return QStringLiteral("您的权限不能查看级别为 ") + typedLevel + QStringLiteral(" 的文件!");
}

FileRows ListAllFiles(const db::Db &db, int userLevel)
{
    // Unlike the search, this also lists rows without stored content. The ID as second sort key
    // gives files with the same upload date a fixed order.
    return readRows(db, FileListSql(db.engine()) + QStringLiteral(" WHERE f.文件级别 <= ? ORDER BY f.上传日期 DESC, f.ID DESC"),
                    {userLevel});
}

db::Statement SearchFilesStatement(db::Engine e, int userLevel, const Criteria &c)
{
    // Each condition is added together with its parameters, because the placeholders are matched
    // by position; a condition moved without its parameter would shift all later ones.
    QStringList where{QStringLiteral("f.文件 IS NOT NULL")};
    db::Params params;
    if (!c.number.isEmpty()) {
        where << db::sql::ilike(e, QStringLiteral("f.编号"), QStringLiteral("?"));
        params << contains(c.number);
    }
    if (!c.category.isEmpty() && c.category != QStringLiteral("全部")) {
        where << db::sql::ilike(e, QStringLiteral("f.文件类别"), QStringLiteral("?"));
        params << contains(c.category);
    }
    // If only one of name and abstract is given, it is looked for in both columns. If both are
    // given, each is looked for in its own column and a match in either is enough.
    if (!c.name.isEmpty() || !c.abstract.isEmpty()) {
        const QString name = c.name.isEmpty() ? c.abstract : c.name;
        const QString abstract = c.abstract.isEmpty() ? c.name : c.abstract;
        where << QStringLiteral("(") + db::sql::ilike(e, QStringLiteral("f.文件名称"), QStringLiteral("?")) +
                     QStringLiteral(" OR ") + db::sql::ilike(e, QStringLiteral("f.摘要"), QStringLiteral("?")) +
                     QStringLiteral(")");
        params << contains(name) << contains(abstract);
    }
    // A typed level replaces the user's limit with an exact match, so this statement alone does
    // not compare it with userLevel. SearchFiles does that first, and any other caller needs the
    // same check.
    if (!c.level.isEmpty()) {
        where << QStringLiteral("f.文件级别 = ?");
        params << LeadingNumber(c.level);
    } else {
        where << QStringLiteral("f.文件级别 <= ?");
        params << userLevel;
    }
    if (!c.keyword.isEmpty()) {
        where << db::sql::ilike(e, QStringLiteral("f.关键字"), QStringLiteral("?"));
        params << contains(c.keyword);
    }
    return {FileListSql(e) + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")) +
                QStringLiteral(" ORDER BY f.上传日期 DESC, f.ID DESC"),
            params};
}

ListResult SearchFiles(const db::Db &db, int userLevel, const Criteria &c, FileRows reuse)
{
    ListResult result;
    if (c.findsNothing())
        return result;
    // Compared as the number the statement will use: with user level 3, "5" is refused, while "3"
    // lists exactly level 3. The refusal repeats the level as typed.
    if (!c.level.isEmpty() && LeadingNumber(c.level) > userLevel) {
        result.refusal = LevelRefusal(c.level);
        return result;
    }
    const db::Statement st = SearchFilesStatement(db.engine(), userLevel, c);
    // The caller's earlier list is handed over, so its memory serves the new rows instead of being
    // allocated again.
    result.rows = readRows(db, st.sql, st.params, std::move(reuse));
    return result;
}

QStringList Categories(const db::Db &db)
{
    QStringList out;
    for (const db::Row &r : db.query(QStringLiteral("SELECT 文件类别 FROM 公司文件信息 WHERE 文件类别 IS NOT NULL"
                                                    " GROUP BY 文件类别 ORDER BY 文件类别")))
        out << r.str(QStringLiteral("文件类别"));
    return out;
}

QString TooLongFieldMessage(const FileInput &in)
{
    // The limits repeat the column lengths in CreateCompanyFileTables and must change with them.
    // Lengths are counted in UTF-16 units, and the first field over its limit determines the
    // message.
    const struct {
        const QString &text;
        const char *caption;
        int limit; // the column's length
    } fields[] = {{in.number, "文件编号", 50}, {in.title, "文件名称", 200}, {in.category, "文件类别", 100},
                  {in.abstract, "摘要", 2000}, {in.keywords, "关键字", 200}};
    for (const auto &f : fields)
        if (f.text.size() > f.limit)
            return QString::fromUtf8(f.caption) + QStringLiteral("不能超过%1个字!").arg(f.limit);
    return QString();
}

// The first empty field in this order is reported. Abstract and keywords are optional, and the
// path is left to AddFile because a modification may keep the stored file.
QString MissingFieldMessage(const FileInput &in)
{
    if (in.number.isEmpty())
        return QStringLiteral("文件编号不能为空!");
    if (in.title.isEmpty())
        return QStringLiteral("文件名称不能为空!");
    if (in.level.isEmpty())
        return QStringLiteral("文件级别不能为空!");
    if (in.category.isEmpty())
        return QStringLiteral("文件类别不能为空!");
    return QString();
}

WriteResult AddFile(const db::Db &db, const FileInput &in, const QString &uploaderNo)
{
    WriteResult r;
    // A non-empty message is a refusal. The second check runs only if the first found nothing, so
    // it cannot overwrite an earlier message.
    if ((r.message = MissingFieldMessage(in)).size() || (r.message = TooLongFieldMessage(in)).size())
        return r;
    const auto level = storedLevel(in.level);
    if (!level) {
        r.message = levelMessage();
        return r;
    }
    if (in.path.isEmpty()) {
        r.message = QStringLiteral("无文件加载,文件路径不能为空!");
        return r;
    }
    if ((r.message = checkUpload(in)).size())
        return r;
    const QDateTime now = GetServerDateTime();
    if (!now.isValid()) {
        r.message = QStringLiteral("无法读取服务器时间，文件未上传!");
        return r;
    }
    const QString exists = QStringLiteral("文件编号已经存在,不能新增!");
    try {
        db.transaction([&] {
            // Taken before the lookup, so that checking the number and inserting it are done under
            // the same lock.
            common::LockNumberSeries(db, QStringLiteral("公司文件信息.编号"));
            if (db.queryOne(QStringLiteral("SELECT ID FROM 公司文件信息 WHERE 编号 = ?"), {in.number})) {
                r.message = exists;
                // Leaves only the lambda: nothing has been written, and r.ok is still false when
                // the result is returned.
                return;
            }
            // The row and its file in one transaction: never one without the other.
            r.id = db.insert(QStringLiteral("INSERT INTO 公司文件信息 (编号, 文件名称, 文件类别, 上传日期, 上传人工号,"
                                            " 摘要, 附件后缀, 关键字, 文件级别, 文件下载)"
                                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {in.number, in.title, in.category, now, uploaderNo, textOrNull(in.abstract),
                              extensionOf(in.path), textOrNull(in.keywords), *level, in.downloadable ? 1 : 0});
            // Needs the ID from the insert; if storing fails with an exception, the transaction
            // takes the new row back as well.
            common::StoreFileInField(fileField(db, r.id), in.path);
            r.ok = true;
            r.message = QStringLiteral("新增成功!");
        });
    } catch (const db::Error &e) {
        if (!e.isUniqueViolation())
            throw;
        // The result is replaced as a whole, so no success flag or ID from the undone transaction
        // survives.
        r = WriteResult{false, exists, 0};
    }
    return r;
}

WriteResult ModifyFile(const db::Db &db, qint64 id, const FileInput &in, const QString &uploaderNo)
{
    WriteResult r;
    r.id = id;
    if ((r.message = MissingFieldMessage(in)).size() || (r.message = TooLongFieldMessage(in)).size())
        return r;
    const auto level = storedLevel(in.level);
    if (!level) {
        r.message = levelMessage();
        return r;
    }
    QDateTime now;
    // An empty path means that the stored file stays, along with its uploader, upload date and
    // extension. With a new file, the same checks apply as in AddFile.
    if (!in.path.isEmpty()) {
        if ((r.message = checkUpload(in)).size())
            return r;
        now = GetServerDateTime();
        if (!now.isValid()) {
            r.message = QStringLiteral("无法读取服务器时间，文件未修改!");
            return r;
        }
    } else if (!in.downloadable) {
        // A file that may only be shown must be a PDF: the stored one too.
        const auto ext = db.scalar(QStringLiteral("SELECT 附件后缀 FROM 公司文件信息 WHERE ID = ?"), {id});
        // If no extension is found because the row is gone, the check is passed over; the UPDATE
        // below then changes no row and reports the deletion.
        if (ext.isValid() && !IsPdfExtension(ext.toString())) {
            r.message = QStringLiteral("不允许下载的文件只能是PDF文件!");
            return r;
        }
    }
    const QString exists = QStringLiteral("文件编号已经存在,不能修改!");
    try {
        db.transaction([&] {
            common::LockNumberSeries(db, QStringLiteral("公司文件信息.编号"));
            // The row itself is excluded, so saving without changing the number is not taken for a
            // duplicate.
            if (db.queryOne(QStringLiteral("SELECT ID FROM 公司文件信息 WHERE 编号 = ? AND ID <> ?"), {in.number, id})) {
                r.message = exists;
                return;
            }
            QString sql = QStringLiteral("UPDATE 公司文件信息 SET 编号 = ?, 文件名称 = ?, 文件类别 = ?, 摘要 = ?, 关键字 = ?,"
                                         " 文件级别 = ?, 文件下载 = ?");
            db::Params params{in.number, in.title, in.category, textOrNull(in.abstract), textOrNull(in.keywords),
                              *level, in.downloadable ? 1 : 0};
            // The extra columns and their values are appended in the same order, and the ID comes
            // last because its placeholder stands in the WHERE clause.
            if (!in.path.isEmpty()) {
                sql += QStringLiteral(", 上传日期 = ?, 上传人工号 = ?, 附件后缀 = ?");
                params << now << uploaderNo << extensionOf(in.path);
            }
            params << id;
            if (db.exec(sql + QStringLiteral(" WHERE ID = ?"), params) == 0) {
                r.message = QStringLiteral("该文件已被删除，请刷新列表!");
                return;
            }
            if (!in.path.isEmpty())
                common::StoreFileInField(fileField(db, id), in.path);
            r.ok = true;
            r.message = QStringLiteral("修改成功!");
        });
    } catch (const db::Error &e) {
        if (!e.isUniqueViolation())
            throw;
        r = WriteResult{false, exists, id};
    }
    return r;
}

// False means that no row had this ID, for instance because it was already deleted. The content is
// a column of the row and goes with it.
bool DeleteFile(const db::Db &db, qint64 id)
{
    return db.exec(QStringLiteral("DELETE FROM 公司文件信息 WHERE ID = ?"), {id}) > 0;
}

std::optional<StoredFile> ReadFile(const db::Db &db, qint64 id)
{
    const auto row = db.queryOne(QStringLiteral("SELECT ID, 文件名称, 附件后缀, 文件下载 FROM 公司文件信息 WHERE ID = ?"), {id});
    if (!row)
        return std::nullopt;
    StoredFile f;
    f.id = id;
    f.title = row->str(QStringLiteral("文件名称"));
    f.extension = row->str(QStringLiteral("附件后缀"));
    f.downloadable = row->flag(QStringLiteral("文件下载"));
    ::ReadFieldToBytes(fileField(db, id), f.bytes); // the content as raw bytes, not spelled out as text
    return f;
}

QString ShellCopyName(const QString &title, const QString &extension, const QDateTime &at)
{
    const QString tail = QStringLiteral("_") + at.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".") + extension;
    QString stem = platform::plainFileName(title);
    // A file name holds at most 255 bytes: a long title is cut short.
    constexpr qsizetype MaxNameBytes = 255;
    // Only the title is shortened, never the time or extension. With "pdf" the tail takes 19 bytes
    // and leaves 236, so a title of 100 three-byte characters is cut to 78. A surrogate pair is
    // removed whole, so no half character remains.
    while (!stem.isEmpty() && stem.toUtf8().size() + tail.toUtf8().size() > MaxNameBytes)
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    return stem + tail;
}

QString OpenThroughShell(const StoredFile &file, const QString &listedTitle)
{
    // Named after the title shown in the list, not the one just read; the time to the second keeps
    // copies opened at different moments apart.
    const QString name = ShellCopyName(listedTitle, file.extension, platform::now());
    try {
        // A title naming a parent folder is refused, not turned into a name.
        if (listedTitle.split(QRegularExpression(QStringLiteral("[/\\\\]"))).contains(QStringLiteral("..")))
            throw common::FileError(QStringLiteral("文件名无效：%1").arg(listedTitle).toStdString());
        const QString path = common::SafeWorkPath(platform::programFolder(), name);
        if (file.bytes.isEmpty())
            throw common::FileError("文件内容为空");
        ::WriteBytesToFile(file.bytes, path);
        return platform::OpenStoredFile(path, kBoxTitle) ? path : QString();
    } catch (const common::FileError &e) {
        // Refused titles, empty content and other FileError failures all end here, with a message
        // and an empty path for the caller.
        ui::MsgBox(db::ErrorBoxText(e.description(), QStringLiteral("错误号：0\r\n错误描述：") + e.description()), ui::vbOKOnly | ui::vbInformation, kBoxTitle);
        return QString();
    }
}

bool IsPdfExtension(const QString &extension) { return extension.compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0; }

qint64 ChooseViewerFile(qint64 uploadWindowId, qint64 queryWindowId)
{
    // A file is chosen only when exactly one window supplies an ID: (7, 0) gives 7 and (0, 9)
    // gives 9, while (7, 9) and (0, 0) give 0.
    if (uploadWindowId != 0 && queryWindowId == 0)
        return uploadWindowId;
    if (queryWindowId != 0 && uploadWindowId == 0)
        return queryWindowId;
    return 0;
}

} // namespace files
