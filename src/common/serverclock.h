// A window's clock panels showing the server's time: the workstation's clock
// moved by the difference read from the server, shown only once it is read
// (never the workstation's own date in its place).
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

class QLabel;

namespace common {

class ServerClock : public QObject {
public:
    // `date` and `time` (either may be null) show the server's date
    // (yyyy-MM-dd) and its time in `timeFormat`, every `intervalMs`.
    ServerClock(QLabel *date, QLabel *time, const QString &timeFormat, int intervalMs, QObject *parent);
    // The same with the date and the time in the locale's `format`.
    ServerClock(QLabel *date, QLabel *time, QLocale::FormatType format, int intervalMs, QObject *parent);

    // Follows `server`, the server's time just read; an invalid one leaves
    // the panels as they are.
    void set(const QDateTime &server);
    // Reads the server's time on the program's connection and follows it;
    // a server that does not answer leaves the panels as they are (empty
    // until a first reading: the window's own reading says why). True when
    // read.
    bool read();
    // The server's time now, or an invalid one before any reading.
    QDateTime now() const;

private:
    void tick();

    QPointer<QLabel> m_date, m_time;
    QString m_timeFormat;
    std::optional<QLocale::FormatType> m_localeFormat;
    std::optional<qint64> m_offsetMs; // server minus workstation
    QTimer m_timer;
};

} // namespace common
