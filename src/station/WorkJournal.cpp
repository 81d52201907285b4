#include "WorkJournal.h"

#include "db/DurableFile.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sd {

namespace {

const QString FileName = QStringLiteral("work-journal");
const QString LockName = QStringLiteral("work-journal.lock");
const QString DamagedName = QStringLiteral("work-journal.damaged");

const QByteArray Mark = QByteArrayLiteral("SDJ1");
constexpr qsizetype HeadSize = 12; // mark, length, checksum
constexpr quint32 MaxPayload = 1024 * 1024;

const QString Hold = QStringLiteral("hold");
const QString Release = QStringLiteral("release");
const QString Sample = QStringLiteral("sample");
const QString Clear = QStringLiteral("clear");

constexpr std::array<quint32, 256> crcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

// CRC-32 (the polynomial of zlib and PNG).
quint32 crc32(const QByteArray &bytes)
{
    static constexpr std::array<quint32, 256> table = crcTable();
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray framed(const QByteArray &payload)
{
    const QByteArray length = littleEndian(quint32(payload.size()));
    return Mark + length + littleEndian(crc32(length + payload)) + payload;
}

QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime timeOf(const QJsonValue &value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

QJsonObject objectOf(const QMap<QString, QString> &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QMap<QString, QString> mapOf(const QJsonValue &value)
{
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toString());
    return map;
}

QByteArray payloadOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray holdRecord(const JournalHold &hold)
{
    return payloadOf({{QStringLiteral("kind"), Hold},
                      {QStringLiteral("rack"), hold.rackId},
                      {QStringLiteral("rackName"), hold.rackName},
                      {QStringLiteral("emp"), hold.empNum},
                      {QStringLiteral("empName"), hold.empName},
                      {QStringLiteral("station"), hold.stationType},
                      {QStringLiteral("time"), timeText(hold.time)},
                      {QStringLiteral("mark"), hold.mark}});
}

QByteArray sampleRecord(const JournalSample &sample)
{
    return payloadOf({{QStringLiteral("kind"), Sample},
                      {QStringLiteral("sample"), sample.sampleId},
                      {QStringLiteral("rack"), sample.rackId},
                      {QStringLiteral("rackName"), sample.rackName},
                      {QStringLiteral("emp"), sample.empNum},
                      {QStringLiteral("empName"), sample.empName},
                      {QStringLiteral("time"), timeText(sample.time)},
                      {QStringLiteral("changes"), objectOf(sample.changes)},
                      {QStringLiteral("stored"), objectOf(sample.stored)}});
}

// Opens the journal for appending, created owner-only when missing; a link
// put in its place is not followed. Empty, or why it cannot be opened.
QString openAppending(QFile &file, const QString &path)
{
    file.close();
    file.setFileName(path);
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == ELOOP ? DurableFile::targetProblem(path) : QString::fromLocal8Bit(std::strerror(errno));
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
}

} // namespace

QString WorkJournal::defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/sampledesk");
}

WorkJournal::WorkJournal(const QString &folder, Clock clock, int keepDays)
    : m_folder(folder)
    , m_clock(std::move(clock))
    , m_keepDays(keepDays)
{
}

WorkJournal::~WorkJournal()
{
    m_file.close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString WorkJournal::filePath() const
{
    return QDir(m_folder).filePath(FileName);
}

bool WorkJournal::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool WorkJournal::open()
{
    if (isOpen())
        return true;
    if (!QDir().mkpath(m_folder))
        return fail(QStringLiteral("The work journal's folder %1 cannot be created.").arg(m_folder));
    if (m_lockFd < 0) {
        const QByteArray lockPath = QFile::encodeName(QDir(m_folder).filePath(LockName));
        m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lockFd < 0)
            return fail(QStringLiteral("The work journal's folder %1 cannot be written.").arg(m_folder));
        if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_lockFd);
            m_lockFd = -1;
            return fail(QStringLiteral("The work journal in %1 is in use by another station process.").arg(m_folder));
        }
    }

    // A link, folder or device in the journal's place is neither read nor
    // written through.
    if (const QString problem = DurableFile::targetProblem(filePath()); !problem.isEmpty())
        return fail(QStringLiteral("The work journal %1 cannot be written: %2").arg(filePath(), problem));
    QFile existing(filePath());
    const bool exists = existing.exists();
    if (exists) {
        if (!existing.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("The work journal %1 cannot be read: %2")
                            .arg(filePath(), existing.errorString()));
        read(existing.readAll());
        existing.close();
    }
    if (m_ignoredBytes > 0) {
        QFile::remove(QDir(m_folder).filePath(DamagedName));
        QFile::copy(filePath(), QDir(m_folder).filePath(DamagedName));
    }
    const bool dropped = dropExpiredInMemory() > 0;
    if (!exists || dropped || m_ignoredBytes > 0 || QFileInfo(filePath()).size() > RewriteAbove)
        return rewrite();
    if (const QString why = openAppending(m_file, filePath()); !why.isEmpty())
        return fail(QStringLiteral("The work journal %1 cannot be written: %2").arg(filePath(), why));
    return true;
}

void WorkJournal::read(const QByteArray &bytes)
{
    qsizetype at = 0;
    while (bytes.size() - at >= HeadSize && bytes.mid(at, Mark.size()) == Mark) {
        const QByteArray length = bytes.mid(at + 4, 4);
        const quint32 size = qFromLittleEndian<quint32>(length.constData());
        if (size > MaxPayload || size > bytes.size() - at - HeadSize)
            break;
        const QByteArray payload = bytes.mid(at + HeadSize, size);
        if (qFromLittleEndian<quint32>(bytes.constData() + at + 8) != crc32(length + payload) || !apply(payload))
            break;
        at += HeadSize + size;
    }
    m_ignoredBytes = bytes.size() - at;
}

