/*
 * Keeps a local journal of a station's rack hold and its per-sample unsaved changes, both in
 * memory and as an append-only file of framed JSON records. open() takes an exclusive flock on a
 * lock file and loads the gaps file. It then replays the journal through read() and apply(), and
 * either reopens it for appending or rewrites it whole. Each public change updates memory first;
 * append() then writes and syncs one record, or falls back to rewrite() after an earlier failure.
 * A failure sets m_trouble and marks samples as behind, which writeGaps() mirrors into a
 * fixed-size side file, and notify() tells the watcher when trouble or the behind count changed.
 */
#include "WorkJournal.h"

#include "db/DurableFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace sd {

namespace {

// File names inside m_folder: the journal, the lock file holding the flock and the holder's pid, a
// copy of a journal read with ignored bytes, and the fixed-size list of unwritten changes.
const QString FileName = QStringLiteral("work-journal");
const QString LockName = QStringLiteral("work-journal.lock");
const QString DamagedName = QStringLiteral("work-journal.damaged");
const QString GapsName = QStringLiteral("work-journal.gaps");
// The gaps file's fixed size: written in place, it needs no new room.
constexpr qsizetype GapsSize = 4096;
// Less room than this on the journal's disk counts as full.
constexpr quint64 FullBelow = 64 * 1024;

// Every record starts with these four bytes; read() stops at the first position where they are
// missing.
const QByteArray Mark = QByteArrayLiteral("SDJ1");
// Bytes 0–3 hold the mark, 4–7 the payload length in little-endian order, and 8–11 the CRC-32 of
// those four length bytes followed by the payload.
constexpr qsizetype HeadSize = 12; // mark, length, checksum
// A length field above this counts as damage, so a corrupted length cannot make read() take a huge
// slice.
constexpr quint32 MaxPayload = 1024 * 1024;

// Values of a payload's "kind" field; apply() rejects any other, which ends the reading.
const QString Hold = QStringLiteral("hold");
const QString Release = QStringLiteral("release");
const QString Sample = QStringLiteral("sample");
const QString Clear = QStringLiteral("clear");

// Builds the 256-entry lookup table at compile time: entry i is i shifted right eight times,
// XORing in the reflected polynomial whenever the bit shifted out is 1.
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
    // Table-driven CRC: it starts from all ones, folds in each byte by indexing with the low byte
    // of crc XOR byte, and inverts the result at the end.
    static constexpr std::array<quint32, 256> table = crcTable();
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The four bytes come out little-endian whatever the host's byte order, so a journal reads the
// same on any machine.
QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// For the 2-byte payload "{}", the record is the mark, the length bytes 02 00 00 00, the CRC of
// those four bytes plus "{}", then "{}": 14 bytes in all. Because the length sits inside the
// checksum, a corrupted length field fails the check.
QByteArray framed(const QByteArray &payload)
{
    const QByteArray length = littleEndian(quint32(payload.size()));
    return Mark + length + littleEndian(crc32(length + payload)) + payload;
}

// Times are stored in UTC with milliseconds, in the form timeOf() parses back.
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

// Values that are not strings become empty strings, as QJsonValue::toString() gives for them.
QMap<QString, QString> mapOf(const QJsonValue &value)
{
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toString());
    return map;
}

// Compact JSON puts no whitespace in a payload, which keeps records small.
QByteArray payloadOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// apply() reads these same keys back, so a key renamed here must be renamed there too.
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

// "changes" and "stored" become nested JSON objects through objectOf(), and mapOf() reads them
// back.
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
                      {QStringLiteral("stored"), objectOf(sample.stored)},
                      {QStringLiteral("work"), sample.work},
                      {QStringLiteral("workOrder"), sample.workOrder}});
}

// Why the journal's folder takes no writes, judged from the file system
// itself: the write calls' own error texts do not say it plainly.
QString troubleOf(const QString &folder, const QString &otherwise)
{
    // The checks run in order: a folder statvfs cannot find, a read-only mount, less than
    // FullBelow bytes available to unprivileged users, then missing write permission. Only when
    // none of them applies is the caller's text (or "write error") kept. Example: 10 available
    // blocks of 4096 bytes is 40960 bytes, below 65536, so the result is "disk full".
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return QStringLiteral("its folder was removed");
    if (fs.f_flag & ST_RDONLY)
        return QStringLiteral("read-only");
    if (quint64(fs.f_bavail) * fs.f_frsize < FullBelow)
        return QStringLiteral("disk full");
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral("read-only");
    return otherwise.isEmpty() ? QStringLiteral("write error") : otherwise;
}

