// A fresh database with the organisation and document tables, a small
// organisation (two departments with head posts, the drafter 1012 in
// 行政人事部), document types and kinds with numbering rules, urgencies and
// seals, for the drafting module and window tests.
#pragma once

#include "common/db.h"
#include "testdb.h"

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace draftingtest {

// Kind codes of the fixture.
inline const QString kApproval = QStringLiteral("XZ01");   // 请示: approval, head step, default path, multi-stage
inline const QString kSingle = QStringLiteral("XZ02");     // 通报: single-stage
inline const QString kNotice = QStringLiteral("XZ03");     // 通知: notice with seal
inline const QString kDeptOnly = QStringLiteral("XZ04");   // 部门函: only for 1002
inline const QString kNoRule = QStringLiteral("XZ05");     // 备忘: no numbering rule

class DraftingDb : public ::testing::Test {
public:
    // The organisation, document and neighbouring tables holding the kinds,
    // staff and rules the tests use.
    static const testsupport::Prepared &DraftingTables();

protected:
    DraftingDb() : database(DraftingTables()) {}

    testsupport::TestDatabase database;
    db::Db db() const { return database.db(); }
    void SetUp() override;
    void TearDown() override;
    // The id of a kind (XZ文件名称.ID) by its code.
    qint64 kindId(const QString &code) const;
    // A file with the given bytes in the scratch folder.
    QString scratchFile(const QString &name, const QByteArray &bytes) const;
};

// The node of a kind (by its code) in the drafting window's kind tree; a
// test failure when there is none.
QTreeWidgetItem *KindTreeNode(QTreeWidget *kinds, const QString &code);

// Creates the tables another area owns when they are not there yet (with the
// columns the drafting road reads and writes).
void EnsureNeighbourTables(const db::Db &db);
// The organisation, kinds, rules, urgencies and seals of the fixture.
void FillFixture(const db::Db &db);

} // namespace draftingtest
