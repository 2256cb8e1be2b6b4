// A small routing fixture: a fresh schema with a few posts and helpers that
// make documents, path steps and routing rows the way the send leaves them.
#pragma once

#include "documents/routing/routing_engine.h"
#include "scripted_dialogs.h"
#include "prepared.h"
#include "testdb.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace routingtest {

struct DocFields {
    QString routing = QStringLiteral("多级");
    QString seal{};          // 印章名称
    bool notice = false;
    bool announcement = false;
    bool approval = true;
    QString bodyKind = QStringLiteral("HTML");
    QString body = QStringLiteral("<html><body><p>正文</p></body></html>");
    QString contract{};      // 对应合同编号
};

class RoutingFixture : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::FullSchema()};
    db::Db db = tdb.db();
    ScriptedDialogs dialogs;

    // Users: A holds P101 and P102, B holds P201, C holds P301, keeper K
    // holds P900 (the seal keeper).
    documents::routing::Approver userA{QStringLiteral("2001"), QStringLiteral("甲"), {QStringLiteral("P101"), QStringLiteral("P102")}};
    documents::routing::Approver userB{QStringLiteral("2002"), QStringLiteral("乙"), {QStringLiteral("P201")}};
    documents::routing::Approver userC{QStringLiteral("2003"), QStringLiteral("丙"), {QStringLiteral("P301")}};
    documents::routing::Approver keeper{QStringLiteral("2009"), QStringLiteral("章"), {QStringLiteral("P900")}};

    void SetUp() override;

    qint64 makeDocument(const DocFields &fields);
    void addPath(qint64 doc, const QString &post, int step, int main = 1);
    qint64 deliver(qint64 doc, const QString &post, int step, int main = 1, int aux = 0, const QString &adder = QString());
    void addSeal(const QString &no, const QString &name, const QString &post = QStringLiteral("P900"),
                 const QByteArray &picture = QByteArray("\x89PNG-seal", 9), bool voided = false);

    // Rows of the document: "岗位:顺序:state" where state is P (pending),
    // Y (agreed), N (disagreed) or R (replied, 是否同意 untouched), ordered by
    // UniqueID.
    QStringList rows(qint64 doc);
    db::Row document(qint64 doc);
    documents::routing::DecisionRequest req(qint64 doc, const QString &opinion = QString());

private:
    int m_serial = 0;
};

} // namespace routingtest