// Opens the journal for appending, created owner-only when missing; a link
// put in its place is not followed. Empty, or why it cannot be opened.
QString openAppending(QFile &file, const QString &path)
{
    // Closing first lets the same QFile be reopened after a rewrite or a failure without keeping
    // the previous descriptor.
    file.close();
    file.setFileName(path);
    // O_APPEND puts every write at the current end, even after append() cut the file back.
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, which is then reported in
    // DurableFile::targetProblem's wording.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == ELOOP ? DurableFile::targetProblem(path) : QString::fromLocal8Bit(std::strerror(errno));
    // From here on QFile owns the descriptor and closes it; only when adoption fails is it closed
    // here.
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
}

} // namespace

QString WorkJournal::defaultFolder()
{
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules require, and
    // ~/.local/state is used instead.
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

// Closing the lock descriptor releases the flock, so another station process can then open the
// folder.
WorkJournal::~WorkJournal()
{
    m_file.close();
    if (m_gapsFd >= 0)
        ::close(m_gapsFd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString WorkJournal::filePath() const
{
    return QDir(m_folder).filePath(FileName);
}

// Records the message for errorString() and returns false, so callers can write return fail(...).
bool WorkJournal::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool WorkJournal::open()
{
    // A second call on an open journal does nothing. Once taken, the lock is kept across calls,
    // since m_lockFd is reset only when the lock is refused.
    if (isOpen())
        return true;
    if (!QDir().mkpath(m_folder)) {
        m_trouble = troubleOf(m_folder, QStringLiteral("its folder cannot be created"));
        return fail(QStringLiteral("The work journal's folder %1 cannot be created.").arg(m_folder));
    }
    // The lock is taken before reading, so two processes never replay and rewrite the same journal
    // at once.
    if (m_lockFd < 0) {
        const QByteArray lockPath = QFile::encodeName(QDir(m_folder).filePath(LockName));
        m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_lockFd < 0) {
            m_trouble = troubleOf(m_folder, QStringLiteral("its folder cannot be written"));
            return fail(QStringLiteral("The work journal's folder %1 cannot be written.").arg(m_folder));
        }
        // LOCK_NB makes a held lock fail at once instead of blocking the station's start.
        if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
            // The holder lives (the system drops the lock of a dead one)
            // and wrote its process id into the file.
            char holder[32] = {};
            const ssize_t got = ::pread(m_lockFd, holder, sizeof holder - 1, 0);
            // The pid is read as text, at most 31 bytes; an empty or unparsable file gives 0,
            // which otherProcess() reports as unknown.
            m_otherProcess = got > 0 ? QByteArray(holder, int(got)).trimmed().toLongLong() : 0;
            m_inUse = true;
            ::close(m_lockFd);
            m_lockFd = -1;
            return fail(QStringLiteral("The work journal in %1 is in use by another station process.").arg(m_folder));
        }
        m_inUse = false;
        m_otherProcess = 0;
        // The file is truncated before the pid is written, so a shorter pid cannot leave stray
        // bytes behind: "987\n" written over "12345\n" would leave "987\n5\n".
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(m_lockFd, 0) != 0 || ::pwrite(m_lockFd, pid.constData(), size_t(pid.size()), 0) != pid.size())
            qWarning("work journal: the lock file does not name this process");
    }
    // Gaps are loaded before the journal is read, so dropExpiredInMemory() below expires old gaps
    // as well.
    openGaps();

    // A link, folder or device in the journal's place is neither read nor
    // written through.
    if (const QString problem = DurableFile::targetProblem(filePath()); !problem.isEmpty())
        return fail(QStringLiteral("The work journal %1 cannot be written: %2").arg(filePath(), problem));
    // A missing journal is no error: rewrite() below creates it.
    QFile existing(filePath());
    const bool exists = existing.exists();
    if (exists) {
        if (!existing.open(QIODevice::ReadOnly)) {
            m_trouble = QStringLiteral("it cannot be read");
            return fail(QStringLiteral("The work journal %1 cannot be read: %2")
                            .arg(filePath(), existing.errorString()));
        }
        // read() never fails; it replays as many sound records as it can, and what it skips shows
        // up in m_ignoredBytes.
        read(existing.readAll());
        existing.close();
    }
    // From here on what the journal holds is known: a journal that cannot
    // be written now is written whole with the next change.
    m_read = true;
    // The damaged original is copied aside before rewrite() replaces it; only the latest damaged
    // copy is kept.
    if (m_ignoredBytes > 0) {
        QFile::remove(QDir(m_folder).filePath(DamagedName));
        QFile::copy(filePath(), QDir(m_folder).filePath(DamagedName));
    }
    // Expiry runs before the rewrite decision, so expired entries leave the disk too.
    const bool dropped = dropExpiredInMemory() > 0;
    // A rewrite also compacts the file: all replayed records for one sample collapse into a single
    // record, so a file past RewriteAbove shrinks to the live state.
    if (!exists || dropped || m_ignoredBytes > 0 || QFileInfo(filePath()).size() > RewriteAbove)
        return rewrite();
    // When reopening fails, the journal is marked for a rewrite, and since m_read is already set,
    // later changes retry it.
    if (const QString why = openAppending(m_file, filePath()); !why.isEmpty())
        return writeFailed(why);
    return true;
}

