#pragma once

#include "Balance.h"

#include <QByteArray>
#include <QList>
#include <QSerialPort>

#include <optional>

namespace sd {

struct SicsReply;

// A balance that speaks MT-SICS level 0/1 over a serial line (8N1, no flow
// control). One command is on the line at a time; every command ends in
// CR LF and waits for its reply:
//   @   at every connection: cancels what the balance was doing and tells
//       that a balance answers (its reply I4 A makes the station connected)
//   SI  polled while nothing else waits: the live reading
//   S   taking a weight: the balance answers once the weight is stable
//   T, Z  tare and zero
// A command without a reply in time, or a port that fails, counts as the
// balance lost: the port is closed and opened again every few seconds,
// quietly, until a balance answers. Reply lines longer than MaxLineLength
// are dropped whole (up to their line end) with one error.
class SicsBalance : public Balance
{
    Q_OBJECT

public:
    static constexpr int MaxLineLength = 256;

    struct Timings
    {
        int pollMs = 250;        // pause between two live readings
        int replyMs = 2000;      // the longest wait for a reply to @ or SI
        int settleReplyMs = 15000; // T, Z and the grace after a take: they wait for a steady pan
        int retryMs = 3000;      // between two attempts to open the port
    };

    SicsBalance(const QString &portName, int baud, QObject *parent = nullptr);
    ~SicsBalance() override;

    void setTimings(const Timings &timings) { m_timings = timings; }

    QString backendName() const override { return QStringLiteral("sics"); }
    void start() override;
    void tare() override;
    void zero() override;

    // Lines that were not a reply to the command on the line (stray,
    // unreadable or too long): they change nothing.
    int ignoredLines() const { return m_ignoredLines; }

protected:
    void startTake() override;

private:
    enum class Command { Reset, Live, Stable, Tare, Zero };

    void tryOpen();
    void lose();
    void enqueue(Command command);
    void sendNext();
    void schedulePoll();
    void readPort();
    void handleLine(const QByteArray &line);
    // Whether `reply` answers the command on the line.
    bool answers(const SicsReply &reply) const;
    void handleReply(Command command, const SicsReply &reply);
    void replyTimedOut();
    void portFailed(QSerialPort::SerialPortError error);

    QString m_portName;
    int m_baud;
    Timings m_timings;
    QSerialPort m_port;
    bool m_open = false;
    QByteArray m_buffer;
    bool m_skippingLongLine = false;
    QList<Command> m_queue;
    std::optional<Command> m_onLine;
    QTimer m_replyTimer;
    QTimer m_pollTimer;
    QTimer m_retryTimer;
    int m_ignoredLines = 0;
};

} // namespace sd
