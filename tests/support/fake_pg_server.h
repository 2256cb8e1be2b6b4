// A PostgreSQL server stand-in on 127.0.0.1, for the answers a real server
// gives only at moments a test cannot hold: it takes every connection and
// either never answers it, asks its user for a password (as a server set up
// for passwords does), refuses the login as a server that is starting,
// stopping or in recovery does (cannot_connect_now), or takes the login and
// then answers nothing more (as a pooler whose pool is full, or a network
// cut after the login), an encryption request refused first.
#pragma once

#include <QString>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// Reads `n` bytes of the socket `c` into `into`; false where it closed or
// failed first.
inline bool RecvAll(int c, char *into, size_t n)
{
    while (n > 0) {
        const ssize_t got = ::recv(c, into, n, 0);
        if (got <= 0)
            return false;
        into += got;
        n -= size_t(got);
    }
    return true;
}

class FakeServer {
public:
    // TakesLoginThenHolds answers nothing after the login;
    // AnswersTheDriverThenHolds answers the SQL driver's own statements after
    // it (sent as plain text, the simple protocol) and nothing from the first
    // statement sent with values apart from it (the session's set-up).
    enum Mode { Silent, AsksPassword, NotAcceptingNow, TakesLoginThenHolds, AnswersTheDriverThenHolds };
    // On 127.0.0.1 at a port of the system's choosing, or at `host` (an
    // address of the loopback, 127.0.0.2 …) and `port` (port() is 0 where
    // that is taken).
    explicit FakeServer(Mode mode, std::string host = "127.0.0.1", int port = 0) : m_mode(mode), m_host(std::move(host))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int again = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &again, sizeof again);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, m_host.c_str(), &a.sin_addr);
        a.sin_port = htons(quint16(port));
        socklen_t size = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), size) == 0 && ::listen(m_listen, 8) == 0
            && ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &size) == 0)
            m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;
    ~FakeServer()
    {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
        for (int c : m_clients)
            ::shutdown(c, SHUT_RDWR);
        for (std::thread &t : m_holding)
            t.join();
        for (int c : m_clients)
            ::close(c);
    }
    QString address() const { return QStringLiteral("%1:%2").arg(QString::fromStdString(m_host)).arg(m_port); }
    int port() const { return m_port; }

    // The logins taken so far (the modes that take them), and those of them
    // whose client has not closed its end yet.
    int loginsTaken() const { return m_taken; }
    int takenStillOpen() const { return m_open; }

private:
    void serve()
    {
        for (;;) {
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            m_clients.push_back(c);
            if (m_mode == TakesLoginThenHolds || m_mode == AnswersTheDriverThenHolds)
                m_holding.emplace_back([this, c] { answer(c); });
            else if (m_mode != Silent)
                answer(c);
        }
    }
    void answer(int c)
    {
        for (;;) {
            char head[8];
            if (!RecvAll(c, head, sizeof head))
                return;
            const quint32 length = qFromBigEndian<quint32>(head), code = qFromBigEndian<quint32>(head + 4);
            std::vector<char> rest(length > 8 ? length - 8 : 0);
            if (!rest.empty() && !RecvAll(c, rest.data(), rest.size()))
                return;
            if (code == 80877103 || code == 80877104) { // SSL or GSS encryption: refused
                ::send(c, "N", 1, MSG_NOSIGNAL);
                continue;
            }
            if (code == 80877102) // a cancel: the connection closed, as a server does
                return;
            if (m_mode == TakesLoginThenHolds || m_mode == AnswersTheDriverThenHolds) {
                std::string taken = message('R', std::string(4, '\0')); // authenticated
                for (const auto &[name, value] : {std::pair{"server_version", "15.0"}, std::pair{"server_encoding", "UTF8"},
                                                  std::pair{"client_encoding", "UTF8"}, std::pair{"DateStyle", "ISO, MDY"},
                                                  std::pair{"integer_datetimes", "on"}, std::pair{"standard_conforming_strings", "on"}})
                    taken += message('S', std::string(name) + '\0' + value + '\0');
                taken += message('K', std::string(8, '\1')); // the session's process and cancel key
                taken += message('Z', "I");
                ++m_taken;
                ++m_open;
                ::send(c, taken.data(), taken.size(), MSG_NOSIGNAL);
                afterLogin(c);
                --m_open;
                return;
            }
            if (m_mode == AsksPassword) {
                const char ask[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3}; // a clear-text password, please
                ::send(c, ask, sizeof ask, MSG_NOSIGNAL);
                return;
            }
            // An ErrorResponse as a server shutting down sends it, then the
            // connection closed.
            const std::string refusal = message('E', std::string("SFATAL") + '\0' + "VFATAL" + '\0' + "C57P03" + '\0'
                                                             + "Mthe database system is shutting down" + '\0' + '\0');
            ::send(c, refusal.data(), refusal.size(), MSG_NOSIGNAL);
            ::shutdown(c, SHUT_WR);
            return;
        }
    }
    // Reads the client's messages until it closes its end: a statement as
    // plain text answered (AnswersTheDriverThenHolds) until one comes any
    // other way; after that, nothing.
    void afterLogin(int c) const
    {
        bool answering = m_mode == AnswersTheDriverThenHolds;
        for (;;) {
            char head[5];
            if (!RecvAll(c, head, sizeof head))
                return;
            const quint32 length = qFromBigEndian<quint32>(head + 1);
            std::string body(length > 4 ? length - 4 : 0, '\0');
            if (!body.empty() && !RecvAll(c, body.data(), body.size()))
                return;
            answering = answering && head[0] == 'Q';
            if (!answering)
                continue;
            // A row of one text column for a query, the command's tag
            // otherwise; then ready for the next.
            std::string reply;
            if (body.rfind("SELECT", 0) == 0) {
                std::string column = std::string("x") + '\0';
                column += std::string(4, '\0') + std::string(2, '\0'); // no table, no column of one
                column += std::string("\0\0\0\x19", 4) + std::string("\xff\xff", 2) + std::string("\xff\xff\xff\xff", 4)
                          + std::string(2, '\0'); // text, of any length, as text
                reply += message('T', std::string("\0\1", 2) + column);
                const std::string value = "PostgreSQL 15.0";
                std::string row("\0\1", 2);
                row += std::string(4, '\0');
                qToBigEndian<quint32>(quint32(value.size()), row.data() + 2);
                reply += message('D', row + value);
                reply += message('C', std::string("SELECT 1") + '\0');
            } else {
                reply += message('C', std::string("SET") + '\0');
            }
            reply += message('Z', "I");
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }

    // A message of the server's: its type, its length, its body.
    static std::string message(char type, const std::string &body)
    {
        std::string m(5, '\0');
        m[0] = type;
        qToBigEndian<quint32>(quint32(4 + body.size()), m.data() + 1);
        return m + body;
    }

    Mode m_mode;
    const std::string m_host;
    std::atomic<int> m_taken{0}, m_open{0};
    int m_listen = -1;
    int m_port = 0;
    std::vector<int> m_clients; // the serving thread's until it is joined
    std::vector<std::thread> m_holding;
    std::thread m_thread;
};