// Replays records from the start for as long as a full head with the mark is present. It stops at
// a length that is too large or runs past the end, a checksum mismatch, or a payload apply()
// rejects. Example: a 100-byte file whose first record takes 40 bytes and whose second fails its
// CRC gives at = 40 and m_ignoredBytes = 60.
void WorkJournal::read(const QByteArray &bytes)
{
    qsizetype at = 0;
    while (bytes.size() - at >= HeadSize && bytes.mid(at, Mark.size()) == Mark) {
        const QByteArray length = bytes.mid(at + 4, 4);
        const quint32 size = qFromLittleEndian<quint32>(length.constData());
        // Comparing against the bytes left after the head rejects a length that points past the
        // end, as a record cut short by a power loss would.
        if (size > MaxPayload || size > bytes.size() - at - HeadSize)
            break;
        const QByteArray payload = bytes.mid(at + HeadSize, size);
        if (qFromLittleEndian<quint32>(bytes.constData() + at + 8) != crc32(length + payload) || !apply(payload))
            break;
        at += HeadSize + size;
    }
    m_ignoredBytes = bytes.size() - at;
}

// Applies one record to memory; it returns false for invalid JSON or an unknown kind, which read()
// treats as the end of sound data.
bool WorkJournal::apply(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonObject record = QJsonDocument::fromJson(payload, &error).object();
    if (error.error != QJsonParseError::NoError)
        return false;
    const QString kind = record.value(QStringLiteral("kind")).toString();
    // Read once for all kinds; a record without "emp" gives 0.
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
        // A release names no rack, so it clears whichever hold is current.
        m_hold.reset();
    } else if (kind == Sample) {
        // Journals written before other benches kept their work hold ratings.
        const JournalSample sample{record.value(QStringLiteral("sample")).toString(),
                                   record.value(QStringLiteral("rack")).toString(),
                                   record.value(QStringLiteral("rackName")).toString(),
                                   empNum,
                                   record.value(QStringLiteral("empName")).toString(),
                                   timeOf(record.value(QStringLiteral("time"))),
                                   mapOf(record.value(QStringLiteral("changes"))),
                                   mapOf(record.value(QStringLiteral("stored"))),
                                   record.value(QStringLiteral("work")).toString(JournalSample::RatingsWork),
                                   record.value(QStringLiteral("workOrder")).toString()};
        // Replacing by (employee, sample) means a later record for a sample overrides every
        // earlier one during replay.
        const qsizetype index = indexOf(empNum, sample.sampleId);
        if (index >= 0)
            m_samples[index] = sample;
        else
            m_samples << sample;
    } else if (kind == Clear) {
        // Only the same employee's entry is removed; another employee's changes on that sample
        // stay.
        m_samples.removeIf([&](const JournalSample &s) {
            return s.empNum == empNum && s.sampleId == record.value(QStringLiteral("sample")).toString();
        });
    } else {
        return false;
    }
    return true;
}

