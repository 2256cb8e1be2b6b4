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
#include <atomic>
#include <string>
#include <arpa/inet.h>
#include <netinet/in.h>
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
    explicit FakeServer(Mode mode) : m_mode(mode)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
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
    std::atomic<int> m_taken{0}, m_open{0};
    int m_listen = -1;
    int m_port = 0;
    std::vector<int> m_clients; // the serving thread's until it is joined
    std::vector<std::thread> m_holding;
    std::thread m_thread;
};

} // namespace testsupport
