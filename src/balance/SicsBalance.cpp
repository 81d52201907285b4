#include "SicsBalance.h"

#include "SicsReply.h"

namespace sd {

namespace {

const QString LongLineMessage = QStringLiteral("The balance sent a line too long to be a reply; it was ignored.");

QByteArray commandText(int command)
{
    static const QByteArray texts[] = {"I4", "SI", "T", "Z"};
    return texts[command] + "\r\n";
}

} // namespace

// What each reply of the balance means, as the reference defines it: one
// table, read by the command the reply answers. A weight reply (S S, S D,
// T S) and the done status (Z A, I4 A) are handled where they arrive;
// every other reply is a sentence for the panel.
QString SicsBalance::meaning(char command, const SicsReply &reply)
{
    if (reply.kind == SicsReply::Kind::Error) {
        if (reply.id == "ES")
            return QStringLiteral("The balance did not understand the command (syntax error).");
        if (reply.id == "ET")
            return QStringLiteral("The balance received the command garbled (transmission error).");
        return QStringLiteral("The balance could not carry out the command (logical error).");
    }
    struct Row
    {
        char command; // 'S' live reading, 'T' tare, 'Z' zero
        char status;
        QString text;
    };
    const QString cannotTare = QStringLiteral("The balance cannot tare: the load is outside the taring range.");
    const QString cannotZero = QStringLiteral("The balance cannot zero: the load is outside the zeroing range.");
    const Row rows[] = {
        {'S', 'I', QStringLiteral("The balance is busy and sends no reading now (not executable).")},
        {'S', '+', OverloadMessage},
        {'S', '-', UnderloadMessage},
        {'T', 'I', QStringLiteral("The balance cannot tare now: it is busy or the load is not steady (not executable).")},
        {'T', '+', cannotTare},
        {'T', '-', cannotTare},
        {'Z', 'I', QStringLiteral("The balance cannot zero now: it is busy or the load is not steady (not executable).")},
        {'Z', '+', cannotZero},
        {'Z', '-', cannotZero},
    };
    for (const Row &row : rows) {
        if (row.command == command && row.status == reply.status)
            return row.text;
    }
    return NotExecutableMessage;
}

SicsBalance::SicsBalance(const QString &portName, int baud, QObject *parent)
    : Balance(parent)
    , m_portName(portName)
    , m_baud(baud)
{
    m_replyTimer.setSingleShot(true);
    m_pollTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, &SicsBalance::replyTimedOut);
    connect(&m_retryTimer, &QTimer::timeout, this, &SicsBalance::tryOpen);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (m_open && isConnected() && !m_onLine && m_queue.isEmpty())
            enqueue(Command::Live);
    });
    connect(&m_port, &QSerialPort::readyRead, this, &SicsBalance::readPort);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SicsBalance::portFailed);
}

SicsBalance::~SicsBalance()
{
    if (m_port.isOpen())
        m_port.close();
}

void SicsBalance::start()
{
    tryOpen();
}

void SicsBalance::tryOpen()
{
    if (m_open)
        return;
    if (m_portName.isEmpty()) {
        // Nothing to open: the settings name no port.
        setConnected(false, NoBalanceMessage);
        return;
    }
    m_port.setPortName(m_portName);
    m_port.setBaudRate(m_baud);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        setConnected(false, NoBalanceMessage);
        m_retryTimer.start(m_timings.retryMs);
        return;
    }
    m_open = true;
    m_buffer.clear();
    m_skippingLongLine = false;
    m_queue.clear();
    m_onLine.reset();
    m_late.reset();
    enqueue(Command::Identify);
}

void SicsBalance::lose()
{
    const bool wasConnected = isConnected();
    m_replyTimer.stop();
    m_pollTimer.stop();
    m_queue.clear();
    m_onLine.reset();
    m_late.reset();
    m_buffer.clear();
    m_skippingLongLine = false;
    if (m_open) {
        m_open = false;
        m_port.close();
    }
    setConnected(false, wasConnected ? LostMessage : NoBalanceMessage);
    m_retryTimer.start(m_timings.retryMs);
}

void SicsBalance::portFailed(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !m_open)
        return;
    // Closing the port inside its own signal is not safe: lose it from the
    // event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_open)
                lose();
        },
        Qt::QueuedConnection);
}

void SicsBalance::tare()
{
    if (!isConnected()) {
        QTimer::singleShot(0, this, [this] { emit error(NoBalanceMessage); });
        return;
    }
    enqueue(Command::Tare);
}

void SicsBalance::zero()
{
    if (!isConnected()) {
        QTimer::singleShot(0, this, [this] { emit error(NoBalanceMessage); });
        return;
    }
    enqueue(Command::Zero);
}

void SicsBalance::enqueue(Command command)
{
    m_queue.append(command);
    sendNext();
}

void SicsBalance::sendNext()
{
    if (!m_open || m_onLine || m_queue.isEmpty())
        return;
    const Command command = m_queue.takeFirst();
    m_onLine = command;
    m_port.write(commandText(int(command)));
    const bool settles = command == Command::Tare || command == Command::Zero;
    m_replyTimer.start(settles ? m_timings.settleReplyMs : m_timings.replyMs);
}

void SicsBalance::schedulePoll()
{
    if (m_open && isConnected() && !m_onLine && m_queue.isEmpty())
        m_pollTimer.start(m_timings.pollMs);
}

