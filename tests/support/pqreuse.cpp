#include "pqreuse.h"

#include <libpq-fe.h>

#include <dlfcn.h>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#define TAVRIN_PQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The client library's own functions, from the copy the SQL driver loaded.
struct Real {
    decltype(&::PQconnectdb) connectdb = nullptr;
    decltype(&::PQconnectStart) connectStart = nullptr;
    decltype(&::PQfinish) finish = nullptr;
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQtransactionStatus) transactionStatus = nullptr;
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQdb) db = nullptr;
};

const Real &real()
{
    static const Real r = [] {
        void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            lib = dlopen("libpq.so.5", RTLD_NOW);
        if (!lib)
            throw std::runtime_error("the PostgreSQL client library is not loaded");
        Real f;
        const auto get = [&](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn)
                throw std::runtime_error(std::string("the PostgreSQL client library has no ") + name);
        };
        get(f.connectdb, "PQconnectdb");
        get(f.connectStart, "PQconnectStart");
        get(f.finish, "PQfinish");
        get(f.status, "PQstatus");
        get(f.transactionStatus, "PQtransactionStatus");
        get(f.exec, "PQexec");
        get(f.resultStatus, "PQresultStatus");
        get(f.clear, "PQclear");
        get(f.db, "PQdb");
        return f;
    }();
    return r;
}

struct Pool {
    std::mutex lock;
    // Sessions kept, with the parameters they were opened with.
    std::vector<std::pair<std::string, PGconn *>> kept;
    // Open connections to keep when closed, with their parameters.
    std::vector<std::pair<std::string, PGconn *>> keepable;
};

Pool &pool()
{
    static Pool *p = new Pool; // outlives every connection closed at exit
    return *p;
}

thread_local int reusing = 0;

bool runs(PGconn *c, const char *sql, ExecStatusType expected)
{
    const Real &f = real();
    PGresult *r = f.exec(c, sql);
    const bool ok = r && f.resultStatus(r) == expected;
    if (r)
        f.clear(r);
    return ok;
}


// A kept session opened with `key`, or nullptr; it is then keepable again.
PGconn *keptSession(const std::string &key)
{
    const Real &f = real();
    Pool &p = pool();
    for (;;) {
        PGconn *c = nullptr;
        {
            std::lock_guard g(p.lock);
            for (auto it = p.kept.begin(); it != p.kept.end(); ++it) {
                if (it->first == key) {
                    c = it->second;
                    p.kept.erase(it);
                    break;
                }
            }
        }
        if (!c)
            return nullptr;
        // A kept session the server has ended since (its database dropped)
        // is closed, and the next one tried.
        if (f.status(c) == CONNECTION_OK && runs(c, "", PGRES_EMPTY_QUERY)) {
            std::lock_guard g(p.lock);
            p.keepable.emplace_back(key, c);
            return c;
        }
        f.finish(c);
    }
}

void keepable(const std::string &key, PGconn *c)
{
    Pool &p = pool();
    std::lock_guard g(p.lock);
    p.keepable.emplace_back(key, c);
}

} // namespace

TAVRIN_PQ_EXPORT PGconn *PQconnectdb(const char *conninfo)
{
    const Real &f = real();
    if (reusing == 0 || !conninfo)
        return f.connectdb(conninfo);
    const std::string key(conninfo);
    if (PGconn *c = keptSession(key))
        return c;
    PGconn *c = f.connectdb(conninfo);
    if (c && f.status(c) == CONNECTION_OK)
        keepable(key, c);
    return c;
}

// The same for a connection made step by step (the program makes its own
// login so): a kept session is one whose every step is done.
TAVRIN_PQ_EXPORT PGconn *PQconnectStart(const char *conninfo)
{
    const Real &f = real();
    if (reusing == 0 || !conninfo)
        return f.connectStart(conninfo);
    const std::string key(conninfo);
    if (PGconn *c = keptSession(key))
        return c;
    PGconn *c = f.connectStart(conninfo);
    // Kept at its close only where it was made whole and is idle.
    if (c && f.status(c) != CONNECTION_BAD)
        keepable(key, c);
    return c;
}

TAVRIN_PQ_EXPORT void PQfinish(PGconn *conn)
{
    const Real &f = real();
    if (!conn)
        return;
    Pool &p = pool();
    std::string key;
    {
        std::lock_guard g(p.lock);
        for (auto it = p.keepable.begin(); it != p.keepable.end(); ++it) {
            if (it->second == conn) {
                key = std::move(it->first);
                p.keepable.erase(it);
                break;
            }
        }
    }
    // Kept only idle (no transaction open or failed) and wiped whole.
    if (!key.empty() && f.status(conn) == CONNECTION_OK && f.transactionStatus(conn) == PQTRANS_IDLE
        && runs(conn, "DISCARD ALL", PGRES_COMMAND_OK)) {
        std::lock_guard g(p.lock);
        p.kept.emplace_back(std::move(key), conn);
        return;
    }
    f.finish(conn);
}

namespace testsupport {

ReusedSessions::ReusedSessions() { ++reusing; }
ReusedSessions::~ReusedSessions() { --reusing; }

void endKeptSessions(const char *database)
{
    Pool &p = pool();
    std::vector<PGconn *> ending;
    {
        std::lock_guard g(p.lock);
        if (p.kept.empty())
            return;
        for (auto it = p.kept.begin(); it != p.kept.end();) {
            const char *name = real().db(it->second);
            if (name && std::strcmp(name, database) == 0) {
                ending.push_back(it->second);
                it = p.kept.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (PGconn *c : ending)
        real().finish(c);
}

} // namespace testsupport