// Writes one record for a change already made in memory, by one of three routes. If the journal is
// not open, a journal that was read is rewritten whole, and an unread one is refused. If a rewrite
// is pending after a failure, the journal is rewritten. Otherwise the record is appended and
// synced.
bool WorkJournal::append(const QByteArray &payload)
{
    if (!isOpen()) {
        // Not writable when it was opened: once read, it is written whole
        // where it belongs; never over a journal it could not read.
        if (!m_read)
            return fail(QStringLiteral("The work journal %1 cannot be written: %2")
                            .arg(filePath(), m_trouble.isEmpty() ? QStringLiteral("it is not open") : m_trouble));
        return rewrite();
    }
    if (m_needsRewrite)
        return rewrite();
    const QByteArray record = framed(payload);
    // The size before the write is where the file is cut back to if the write is partial.
    const qint64 before = m_file.size();
    // Success needs every byte written, Qt's buffer flushed to the descriptor and the data synced;
    // if any of these fails, the write fails.
    if (m_file.write(record) != record.size() || !m_file.flush() || ::fdatasync(m_file.handle()) != 0) {
        const QString reason = m_file.errorString();
        // A record cut short would end every later reading: take it back;
        // the next change rewrites the whole journal.
        m_file.resize(before);
        return writeFailed(reason);
    }
    // Written into a file no longer in its folder: nothing of it survives.
    if (!stillInPlace())
        return writeFailed(QStringLiteral("its folder was removed"));
    // The record is already durable here, but growth past RewriteAbove compacts at once, and the
    // compaction's result becomes the change's result.
    if (m_file.size() > RewriteAbove)
        return rewrite();
    return true;
}

// Compares the device and inode at the path with those of the open descriptor. A removed or
// replaced journal gives different values or a failed stat, and then writes through m_file would
// reach no file in the folder.
bool WorkJournal::stillInPlace() const
{
    struct stat inPlace;
    struct stat open;
    return ::stat(QFile::encodeName(filePath()).constData(), &inPlace) == 0 && ::fstat(m_file.handle(), &open) == 0
           && inPlace.st_ino == open.st_ino && inPlace.st_dev == open.st_dev;
}

// Every later change goes through rewrite() until one succeeds. troubleOf() picks the cause, and
// the system's text is used only when no other cause is found.
bool WorkJournal::writeFailed(const QString &why)
{
    m_needsRewrite = true;
    m_trouble = troubleOf(m_folder, why);
    return fail(QStringLiteral("The work journal %1 cannot be written: %2").arg(filePath(), m_trouble));
}

// m_behind holds each (employee, sample) pair at most once. The gaps file is rewritten only when
// membership changes, so repeated failures on one sample do not rewrite it each time.
void WorkJournal::setBehind(qint32 empNum, const QString &sampleId, bool behind)
{
    const QPair<qint32, QString> key{empNum, sampleId};
    const bool was = m_behind.contains(key);
    if (behind && !was)
        m_behind.append(key);
    else if (!behind)
        m_behind.removeAll(key);
    if (behind != was)
        writeGaps();
}

// The watcher hears only of changes in the trouble text or the unprotected count, not of every
// write.
void WorkJournal::notify(const QString &troubleBefore, int unprotectedBefore)
{
    if (m_watcher && (m_trouble != troubleBefore || unprotected() != unprotectedBefore))
        m_watcher();
}

// Example: two behind samples with trouble "disk full" give "...cannot be written (disk full).
// Save now. The latest changes of 2 samples are not in the journal."
QString WorkJournal::protectionWarning() const
{
    if (m_behind.isEmpty())
        return {};
    return QStringLiteral("Unsaved work is not protected: the work journal cannot be written (%1). Save now. "
                          "%2 not in the journal.")
        .arg(m_trouble,
             m_behind.size() == 1 ? QStringLiteral("The latest change of 1 sample is")
                                  : QStringLiteral("The latest changes of %1 samples are").arg(m_behind.size()));
}

