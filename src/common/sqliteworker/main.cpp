// The process typed statements run in on SQLite (typedquery/sqlite.cpp): the
// program starts it and talks to it on its input.
#include "common/typedquery/parts.h"

int main()
{
    return db::typed::serveSqliteWorker();
}
