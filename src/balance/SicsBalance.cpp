#include "SicsBalance.h"

#include "SicsReply.h"

namespace sd {

namespace {

const QString LongLineMessage = QStringLiteral("The balance sent a line too long to be a reply; it was ignored.");

QByteArray commandText(int command)
{
    static const QByteArray texts[] = {"@", "SI", "S", "T", "Z"};
    return texts[command] + "\r\n";
}

// What an error reply or a failing status means, in words.
QString meaning(const SicsReply &reply)
{
    if (reply.kind == SicsReply::Kind::Error) {
        if (reply.id == "ES")
            return QStringLiteral("The balance did not understand the command (syntax error).");
        if (reply.id == "ET")
            return QStringLiteral("The balance received the command garbled (transmission error).");
        return QStringLiteral("The balance could not carry out the command (logical error).");
    }
    switch (reply.status) {
    case '+':
        return Balance::OverloadMessage;
    case '-':
        return Balance::UnderloadMessage;
    default:
        return Balance::NotExecutableMessage;
    }
}

} // namespace

SicsBalance::SicsBalance(const QString &portName, int baud, QObject *parent)
    : Balance(parent)
    , m_portName(portName)
    , m_baud(baud)
{
    m_replyTimer.setSingleShot(true);
    m_pollTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this, &SicsBalance::lose);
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
    enqueue(Command::Reset);
}

void SicsBalance::lose()
{
    const bool wasConnected = isConnected();
    m_replyTimer.stop();
    m_pollTimer.stop();
    m_queue.clear();
    m_onLine.reset();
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

void SicsBalance::startTake()
{
    enqueue(Command::Stable);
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
    int wait = m_timings.replyMs;
    if (command == Command::Tare || command == Command::Zero)
        wait = m_timings.settleReplyMs;
    else if (command == Command::Stable)
        wait = takeRemainingMs() + m_timings.settleReplyMs; // S is answered once the pan is steady, or with S I
    m_replyTimer.start(wait);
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

bool SicsBalance::answers(const SicsReply &reply) const
{
    if (reply.kind == SicsReply::Kind::Error)
        return true;
    const bool failing = reply.kind == SicsReply::Kind::Status
                         && (reply.status == 'I' || reply.status == '+' || reply.status == '-');
    switch (*m_onLine) {
    case Command::Reset:
        return reply.kind == SicsReply::Kind::Status && reply.id == "I4";
    case Command::Live:
    case Command::Stable:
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
    if (!m_onLine || !answers(reply)) {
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

void SicsBalance::handleReply(Command command, const SicsReply &reply)
{
    const bool weight = reply.kind == SicsReply::Kind::Weight;
    switch (command) {
    case Command::Reset:
        setConnected(true);
        enqueue(Command::Live);
        return;
    case Command::Live:
    case Command::Stable:
        // A dynamic or not executable answer to S leaves the take to the
        // live readings that follow: the first stable one is the weight.
        if (weight)
            setReading({reply.weight, reply.unit, reply.status == 'S'});
        else if (command == Command::Live || reply.kind == SicsReply::Kind::Error || reply.status != 'I')
            setProblem(meaning(reply));
        return;
    case Command::Tare:
        if (weight)
            emit tared();
        else
            emit error(meaning(reply));
        return;
    case Command::Zero:
        if (reply.kind == SicsReply::Kind::Status && reply.status == 'A')
            emit zeroed();
        else
            emit error(meaning(reply));
        return;
    }
}

} // namespace sd
