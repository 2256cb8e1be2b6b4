// A full schema with the organisation rows collection reads, and helpers that
// add objective-data items, raw-data rows and expense claims, for the
// objective-data modules and windows.
#pragma once

#include "app/fullschema.h"
#include "common/db.h"
#include "evaluation/objective/collection.h"
#include "evaluation/objective/objective_items.h"
#include "evaluation/objective/raw_queries.h"
#include "scripted_dialogs.h"
#include "prepared.h"
#include "testdb.h"

#include <QDate>
#include <gtest/gtest.h>
#include <ostream>

// Failed comparisons print the quoted text as UTF-8, which keeps Chinese names readable in the
// test log.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace objtest {

using namespace evaluation::objective;

// The provided query with that title.
inline const RawQuery &Provided(const QString &title)
{
    // The title must match exactly. The reference returned points into the provided list, so it is
    // good for as long as that list is.
    for (const RawQuery &q : ProvidedRawQueries())
        if (q.title == title)
            return q;
    // A mistyped title ends the test at the lookup, instead of letting it go on with an empty
    // query.
    throw std::logic_error("no provided query of that title");
}

// Builds a raw-data row whose select, where and group parts come from a provided query, while the
// caller names the code, name and value fields. The tests thus run the provided query text and not
// a copy of it.
inline RawDataRow RawFrom(const QString &title, const QString &code, const QString &name, const QString &value,
                          const QString &defaultValue = QStringLiteral("0"), const QString &format = QStringLiteral("YYYY-MM-DD"))
{
    const RawQuery &q = Provided(title);
    RawDataRow r;
    r.name = title;
    r.select = q.select;
    r.where = q.where;
    r.group = q.group;
    r.codeField = code;
    r.nameField = name;
    r.valueField = value;
    r.defaultValue = defaultValue;
    r.paramFormat = format;
    return r;
}

// Starts from the full schema without demo rows, so the departments added in SetUp are the ones a
// collection finds. Tests add claims and posts, save items, and turn a saved item into the form
// the collection takes with collectable().
class ObjectiveTest : public ::testing::Test {
protected:
    testsupport::TestDatabase tdb{testsupport::FullSchema()};
    db::Db d = db::main();
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        d.transaction([&] {
            for (const auto &[code, name] : QList<std::pair<const char *, const char *>>{
                     {"1001", "总经理办公室"}, {"100801", "翠湖苑服务中心"}, {"100802", "金桂园服务中心"}, {"100803", "丽景湾服务中心"}})
                d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES (?, ?)"),
                       {QString::fromUtf8(code), QString::fromUtf8(name)});
            // One department ended on 30 June 2021, which lets a test tell periods before and
            // after a department's end apart.
            d.exec(QStringLiteral("INSERT INTO 职能部门new (职能部门编号, 职能部门名称, 终止日期) VALUES ('1006', '市场拓展部', ?)"),
                   {QDate(2021, 6, 30)});
        });
    }

    void addClaim(const QString &dept, const QDate &date, double amount, bool voided = false)
    {
        // The amount goes through Money, so it is stored as a money value and not as a raw double.
        // A voided claim gets its own claim date as 作废日期, and any other gets a NULL date.
        d.exec(QStringLiteral("INSERT INTO 报销单表 (部门代号, 报销日期, 金额, 作废日期) VALUES (?, ?, ?, ?)"),
               {dept, date.startOfDay(), QVariant::fromValue(Money::fromDouble(amount)),
                voided ? QVariant(date) : QVariant(QMetaType::fromType<QDate>())});
    }
    void addPost(const QString &post, const QString &dept, const QVariant &holder)
    {
        // The name is the code with 岗 added, so PX becomes PX岗. The holder is a QVariant so that a
        // post can be left vacant with a null.
        d.exec(QStringLiteral("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号, 起始日期) VALUES (?, ?, ?, ?, ?)"),
               {post, post + QStringLiteral("岗"), dept, holder, QDate(2020, 1, 1).startOfDay()});
    }

    ObjectiveItem saveItem(const QString &name, const QString &formula = QString(), bool shared = false,
                           const QString &format = QStringLiteral("0.00"), const QString &defaultValue = QStringLiteral("0"))
    {
        // The number isn't set here. Use the item returned by InsertItem for later steps, not a
        // hand-made one.
        ObjectiveItem i;
        i.name = name;
        i.category = QStringLiteral("部门");
        i.formula = formula;
        i.defaultValue = defaultValue;
        i.format = format;
        i.department = QStringLiteral("1001 总经理办公室");
        i.shared = shared;
        return InsertItem(d, i);
    }

    CollectableItem collectable(const ObjectiveItem &i)
    {
        // The values are matched by position. Format comes before default value, and as both are
        // texts, swapping them would still compile.
        return {i.number, i.name, i.formula, i.format, i.defaultValue, i.category, i.shared};
    }
};

} // namespace objtest