// The file is opened once per object, and up to GapsSize bytes are read. Padding spaces are
// trimmed before parsing, and an empty or unparsable file yields no gaps. A failed open leaves
// gaps unrecorded but does not fail open().
void WorkJournal::openGaps()
{
    if (m_gapsFd >= 0)
        return;
    const QByteArray path = QFile::encodeName(QDir(m_folder).filePath(GapsName));
    m_gapsFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_gapsFd < 0)
        return;
    QByteArray bytes(GapsSize, ' ');
    const ssize_t got = ::pread(m_gapsFd, bytes.data(), size_t(bytes.size()), 0);
    m_gaps.clear();
    for (const QJsonValue &value : QJsonDocument::fromJson(bytes.left(got > 0 ? got : 0).trimmed()).array()) {
        const QJsonObject gap = value.toObject();
        m_gaps.append({qint32(gap.value(QStringLiteral("emp")).toInt()), gap.value(QStringLiteral("sample")).toString(),
                       gap.value(QStringLiteral("workOrder")).toString(), gap.value(QStringLiteral("rack")).toString(),
                       gap.value(QStringLiteral("work")).toString(JournalSample::RatingsWork),
                       timeOf(gap.value(QStringLiteral("time")))});
    }
    // Its room is taken now, while the disk has it.
    if (got < GapsSize)
        writeGaps();
}

// Writes the earlier run's gaps, then the current behind samples. Each behind sample is described
// from its journal entry or, lacking one, stamped with the clock, and an entry equal in every
// field to one already listed is skipped.
void WorkJournal::writeGaps()
{
    if (m_gapsFd < 0)
        return;
    QList<JournalGap> gaps = m_gaps;
    for (const auto &[empNum, sampleId] : std::as_const(m_behind)) {
        const qsizetype index = indexOf(empNum, sampleId);
        const JournalSample *sample = index < 0 ? nullptr : &m_samples[index];
        const JournalGap gap{empNum,
                             sampleId,
                             sample ? sample->workOrder : QString(),
                             sample ? sample->rackId : QString(),
                             sample ? sample->work : JournalSample::RatingsWork,
                             sample ? sample->time : m_clock()};
        if (!gaps.contains(gap))
            gaps.append(gap);
    }
    QByteArray bytes = "[]";
    // As many as fit; the file never grows.
    for (qsizetype count = gaps.size(); count > 0; --count) {
        QJsonArray array;
        for (qsizetype i = 0; i < count; ++i) {
            const JournalGap &gap = gaps[i];
            array.append(QJsonObject{{QStringLiteral("emp"), gap.empNum},
                                     {QStringLiteral("sample"), gap.sampleId},
                                     {QStringLiteral("workOrder"), gap.workOrder},
                                     {QStringLiteral("rack"), gap.rackId},
                                     {QStringLiteral("work"), gap.work},
                                     {QStringLiteral("time"), timeText(gap.time)}});
        }
        bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
        if (bytes.size() <= GapsSize)
            break;
        bytes = "[]";
    }
    // Padding with spaces to GapsSize overwrites all earlier content in place, and openGaps()
    // trims the spaces off again.
    bytes = bytes.leftJustified(GapsSize, ' ');
    if (::pwrite(m_gapsFd, bytes.constData(), size_t(bytes.size()), 0) != bytes.size() || ::fdatasync(m_gapsFd) != 0)
        qWarning("work journal: the list of changes it lacks cannot be written");
}

// Returns only gaps from the earlier run; current behind samples are counted by unprotected()
// instead.
QList<JournalGap> WorkJournal::gapsOf(qint32 empNum) const
{
    QList<JournalGap> own;
    for (const JournalGap &gap : m_gaps) {
        if (gap.empNum == empNum)
            own << gap;
    }
    return own;
}

// The file is rewritten only when something was removed, and writeGaps() still includes the
// current m_behind entries.
void WorkJournal::forgetGaps(qint32 empNum)
{
    if (m_gaps.removeIf([empNum](const JournalGap &gap) { return gap.empNum == empNum; }) > 0)
        writeGaps();
}

