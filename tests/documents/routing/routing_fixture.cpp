/*
 * Inserts routing test data straight into the tables and reads it back in a short form that tests
 * can compare. A test calls makeDocument first, since the UniqueID it returns is what the path,
 * delivery and reading helpers take. addPath records the planned steps, while deliver creates the
 * rows that wait for an answer. None of the inserts goes through the routing engine, so a test can
 * start from the exact state it needs.
 */
#include "routing_fixture.h"

#include "app/fullschema.h"
#include "common/schema.h"

namespace routingtest {

void RoutingFixture::SetUp()
{
}

// Documents are numbered T-1, T-2 and so on within one test. Each starts as sent and not ended,
// and an empty seal or contract is stored as NULL.
qint64 RoutingFixture::makeDocument(const DocFields &s)
{
    return db.insert(QStringLiteral("INSERT INTO XZ文件记录 (编号, 文件类型, 文件标题, 模板类型, 文件内容, 流转类型, 是否通知, 是否公告,"
                                    " 审批文件, 印章名称, 部门, 岗位, 拟稿人, 是否发送, 发送日期, 是否结束, 对应合同编号)"
                                    " VALUES (?, 'XZ01', '测试文件', ?, ?, ?, ?, ?, ?, ?, '1001', 'P001', '2000', 1, ?, 0, ?)"),
                     {QStringLiteral("T-%1").arg(++m_serial), s.bodyKind, documents::routing::BodyBytes(s.body), s.routing, s.notice ? 1 : 0, s.announcement ? 1 : 0,
                      s.approval ? 1 : 0, s.seal.isEmpty() ? QVariant() : QVariant(s.seal),
                      QDateTime(QDate(2025, 1, 2), QTime(8, 0)), s.contract.isEmpty() ? QVariant() : QVariant(s.contract)},
                     QStringLiteral("UniqueID"));
}

void RoutingFixture::addPath(qint64 doc, const QString &post, int step, int main)
{
    db.exec(QStringLiteral("INSERT INTO XZ文件流转路径 (文件ID, 部门, 岗位, 顺序, 是否主送) VALUES (?, '1001', ?, ?, ?)"),
            {doc, post, step, main});
}

// 回复日期 is left out, which makes the row pending. An aux of 0 and an empty adder become NULL. 盖章环节
// is not set either, so tests that need a seal step update the row afterwards.
qint64 RoutingFixture::deliver(qint64 doc, const QString &post, int step, int main, int aux, const QString &adder)
{
    return db.insert(QStringLiteral("INSERT INTO XZ文件流转情况 (文件ID, 部门, 岗位, 顺序, 附加顺序, 是否主送, 送达时间, CzyDH)"
                                    " VALUES (?, '1001', ?, ?, ?, ?, ?, ?)"),
                     {doc, post, step, aux ? QVariant(aux) : QVariant(), main, QDateTime(QDate(2025, 1, 2), QTime(8, 0)),
                      adder.isEmpty() ? QVariant() : QVariant(adder)},
                     QStringLiteral("UniqueID"));
}

void RoutingFixture::addSeal(const QString &no, const QString &name, const QString &post, const QByteArray &picture, bool voided)
{
    db.exec(QStringLiteral("INSERT INTO XZ印章设置 (编号, 名称, 文件, 部门, 岗位, 作废日期) VALUES (?, ?, ?, '1001', ?, ?)"),
            {no, name, picture, post, voided ? QVariant(QDate(2024, 1, 1)) : QVariant()});
}

QStringList RoutingFixture::rows(qint64 doc)
{
    QStringList out;
    for (const auto &r : db.query(QStringLiteral("SELECT 岗位, 顺序, 回复日期, 是否同意, 盖章环节 FROM XZ文件流转情况"
                                                 " WHERE 文件ID = ? ORDER BY UniqueID"),
                                  {doc})) {
        // A missing 回复日期 means pending whatever 是否同意 holds; the flag is read only for answered
        // rows. An agreed row of post P101 at step 1 gives "P101:1:Y".
        QString state = r.isNull(QStringLiteral("回复日期")) ? QStringLiteral("P")
                      : r.toInt(QStringLiteral("是否同意")) == 1 ? QStringLiteral("Y")
                                                                  : QStringLiteral("N");
        out << r.str(QStringLiteral("岗位")) + QLatin1Char(':') + QString::number(r.toInt(QStringLiteral("顺序"))) + QLatin1Char(':') + state;
    }
    return out;
}

db::Row RoutingFixture::document(qint64 doc)
{
    // The document must exist, because the query result is dereferenced without a check.
    return *db.queryOne(QStringLiteral("SELECT * FROM XZ文件记录 WHERE UniqueID = ?"), {doc});
}

// Leaves routingRowId at its default; a test aimed at one particular row sets it afterwards.
documents::routing::DecisionRequest RoutingFixture::req(qint64 doc, const QString &opinion)
{
    documents::routing::DecisionRequest r;
    r.documentId = doc;
    r.opinion = opinion;
    return r;
}

} // namespace routingtest
