// Server sessions handed on from one test to the next: opening a session on
// the PostgreSQL server starts a server process, which costs far more than
// most tests. The connection TestDatabase opens as the program's shared one
// is, when the program closes it idle, wiped (DISCARD ALL: the settings back
// to the server's, no prepared statements, temporary tables, advisory locks
// or listens left) and kept; the next such opening of the same database,
// with the same parameters, gets it back instead of a new session, and goes
// on exactly as over a new one (the driver sets its session up again, the
// program its settings; the caller has the program forget the statements it
// prepared: db::pgwire::ForgetPreparedStatements). Every other connection (a second workstation's, the
// program's own reopenings, a job's) is the client library's as it stands.
//
// It works in the client library's functions that open and close a
// connection (PQconnectdb, PQconnectStart, PQfinish), which this library puts
// in front of the client library's own for the SQL driver and for the
// program's own login (which goes on to these from its PQconnectdb and
// PQfinish).
#pragma once

namespace testsupport {

// While an instance lives, the connections the current thread opens may take
// a kept session, and are kept when closed idle.
class ReusedSessions {
public:
    ReusedSessions();
    ~ReusedSessions();
    ReusedSessions(const ReusedSessions &) = delete;
    ReusedSessions &operator=(const ReusedSessions &) = delete;
};

// Ends the kept sessions of `database` (before it is dropped or made again).
void endKeptSessions(const char *database);

} // namespace testsupport