// What HoldingProxy does with a connection that comes once it holds an
// answer: passes it on (Pass), closes it at once, as a server out of reach
// (Refuse), or takes it and never answers it (Hold: every new login held
// too, a cancel request as well).
enum class AfterHold { Pass, Refuse, Hold };

// How HoldingProxy carries a connection: it reads what each client sends at
// most `bytesPerSecond` (0: as it comes; a link slower than the program's
// patience), and nothing more once `readNothingAfter` bytes of a
// connection's client were read (-1: never; a link that stops taking
// bytes); a statement with the marker has its answer held (`holdsAnswer`),
// or is only counted.
struct ProxyWays {
    qint64 bytesPerSecond = 0;
    qint64 readNothingAfter = -1;
    bool holdsAnswer = true;
};

// A stand-in before a real server (on 127.0.0.1 at `upstreamPort`), as a
// pooler or proxy that stalls mid-session does: it passes every connection
// on both ways until the client sends a statement (simple or extended
// protocol) whose text holds `marker`; it passes that statement on and from
// then on holds everything the server answers on that connection (a COMMIT
// waiting for a standby that is gone answers nothing either). The server's
// side is closed once the client closes its own, so that the server ends
// the session as it does for a client gone. A connection that comes after
// the hold is dealt with as `afterHold` says (until takeLoginsAgain()).
// What the clients send is read as `ways` says.
class HoldingProxy {
public:
    HoldingProxy(int upstreamPort, std::string marker, AfterHold afterHold = AfterHold::Pass, ProxyWays ways = {})
        : m_upstream(upstreamPort), m_marker(std::move(marker)), m_after(afterHold), m_reading(ways)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_reading.bytesPerSecond > 0 || m_reading.readNothingAfter >= 0) {
            // A small window, so the client meets the reading's pace at
            // once (taken by every connection accepted).
            const int window = 64 * 1024;
            ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), size) == 0 && ::listen(m_listen, 16) == 0
            && ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &size) == 0)
            m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    HoldingProxy(const HoldingProxy &) = delete;
    HoldingProxy &operator=(const HoldingProxy &) = delete;
    ~HoldingProxy()
    {
        m_stopping = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
        std::vector<std::thread> passing;
        {
            const std::lock_guard hold(m_lock);
            passing.swap(m_passing);
            for (const int c : m_unanswered)
                ::close(c);
        }
        for (std::thread &t : passing)
            t.join();
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    int port() const { return m_port; }

    // The connections taken (passed on or refused), the statements with the
    // marker the client sent, and whether an answer is being held.
    int connections() const { return m_connections; }
    int marked() const { return m_marked; }
    bool holding() const { return m_holding > 0; }
    // Connections whose answer is held and whose client has not closed its
    // end yet.
    int heldStillOpen() const { return m_holding; }
    // Connections taken after the hold and never answered (AfterHold::Hold).
    int unanswered() const { return m_unansweredCount; }
    // The bytes read of the clients so far, over every connection.
    qint64 readOfClients() const { return m_readOfClients; }
    // From now on a new connection is passed on again.
    void takeLoginsAgain() { m_passAgain = true; }

private:
    void serve()
    {
        for (;;) {
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            ++m_connections;
            const std::lock_guard hold(m_lock);
            if (m_marked > 0 && !m_passAgain && m_after == AfterHold::Refuse) {
                ::close(c);
                continue;
            }
            if (m_marked > 0 && !m_passAgain && m_after == AfterHold::Hold) {
                m_unanswered.push_back(c);
                ++m_unansweredCount;
                continue;
            }
            m_passing.emplace_back([this, c] { pass(c); });
        }
    }
    // Connects to the server; -1 where it cannot.
    int upstream() const
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(m_upstream));
        if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }
    static bool sendAll(int to, const char *data, size_t n)
    {
        while (n > 0) {
            const ssize_t sent = ::send(to, data, n, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            n -= size_t(sent);
        }
        return true;
    }
    // Whether the client's message `type` with `body` is a statement whose
    // text holds the marker.
    bool isMarked(char type, const std::string &body) const
    {
        std::string text;
        if (type == 'Q')
            text = body.substr(0, body.find('\0'));
        else if (type == 'P') {
            const size_t name = body.find('\0');
            if (name != std::string::npos)
                text = body.substr(name + 1, body.find('\0', name + 1) - name - 1);
        }
        return !text.empty() && text.find(m_marker) != std::string::npos;
    }
    void pass(int client)
    {
        const int server = upstream();
        if (server < 0) {
            ::close(client);
            return;
        }
        bool held = false, started = false, serverOpen = true;
        std::string fromClient; // bytes of the client's not yet whole message
        char buffer[65536];
        const auto begun = std::chrono::steady_clock::now();
        qint64 read = 0; // of the client
        for (;;) {
            // What the reading's pace lets be read of the client now.
            qint64 room = qint64(sizeof buffer);
            if (m_reading.readNothingAfter >= 0 && read >= m_reading.readNothingAfter)
                room = 0;
            else if (m_reading.bytesPerSecond > 0) {
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
                room = std::min(room, qint64(sizeof buffer) + qint64(seconds * double(m_reading.bytesPerSecond)) - read);
            }
            pollfd p[2] = {{room > 0 ? client : -1, POLLIN, 0}, {serverOpen ? server : -1, POLLIN, 0}};
            if (::poll(p, 2, room > 0 || m_reading.readNothingAfter >= 0 ? 200 : 10) < 0 || m_stopping)
                break;
            if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
                // Held: what the server says goes nowhere, and a server that
                // ends the session is not passed on either.
                if (n <= 0 && !held)
                    break;
                if (n <= 0)
                    serverOpen = false;
                else if (!held && !sendAll(client, buffer, size_t(n)))
                    break;
            }
            if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(client, buffer, size_t(room), 0);
                if (n <= 0)
                    break;
                read += n;
                m_readOfClients += n;
                fromClient.append(buffer, size_t(n));
                // Whole messages go on as they come; the first ones (the
                // encryption requests, the start-up) have no type.
                for (;;) {
                    const size_t head = started ? 5 : 4;
                    if (fromClient.size() < head)
                        break;
                    const quint32 length = qFromBigEndian<quint32>(fromClient.data() + (started ? 1 : 0));
                    const size_t whole = (started ? 1 : 0) + length;
                    if (fromClient.size() < whole)
                        break;
                    if (started && !held && isMarked(fromClient[0], fromClient.substr(5, whole - 5))) {
                        ++m_marked;
                        if (m_reading.holdsAnswer) {
                            held = true;
                            ++m_holding;
                        }
                    } else if (!started && length >= 8) {
                        const quint32 code = qFromBigEndian<quint32>(fromClient.data() + 4);
                        started = code != 80877103 && code != 80877104; // not SSL or GSS encryption
                    }
                    if (serverOpen && !sendAll(server, fromClient.data(), whole))
                        serverOpen = false;
                    fromClient.erase(0, whole);
                }
            }
            if (!serverOpen && !held)
                break;
        }
        ::close(server);
        ::close(client);
        if (held)
            --m_holding;
    }

    const int m_upstream;
    const std::string m_marker;
    const AfterHold m_after;
    const ProxyWays m_reading;
    std::atomic<bool> m_passAgain{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0}, m_marked{0}, m_holding{0}, m_unansweredCount{0};
    std::atomic<qint64> m_readOfClients{0};
    int m_listen = -1;
    int m_port = 0;
    std::mutex m_lock;
    std::vector<std::thread> m_passing;
    std::vector<int> m_unanswered; // connections taken after the hold, never answered
    std::thread m_thread;
};

} // namespace testsupport
