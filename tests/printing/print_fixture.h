// A database with the print format tables and a small table to print from,
// and helpers that store formats and elements.
#pragma once

#include "common/db.h"
#include "common/schema.h"
#include "printing/print_engine.h"
#include "scripted_dialogs.h"
#include "testdb.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <ostream>

// Gives print tests a prepared database and short helpers around it. A test stores a format with
// addFormat, hangs elements on the id it returns with addElement, and print then loads both back
// by that id through the engine's own loaders and draws them on a recording surface. So the format
// must be stored before its elements, and both before print. The helpers share the connection d,
// and the time handed to the engine is fixed, so printed dates do not change from run to run.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// One element row before it is stored. Only the kind is required; wrap, pitch and name have no
// constructor argument and are set on the object afterwards.
struct ElementSpec {
    ElementSpec(const QString &kind, double T = 0, double L = 0, double W = 0, double H = 0,
                const QString &content = QString(), int align = 0, const QString &format = QString(),
                const QString &font = QStringLiteral("SimSun"), const QString &size = QString())
        : kind(kind), T(T), L(L), W(W), H(H), content(content), align(align), format(format), font(font), size(size)
    {
    }
    QString kind;
    double T, L, W, H;
    QString content;
    int align;
    QString format;
    QString font;
    // Null unless given; addElement then stores an empty string instead of NULL.
    QString size;
    bool wrap = false;
    double pitch = 1;
    QString name = QStringLiteral("元素");
};

class PrintTest : public ::testing::Test {
public:
    // The print format tables and the sample tables 打印样例 (A1, B'2),
    // 打印样例明细 and 打印样例日志 (empty; the log's columns in mixed case).
    static const testsupport::Prepared &PrintTables()
    {
        // Built on the first call and shared by later ones, so the reference handed out stays
        // valid.
        static const testsupport::Prepared p{QStringLiteral("printing"), [](const db::Db &d) {
            printing::CreatePrintFormatTables(d);
            common::createTables(d, {QStringLiteral("CREATE TABLE 打印样例 (ID {ID}, 编号 VARCHAR(20), 名称 VARCHAR(100),"
                                                    " 说明 {TEXT})"),
                                     QStringLiteral("CREATE TABLE 打印样例明细 (ID {ID}, 编号 VARCHAR(20), 项目 VARCHAR(100),"
                                                    " 金额 {FLOAT})"),
                                     QStringLiteral("CREATE TABLE 打印样例日志 (ID {ID}, 编号 VARCHAR(20), Stamp {DATETIME},"
                                                    " Amount {FLOAT}, Qty INTEGER, Note VARCHAR(50))")});
            // The text is bound, so a real CR LF reaches the column and gives a two-line value.
            d.exec(QStringLiteral("INSERT INTO 打印样例 (编号, 名称, 说明) VALUES ('A1', '甲方案', ?)"),
                   {QStringLiteral("第一行\r\n第二行")});
            // The doubled quote is SQL's escape: the stored number is B'2, which would break a
            // statement that pasted it between quotes.
            d.exec(QStringLiteral("INSERT INTO 打印样例 (编号, 名称, 说明) VALUES ('B''2', '乙方案', '')"));
        }, true};
        return p;
    }

protected:
    PrintTest() : tdb(PrintTables()) {}

    // Declared before d: members are built in this order, and db::main() is taken after the test
    // database.
    testsupport::TestDatabase tdb;
    db::Db d = db::main();
    ScriptedDialogs dialogs;
    const QDateTime now{QDate(2024, 3, 5), QTime(9, 30, 0)};

    // The tables and rows come with the content.
    void SetUp() override {}

    void addDetails(const QString &number, int count)
    {
        // With a count of 3 the amounts are 1.5, 3 and 4.5; a count of 0 adds nothing.
        d.transaction([&] {
            for (int i = 1; i <= count; ++i)
                d.exec(QStringLiteral("INSERT INTO 打印样例明细 (编号, 项目, 金额) VALUES (?, ?, ?)"),
                       {number, QStringLiteral("项目%1").arg(i), i * 1.5});
        });
    }

    qint64 addFormat(const QString &name, const QString &sql, const QString &lsql, double head, double row, double foot,
                     const QString &forms = QStringLiteral("Frm考评体系设置"),
                     const QString &dept = QStringLiteral("1001 办公室"))
    {
        return d.insert(QStringLiteral("INSERT INTO 自定义打印格式 (格式名称, 使用部门, 窗体名称, Sql, LSql, 头部, 列表, 底部)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {name, dept, forms, sql, lsql, head, row, foot});
    }

    void addElement(qint64 format, const ElementSpec &e)
    {
        // The bound values must keep the order of the column list.
        d.exec(QStringLiteral("INSERT INTO 自定义打印格式详细 (格式ID, 类别, 名称, T, L, W, H, 字体, 字号, 换行, 行间距,"
                              " FormatString, 对齐, 内容) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {format, e.kind, e.name, e.T, e.L, e.W, e.H, e.font, e.size.isNull() ? QStringLiteral("") : e.size, e.wrap ? 1 : 0, e.pitch, e.format,
                e.align, e.content});
    }

    printing::PrintFormat format(qint64 id)
    {
        // Searches what is loaded for addFormat's default department; an id not found there gives
        // a default-built format, not a failure.
        for (const auto &f : printing::LoadFormats(d, QStringLiteral("1001 办公室"), QString()))
            if (f.ID.toLongLong() == id)
                return f;
        return {};
    }

    // Prints the documents on a recording surface 277 mm high.
    void print(printing::RecordingSurface &s, qint64 id, const QList<printing::JobDocument> &docs)
    {
        printing::PrintJob(s, d, format(id), printing::LoadElements(d, id), docs, now);
    }

    static printing::JobDocument doc(const QString &number)
    {
        // The number is bound in both conditions, so B'2 needs no escaping. The second carries its
        // ORDER BY within the condition text.
        return {printing::Condition{QStringLiteral("编号 = ?"), {number}},
                printing::Condition{QStringLiteral("编号 = ? ORDER BY ID"), {number}}};
    }
};
