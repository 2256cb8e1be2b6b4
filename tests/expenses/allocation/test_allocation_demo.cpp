// The demo allocation sheets: one in each state for 财务部, and the open one
// can be walked to submission by the demo accountant.
#include "app/demo.h"
#include "app/fullschema.h"
#include "expenses/allocation/allocation_people.h"
#include "expenses/allocation/allocation_sheet.h"
#include "expenses/allocation/allocation_submit.h"
#include "platform/clock.h"
#include "prepared.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace expenses::allocation;

TEST(DemoAllocation, EveryStateIsThereAndTheOpenSheetSubmits)
{
    // The clock has to be set before the database is built, because the demo data takes its dates
    // from it. It applies to the whole process and is therefore reset at the end.
    platform::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(9, 0)); });
    // The demo company, as the program's clock dates it.
    testsupport::TestDatabase tdb{testsupport::DemoData()};
    const db::Db d = tdb.db();
    QStringList states;
    QString open;
    for (const SheetListRow &r : ListSheets(d, QStringLiteral("1003"), true)) {
        // This keeps only the bracketed state, so 【审批中】提交日期：… becomes 【审批中】. The unsubmitted state
        // has no date after it, which is why the next line can compare the full text.
        states << r.state.left(r.state.indexOf(QStringLiteral("】")) + 1);
        if (r.state == QStringLiteral("【未提交】"))
            open = r.number;
    }
    for (const char *s : {"【未提交】", "【审批中】", "【审批通过】", "【审批未通过】", "【已作废】"})
        EXPECT_TRUE(states.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(ClaimantList(d, QStringLiteral("1014"), QStringLiteral("1003"), QStringLiteral("P010")).isEmpty());

    // The result is dereferenced at once, so the loop above must have found an unsubmitted sheet.
    const AllocationSheet sheet = *LoadSheet(d, open);
    EXPECT_TRUE(CheckSheet(sheet).notice.isEmpty()) << CheckSheet(sheet).notice.text.toStdString();
    const expenses::ClaimUser wang{QStringLiteral("1014"), QStringLiteral("王丽"), QStringLiteral("1003"),
                                   QStringLiteral("财务部"), QStringLiteral("02")};
    const SubmitResult r = SubmitSheet(d, open, wang, QDate(2024, 3, 15), platform::now());
    EXPECT_TRUE(r.submitted) << r.refusal.text.toStdString();
    platform::setClock({});
}
