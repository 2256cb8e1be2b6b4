/*
 * Keeps one number, the server's time minus the workstation's, and adds it to the workstation's
 * clock at each tick, so the database is asked only in read(). set() stores that difference and
 * tick() turns the sum into label text. Until a difference is stored, now() is invalid and the
 * labels stay blank.
 */
#include "serverclock.h"

#include "db.h"
#include "lookups.h"
#include "platform/clock.h"

#include <QLabel>

namespace common {

ServerClock::ServerClock(QLabel *date, QLabel *time, const QString &timeFormat, int intervalMs, QObject *parent)
    : QObject(parent), m_date(date), m_time(time), m_timeFormat(timeFormat)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start(intervalMs);
    tick();
}

ServerClock::ServerClock(QLabel *date, QLabel *time, QLocale::FormatType format, int intervalMs, QObject *parent)
    : ServerClock(date, time, QString(), intervalMs, parent)
{
    // The empty time format passed above is never used: tick() prefers m_localeFormat, set here
    // before any difference exists.
    m_localeFormat = format;
    tick();
}

void ServerClock::set(const QDateTime &server)
{
    if (!server.isValid())
        return;
    // Workstation 10:00:00, server 10:00:05: stores 5000; a server behind gives a negative number.
    m_offsetMs = platform::now().msecsTo(server);
    tick();
}

bool ServerClock::read()
{
    try {
        const QDateTime server = ServerDateTime(db::main());
        set(server);
        return server.isValid();
    } catch (const std::exception &) {
        return false;
    }
}

QDateTime ServerClock::now() const { return m_offsetMs ? platform::now().addMSecs(*m_offsetMs) : QDateTime(); }

void ServerClock::tick()
{
    const QDateTime t = now();
    const QLocale locale;
    if (m_date)
        m_date->setText(!t.isValid()       ? QString()
                        : m_localeFormat ? locale.toString(t.date(), *m_localeFormat)
                                         : t.date().toString(QStringLiteral("yyyy-MM-dd")));
    if (m_time)
        m_time->setText(!t.isValid()       ? QString()
                        : m_localeFormat ? locale.toString(t.time(), *m_localeFormat)
                                         : t.time().toString(m_timeFormat));
}

} // namespace common