void SicsBalance::readPort()
{
    const QByteArray data = m_port.readAll();
    qsizetype from = 0;
    while (from < data.size() && m_open) {
        const qsizetype end = data.indexOf('\n', from);
        const qsizetype stop = end < 0 ? data.size() : end;
        if (!m_skippingLongLine) {
            m_buffer.append(data.constData() + from, stop - from);
            if (m_buffer.size() > MaxLineLength) {
                m_buffer.clear();
                m_skippingLongLine = true;
                ++m_ignoredLines;
                emit error(LongLineMessage);
            }
        }
        if (end < 0)
            break;
        from = end + 1;
        if (m_skippingLongLine) {
            m_skippingLongLine = false;
            continue;
        }
        QByteArray line = m_buffer;
        m_buffer.clear();
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(line);
    }
}

bool SicsBalance::answers(Command command, const SicsReply &reply)
{
    if (reply.kind == SicsReply::Kind::Error)
        return true;
    const bool failing = reply.kind == SicsReply::Kind::Status
                         && (reply.status == 'I' || reply.status == '+' || reply.status == '-');
    switch (command) {
    case Command::Identify:
        return reply.kind == SicsReply::Kind::Status && reply.id == "I4";
    case Command::Live:
        return reply.id == "S" && (reply.kind == SicsReply::Kind::Weight || failing);
    case Command::Tare:
        return reply.id == "T" && ((reply.kind == SicsReply::Kind::Weight && reply.status == 'S') || failing);
    case Command::Zero:
        return reply.id == "Z" && reply.kind == SicsReply::Kind::Status;
    }
    return false;
}

void SicsBalance::handleLine(const QByteArray &line)
{
    const SicsReply reply = SicsReply::parse(line);
    const bool identity = reply.kind == SicsReply::Kind::Status && reply.id == "I4";
    if (identity && m_onLine != Command::Identify) {
        // The balance powered up and says who it is: whatever it was asked
        // is forgotten, and so is its tare.
        if (!isConnected())
            return;
        if (m_onLine) {
            m_onLine.reset();
            m_replyTimer.stop();
        }
        m_late.reset();
        if (reply.status == 'A' && !reply.text.isEmpty())
            m_serial = reply.text;
        loseTare(RestartedMessage);
        sendNext();
        schedulePoll();
        return;
    }
    // A tare or zero given up on, answered after all: its answer counts.
    // Errors cannot be told apart from the reply to what is on the line.
    if (m_late && reply.kind != SicsReply::Kind::Error && answers(*m_late, reply)
        && !(m_onLine && answers(*m_onLine, reply))) {
        const Command late = *m_late;
        if (late == Command::Zero && (reply.status == 'B' || reply.status == 'D'))
            return;
        m_late.reset();
        handleReply(late, reply);
        return;
    }
    if (!m_onLine || !answers(*m_onLine, reply)) {
        ++m_ignoredLines;
        return;
    }
    const Command command = *m_onLine;
    // Zero answers in two lines on some balances: a first line that it is
    // working (B or D), then the result (A). Wait for the result.
    if (command == Command::Zero && (reply.status == 'B' || reply.status == 'D'))
        return;
    m_onLine.reset();
    m_replyTimer.stop();
    handleReply(command, reply);
    sendNext();
    schedulePoll();
}

void SicsBalance::replyTimedOut()
{
    const std::optional<Command> command = m_onLine;
    if (command != Command::Tare && command != Command::Zero) {
        lose();
        return;
    }
    // A balance that does not settle is still there: the tare or zero is
    // said to be not done, and the live readings go on. Should the balance
    // be gone, the next reading says so.
    m_onLine.reset();
    m_late = command;
    emit error(command == Command::Tare
                   ? QStringLiteral("The balance did not tare within %1 s: the load did not settle. Tare it again.")
                         .arg((m_timings.settleReplyMs + 999) / 1000)
                   : QStringLiteral("The balance did not zero within %1 s: the load did not settle. Zero it again.")
                         .arg((m_timings.settleReplyMs + 999) / 1000));
    sendNext();
    schedulePoll();
}

void SicsBalance::handleReply(Command command, const SicsReply &reply)
{
    const bool weight = reply.kind == SicsReply::Kind::Weight;
    switch (command) {
    case Command::Identify: {
        // Another serial number than before: another balance, or one that
        // restarted under a new identity; either way the tare is gone.
        const QString serial = reply.status == 'A' ? reply.text : QString();
        const bool another = !m_serial.isEmpty() && !serial.isEmpty() && serial != m_serial;
        if (!serial.isEmpty())
            m_serial = serial;
        setConnected(true);
        if (another)
            loseTare(RestartedMessage);
        enqueue(Command::Live);
        return;
    }
    case Command::Live:
        if (weight)
            setReading({reply.weight, reply.unit, reply.status == 'S'});
        else
            setProblem(meaning('S', reply));
        return;
    case Command::Tare:
        if (weight)
            emit tared();
        else
            emit error(meaning('T', reply));
        return;
    case Command::Zero:
        if (reply.kind == SicsReply::Kind::Status && reply.status == 'A')
            emit zeroed();
        else
            emit error(meaning('Z', reply));
        return;
    }
}

} // namespace sd
