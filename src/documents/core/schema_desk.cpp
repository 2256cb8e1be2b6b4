#include "schema.h"

#include "common/db.h"
#include "common/schema.h"

namespace documents {

void CreateDeskTables(const db::Db &db)
{
    // Urgency levels of documents, listed by 序 (the drafting window offers
    // them by name; 紧急程度 of a document stores the name).
    common::createTables(db, {
        QStringLiteral("CREATE TABLE XZ紧急程度 ("
                       " ID {ID},"
                       " 紧急程度 VARCHAR(50),"
                       " 时限 {FLOAT},"
                       " 岗位 VARCHAR(100),"
                       " 岗位编号 VARCHAR(20),"
                       " 序 INTEGER)"),
    });
}

void FillDeskDemo(const db::Db &db)
{
    const char *const levels[][2] = {{"普通", "0"}, {"急", "3"}, {"特急", "1"}, {"特提", "0.5"}};
    int order = 1;
    for (const auto &l : levels)
        db.exec(QStringLiteral("INSERT INTO XZ紧急程度 (紧急程度, 时限, 序) VALUES (?, ?, ?)"),
                {QString::fromUtf8(l[0]), QString::fromLatin1(l[1]).toDouble(), order++});
}

} // namespace documents
