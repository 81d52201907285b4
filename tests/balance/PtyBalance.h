#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>

#include <functional>

namespace sd::test {

// A serial line made by socat from two linked pseudo-terminals: the station
// opens stationPort(), the test plays the balance on the other end. The
// balance answers every command it reads with `answer(command)` (nothing
// when that gives an empty text); the default answers as a quiet balance
// with 12.3456 g on the pan, serial number B000012345. Every command read
// is kept in `commands`. Replies follow the reference's field layout: the
// identifier, the status, the value right-aligned in ten characters, the
// unit.
class PtyBalance
{
public:
    PtyBalance();
    ~PtyBalance();
    PtyBalance(const PtyBalance &) = delete;
    PtyBalance &operator=(const PtyBalance &) = delete;

    // The path of the station's end; it exists while the line is up.
    QString stationPort() const { return m_dir.filePath(QStringLiteral("station")); }
    // Makes the line (socat) and opens the balance's end; false when socat
    // did not come up.
    bool plugIn();
    // Ends socat: both ends of the line are gone, as a pulled cable.
    void unplug();

    // Writes raw bytes from the balance.
    void send(const QByteArray &bytes);
    // The commands read so far that equal `command`.
    int count(const QByteArray &command) const { return int(commands.count(command)); }

    std::function<QByteArray(const QByteArray &command)> answer;
    QList<QByteArray> commands;

    static QByteArray quietAnswer(const QByteArray &command);
    // A weight reply line ("S S", "12.3456", "g" gives "S S    12.3456 g"
    // and its line end).
    static QByteArray weightReply(const QByteArray &idAndStatus, const QByteArray &value, const QByteArray &unit);
    // The answer to I4 (and to @), also what a balance sends when it powers up.
    static QByteArray identity(const QByteArray &serial = "B000012345");

private:
    void readCommands();

    QTemporaryDir m_dir;
    QProcess m_socat;
    QSerialPort m_port;
    QByteArray m_buffer;
};

} // namespace sd::test
