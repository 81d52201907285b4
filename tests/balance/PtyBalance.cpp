/*
 * Simulates the balance end of a serial line. plugIn starts socat to link two pseudo-terminals
 * inside the temporary directory, then opens one end as a QSerialPort. Each readyRead adds the
 * incoming bytes to a buffer, splits out the CRLF-terminated commands, records them and writes
 * back whatever the answer function returns. quietAnswer is the default answer and is built from
 * identity and weightReply. unplug closes the port and stops socat, and the destructor calls it.
 */
#include "PtyBalance.h"

#include <QFileInfo>
#include <QTest>

namespace sd::test {

PtyBalance::PtyBalance()
    : answer(&PtyBalance::quietAnswer)
{
    // Connected once here, so every later plugIn reuses this port object and its handler.
    QObject::connect(&m_port, &QSerialPort::readyRead, [this] { readCommands(); });
}

PtyBalance::~PtyBalance()
{
    unplug();
}

QByteArray PtyBalance::weightReply(const QByteArray &idAndStatus, const QByteArray &value, const QByteArray &unit)
{
    // The padding only widens the value: rightJustified leaves a value longer than ten bytes
    // untruncated, so such a reply is longer than the usual layout.
    return idAndStatus + ' ' + value.rightJustified(10) + ' ' + unit + "\r\n";
}

QByteArray PtyBalance::identity(const QByteArray &serial)
{
    return "I4 A \"" + serial + "\"\r\n";
}

QByteArray PtyBalance::quietAnswer(const QByteArray &command)
{
    if (command == "@" || command == "I4")
        return identity();
    if (command == "SI" || command == "S")
        return weightReply("S S", "12.3456", "g");
    if (command == "T")
        return weightReply("T S", "12.3456", "g");
    if (command == "Z")
        return "Z A\r\n";
    return "ES\r\n";
}

bool PtyBalance::plugIn()
{
    const QString balanceEnd = m_dir.filePath(QStringLiteral("balance"));
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=") + stationPort(),
                   QStringLiteral("pty,raw,echo=0,link=") + balanceEnd});
    if (!m_socat.waitForStarted(5000))
        return false;
    // socat creates the links some time after its process starts, so the port is opened only once
    // both paths exist.
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(stationPort()) && QFileInfo::exists(balanceEnd); }, 5000))
        return false;
    m_port.setPortName(balanceEnd);
    m_port.setBaudRate(9600);
    // Drops any half-read command left from a line that was unplugged, so it cannot join the first
    // bytes of the new line.
    m_buffer.clear();
    return m_port.open(QIODevice::ReadWrite);
}

void PtyBalance::unplug()
{
    m_port.close();
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate(); // socat removes its links on the way out
        if (!m_socat.waitForFinished(5000)) {
            m_socat.kill();
            m_socat.waitForFinished(5000);
        }
    }
}

void PtyBalance::send(const QByteArray &bytes)
{
    m_port.write(bytes);
}

void PtyBalance::readCommands()
{
    m_buffer += m_port.readAll();
    qsizetype end;
    // Only complete lines are handled, and a partial tail waits for the next readyRead; for
    // example "SI\r\nS" yields the command "SI" and keeps "S" buffered.
    while ((end = m_buffer.indexOf("\r\n")) >= 0) {
        const QByteArray command = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        commands.append(command);
        const QByteArray reply = answer(command);
        // An empty answer writes nothing, which lets a test play a balance that stays silent.
        if (!reply.isEmpty())
            send(reply);
    }
}

} // namespace sd::test
