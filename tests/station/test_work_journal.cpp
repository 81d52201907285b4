/*
 * Tests WorkJournal, a file named work-journal in a folder. It keeps one rack hold and each
 * employee's sample changes until they are saved, discarded or expired. Each test opens a journal
 * on a temporary folder with a clock that reads the fixture's now, so moving now ages the entries.
 * Results are read back by a second journal opened after the first is destroyed. writeThreeRecords
 * records the file size after each of the three records, so tests can cut or flip bytes at known
 * places. A reader then ignores everything from the first bad record on and keeps a copy in
 * work-journal.damaged. Other tests cover the one-process lock, failed writes counted as
 * unprotected samples, symbolic links and the default folder.
 */
#include "station/WorkJournal.h"

#include "support/QtPrinters.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace sd;

namespace {

// Two employee numbers, so that entries of different owners can be told apart.
constexpr qint16 Mara = 1234;
constexpr qint16 Olek = 77;

class WorkJournalTest : public ::testing::Test
{
protected:
    // The lambda captures the fixture, so the journal sees every later change to now.
    WorkJournal::Clock clock()
    {
        return [this] { return now; };
    }

    // A journal on the test's folder, opened.
    std::unique_ptr<WorkJournal> journal(int keepDays = WorkJournal::DefaultKeepDays)
    {
        auto opened = std::make_unique<WorkJournal>(folder.path(), clock(), keepDays);
        EXPECT_TRUE(opened->open()) << opened->errorString().toStdString();
        return opened;
    }

    // A sample with a WATER change and a WATER_PCT change and an empty stored WATER value; the
    // employee name follows the number.
    static JournalSample rated(qint16 empNum, const QString &sampleId, const QString &water)
    {
        JournalSample sample;
        sample.sampleId = sampleId;
        sample.rackId = QStringLiteral("102");
        sample.rackName = QStringLiteral("SCR-102");
        sample.empNum = empNum;
        sample.empName = empNum == Mara ? QStringLiteral("Mara Ostrova") : QStringLiteral("Olek Brandt");
        sample.changes = {{QStringLiteral("WATER"), water}, {QStringLiteral("WATER_PCT"), QStringLiteral("0.1")}};
        sample.stored = {{QStringLiteral("WATER"), QString()}};
        return sample;
    }

    // A hold on rack 102 by the first employee with no time set; the first test shows that the
    // journal stamps the time when it writes the hold.
    static JournalHold scr102()
    {
        return {QStringLiteral("102"), QStringLiteral("SCR-102"), Mara, QStringLiteral("Mara Ostrova"),
                QStringLiteral("SPAT"), QDateTime(), QString()};
    }

