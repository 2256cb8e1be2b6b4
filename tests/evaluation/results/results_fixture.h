// The demo database without evaluation schemes or round rows, and builders
// for a round: sheets, sheet items, scoring rows, opinions, collected
// objective values, for the result modules and windows.
#pragma once

#include "evaluation_fixture.h"

#include "evaluation/results/results_common.h"

// Clears the sheet, scoring, opinion and collection tables before a test and then fills them row
// by row with plain SQL, past the modules under test. The builders chain through keys: a scheme id
// goes into a sheet, the returned sheet id into its items, and both into the scoring rows, so rows
// must be made in that order. The builders share the period Start to End, so sheets and rounds
// built from the defaults match each other. In the builders an invalid QVariant stands for a
// database NULL.
class ResultsTest : public EvaluationTest {
protected:
    // The default period. Sheets store these as plain dates, and the default evaluation day,
    // 2025-04-01, is the day after End.
    const QDate Start{2025, 1, 1};
    const QDate End{2025, 3, 31};

    void SetUp() override
    {
        // The base set-up has to come first: the deletes below already work on the database it
        // provides.
        EvaluationTest::SetUp();
        d.transaction([&] {
            for (const char *table : {"考评表索引", "考评表", "考评打分表", "考评意见", "KG客观数据记录", "KG客观数据明细"})
                d.exec(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
        });
    }

    // Both ends are taken at midnight, which is how a sheet stored with the bare dates Start and
    // End reads back.
    evaluation::results::RoundKey round(const QString &name = QStringLiteral("第一轮")) const
    {
        return {Start.startOfDay(), End.startOfDay(), name};
    }

    // A sheet of the round; `name` NULL when it is a null QVariant.
    qint64 addSheet(qint64 scheme, const QString &evaluee, const QVariant &name = QStringLiteral("第一轮"),
                    const QVariant &total = {}, bool published = false, const QVariant &rank = {},
                    const QDate &evaluated = QDate(2025, 4, 1), const QString &summaryPost = QString())
    {
        // The counter is static, so it runs on across the tests of one process and no two sheets
        // share a number; the first gets T-00000001.
        static int serial = 0;
        ++serial;
        // isValid() tells an omitted value from a given one: QVariant() becomes a NULL with the
        // column's type, while a given empty QString is passed on as it is. The last argument
        // names the key column, since this table's key is not called ID.
        return d.insert(QStringLiteral("INSERT INTO 考评表索引 (标识ID, 体系编号, 考评表编号, 考评对象编号, 考评对象, 考评表名称, 考评日期,"
                                       " 考评起始日期, 考评终止日期, 流水号, 考评分值, 考评结束, 排序, 考评小结岗位)"
                                       " VALUES (?, 'T', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {scheme, QStringLiteral("T-%1").arg(serial, 8, 10, QLatin1Char('0')), QStringLiteral("C") + evaluee,
                         evaluee, name.isValid() ? name : QVariant(QMetaType(QMetaType::QString)), evaluated, Start, End,
                         serial, total.isValid() ? total : QVariant(QMetaType(QMetaType::Double)), published ? 1 : 0,
                         rank.isValid() ? rank : QVariant(QMetaType(QMetaType::Int)),
                         summaryPost.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(summaryPost)},
                        QStringLiteral("考评表ID"));
    }

    // The key comes back from the column ID, the one the tests query. Weight and score may each be
    // NULL; an omitted name becomes 项目 plus the number, so item 01 is called 项目01.
    qint64 addSheetItem(qint64 sheet, const QString &number, const QVariant &weight, const QVariant &score = {},
                        const QString &kind = evaluation::SubjectiveData, const QString &dataName = QStringLiteral("无"),
                        const QVariant &name = {}, bool summary = false)
    {
        return d.insert(QStringLiteral("INSERT INTO 考评表 (考评表索引ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 标准描述, 权重, 分值,"
                                       " 直接打分, 等级分值, 有小结) VALUES (?, ?, ?, ?, ?, '标准', ?, ?, 1, 0, ?)"),
                        {sheet, number, name.isValid() ? name : QVariant(QStringLiteral("项目") + number), kind, dataName,
                         weight.isValid() ? weight : QVariant(QMetaType(QMetaType::Double)),
                         score.isValid() ? score : QVariant(QMetaType(QMetaType::Double)), summary ? 1 : 0});
    }

    // `scored` is independent of `score`, so a row can be marked as scored and still hold NULL.
    // The three weights are percentages.
    qint64 addScoringRow(qint64 sheetItem, qint64 sheet, qint64 schemeItem, const QString &post, const QString &group,
                         const QVariant &score, double weight, double groupWeight, double areaWeight, bool scored = true)
    {
        // The item number is looked up from the sheet item, so that item must already be stored.
        // The department is fixed at 1001.
        return d.insert(QStringLiteral("INSERT INTO 考评打分表 (考评表ID, 考评索引ID, 项目ID, 项目编号, 部门编号, 岗位编号, 组别, 分值, 权重,"
                                       " 组别权重, 区域权重, 已打分) VALUES (?, ?, ?, ?, '1001', ?, ?, ?, ?, ?, ?, ?)"),
                        {sheetItem, sheet, schemeItem,
                         d.scalar(QStringLiteral("SELECT 项目编号 FROM 考评表 WHERE ID = ?"), {sheetItem}), post, group,
                         score.isValid() ? score : QVariant(QMetaType(QMetaType::Double)), weight, groupWeight,
                         areaWeight, scored ? 1 : 0},
                        QStringLiteral("打分表ID"));
    }

    // The lower bound is inclusive and the upper one exclusive; either is stored as NULL when
    // given as an invalid QVariant.
    void addBand(qint64 scheme, const QString &grade, const QVariant &from, const QVariant &below)
    {
        d.exec(QStringLiteral("INSERT INTO 考评结果评判标准 (体系标识ID, 等级, 大于等于, 小于) VALUES (?, ?, ?, ?)"),
               {scheme, grade, from.isValid() ? from : QVariant(QMetaType(QMetaType::Double)),
                below.isValid() ? below : QVariant(QMetaType(QMetaType::Double))});
    }

    void addOpinion(qint64 sheet, const QString &dept, const QString &post, const QVariant &text,
                    const QString &author = QStringLiteral("张三"))
    {
        d.exec(QStringLiteral("INSERT INTO 考评意见 (考评表索引ID, 部门编号, 岗位编号, 考评意见, 评分人) VALUES (?, ?, ?, ?, ?)"),
               {sheet, dept, post, text.isValid() ? text : QVariant(QMetaType(QMetaType::QString)), author});
    }

    // Stores one collection run of the data item `k` for a period, with its object rows as pairs
    // of code and value. The value stays text, so a test can store one that is not a number.
    qint64 addCollection(const QString &k, const QDate &first, const QDate &last,
                         const QList<std::pair<QString, QString>> &rows)
    {
        static int serial = 0;
        const QString number = QStringLiteral("KG-R%1").arg(++serial, 7, 10, QLatin1Char('0'));
        // The detail rows hang on the run's number, such as KG-R0000001, and not on the id
        // returned here.
        const qint64 id = d.insert(QStringLiteral("INSERT INTO KG客观数据记录 (客观数据记录编号, K编号, 考评开始日期, 考评结束日期)"
                                                  " VALUES (?, ?, ?, ?)"),
                                   {number, k, first, last});
        // Rows go in one by one in list order, which a test can rely on when the same object code
        // occurs twice.
        for (const auto &[code, value] : rows)
            d.exec(QStringLiteral("INSERT INTO KG客观数据明细 (客观数据记录编号, 对象编号, 对象名称, 客观数据) VALUES (?, ?, ?, ?)"),
                   {number, code, QStringLiteral("名称") + code, value});
        return id;
    }

    // Reads a single value straight from the database, so a check does not depend on the code it
    // is testing.
    QVariant value(const QString &sql, const db::Params &params = {}) const { return d.scalar(sql, params); }
};
