/*
 * Writes two sample print formats into the database: a card for one evaluation scheme and a list
 * of the schemes under a head. Each format row goes in first, because its new number ties the
 * element rows to it. Lengths are in millimetres, and the seal picture is built once as a text of
 * pixel values and used by both formats. Nothing is looked up beforehand: each call inserts both
 * formats anew.
 */
#include "print_demo.h"

#include "common/db.h"

#include <cmath>

namespace printing {

namespace {

// One element row, whose fields change their meaning with the kind. For a line, W and H are its
// end point, and font and size carry style and pen width (the other way round for a list line);
// for a field, content is the name of the query's column. The char pointers hold UTF-8.
struct DemoElement {
    const char *kind;
    const char *name;
    double T, L, W, H;
    const char *font;
    const char *size;
    bool bold;
    int align;
    const char *format;
    QString content;
};

// A small seal: a red ring on white, 48 × 48 pixels (12.7 mm square).
QString SealPixels()
{
    QString text;
    const int n = 48;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // 23.5 is the middle of the pixels 0 to 47, so the ring comes out even on both sides.
            // The second test below adds an upright bar, 4 pixels wide and 20 high.
            const double dx = x - 23.5, dy = y - 23.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            // 255 is full red, since red sits in the low byte; a negative value leaves the pixel
            // white.
            text += (r >= 18 && r <= 23) || (std::abs(dx) < 2 && std::abs(dy) < 10) ? QStringLiteral("255 ")
                                                                                   : QStringLiteral("-1 ");
        }
        text += QStringLiteral("\r\n");
    }
    // The decoder leaves out the last two pieces of the text: 48 line ends and this one split it
    // into 50, which gives 48 rows.
    return text + QStringLiteral("\r\n");
}

// Returns the new format's number, which AddElements needs. The values follow the column order, so
// the note comes before the three heights.
qint64 AddFormat(const db::Db &db, const QString &name, const QString &sql, const QString &lsql, double head,
                 double row, double foot, const QString &note)
{
    return db.insert(QStringLiteral("INSERT INTO 自定义打印格式 (格式名称, 使用部门, 窗体名称, Sql, LSql, 说明, PaperHeight,"
                                    " PaperWidth, 头部, 列表, 底部) VALUES (?, ?, ?, ?, ?, ?, 297, 210, ?, ?, ?)"),
                     {name, QStringLiteral("1001 总经理办公室"), QStringLiteral("Frm考评体系设置"), sql, lsql, note, head,
                      row, foot});
}

void AddElements(const db::Db &db, qint64 format, const QList<DemoElement> &elements)
{
    for (const DemoElement &e : elements)
        db.exec(QStringLiteral("INSERT INTO 自定义打印格式详细 (格式ID, 类别, 名称, T, L, W, H, 字体, 字号, 粗体, 行间距,"
                               " FormatString, 对齐, 内容) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"),
                {format, QString::fromUtf8(e.kind), QString::fromUtf8(e.name), e.T, e.L, e.W, e.H,
                 QString::fromUtf8(e.font), QString::fromUtf8(e.size), e.bold ? 1 : 0, QString::fromUtf8(e.format),
                 e.align, e.content});
}

} // namespace

