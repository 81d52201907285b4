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
//   I4  at every connection: the serial number; its reply makes the
//       station connected. The balance is not reset, so a tare made on
//       its own keys stays.
//   SI  polled while nothing else waits: the live reading. A weight is
//       taken from the first stable live reading in grams, so the line is
//       never held by a balance that does not settle.
//   T, Z  tare and zero
// An I4 reply nobody asked for (a balance sends it when it powers up), or
// another serial number after the balance was lost, means the balance
// restarted: its tare is gone. A reply to SI not in time, or a port that
// fails, counts as the balance lost: the port is closed and opened again
// every few seconds, quietly, until a balance answers. Tare and zero wait
// for a steady pan; one not answered in time is said, and a late answer
// still counts. Reply lines longer than MaxLineLength are dropped whole
// (up to their line end) with one error.
class SicsBalance : public Balance
{
    Q_OBJECT

public:
    static constexpr int MaxLineLength = 256;

    struct Timings
    {
        int pollMs = 250;        // pause between two live readings
        int replyMs = 2000;      // the longest wait for a reply to I4 or SI
        int settleReplyMs = 15000; // T and Z: they wait for a steady pan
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
    // What a reply to SI ('S'), T or Z means, in words: errors, not
    // executable, out of range.
    static QString meaning(char command, const SicsReply &reply);
    // The serial number the balance gave at its connection.
    QString serialNumber() const { return m_serial; }

private:
    enum class Command { Identify, Live, Tare, Zero };

    void tryOpen();
    void lose();
    void enqueue(Command command);
    void sendNext();
    void schedulePoll();
    void readPort();
    void handleLine(const QByteArray &line);
    // Whether `reply` answers `command`.
    static bool answers(Command command, const SicsReply &reply);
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
    QString m_serial;
    // A tare or zero given up on: its late reply still counts.
    std::optional<Command> m_late;
};

} // namespace sd
