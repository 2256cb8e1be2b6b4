/*
 * Creates the four tables that hold a voucher print layout and, separately, writes one sample
 * layout into them. A layout is one format row plus its child rows for ruling lines, fixed texts
 * and field slots, which point back to it through 格式ID. The tables must exist before the sample is
 * written, and the format row goes in first because its new ID is bound into each child insert.
 */
#include "voucher_schema.h"

#include "common/schema.h"

namespace expenses {

void CreateVoucherLayoutTables(const db::Db &db)
{
    // The braced types such as {ID} and {FLOAT} are handed to createTables as they stand. No
    // foreign key ties 格式ID to the format table, so removing a format does not by itself remove
    // its lines, texts and slots. The column names are repeated in the inserts below and must
    // change together with them.
    common::createTables(db, {
        QStringLiteral("CREATE TABLE 凭证自定义格式 ("
                       " ID {ID},"
                       " 格式代号 VARCHAR(50),"
                       " 格式名称 VARCHAR(100),"
                       " 高 {FLOAT},"
                       " 宽 {FLOAT})"),
        QStringLiteral("CREATE TABLE 凭证自定义格式线 ("
                       " ID {ID},"
                       " 格式ID INTEGER,"
                       " X1 {FLOAT}, X2 {FLOAT}, Y1 {FLOAT}, Y2 {FLOAT},"
                       " W INTEGER)"),
        QStringLiteral("CREATE INDEX IX_凭证自定义格式线_格式 ON 凭证自定义格式线 (格式ID)"),
        QStringLiteral("CREATE TABLE 凭证自定义格式文字 ("
                       " ID {ID},"
                       " 格式ID INTEGER,"
                       " 内容 VARCHAR(200),"
                       " L {FLOAT}, T {FLOAT},"
                       " 字体 VARCHAR(50),"
                       " 字号 {FLOAT},"
                       " 粗体 {BIT})"),
        QStringLiteral("CREATE INDEX IX_凭证自定义格式文字_格式 ON 凭证自定义格式文字 (格式ID)"),
        QStringLiteral("CREATE TABLE 凭证自定义格式内容 ("
                       " ID {ID},"
                       " 格式ID INTEGER,"
                       " 内容 VARCHAR(200),"
                       " L {FLOAT}, T {FLOAT}, W {FLOAT},"
                       " 行 INTEGER,"
                       " 字体 VARCHAR(50),"
                       " 字号 {FLOAT},"
                       " 粗体 {BIT})"),
        QStringLiteral("CREATE INDEX IX_凭证自定义格式内容_格式 ON 凭证自定义格式内容 (格式ID)"),
    });
}

void FillVoucherDemo(const db::Db &db)
{
    // The format and its children are inserted inside one transaction, so that a layout is not
    // stored with only part of its drawing.
    db.transaction([&] {
        const qint64 format = db.insert(QStringLiteral("INSERT INTO 凭证自定义格式 (格式代号, 格式名称, 高, 宽) VALUES (?, ?, ?, ?)"),
                                        {QStringLiteral("FK01"), QStringLiteral("付款凭证"), 140.0, 210.0});
        // The arguments run point by point, x1, y1, x2, y2, while the table declares X1, X2, Y1,
        // Y2. The insert names its columns, so the two orders do not clash.
        auto line = [&](double x1, double y1, double x2, double y2, int w) {
            db.exec(QStringLiteral("INSERT INTO 凭证自定义格式线 (格式ID, X1, Y1, X2, Y2, W) VALUES (?, ?, ?, ?, ?, ?)"),
                    {format, x1, y1, x2, y2, w});
        };
        // The detail table: eight vertical rules (seven columns: 摘要, 科目代码,
        // 科目名称, 借方金额, an empty column, 税额, 合计) and a heading band
        // followed by eight line bands and the totals band.
        const double xs[] = {10, 62, 84, 116, 142, 146, 170, 200};
        // Horizontal rule i lies at 32 + 8 * i, which puts the heading at 32 to 40, the totals
        // band at 104 to 112 and the table's lower edge at 112.
        const double top = 32, band = 8;
        const int bands = 10; // heading, eight lines, totals
        for (double x : xs)
            line(x, top, x, top + band * bands, x == xs[0] || x == xs[7] ? 2 : 1);
        // Ten bands need eleven rules, hence the inclusive bound. The ends 10 and 200 repeat the
        // outer values of xs and must follow them if the table is widened.
        for (int i = 0; i <= bands; ++i)
            line(10, top + band * i, 200, top + band * i, i == 0 || i == bands ? 2 : 1);
        auto text = [&](const QString &t, double l, double tp, const QString &font, double size, bool bold) {
            db.exec(QStringLiteral("INSERT INTO 凭证自定义格式文字 (格式ID, 内容, L, T, 字体, 字号, 粗体) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {format, t, l, tp, font, size, bold ? 1 : 0});
        };
        text(QStringLiteral("付款"), 88, 8, QStringLiteral("黑体"), 18, true);
        text(QStringLiteral("凭证"), 108, 8, QStringLiteral("黑体"), 18, true);
        text(QStringLiteral("结算账号:"), 140, 22, QStringLiteral("宋体"), 9, false);
        text(QStringLiteral("网银编号:"), 140, 26.5, QStringLiteral("宋体"), 9, false);
        text(QStringLiteral("会计主管:"), 10, 128, QStringLiteral("宋体"), 9, false);
        text(QStringLiteral("出纳:"), 60, 128, QStringLiteral("宋体"), 9, false);
        // Slots made here are in 宋体, not bold, and have 行 0.
        auto field = [&](const QString &k, double l, double tp, double w, double size) {
            db.exec(QStringLiteral("INSERT INTO 凭证自定义格式内容 (格式ID, 内容, L, T, W, 行, 字体, 字号, 粗体) VALUES (?, ?, ?, ?, ?, 0, ?, ?, 0)"),
                    {format, k, l, tp, w, QStringLiteral("宋体"), size});
        };
        field(QStringLiteral("凭证类型"), 10, 18, 40, 9);
        field(QStringLiteral("凭证日期"), 60, 18, 40, 9);
        field(QStringLiteral("凭证编号"), 110, 18, 40, 9);
        field(QStringLiteral("附件张数"), 165, 18, 30, 9);
        field(QStringLiteral("核算单位"), 10, 25, 60, 9);
        field(QStringLiteral("收/付款方式"), 80, 25, 30, 9);
        field(QStringLiteral("单位(个人)"), 10, 119, 20, 9);
        // The six column slots share T = 34, which is 2 below the table's upper rule.
        field(QStringLiteral("摘要"), 30, top + 2, 20, 10);
        field(QStringLiteral("科目代码"), 64, top + 2, 20, 10);
        field(QStringLiteral("科目名称"), 92, top + 2, 20, 10);
        field(QStringLiteral("借方金额"), 118, top + 2, 20, 10);
        field(QStringLiteral("税额"), 153, top + 2, 15, 10);
        field(QStringLiteral("合计"), 180, top + 2, 15, 10);
        // This works out to 32 + 8 * 9 + 2 = 106, inside the totals band.
        field(QStringLiteral("合计(大写)"), 12, top + band * (bands - 1) + 2, 50, 9);
        field(QStringLiteral("审批"), 95, 115, 100, 9);
        field(QStringLiteral("制单人"), 110, 128, 30, 9);
        field(QStringLiteral("报销人"), 160, 128, 30, 9);
    });
}

} // namespace expenses