bool WorkJournal::apply(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonObject record = QJsonDocument::fromJson(payload, &error).object();
    if (error.error != QJsonParseError::NoError)
        return false;
    const QString kind = record.value(QStringLiteral("kind")).toString();
    const qint32 empNum = qint32(record.value(QStringLiteral("emp")).toInt());
    if (kind == Hold) {
        m_hold = JournalHold{record.value(QStringLiteral("rack")).toString(),
                             record.value(QStringLiteral("rackName")).toString(),
                             empNum,
                             record.value(QStringLiteral("empName")).toString(),
                             record.value(QStringLiteral("station")).toString(),
                             timeOf(record.value(QStringLiteral("time"))),
                             record.value(QStringLiteral("mark")).toString()};
    } else if (kind == Release) {
        m_hold.reset();
    } else if (kind == Sample) {
        const JournalSample sample{record.value(QStringLiteral("sample")).toString(),
                                   record.value(QStringLiteral("rack")).toString(),
                                   record.value(QStringLiteral("rackName")).toString(),
                                   empNum,
                                   record.value(QStringLiteral("empName")).toString(),
                                   timeOf(record.value(QStringLiteral("time"))),
                                   mapOf(record.value(QStringLiteral("changes"))),
                                   mapOf(record.value(QStringLiteral("stored")))};
        const qsizetype index = indexOf(empNum, sample.sampleId);
        if (index >= 0)
            m_samples[index] = sample;
        else
            m_samples << sample;
    } else if (kind == Clear) {
        m_samples.removeIf([&](const JournalSample &s) {
            return s.empNum == empNum && s.sampleId == record.value(QStringLiteral("sample")).toString();
        });
    } else {
        return false;
    }
    return true;
}

bool WorkJournal::append(const QByteArray &payload)
{
    if (!isOpen())
        return fail(QStringLiteral("The work journal is not open."));
    if (m_needsRewrite)
        return rewrite();
    const QByteArray record = framed(payload);
    const qint64 before = m_file.size();
    if (m_file.write(record) != record.size() || !m_file.flush() || ::fdatasync(m_file.handle()) != 0) {
        const QString reason = m_file.errorString();
        // A record cut short would end every later reading: take it back,
        // or rewrite the whole journal with the next change.
        m_needsRewrite = !m_file.resize(before);
        return fail(QStringLiteral("The work journal %1 cannot be written: %2").arg(filePath(), reason));
    }
    if (m_file.size() > RewriteAbove)
        return rewrite();
    return true;
}

bool WorkJournal::rewrite()
{
    QByteArray bytes;
    if (m_hold)
        bytes += framed(holdRecord(*m_hold));
    for (const JournalSample &sample : std::as_const(m_samples))
        bytes += framed(sampleRecord(sample));

    m_file.close();
    QString why;
    if (!DurableFile::write(filePath(), bytes, &why, 0600)) {
        m_needsRewrite = true;
        openAppending(m_file, filePath());
        return fail(QStringLiteral("The work journal %1 cannot be written: %2").arg(filePath(), why));
    }
    m_needsRewrite = false;
    if (const QString reason = openAppending(m_file, filePath()); !reason.isEmpty())
        return fail(QStringLiteral("The work journal %1 cannot be written: %2").arg(filePath(), reason));
    return true;
}

QList<JournalSample> WorkJournal::samplesOf(qint32 empNum) const
{
    QList<JournalSample> own;
    for (const JournalSample &sample : m_samples) {
        if (sample.empNum == empNum)
            own << sample;
    }
    return own;
}

qsizetype WorkJournal::indexOf(qint32 empNum, const QString &sampleId) const
{
    for (qsizetype i = 0; i < m_samples.size(); ++i) {
        if (m_samples[i].empNum == empNum && m_samples[i].sampleId == sampleId)
            return i;
    }
    return -1;
}

bool WorkJournal::setHold(const JournalHold &hold)
{
    m_hold = hold;
    m_hold->time = m_clock();
    return append(holdRecord(*m_hold));
}

bool WorkJournal::clearHold()
{
    if (!m_hold)
        return true;
    m_hold.reset();
    return append(payloadOf({{QStringLiteral("kind"), Release}, {QStringLiteral("time"), timeText(m_clock())}}));
}

bool WorkJournal::keepChanges(const JournalSample &sample)
{
    if (sample.changes.isEmpty())
        return clearSample(sample.empNum, sample.sampleId);
    JournalSample stamped = sample;
    stamped.time = m_clock();
    const qsizetype index = indexOf(sample.empNum, sample.sampleId);
    if (index >= 0)
        m_samples[index] = stamped;
    else
        m_samples << stamped;
    return append(sampleRecord(stamped));
}

bool WorkJournal::clearSample(qint32 empNum, const QString &sampleId)
{
    const qsizetype index = indexOf(empNum, sampleId);
    if (index < 0)
        return true;
    m_samples.removeAt(index);
    return append(payloadOf({{QStringLiteral("kind"), Clear},
                             {QStringLiteral("sample"), sampleId},
                             {QStringLiteral("emp"), empNum},
                             {QStringLiteral("time"), timeText(m_clock())}}));
}

int WorkJournal::dropExpiredInMemory()
{
    const QDateTime now = m_clock();
    return int(m_samples.removeIf(
        [&](const JournalSample &sample) { return sample.time.addDays(m_keepDays) < now; }));
}

int WorkJournal::dropExpired()
{
    const int dropped = dropExpiredInMemory();
    if (dropped > 0 && isOpen())
        rewrite();
    return dropped;
}

} // namespace sd