    // Empty when the file cannot be opened.
    QByteArray fileBytes() const
    {
        QFile file(folder.filePath(QStringLiteral("work-journal")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void setFileBytes(const QByteArray &bytes)
    {
        QFile file(folder.filePath(QStringLiteral("work-journal")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Writes a hold and two samples; `ends` gets the file size after each.
    void writeThreeRecords(QList<qint64> *ends)
    {
        auto writer = journal();
        writer->setHold(scr102());
        ends->append(fileBytes().size());
        writer->keepChanges(rated(Mara, QStringLiteral("5001"), QStringLiteral("POS")));
        ends->append(fileBytes().size());
        writer->keepChanges(rated(Mara, QStringLiteral("5002"), QStringLiteral("NEG")));
        ends->append(fileBytes().size());
    }

    QTemporaryDir folder;
    // A fixed UTC time so stamps compare exactly.
    QDateTime now{QDate(2026, 12, 1), QTime(14, 2, 5, 250), Qt::UTC};
};

} // namespace

TEST_F(WorkJournalTest, WhatWasWrittenIsReadBack)
{
    QList<JournalSample> written;
    {
        auto writer = journal();
        EXPECT_TRUE(writer->setHold(scr102()));
        EXPECT_TRUE(writer->keepChanges(rated(Mara, QStringLiteral("5001"), QStringLiteral("POS"))));
        // Writes are 30 seconds apart; the hold keeps the first time, 60 seconds before the last
        // write.
        now = now.addSecs(30);
        EXPECT_TRUE(writer->keepChanges(rated(Mara, QStringLiteral("5002"), QStringLiteral("NEG"))));
        // A later change of the same sample replaces the earlier one.
        now = now.addSecs(30);
        EXPECT_TRUE(writer->keepChanges(rated(Mara, QStringLiteral("5001"), QStringLiteral("TRACE"))));
        written = writer->samples();
    }
    // Two samples, not three: 5001 is replaced where it stood and carries the last change and its
    // time.
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].changes.value(QStringLiteral("WATER")), QStringLiteral("TRACE"));
    EXPECT_EQ(written[0].time, now);

    auto reader = journal();
    EXPECT_EQ(reader->ignoredBytes(), 0);
    ASSERT_TRUE(reader->hold().has_value());
    JournalHold expectedHold = scr102();
    expectedHold.time = now.addSecs(-60);
    EXPECT_EQ(*reader->hold(), expectedHold);
    EXPECT_EQ(reader->samples(), written);
    // The file must be readable by neither the group nor others.
    EXPECT_EQ(QFile::permissions(reader->filePath()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST_F(WorkJournalTest, AFileCutInARecordIsReadUpToTheLastWholeOne)
{
    QList<qint64> ends;
    writeThreeRecords(&ends);
    const QByteArray whole = fileBytes();
    ASSERT_EQ(whole.size(), ends[2]);

    // Cuts inside the third record at several offsets, up to one byte before its end.
    for (const qint64 cut : {ends[1] + 3, ends[1] + 12, ends[1] + 20, ends[2] - 1}) {
        setFileBytes(whole.left(cut));
        auto reader = journal();
        // Every byte after the last whole record counts as ignored; for example, a cut at ends[1]
        // + 12 ignores 12 bytes.
        EXPECT_EQ(reader->ignoredBytes(), cut - ends[1]) << "cut at " << cut;
        EXPECT_TRUE(reader->hold().has_value());
        ASSERT_EQ(reader->samples().size(), 1) << "cut at " << cut;
        EXPECT_EQ(reader->samples()[0].sampleId, QStringLiteral("5001"));

        // The damaged end is gone from the journal (a copy is kept aside),
        // so what is written next is read again.
        EXPECT_TRUE(reader->keepChanges(rated(Mara, QStringLiteral("5003"), QStringLiteral("NEG"))));
        reader.reset();
        // Reopened, the journal holds the kept sample and the new 5003: two in all.
        EXPECT_EQ(journal()->samples().size(), 2) << "cut at " << cut;
        EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("work-journal.damaged"))));
    }
}

TEST_F(WorkJournalTest, AFlippedByteEndsTheReadingAtItsRecord)
{
    QList<qint64> ends;
    writeThreeRecords(&ends);
    const QByteArray whole = fileBytes();

    // In the second record: its mark, its length, its checksum, its text.
    for (const qint64 at : {ends[0] + 1, ends[0] + 5, ends[0] + 9, ends[0] + 40}) {
        QByteArray damaged = whole;
        // XOR with 0x10 changes a single bit of that byte.
        damaged[at] = char(damaged[at] ^ 0x10);
        setFileBytes(damaged);
        auto reader = journal();
        EXPECT_TRUE(reader->hold().has_value()) << "byte " << at;
        EXPECT_TRUE(reader->samples().isEmpty()) << "byte " << at;
        // Reading stops at the damaged second record, so it and the third are ignored: the whole
        // size minus ends[0].
        EXPECT_EQ(reader->ignoredBytes(), whole.size() - ends[0]) << "byte " << at;
    }
}

TEST_F(WorkJournalTest, SavedOrDiscardedSamplesAndAGivenBackRackAreCleared)
{
    {
        auto writer = journal();
        writer->setHold(scr102());
        writer->keepChanges(rated(Mara, QStringLiteral("5001"), QStringLiteral("POS")));
        writer->keepChanges(rated(Mara, QStringLiteral("5002"), QStringLiteral("NEG")));
        // Clearing a saved sample removes it from the journal at once.
        EXPECT_TRUE(writer->clearSample(Mara, QStringLiteral("5001")));
        // Changes taken back one by one down to none: nothing left to keep.
        JournalSample undone = rated(Mara, QStringLiteral("5002"), QString());
        undone.changes.clear();
        EXPECT_TRUE(writer->keepChanges(undone));
        EXPECT_TRUE(writer->samples().isEmpty());
        EXPECT_TRUE(writer->clearHold());
        // Clearing a sample that is not in the journal still succeeds.
        EXPECT_TRUE(writer->clearSample(Mara, QStringLiteral("9999")));
    }
    auto reader = journal();
    EXPECT_FALSE(reader->hold().has_value());
    EXPECT_TRUE(reader->samples().isEmpty());
    EXPECT_EQ(reader->ignoredBytes(), 0);
}

TEST_F(WorkJournalTest, AnotherEmployeesEntriesStayForTheirOwner)
{
    {
        auto writer = journal();
        writer->keepChanges(rated(Mara, QStringLiteral("5001"), QStringLiteral("POS")));
        // The same sample id under two employees makes two separate entries.
        writer->keepChanges(rated(Olek, QStringLiteral("5001"), QStringLiteral("NEG")));
        writer->keepChanges(rated(Olek, QStringLiteral("5002"), QStringLiteral("NEG")));
        // Olek saves his rating of 5001; Mara's stays.
        writer->clearSample(Olek, QStringLiteral("5001"));
    }
    auto reader = journal();
    const QList<JournalSample> maras = reader->samplesOf(Mara);
    ASSERT_EQ(maras.size(), 1);
    EXPECT_EQ(maras[0].changes.value(QStringLiteral("WATER")), QStringLiteral("POS"));
    const QList<JournalSample> oleks = reader->samplesOf(Olek);
    ASSERT_EQ(oleks.size(), 1);
    EXPECT_EQ(oleks[0].sampleId, QStringLiteral("5002"));
    // An employee with no entries gets an empty list.
    EXPECT_TRUE(reader->samplesOf(5).isEmpty());
}

TEST_F(WorkJournalTest, EntriesExpireAfterTheKeptDays)
{
    const QDateTime start = now;
    {
        auto writer = journal();
        writer->keepChanges(rated(Mara, QStringLiteral("5001"), QStringLiteral("POS")));
        now = start.addDays(3);
        writer->keepChanges(rated(Olek, QStringLiteral("5002"), QStringLiteral("NEG")));
    }
    // At exactly 7 days the first entry is kept; one second later it expires and is removed from
    // the file as well.
    now = start.addDays(7);
    EXPECT_EQ(journal()->samples().size(), 2);

    now = start.addDays(7).addSecs(1);
    EXPECT_EQ(journal()->samples().size(), 1);
    EXPECT_FALSE(fileBytes().contains("5001")) << "an expired entry is gone from the disk too";

    // Fewer kept days, and a journal left open across the limit.
    now = start.addDays(5);
    // With 2 kept days, at day 5 only the day-3 entry remains, exactly 2 days old and still kept.
    // One second later, dropExpired removes it and reports 1.
    auto open = journal(2);
    EXPECT_EQ(open->samples().size(), 1);
    now = start.addDays(5).addSecs(1);
    EXPECT_EQ(open->dropExpired(), 1);
    EXPECT_TRUE(open->samples().isEmpty());
    open.reset();
    EXPECT_TRUE(journal()->samples().isEmpty());
}

TEST_F(WorkJournalTest, OneProcessAtATimeUsesAJournal)
{
    auto first = journal();
    // A second journal on the same folder, in the same process, while the first is still open.
    WorkJournal second(folder.path(), clock());
    EXPECT_FALSE(second.open());
    EXPECT_TRUE(second.inUse());
    // otherProcess gives the lock holder's process id, here this test's own.
    EXPECT_EQ(second.otherProcess(), qint64(::getpid())) << "the holder is named";
    EXPECT_EQ(second.errorString(),
              QStringLiteral("The work journal in %1 is in use by another station process.").arg(folder.path()));
    // The lock goes with its holder; the lock file naming it stays behind
    // and is taken over.
    first.reset();
    EXPECT_TRUE(second.open()) << second.errorString().toStdString();
    EXPECT_FALSE(second.inUse());
}

// Every bench's entry says whose work it is; a journal written before
// entries said so holds ratings.
TEST_F(WorkJournalTest, AnEntryKeepsItsWorkAndWorkOrder)
{
    {
        auto writer = journal();
        JournalSample weight = rated(Mara, QStringLiteral("508"), QString());
        // A weighing entry with its own change keys, work label and work order.
        weight.changes = {{QStringLiteral("weight"), QStringLiteral("2.25")}, {QStringLiteral("how"), QStringLiteral("typed")}};
        weight.work = QStringLiteral("weights TBN");
        weight.workOrder = QStringLiteral("00000508");
        EXPECT_TRUE(writer->keepChanges(weight));
    }
    auto reader = journal();
    ASSERT_EQ(reader->samples().size(), 1);
    EXPECT_EQ(reader->samples()[0].work, QStringLiteral("weights TBN"));
    EXPECT_EQ(reader->samples()[0].workOrder, QStringLiteral("00000508"));
    // A default JournalSample's work is RatingsWork.
    EXPECT_EQ(JournalSample().work, JournalSample::RatingsWork);
}

// The journal's folder removed under the station: the write that finds it
// gone fails and is counted, the banner's words say why; the next change
// writes the journal anew where it belongs, and nothing is missing.
TEST_F(WorkJournalTest, AWriteThatDoesNotLastIsCountedUntilTheJournalIsWrittenAgain)
{
    auto writer = journal();
    int told = 0;
    // The watcher counts calls: once when a write fails and once more when writing recovers.
    writer->setWatcher([&told] { ++told; });
    EXPECT_TRUE(writer->keepChanges(rated(Mara, QStringLiteral("5001"), QStringLiteral("POS"))));
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(writer->protectionWarning().isEmpty());

    ASSERT_TRUE(QDir(folder.path()).removeRecursively());
    EXPECT_FALSE(writer->keepChanges(rated(Mara, QStringLiteral("5001"), QStringLiteral("NEG"))));
    EXPECT_EQ(writer->trouble(), QStringLiteral("its folder was removed"));
    // unprotected counts the samples whose latest change is not in the journal: here 1.
    EXPECT_EQ(writer->unprotected(), 1);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(writer->protectionWarning(),
              QStringLiteral("Unsaved work is not protected: the work journal cannot be written (its folder was "
                             "removed). Save now. The latest change of 1 sample is not in the journal."));

    // Saved meanwhile: nothing of it is left to protect.
    JournalSample second = rated(Mara, QStringLiteral("5002"), QStringLiteral("POS"));
    // This write recreates the journal with every current entry. unprotected drops to 0, the
    // trouble clears and the earlier NEG change of 5001 is written too.
    EXPECT_TRUE(writer->keepChanges(second)) << writer->errorString().toStdString();
    EXPECT_EQ(writer->unprotected(), 0);
    EXPECT_TRUE(writer->trouble().isEmpty());
    EXPECT_EQ(told, 2);
    writer.reset();
    const QList<JournalSample> kept = journal()->samples();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].changes.value(QStringLiteral("WATER")), QStringLiteral("NEG")) << "the latest change is written";
}

// A full disk: records that cannot be written are counted, a sample saved
// meanwhile counts no more, and which samples lack their latest change
// outlives the process (a small file written in place needs no room) until
// the owner was told.
TEST_F(WorkJournalTest, OnAFullDiskTheSamplesWithoutTheirLatestChangeAreKnownAfterAStop)
{
    const test::SmallDisk disk(folder.filePath(QStringLiteral("disk")), "256k");
    SD_NEED_SMALL_DISK(disk);
    const QString state = folder.filePath(QStringLiteral("disk/sampledesk"));
    int lastWritten = 0;
    {
        WorkJournal writer(state, clock());
        ASSERT_TRUE(writer.open()) << writer.errorString().toStdString();
        JournalSample first = rated(Mara, QStringLiteral("5001"), QStringLiteral("V0"));
        first.workOrder = QStringLiteral("00005001");
        EXPECT_TRUE(writer.keepChanges(first));
        // The disk is filled after one good write.
        disk.fill();
        // The journal's last block still takes a few records; then none.
        for (int change = 1; change < 100 && writer.unprotected() == 0; ++change) {
            first.changes[QStringLiteral("WATER")] = QStringLiteral("V%1").arg(change);
            // lastWritten trails change by one, so when a failed write ends the loop it holds the
            // last change that did go in.
            lastWritten = change - 1;
            writer.keepChanges(first);
        }
        ASSERT_EQ(writer.unprotected(), 1) << "the disk never filled";
        // A second sample also fails, making two unprotected.
        EXPECT_FALSE(writer.keepChanges(rated(Mara, QStringLiteral("5002"), QStringLiteral("POS"))));
        EXPECT_EQ(writer.trouble(), QStringLiteral("disk full"));
        EXPECT_EQ(writer.unprotected(), 2);
        EXPECT_TRUE(writer.protectionWarning().endsWith(u"(disk full). Save now. The latest changes of 2 samples are "
                                                        u"not in the journal."));
        // Clearing 5002 brings the count back to 1.
        writer.clearSample(Mara, QStringLiteral("5002"));
        EXPECT_EQ(writer.unprotected(), 1);
    } // the process ends here as a kill would end it: nothing more is written
    disk.empty();
    // Reopened after the disk is emptied, the sample holds the last written value, and gapsOf
    // reports that 5001 lacks its latest change.
    WorkJournal reader(state, clock());
    ASSERT_TRUE(reader.open()) << reader.errorString().toStdString();
    ASSERT_EQ(reader.samples().size(), 1);
    EXPECT_EQ(reader.samples()[0].changes.value(QStringLiteral("WATER")), QStringLiteral("V%1").arg(lastWritten))
        << "the older state";
    const QList<JournalGap> gaps = reader.gapsOf(Mara);
    ASSERT_EQ(gaps.size(), 1);
    EXPECT_EQ(gaps[0].sampleId, QStringLiteral("5001"));
    EXPECT_EQ(gaps[0].workOrder, QStringLiteral("00005001"));
    EXPECT_TRUE(reader.gapsOf(Olek).isEmpty());
    // forgetGaps drops an employee's gaps once that employee has been told.
    reader.forgetGaps(Mara);
    EXPECT_TRUE(reader.gapsOf(Mara).isEmpty());
}

// A link put in the journal's place, to a file or to nowhere, is refused:
// the journal is not opened, nothing is written through it.
TEST_F(WorkJournalTest, ALinkInPlaceOfTheJournalIsRefusedAndItsTargetUnchanged)
{
    QTemporaryDir elsewhere;
    const QString existing = elsewhere.filePath(QStringLiteral("precious"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("precious") == 8);
    file.close();
    const QString nowhere = elsewhere.filePath(QStringLiteral("made-through-the-link"));
    // Both a link to an existing file and a dangling link are refused.
    for (const QString &target : {existing, nowhere}) {
        SCOPED_TRACE(qPrintable(target));
        const QString path = folder.filePath(QStringLiteral("work-journal"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path));
        WorkJournal linked(folder.path(), clock());
        EXPECT_FALSE(linked.open());
        EXPECT_TRUE(linked.errorString().contains(QStringLiteral("is a symbolic link"))) << qPrintable(linked.errorString());
        // Writing through the refused journal fails as well, and the link itself is left in place.
        EXPECT_FALSE(linked.setHold(scr102()));
        EXPECT_TRUE(QFileInfo(path).isSymLink());
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The link's target keeps its contents, and the dangling target is never created.
    EXPECT_EQ(file.readAll(), "precious");
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST(WorkJournalFolder, IsTheStationsStateFolder)
{
    // Saved and restored so the test leaves the environment as it found it.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/var/lib/kiosk/.local/state");
    // With XDG_STATE_HOME set, the folder is sampledesk under it; with it unset, the folder falls
    // back to .local/state/sampledesk in the home folder.
    EXPECT_EQ(WorkJournal::defaultFolder(), QStringLiteral("/var/lib/kiosk/.local/state/sampledesk"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(WorkJournal::defaultFolder(), QDir::homePath() + QStringLiteral("/.local/state/sampledesk"));
    if (!saved.isNull())
        qputenv("XDG_STATE_HOME", saved);
}
