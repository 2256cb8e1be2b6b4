// A database with the organisation tables and the company-file table, a
// scratch program folder, and helpers to grant file levels and add files.
#pragma once

#include "common/schema.h"
#include "common/session.h"
#include "files/company_files.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

// Ties a prepared database, a session and scripted dialogs together for the company-file tests. A
// user's file level comes from the groups granted to the session's post, so a test calls grant()
// before it expects files to be listed.
class CompanyFiles : public ::testing::Test {
public:
    // The organisation and company file tables with the employee 1012.
    static const testsupport::Prepared &FileTables()
    {
        // Built once, on first use. Employee 1012 is both the session user and the uploader in
        // addRow(), so listed rows can show a name.
        static const testsupport::Prepared p{QStringLiteral("company_files"), [](const db::Db &d) {
            common::CreateOrgTables(d);
            files::CreateCompanyFileTables(d);
            d.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名) VALUES ('1012', '李晓梅')"));
        }, true};
        return p;
    }

protected:
    CompanyFiles() : tdb(FileTables()) {}

    void SetUp() override
    {
        // Points the program folder into the scratch directory. The variable belongs to the whole
        // process, so TearDown removes it again.
        qputenv("TAVRIN_DATA_DIR", QDir(tdb.scratchDir()).filePath(QStringLiteral("prog")).toUtf8());
        SessionPostNo = QStringLiteral("P1");
        SessionEmployeeNo = QStringLiteral("1012");
        // These IDs are globals that an earlier test may have set.
        files::UploadWindowFileId = 0;
        files::QueryWindowFileId = 0;
    }
    void TearDown() override { qunsetenv("TAVRIN_DATA_DIR"); }

    // Grants group `id` (FileLevel `level`, NULL when invalid) to `post`.
    void grant(const QString &id, const QVariant &level, const QString &post = QStringLiteral("P1"), int granted = 1)
    {
        // "Group" is an SQL keyword and has to be quoted. An invalid level is bound as a typed
        // NULL.
        db.exec(QStringLiteral("INSERT INTO \"Group\" (GroupID, FileLevel) VALUES (?, ?)"),
                {id, level.isValid() ? level : QVariant(QMetaType(QMetaType::Double))});
        db.exec(QStringLiteral("INSERT INTO 岗位权限设置 (组代号, 岗位代号, 授权) VALUES (?, ?, ?)"), {id, post, granted});
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(tdb.scratchDir()).filePath(name);
        QFile f(path);
        // WriteOnly truncates an existing file, and the destructor closes it before the caller
        // uses the path.
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    static QByteArray pdf(const QString &text)
    {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QPdfWriter w(&buf);
        QPainter p(&w);
        p.drawText(100, 100, text);
        // Ending the painter completes the PDF before its bytes are returned.
        p.end();
        return bytes;
    }

    // Inserts a file row directly (uploaded `daysAgo` days before a fixed date).
    qint64 addRow(const QString &number, const QString &title, const QString &category, int level, bool download,
                  const QString &ext = QStringLiteral("pdf"), const QByteArray &bytes = pdf(QStringLiteral("x")),
                  int daysAgo = 0, const QString &abstract = QString(), const QString &keywords = QString())
    {
        // Empty abstracts and keywords and null bytes are stored as NULL. A larger daysAgo means
        // an older file: 3 gives 2026-05-29.
        return db.insert(QStringLiteral("INSERT INTO 公司文件信息 (编号, 文件名称, 文件类别, 摘要, 关键字, 文件级别, 上传人工号,"
                                        " 上传日期, 附件后缀, 文件, 文件下载) VALUES (?, ?, ?, ?, ?, ?, '1012', ?, ?, ?, ?)"),
                         {number, title, category, abstract.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : abstract,
                          keywords.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : keywords, level,
                          QDateTime(QDate(2026, 6, 1), QTime(8, 0)).addDays(-daysAgo), ext,
                          bytes.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes), download ? 1 : 0});
    }

    // Members are initialised in this order, and db is taken from tdb, so tdb must stay first.
    testsupport::TestDatabase tdb;
    db::Db db = tdb.db();
    ScriptedDialogs dialogs;
};
