// The demo database lets a new user find finished documents in the cabinet,
// view them, run the statistics, and use the public paths and company files.
#include "app/demo.h"
#include "app/fullschema.h"
#include "common/lookups.h"
#include "documents/archive/archive.h"
#include "documents/archive/statistics.h"
#include "documents/paths/custom_paths.h"
#include "files/company_files.h"
#include "prepared.h"
#include "testdb.h"

#include <gtest/gtest.h>

namespace {

using namespace documents::archive;

TEST(ArchiveDemo, CabinetStatisticsPathsAndCompanyFiles)
{
    // The demo company, as the program's clock dates it.
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    const db::Db d = tdb.db();
    const QDate today = GetServerDate();
    EXPECT_GE(CabinetList(d, QStringLiteral("K"), Period::Week, today).size(), 4);
    const auto month = CabinetList(d, QStringLiteral("K"), Period::Month, today.addDays(-40));
    ASSERT_FALSE(month.isEmpty());
    const ViewedDocument v = LoadViewedDocument(d, month.first().id);
    EXPECT_TRUE(v.found);
    EXPECT_TRUE(v.state == QStringLiteral("流转结束") || v.state == QStringLiteral("处理结束")) << v.state.toStdString();
    EXPECT_FALSE(v.replies.isEmpty());

    EXPECT_FALSE(RoutingStatistics(d, {"1001", "1002", "1003", "1008"}, today.addDays(-90), today, true).isEmpty());
    QStringList publicNames;
    for (const auto &p : documents::paths::ListPaths(d, documents::paths::kPublicOwner, false))
        publicNames << p.name;
    EXPECT_TRUE(publicNames.contains(QStringLiteral("财务审批")));
    EXPECT_TRUE(publicNames.contains(QStringLiteral("行政会签")));
    qint64 engineering = 0;
    for (const auto &p : documents::paths::ListPaths(d, QStringLiteral("1004"), false))
        if (p.name == QStringLiteral("工程审批"))
            engineering = p.id;
    EXPECT_EQ(documents::paths::ListSteps(d, engineering).size(), 3);

    // The demo login 1012 (行政专员) sees the level-1 company files only.
    EXPECT_EQ(files::UserFileLevel(d, QStringLiteral("P006")), 1);
    const auto listed = files::SearchFiles(d, 1, {}).rows;
    EXPECT_GE(listed.size(), 6);
    for (const auto &f : listed)
        EXPECT_EQ(f.level, QStringLiteral("1"));
}

} // namespace
