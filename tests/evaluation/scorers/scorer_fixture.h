// The demo database without its evaluation rows (scorer rows and areas
// included), with helpers that add scorer rows and areas.
#pragma once

#include "evaluation_fixture.h"

#include "evaluation/scorers/scorer_setup.h"

class ScorerTest : public EvaluationTest {
protected:
    void SetUp() override
    {
        EvaluationTest::SetUp();
        if (!keepDemo())
            d.transaction([&] {
                for (const char *table : {"项目考评打分部门或岗位", "考评项目区域对象"})
                    d.exec(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
            });
    }

    qint64 addScorer(qint64 item, const QString &group, const QString &dept, const QString &post, double weight,
                     const QString &range = QString(), qint64 area = 0, const QString &objects = QString())
    {
        return d.insert(QStringLiteral("INSERT INTO 项目考评打分部门或岗位 (项目ID, 组别, 考评打分部门代号, 考评打分岗位代号, 对象选择,"
                                       " 对象, 对象组ID, 权重, CzyDH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'X')"),
                        {item, group, dept, post,
                         range.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(evaluation::scorers::StoredRange(range)),
                         objects.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(objects),
                         area ? QVariant(area) : QVariant(QMetaType(QMetaType::LongLong)), weight});
    }

    qint64 addArea(qint64 item, int number, const QString &objects)
    {
        return d.insert(QStringLiteral("INSERT INTO 考评项目区域对象 (项目ID, 对象, 流水号) VALUES (?, ?, ?)"), {item, objects, number},
                        QStringLiteral("对象ID"));
    }

    double number(const QString &sql, const db::Params &params = {}) const { return d.scalar(sql, params).toDouble(); }
};
