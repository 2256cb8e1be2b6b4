// The prepared contents most tests start from (TestDatabase(content)): the
// whole schema, empty, and the whole schema holding the demo company.
//
// Header-only: a test that includes it links app_schema.
#pragma once

#include "app/demo.h"
#include "app/fullschema.h"
#include "testdb.h"

namespace testsupport {

// Every table of the program, empty (app::CreateFullSchema).
inline const Prepared &FullSchema()
{
    static const Prepared p{QStringLiteral("schema"), [](const db::Db &d) { app::CreateFullSchema(d); }};
    return p;
}

// Every table, holding the demo company (app::FillDemoData).
inline const Prepared &DemoData()
{
    static const Prepared p{QStringLiteral("demo"), [](const db::Db &d) {
                                app::CreateFullSchema(d);
                                app::FillDemoData(d);
                            }};
    return p;
}

} // namespace testsupport
