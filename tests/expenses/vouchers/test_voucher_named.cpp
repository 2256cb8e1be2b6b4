// The voucher layout's three readers, each reading its own table of the
// chosen format anew.
#include "claim_fixture.h"

#include "expenses/voucher_schema.h"
#include "expenses/vouchers/voucher.h"

using namespace expenses;
using namespace expenses::vouchers;

namespace {

// Checks that each layout reader replaces its own list from the database and leaves the others
// alone. Set-up creates the tables, fills them with the demo format and loads a full layout, in
// that order, since each step needs the one before. The test then adds rows behind that loaded
// layout's back and runs the readers on copies of it.
class VoucherLayoutReaders : public ClaimTest {
protected:
    VoucherLayout layout;
    void SetUp() override
    {
        ClaimTest::SetUp();
        CreateVoucherLayoutTables(d);
        FillVoucherDemo(d);
        QString message;
        ASSERT_TRUE(LoadVoucherLayout(d, layout, &message)) << message.toStdString();
    }
};

TEST_F(VoucherLayoutReaders, EachReaderReadsOnlyItsOwnTableAnew)
{
    const VoucherLayout before = layout;
    const qint64 format = layout.formatId;
    // One new row goes into each table of the loaded format. The last insert belongs to another
    // format and must never be counted.
    d.exec(QStringLiteral("INSERT INTO 凭证自定义格式线 (格式ID, X1, X2, Y1, Y2, W) VALUES (?, 5, 5, 0, 100, 1)"), {format});
    d.exec(QStringLiteral("INSERT INTO 凭证自定义格式文字 (格式ID, 内容, L, T, 字体, 字号) VALUES (?, '附注', 1, 1, '宋体', 9)"), {format});
    d.exec(QStringLiteral("INSERT INTO 凭证自定义格式内容 (格式ID, 内容, L, T, W, 字体, 字号) VALUES (?, '附注内容', 1, 1, 20, '宋体', 9)"), {format});
    d.exec(QStringLiteral("INSERT INTO 凭证自定义格式线 (格式ID, X1, X2, Y1, Y2, W) VALUES (?, 1, 1, 0, 100, 1)"), {format + 1000});

    const struct {
        const char *name;
        void (*read)(const db::Db &, VoucherLayout &);
        qsizetype lines, texts, fields;
    } cases[] = {
        {"加载格式线", 加载格式线, before.lines.size() + 1, before.texts.size(), before.fields.size()},
        {"加载格式文字", 加载格式文字, before.lines.size(), before.texts.size() + 1, before.fields.size()},
        {"加载格式内容", 加载格式内容, before.lines.size(), before.texts.size(), before.fields.size() + 1},
    };
    for (const auto &c : cases) {
        // The copy dates from before the inserts, so one extra entry can only come from reading
        // the table again.
        VoucherLayout l = before;
        c.read(d, l);
        c.read(d, l); // read anew, not added twice
        EXPECT_EQ(l.lines.size(), c.lines) << c.name;
        EXPECT_EQ(l.texts.size(), c.texts) << c.name;
        EXPECT_EQ(l.fields.size(), c.fields) << c.name;
    }
    VoucherLayout l = before;
    加载格式线(d, l);
    // The added line has X1 = X2 = 5, so it is vertical and gives a column edge but no row edge.
    // The other format's line at 1 would come first if it were read by mistake.
    ASSERT_EQ(l.columnEdges.size(), before.columnEdges.size() + 1);
    EXPECT_TRUE(std::is_sorted(l.columnEdges.begin(), l.columnEdges.end()));
    EXPECT_EQ(l.columnEdges.first(), 5) << "the new edge is the leftmost";
    EXPECT_EQ(l.rowEdges, before.rowEdges);
}

} // namespace
