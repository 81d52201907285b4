#pragma once

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace sd {

// The rack this station holds, as the journal keeps it.
struct JournalHold
{
    QString rackId;
    QString rackName;
    qint32 empNum = 0;
    QString empName;
    QString stationType;
    QDateTime time; // when the station took it
    // What tells this station's hold from a later one of the same
    // employee and station type on another bench (the rack log's entry of
    // the grant); empty when unknown.
    QString mark;

    bool operator==(const JournalHold &) const = default;
};

// The unsaved changes of one employee on one sample: field -> value as the
// sample's record holds them, and the sample's stored values when the
// changes began (so a restore can tell whether they changed since).
struct JournalSample
{
    QString sampleId;
    QString rackId;
    QString rackName;
    qint32 empNum = 0;
    QString empName;
    QDateTime time; // the last change
    QMap<QString, QString> changes;
    QMap<QString, QString> stored;

    bool operator==(const JournalSample &) const = default;
};

// The station's local journal of its work, so that a station that stops
// without warning (a kill, a power cut) loses nothing: which rack it holds
// and every sample's unsaved changes. Every change is on disk before the
// call returns.
//
// The file is a sequence of records, each a 12-byte head (the mark "SDJ1",
// the payload's length, a CRC-32 of length and payload) and a JSON payload;
// each change appends one record and syncs it. A record that is cut short
// or fails its checksum ends the reading: what stands before it is read,
// nothing after it (behind a damaged record the lengths cannot be trusted).
// A journal read with a damaged end, grown large, or holding expired
// entries is rewritten from what it holds under a temporary name and
// renamed into place; the damaged file is kept beside it for inspection.
//
// One process uses a journal folder at a time: it holds an flock on a file
// beside the journal, which the system lets go when the process ends in
// any way (a lock file with a process id could outlive a power cut).
class WorkJournal
{
public:
    using Clock = std::function<QDateTime()>; // the station context's clock
    static constexpr int DefaultKeepDays = 7;
    static constexpr qint64 RewriteAbove = 256 * 1024;

    // $XDG_STATE_HOME/sampledesk (~/.local/state/sampledesk without it).
    static QString defaultFolder();

    // Entries older than `keepDays` are dropped when the journal is opened
    // and by dropExpired(). The clock is the station's:
    //   WorkJournal journal(WorkJournal::defaultFolder(), [&station] { return station.now(); });
    WorkJournal(const QString &folder, Clock clock, int keepDays = DefaultKeepDays);
    ~WorkJournal();
    WorkJournal(const WorkJournal &) = delete;
    WorkJournal &operator=(const WorkJournal &) = delete;

    // Creates the folder when needed, reads the journal and makes it ready
    // for writing; false with errorString() when it cannot be used.
    bool open();
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_error; }
    QString filePath() const;
    // The bytes at the end of the file that were not whole, sound records
    // when it was opened (0 for a clean journal).
    qint64 ignoredBytes() const { return m_ignoredBytes; }

    std::optional<JournalHold> hold() const { return m_hold; }
    QList<JournalSample> samples() const { return m_samples; }
    QList<JournalSample> samplesOf(qint32 empNum) const;

    // Each change is kept in memory and written; false (errorString) when
    // it could not be made durable. The journal stamps the time.
    bool setHold(const JournalHold &hold);
    bool clearHold();
    // Replaces what the journal holds for the employee's sample; no changes
    // clear it.
    bool keepChanges(const JournalSample &sample);
    // The sample was saved, or its changes discarded by the technician.
    bool clearSample(qint32 empNum, const QString &sampleId);
    // Drops every entry older than the kept days; tells how many went.
    int dropExpired();

private:
    bool append(const QByteArray &payload);
    bool rewrite();
    bool fail(const QString &why);
    void read(const QByteArray &bytes);
    bool apply(const QByteArray &payload);
    int dropExpiredInMemory();
    qsizetype indexOf(qint32 empNum, const QString &sampleId) const;

    QString m_folder;
    Clock m_clock;
    int m_keepDays;
    QFile m_file;
    int m_lockFd = -1;
    QString m_error;
    qint64 m_ignoredBytes = 0;
    bool m_needsRewrite = false;

    std::optional<JournalHold> m_hold;
    QList<JournalSample> m_samples;
};

} // namespace sd