// The scheme query wraps an inner select so that an outer Where can name the alias 编号. It has no
// Where of its own at the end, because Prepare appends one.
void FillPrintFormatDemo(const db::Db &db)
{
    // The scheme window hands over "编号 = ?" with the scheme's number.
    const QString scheme = QStringLiteral(
        "SELECT 编号, 体系名称, 类型, 启用日期, 考评周期要求 FROM (SELECT 体系编号 AS 编号, 体系名称, 类型, 启用日期,"
        " 考评周期要求 FROM 考评体系标识) 体系");
    const QString seal = SealPixels();

    const qint64 card = AddFormat(db, QStringLiteral("考评体系卡片"), scheme, QString(), 60, 0, 20,
                                  QStringLiteral("一个考评体系一页"));
    // Foot elements count T from the top of the foot: on a printable height of 277 mm the line at
    // T 0 lands at 277 + 0 - 20 = 257 mm.
    AddElements(db, card, {
        {"文字", "标题", 10, 0, 190, 0, "SimSun", "18", true, 2, "", QStringLiteral("考评体系卡片")},
        {"图片", "印章", 5, 175, 12.7, 12.7, "SimSun", "", false, 0, "", seal},
        {"线段", "标题线", 24, 0, 190, 24, "1", "0.5", false, 0, "", QString()},
        {"文字", "编号标签", 30, 10, 30, 0, "SimSun", "11", false, 0, "", QStringLiteral("体系编号：")},
        {"字段", "编号", 30, 40, 60, 0, "SimSun", "11", false, 0, "", QStringLiteral("编号")},
        {"文字", "名称标签", 38, 10, 30, 0, "SimSun", "11", false, 0, "", QStringLiteral("体系名称：")},
        {"字段", "名称", 38, 40, 140, 0, "SimSun", "11", false, 0, "", QStringLiteral("体系名称")},
        {"文字", "类型标签", 46, 10, 30, 0, "SimSun", "11", false, 0, "", QStringLiteral("类型：")},
        {"字段", "类型", 46, 40, 60, 0, "SimSun", "11", false, 0, "", QStringLiteral("类型")},
        {"文字", "启用标签", 46, 110, 30, 0, "SimSun", "11", false, 0, "", QStringLiteral("启用日期：")},
        {"字段", "启用", 46, 140, 50, 0, "SimSun", "11", false, 0, "yyyy年m月d日", QStringLiteral("启用日期")},
        {"底部线段", "页脚线", 0, 0, 190, 0, "1", "0.25", false, 0, "", QString()},
        {"底部时间", "打印时间", 3, 0, 80, 0, "SimSun", "9", false, 0, "yyyy-mm-dd hh:nn", QString()},
        {"底部页码", "页码", 3, 110, 80, 0, "SimSun", "9", false, 1, "第0页", QString()},
    });

    // Rows of 8 mm between a head of 40 and a foot of 20: a printable height of 277 mm leaves 217,
    // room for 27 rows a page.
    const qint64 list = AddFormat(db, QStringLiteral("考评体系一览"), scheme,
                                  QStringLiteral("SELECT 体系编号, 体系名称, 类型, 启用日期 FROM 考评体系标识"), 40, 8, 20,
                                  QStringLiteral("全部考评体系，页首为所选体系"));
    // A list line with equal L and W runs down the page, one with equal T and H across each row.
    // The frame therefore stands at 0 and 190, and the row line lies 8 mm below each row's top, at
    // its lower edge.
    AddElements(db, list, {
        {"文字", "标题", 8, 0, 190, 0, "SimSun", "16", true, 2, "", QStringLiteral("考评体系一览")},
        {"图片", "印章", 4, 175, 12.7, 12.7, "SimSun", "", false, 0, "", seal},
        {"文字", "所选标签", 20, 0, 30, 0, "SimSun", "10", false, 0, "", QStringLiteral("所选体系：")},
        {"字段", "所选", 20, 30, 120, 0, "SimSun", "10", false, 0, "", QStringLiteral("体系名称")},
        {"文字", "序号头", 32, 0, 14, 0, "SimSun", "10", true, 2, "", QStringLiteral("序号")},
        {"文字", "编号头", 32, 16, 34, 0, "SimSun", "10", true, 0, "", QStringLiteral("体系编号")},
        {"文字", "名称头", 32, 52, 70, 0, "SimSun", "10", true, 0, "", QStringLiteral("体系名称")},
        {"文字", "类型头", 32, 124, 44, 0, "SimSun", "10", true, 0, "", QStringLiteral("类型")},
        {"文字", "启用头", 32, 170, 20, 0, "SimSun", "10", true, 0, "", QStringLiteral("启用日期")},
        {"线段", "表头线", 38, 0, 190, 38, "1", "0.5", false, 0, "", QString()},
        {"列表线段", "左框", 0, 0, 0, 0, "0.25", "1", false, 0, "", QString()},
        {"列表线段", "右框", 0, 190, 190, 0, "0.25", "1", false, 0, "", QString()},
        {"列表线段", "行线", 8, 0, 190, 8, "0.25", "3", false, 0, "", QString()},
        {"底部页码", "页码", 3, 110, 80, 0, "SimSun", "9", false, 1, "第0页", QString()},
        {"底部页数", "页数", 3, 0, 80, 0, "SimSun", "9", false, 0, "共0页", QString()},
        // The list cells print in the font of the last element.
        {"序号", "序号", 2, 0, 14, 0, "SimSun", "10", false, 2, "000", QString()},
        {"列表字段", "编号", 2, 16, 34, 0, "SimSun", "10", false, 0, "", QStringLiteral("体系编号")},
        {"列表字段", "名称", 2, 52, 70, 0, "SimSun", "10", false, 0, "", QStringLiteral("体系名称")},
        {"列表字段", "类型", 2, 124, 44, 0, "SimSun", "10", false, 0, "", QStringLiteral("类型")},
        {"列表字段", "启用", 2, 170, 20, 0, "SimSun", "10", false, 0, "yyyy-mm-dd", QStringLiteral("启用日期")},
    });
}

} // namespace printing
