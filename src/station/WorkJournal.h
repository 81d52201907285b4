#pragma once

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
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
// changes began (so a restore can tell whether they changed since). A
// batch station keeps its batch as one entry, named by its instrument.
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
    // The bench work the changes belong to (RatingsWork, "weights KF",
    // "counts", "batch KF01 KF"): only a station doing the same work is
    // offered them. And the sample's work order, to name it.
    QString work = RatingsWork;
    QString workOrder;

    static inline const QString RatingsWork = QStringLiteral("ratings");

    bool operator==(const JournalSample &) const = default;
};

// A sample whose latest change the journal could not write (a full disk):
// what the journal holds of it, if anything, is older than what was last on
// screen. Kept in a small file of fixed size written in place, which needs
// no new room on the disk.
struct JournalGap
{
    qint32 empNum = 0;
    QString sampleId;
    QString workOrder;
    QString rackId;
    QString work;
    QDateTime time;

    bool operator==(const JournalGap &) const = default;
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
// any way, so a lock left by a dead process is simply taken over; the file
// names the holder's process id for the refusal of a second station.
//
// A record that cannot be written (disk full, read-only, the folder
// removed) is said at once: protectionWarning() counts the samples whose
// latest change the journal lacks, and the watcher is told whenever that
// changes. The next change rewrites the whole journal, which cures it.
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
    // for writing; false with errorString() when it cannot be used. A
    // journal that failed to open is still given every change: it says
    // what it cannot protect, and once it could be read it is written
    // whole as soon as its disk takes it again.
    bool open();
    // open() failed because another living station process uses the
    // folder.
    bool inUse() const { return m_inUse; }
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_error; }
    QString filePath() const;
    // The bytes at the end of the file that were not whole, sound records
    // when it was opened (0 for a clean journal).
    qint64 ignoredBytes() const { return m_ignoredBytes; }
    // When open() failed because another living process uses the folder:
    // that process's id (0 when it could not be read); otherwise 0.
    qint64 otherProcess() const { return m_otherProcess; }

    // Why records cannot be written now ("disk full", "read-only", "its
    // folder was removed", or the system's words); empty when they can.
    QString trouble() const { return m_trouble; }
    // How many samples hold a latest change the journal could not write.
    int unprotected() const { return int(m_behind.size()); }
    // "Unsaved work is not protected: ... Save now." with that count;
    // empty while every unsaved change is written.
    QString protectionWarning() const;
    // Told after every write whose outcome changed trouble() or
    // unprotected().
    void setWatcher(std::function<void()> watcher) { m_watcher = std::move(watcher); }
    // The samples whose latest change was not written when the station
    // last stopped (and since); forgotten once their owner was told.
    QList<JournalGap> gapsOf(qint32 empNum) const;
    void forgetGaps(qint32 empNum);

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
    // A write failed: says why, notes what is not protected.
    bool writeFailed(const QString &why);
    void setBehind(qint32 empNum, const QString &sampleId, bool behind);
    void notify(const QString &troubleBefore, int unprotectedBefore);
    bool stillInPlace() const;
    void openGaps();
    void writeGaps();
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
    qint64 m_otherProcess = 0;
    bool m_inUse = false;
    bool m_read = false;
    bool m_needsRewrite = false;
    QString m_trouble;
    std::function<void()> m_watcher;
    int m_gapsFd = -1;

    std::optional<JournalHold> m_hold;
    QList<JournalSample> m_samples;
    // Samples (employee, sample id) whose latest change is not written.
    QList<QPair<qint32, QString>> m_behind;
    // Gaps left by an earlier run, not yet told to their owner.
    QList<JournalGap> m_gaps;
};

} // namespace sd