// Builds the whole journal from memory, the hold first and then one record per sample, so that
// replaying it gives exactly the current state. DurableFile::write puts it in place, and the file
// is then reopened for appending.
bool WorkJournal::rewrite()
{
    QByteArray bytes;
    if (m_hold)
        bytes += framed(holdRecord(*m_hold));
    for (const JournalSample &sample : std::as_const(m_samples))
        bytes += framed(sampleRecord(sample));

    // Closed before the replacement, so the append handle does not stay on the old file.
    m_file.close();
    // A folder removed under the station is made again.
    QDir().mkpath(m_folder);
    QString why;
    if (!DurableFile::write(filePath(), bytes, &why, 0600)) {
        // On failure the append handle is reopened on whatever file is at the path, and
        // m_needsRewrite stays set, so the next change retries.
        openAppending(m_file, filePath());
        return writeFailed(why);
    }
    m_needsRewrite = false;
    // Everything on screen is written again.
    m_trouble.clear();
    // After a successful rewrite every sample in memory is on disk, so nothing is behind, and the
    // gaps file drops the current entries.
    if (!m_behind.isEmpty()) {
        m_behind.clear();
        writeGaps();
    }
    // If the rewrite succeeded but the file cannot be reopened, the journal stays closed, and
    // append() rewrites again on the next change since m_read is set.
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

// A linear search; there is at most one entry per (employee, sample), because keepChanges() and
// apply() replace entries instead of adding them.
qsizetype WorkJournal::indexOf(qint32 empNum, const QString &sampleId) const
{
    for (qsizetype i = 0; i < m_samples.size(); ++i) {
        if (m_samples[i].empNum == empNum && m_samples[i].sampleId == sampleId)
            return i;
    }
    return -1;
}

// Each public change follows the same order: note the trouble and the unprotected count, change
// memory, append, then notify. The memory change stands even when the write fails.
bool WorkJournal::setHold(const JournalHold &hold)
{
    const QString troubleBefore = m_trouble;
    const int before = unprotected();
    m_hold = hold;
    // The caller's time is replaced by the clock's.
    m_hold->time = m_clock();
    const bool written = append(holdRecord(*m_hold));
    notify(troubleBefore, before);
    return written;
}

bool WorkJournal::clearHold()
{
    // Clearing when no hold exists writes nothing and succeeds.
    if (!m_hold)
        return true;
    const QString troubleBefore = m_trouble;
    const int before = unprotected();
    m_hold.reset();
    const bool written =
        append(payloadOf({{QStringLiteral("kind"), Release}, {QStringLiteral("time"), timeText(m_clock())}}));
    notify(troubleBefore, before);
    return written;
}

bool WorkJournal::keepChanges(const JournalSample &sample)
{
    // Empty changes leave nothing to protect, so the call becomes a clear.
    if (sample.changes.isEmpty())
        return clearSample(sample.empNum, sample.sampleId);
    const QString troubleBefore = m_trouble;
    const int before = unprotected();
    JournalSample stamped = sample;
    stamped.time = m_clock();
    const qsizetype index = indexOf(sample.empNum, sample.sampleId);
    if (index >= 0)
        m_samples[index] = stamped;
    else
        m_samples << stamped;
    const bool written = append(sampleRecord(stamped));
    // A failed write marks the sample behind, and a successful one unmarks it, since its latest
    // change is then on disk.
    setBehind(sample.empNum, sample.sampleId, !written);
    notify(troubleBefore, before);
    return written;
}

bool WorkJournal::clearSample(qint32 empNum, const QString &sampleId)
{
    const qsizetype index = indexOf(empNum, sampleId);
    // Clearing a sample the journal does not hold writes nothing.
    if (index < 0)
        return true;
    const QString troubleBefore = m_trouble;
    const int before = unprotected();
    m_samples.removeAt(index);
    const bool written = append(payloadOf({{QStringLiteral("kind"), Clear},
                                           {QStringLiteral("sample"), sampleId},
                                           {QStringLiteral("emp"), empNum},
                                           {QStringLiteral("time"), timeText(m_clock())}}));
    // Saved or discarded: nothing of it is left to protect, even where
    // the journal still holds an older state (a restore finds its stored
    // results changed since, or the technician let it go).
    setBehind(empNum, sampleId, false);
    notify(troubleBefore, before);
    return written;
}

// An entry expires when its time plus m_keepDays lies before now: with 7 days, a change made at
// noon goes at any check after noon seven days later. Gaps are expired and the gaps file written
// here, but the returned count covers samples only.
int WorkJournal::dropExpiredInMemory()
{
    const QDateTime now = m_clock();
    if (m_gaps.removeIf([&](const JournalGap &gap) { return gap.time.addDays(m_keepDays) < now; }) > 0)
        writeGaps();
    return int(m_samples.removeIf(
        [&](const JournalSample &sample) { return sample.time.addDays(m_keepDays) < now; }));
}

// Expired samples leave memory even while the journal is closed; the file catches up with the next
// rewrite.
int WorkJournal::dropExpired()
{
    const int dropped = dropExpiredInMemory();
    if (dropped > 0 && isOpen())
        rewrite();
    return dropped;
}

} // namespace sd
