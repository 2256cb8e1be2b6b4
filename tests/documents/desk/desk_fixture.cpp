/*
 * Cuts the demo database down to the desk's own documents and logs an employee in, so that the
 * desk tests can count rows exactly. SetUp does this after pointing the data directory at the
 * test's folder. The session values and the desk actions are shared by the whole process: login
 * overwrites the first, and the second are cleared both before and after each test.
 */
#include "desk_fixture.h"

#include "app/demo.h"
#include "app/fullschema.h"
#include "common/session.h"
#include "documents/core/desk_actions.h"

QString u8(const char *s) { return QString::fromUtf8(s); }

namespace {
// The desk's own demo documents (by number; the drafts by title): the tests
// count them, so the other areas' demo documents are taken out.
const char *const kDeskDemoNumbers[] = {
    "通2025001",
    "通2025002",
    "通2025003",
    "公告2025-001",
    "请行政2025-0001",
    "请运营2025-0001",
    "请行政2025-0002",
    "函品质2025-0001",
    "请行政2025-0003",
    "请行政2025-0004",
    "阅2025-001",
    "函行政2025-0001",
    "请运营2025-0002",
    "华庭发2025-001",
    "函2025-0005",
    "函行政2025-0002", // the drafts
    "请运营2025-0003",
};
const char *const kDeskDemoDrafts[] = {
    "关于办公区域节能降耗的函（草稿）",
    "关于服务中心人员增补的请示（草稿）",
};

// Finds the keys of the documents to keep, then deletes everything belonging to others. Values are
// bound through one question mark each, so marks and values must stay equal in number and order.
void keepOnlyDeskDocuments(const db::Db &db)
{
    QStringList numbers, titles;
    QVariantList values;
    for (const char *n : kDeskDemoNumbers) {
        numbers << QStringLiteral("?");
        values << QString::fromUtf8(n);
    }
    for (const char *t : kDeskDemoDrafts) {
        titles << QStringLiteral("?");
        values << QString::fromUtf8(t);
    }
    // A title counts only where the number is NULL, so a numbered document that shares a draft's
    // title is not kept because of it.
    const QString mine = u8("SELECT UniqueID FROM XZ文件记录 WHERE 编号 IN (") + numbers.join(QLatin1Char(','))
                         + u8(") OR (编号 IS NULL AND 文件标题 IN (") + titles.join(QLatin1Char(',')) + u8("))");
    const QList<qint64> keep = [&] {
        QList<qint64> ids;
        for (const db::Row &r : db.query(mine, values))
            ids << r.toLong(QStringLiteral("UniqueID"));
        return ids;
    }();
    QStringList marks;
    QVariantList ids;
    for (qint64 id : keep) {
        marks << QStringLiteral("?");
        ids << id;
    }
    const QString notMine = QStringLiteral(" NOT IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    // The rows that refer to a document go first and the documents last, so no step leaves rows
    // pointing at a deleted document.
    db.exec(u8("DELETE FROM XZ文件流转情况 WHERE 文件ID") + notMine, ids);
    db.exec(u8("DELETE FROM XZ文件附件 WHERE 行政文件ID") + notMine, ids);
    db.exec(u8("DELETE FROM XZ文件记录图片 WHERE FileID") + notMine, ids);
    db.exec(u8("DELETE FROM XZ文件流转路径 WHERE 文件ID") + notMine, ids);
    db.exec(u8("DELETE FROM XZ文件记录 WHERE UniqueID") + notMine, ids);
}
} // namespace

void DeskTest::SetUp()
{
    qputenv("TAVRIN_DATA_DIR", folder.path().toLocal8Bit());
    // One transaction, so a failed delete cannot leave the documents half removed.
    db().transaction([&] {
        keepOnlyDeskDocuments(db());
    });
    documents::SetDeskActions(nullptr);
    login(QStringLiteral("1012"));
}

void DeskTest::TearDown() { documents::SetDeskActions(nullptr); }

// The left joins keep an employee without a post or department. With several posts, the lowest
// post code is taken. An unknown number still becomes SessionEmployeeNo, but the other values are
// emptied and not left from the previous login.
void DeskTest::login(const QString &employeeNo)
{
    SessionEmployeeNo = employeeNo;
    const auto r = db().queryOne(u8("SELECT 员工档案.姓名, 岗位信息new.岗位代号, 岗位信息new.岗位名称, 职能部门new.职能部门编号,"
                                    " 职能部门new.职能部门名称 FROM 员工档案 LEFT JOIN 岗位信息new ON 岗位信息new.工号 = 员工档案.工号"
                                    " LEFT JOIN 职能部门new ON 职能部门new.职能部门编号 = 岗位信息new.职能部门代号"
                                    " WHERE 员工档案.工号 = ? ORDER BY 岗位信息new.岗位代号"),
                                 {employeeNo});
    SessionEmployeeName = r ? r->str(u8("姓名")) : QString();
    SessionPostNo = r ? r->str(u8("岗位代号")) : QString();
    SessionPostName = r ? r->str(u8("岗位名称")) : QString();
    SessionDeptNo = r ? r->str(u8("职能部门编号")) : QString();
    SessionDeptName = r ? r->str(u8("职能部门名称")) : QString();
}

// The title should belong to one document, as the query sets no order between several.
qint64 DeskTest::documentId(const QString &title) const
{
    return db().scalar(u8("SELECT UniqueID FROM XZ文件记录 WHERE 文件标题 = ?"), {title}).toLongLong();
}
