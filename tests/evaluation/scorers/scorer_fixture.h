// The demo database without its evaluation rows (scorer rows and areas
// included), with helpers that add scorer rows and areas.
#pragma once

#include "evaluation_fixture.h"

#include "evaluation/scorers/scorer_setup.h"

// Adds the scorer helpers to an evaluation fixture (the module fixture or the
// hub's).
template <typename Base> class WithScorers : public Base {
protected:
    // Clears only the two scorer tables, and only when the fixture's keepDemo() answers false; a
    // fixture that overrides it to true works on the demo's own scorer rows and areas.
    void SetUp() override
    {
        // Has to come first: the deletes below go through the database the base fixture sets up.
        Base::SetUp();
        if (!this->keepDemo())
            this->d.transaction([&] {
                // Scorer rows go before the areas because their 对象组ID refers to an area row.
                for (const char *table : {"项目考评打分部门或岗位", "考评项目区域对象"})
                    this->d.exec(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
            });
    }

    // Inserts a row directly, past the rules under test, and returns its id. An empty range, an
    // empty object list and area 0 are stored as NULL. The stamp is 'X', so a test can tell such a
    // row from one written by the code.
    qint64 addScorer(qint64 item, const QString &group, const QString &dept, const QString &post, double weight,
                     const QString &range = QString(), qint64 area = 0, const QString &objects = QString())
    {
        return this->d.insert(QStringLiteral("INSERT INTO 项目考评打分部门或岗位 (项目ID, 组别, 考评打分部门代号, 考评打分岗位代号, 对象选择,"
                                       " 对象, 对象组ID, 权重, CzyDH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'X')"),
                        {item, group, dept, post,
                         range.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(evaluation::scorers::StoredRange(range)),
                         objects.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(objects),
                         area ? QVariant(area) : QVariant(QMetaType(QMetaType::LongLong)), weight});
    }

    // Takes the number as given, so a test can make gaps; the last argument names the key column
    // whose new value is returned.
    qint64 addArea(qint64 item, int number, const QString &objects)
    {
        return this->d.insert(QStringLiteral("INSERT INTO 考评项目区域对象 (项目ID, 对象, 流水号) VALUES (?, ?, ?)"), {item, objects, number},
                        QStringLiteral("对象ID"));
    }

    double number(const QString &sql, const db::Params &params = {}) const { return this->d.scalar(sql, params).toDouble(); }
};

using ScorerTest = WithScorers<EvaluationTest>;
