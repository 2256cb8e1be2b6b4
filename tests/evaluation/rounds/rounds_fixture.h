// The demo database without evaluation schemes or round rows, and helpers
// that add sheets, sheet items, scoring rows and collected objective values,
// for the round modules.
#pragma once

#include "evaluation_fixture.h"

class RoundsTest : public EvaluationTest {
protected:
    void SetUp() override
    {
        EvaluationTest::SetUp();
        d.transaction([&] {
            // A placeholder cannot stand for a table name, so the fixed names are put into the
            // statement text. Tests start with these tables empty and can count rows without
            // allowing for demo data.
            for (const char *table : {"考评表索引", "考评表", "考评打分表", "考评意见", "项目考评打分部门或岗位",
                                      "考评项目区域对象", "KG客观数据记录", "KG客观数据明细"})
                d.exec(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
        });
    }

    // The code serves as both number and name of the evaluee, and the period is fixed to the first
    // quarter of 2025. Serial 7 gives the sheet number T-00000007; the default 0 repeats the same
    // number, so a test that needs distinct ones passes its own serials.
    qint64 addSheet(qint64 scheme, const QString &evaluee, const QString &round = QStringLiteral("第一轮"),
                    int serial = 0)
    {
        return d.insert(QStringLiteral("INSERT INTO 考评表索引 (标识ID, 体系编号, 考评表编号, 考评类型, 考评对象编号, 考评对象,"
                                       " 考评表名称, 考评起始日期, 考评终止日期, 流水号) VALUES (?, 'T', ?, '针对部门考核', ?, ?, ?, ?, ?, ?)"),
                        {scheme, QStringLiteral("T-%1").arg(serial, 8, 10, QLatin1Char('0')), evaluee, evaluee, round,
                         QDate(2025, 1, 1), QDate(2025, 3, 31), serial},
                        QStringLiteral("考评表ID"));
    }

    // The weight is fixed at 10 and the name is made from the number, so 01 becomes 项目01.
    qint64 addSheetItem(qint64 sheet, const QString &number, const QString &kind = evaluation::SubjectiveData,
                        const QString &dataName = QStringLiteral("无"))
    {
        return d.insert(QStringLiteral("INSERT INTO 考评表 (考评表索引ID, 项目编号, 项目名称, 数据类型, 数据名称代号, 权重)"
                                       " VALUES (?, ?, ?, ?, ?, 10)"),
                        {sheet, number, QStringLiteral("项目") + number, kind, dataName});
    }

    // A scoring row; a null score stays NULL.
    qint64 addScoringRow(qint64 sheetItem, qint64 sheet, const QString &post, const QString &group,
                         const QVariant &score, double weight, double groupWeight, double regionWeight,
                         bool counted = true, const QString &range = QString())
    {
        // An empty range is stored as NULL, not as empty text. Both nulls are bound with a type,
        // because an invalid QVariant carries none. counted goes into 已打分, and false makes a row
        // that RecomputeItemScore has to leave out.
        return d.insert(QStringLiteral("INSERT INTO 考评打分表 (考评表ID, 考评索引ID, 岗位编号, 组别, 对象选择, 分值, 权重,"
                                       " 组别权重, 区域权重, 已打分) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {sheetItem, sheet, post, group, range.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(range),
                         score.isValid() ? score : QVariant(QMetaType(QMetaType::Double)), weight, groupWeight,
                         regionWeight, counted ? 1 : 0},
                        QStringLiteral("打分表ID"));
    }

    // One collection run of objective-data item `k` over a period, with its
    // rows (object code, value; a null value stays NULL).
    qint64 addCollection(const QString &k, const QDate &first, const QDate &last,
                         const QList<QPair<QString, QVariant>> &rows)
    {
        // The counter is static and so runs on across the tests of one process; the first number
        // is KG-00000001 and none repeats. This matters because the detail rows hang on the
        // number, not on the returned id.
        static int serial = 0;
        const QString number = QStringLiteral("KG-%1").arg(++serial, 8, 10, QLatin1Char('0'));
        const qint64 id = d.insert(QStringLiteral("INSERT INTO KG客观数据记录 (客观数据记录编号, K编号, 考评开始日期, 考评结束日期)"
                                                  " VALUES (?, ?, ?, ?)"),
                                   {number, k, first, last});
        // Rows are inserted in list order; tests rely on that where the first matching value of a
        // run wins.
        for (const auto &[code, value] : rows)
            d.exec(QStringLiteral("INSERT INTO KG客观数据明细 (客观数据记录编号, 对象编号, 对象名称, 客观数据) VALUES (?, ?, ?, ?)"),
                   {number, code, QStringLiteral("名称") + code,
                    value.isValid() ? value : QVariant(QMetaType(QMetaType::QString))});
        return id;
    }

    // A department with a post (head post when `head`) and its holder.
    void addDeptPost(const QString &dept, const QString &post, const QString &holder, bool head,
                     const QString &category = QStringLiteral("管理人员"))
    {
        // Department and employee are added only if absent, so several posts can share them. An
        // employee who already exists keeps the old category, and the argument is then ignored.
        // The post is inserted on each call and needs a new code.
        if (count(QStringLiteral("SELECT COUNT(*) FROM 职能部门new WHERE 职能部门编号 = ?"), {dept}) == 0)
            d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES (?, ?)"),
                   {dept, QStringLiteral("部门") + dept});
        if (!holder.isEmpty() && count(QStringLiteral("SELECT COUNT(*) FROM 员工档案 WHERE 工号 = ?"), {holder}) == 0)
            d.exec(QStringLiteral("INSERT INTO 员工档案 (工号, 姓名, 帐号密码, 员工类别) VALUES (?, ?, '123456', ?)"),
                   {holder, QStringLiteral("员工") + holder, category});
        // An empty holder leaves 工号 NULL, which makes a vacant post.
        d.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 部门主管) VALUES (?, ?, ?, ?, ?)"),
               {post, QStringLiteral("岗位") + post, dept, holder.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(holder),
                head ? 1 : 0});
    }

    // The name is a QVariant so that a test can store NULL by passing an invalid one.
    qint64 addEvaluee(qint64 scheme, const QString &code, const QVariant &name)
    {
        return d.insert(QStringLiteral("INSERT INTO 考评对象设置 (体系ID, 对象编号, 对象名称) VALUES (?, ?, ?)"),
                        {scheme, code, name.isValid() ? name : QVariant(QMetaType(QMetaType::QString))});
    }

    // A scorer row of an item (range and area only where given).
    qint64 addScorer(qint64 item, const QString &group, const QString &dept, const QString &post, double weight,
                     const QString &range = QString(), const QString &area = QString())
    {
        auto orNull = [](const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); };
        return d.insert(QStringLiteral("INSERT INTO 项目考评打分部门或岗位 (项目ID, 组别, 考评打分部门代号, 考评打分岗位代号, 对象选择, 对象, 权重)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {item, group, dept, post, orNull(range), orNull(area), weight});
    }

    // Overwrites the group settings of an existing item at once: flags left at their defaults are
    // reset to 0 and an empty composition to NULL, whatever stood there before. The bound values
    // must keep the order of the columns in the statement.
    void setGroups(qint64 item, double upper, double lower, double independent, double peer, double self,
                   const QString &upperComposition, const QString &lowerComposition, bool hasPeer = false,
                   bool hasSelf = false, bool ownDeptPeer = false)
    {
        auto orNull = [](const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); };
        d.exec(QStringLiteral("UPDATE 考评项目 SET 上评 = ?, 下评 = ?, 独评 = ?, 互评 = ?, 自评 = ?, 上评权重组成 = ?, 下评权重组成 = ?,"
                              " 有互评 = ?, 有自评 = ?, 本部门互评 = ? WHERE 项目ID = ?"),
               {upper, lower, independent, peer, self, orNull(upperComposition), orNull(lowerComposition), hasPeer ? 1 : 0,
                hasSelf ? 1 : 0, ownDeptPeer ? 1 : 0, item});
    }

    // Reads the stored value, not what a recompute returned, and as a QVariant so that the caller
    // can tell NULL from 0.
    QVariant itemScore(qint64 sheetItem) const
    {
        return d.scalar(QStringLiteral("SELECT 分值 FROM 考评表 WHERE ID = ?"), {sheetItem});
    }
};
