// A batch station on a fresh demo lab database (instrument KF01, test group
// KF, open batch KF01-0007): samples added by touch and by scan, weighed
// from the MT-SICS balance played on a pseudo-terminal, a position deleted,
// the batch saved, exported and closed; and the faults around the export,
// the close and the save.

#include "../balance/PtyBalance.h"

#include "balance/SicsBalance.h"
#include "batch/Form_Batch.h"
#include "support/FullFolder.h"
#include "support/StationFixture.h"
#include "weights/Form_Weight.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace sd;
using sd::test::PtyBalance;

namespace {

class BatchStation : public sd::test::StationTest
{
protected:
    BatchStation()
    {
        balance.setTimings({.pollMs = 30, .replyMs = 2000, .settleReplyMs = 3000, .retryMs = 100});
        line.answer = [this](const QByteArray &command) {
            if (command == "SI" || command == "S")
                return QByteArray("S S ") + onPan + " g\r\n";
            return PtyBalance::quietAnswer(command);
        };
        station.Scan_Gap_Ms = 100;
    }
    ~BatchStation() override { windows.reset(); }

    void start()
    {
        ASSERT_TRUE(line.plugIn());
        station.balance = &balance;
        station.Station_Type = StationType::ofName(QStringLiteral("BATCH"));
        station.Station_Test_Group = QStringLiteral("KF");
        station.Batch_Instrument = QStringLiteral("KF01");
        station.Batch_Export_Dir = exportDir.path();
        login(QStringLiteral("bench3"));
        ASSERT_NE(windows->existingBatch(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return balance.reading().isValid(); }, 5000));
        screen().weightPanel().setTakeTimeoutMs(2000);
    }
    Form_Batch &screen() { return *windows->existingBatch(); }

    ::testing::AssertionResult takeWeight()
    {
        if (auto result = touch(QStringLiteral("lbl_TakeWeight")); !result)
            return result;
        if (!QTest::qWaitFor([this] { return !balance.isTaking(); }, 5000))
            return ::testing::AssertionFailure() << "the balance is still taking";
        return ::testing::AssertionSuccess();
    }
    // The bottle's label as a barcode scanner types it.
    void scan(const QString &text)
    {
        for (const QChar c : text + u'\r') {
            const int key = c == u'\r' ? int(Qt::Key_Return) : c.toLatin1();
            QTest::keyPress(&screen(), Qt::Key(key), Qt::NoModifier, 10);
            QTest::keyRelease(&screen(), Qt::Key(key));
        }
    }
    // The positions as the database holds them: "position id type weight employee".
    QStringList stored(int batchId = 7)
    {
        return column(QStringLiteral("select position || ' ' || coalesce(sample_id, '-') || ' ' || "
                                     "coalesce(sample_type, '-') || ' ' || coalesce(weight, '-') || ' ' || "
                                     "coalesce(emp_num, '-') "
                                     "from labrack.dbo.batch_samples where batch_id = %1 order by position")
                          .arg(batchId));
    }
    // The batch log's file name of batch 7, "-" while open.
    QString closedWith()
    {
        return column(QStringLiteral("select coalesce(file_name, '-') || case when date_completed is null then "
                                     "' open' else ' closed' end from labrack.dbo.batches where batch_id = 7"))
            .value(0);
    }
    QStringList exported() { return QDir(exportDir.path()).entryList(QDir::Files | QDir::Hidden); }
    QString fileText(const QString &name)
    {
        QFile file(QDir(exportDir.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<no file>");
    }
    void addByTouch(const QString &workOrder)
    {
        EXPECT_TRUE(touch(QStringLiteral("lbl_rack_WGT-201")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_rackSample_") + workOrder));
    }
    // EXPORT AND CLOSE asks first; the question is answered with `key`.
    void answerExport(const QString &question, const QString &key = QStringLiteral("cmd_Yes"))
    {
        whenModal(QStringLiteral("MessageBox"), [this, question, key] {
            EXPECT_EQ(caption(QStringLiteral("lbl_Message")), question);
            EXPECT_TRUE(touch(key));
        });
    }
    QString exportQuestion(int samples)
    {
        return QStringLiteral("Export KF01-0007 (%1 samples) to %2 and close it?")
            .arg(samples)
            .arg(QDir::toNativeSeparators(station.Batch_Export_Dir));
    }

    PtyBalance line;
    SicsBalance balance{line.stationPort(), 9600};
    QByteArray onPan = "0.987";
    QTemporaryDir exportDir;
};

} // namespace

// The open batch with its positions; a sample added by touch and one by
// scan, both weighed on the balance; a sample already in the batch is not
// added twice; a position deleted after the question; the save; the export
// writes exactly the saved positions and the log is closed with its name.
TEST_F(BatchStation, BuildsWeighsSavesExportsAndClosesTheOpenBatch)
{
    start();
    EXPECT_TRUE(caption(QStringLiteral("lbl_Batch")).startsWith(u"Batch KF01-0007"));
    for (int position : {1, 2, 3})
        EXPECT_TRUE(isShown(QStringLiteral("lbl_position_%1").arg(position))) << position;
    EXPECT_TRUE(caption(QStringLiteral("lbl_position_2")).contains(u"1.02 g  by 1003"));

    addByTouch(QStringLiteral("00000504"));
    ASSERT_TRUE(isShown(QStringLiteral("lbl_position_4")));
    EXPECT_TRUE(takeWeight());
    EXPECT_TRUE(caption(QStringLiteral("lbl_position_4")).contains(u"00000504  SAMPLE  0.987 g  by 1003"))
        << caption(QStringLiteral("lbl_position_4")).toStdString();

    onPan = "1.103";
    scan(QStringLiteral("505"));
    ASSERT_TRUE(isShown(QStringLiteral("lbl_position_5")));
    EXPECT_TRUE(takeWeight());
    EXPECT_TRUE(caption(QStringLiteral("lbl_position_5")).contains(u"1.103 g")) << caption(QStringLiteral("lbl_position_5")).toStdString();

    expectMessage(QStringLiteral("Work order 00000504 is already in the batch, at position 4"));
    EXPECT_TRUE(touch(QStringLiteral("lbl_rackSample_00000504")));
    expectMessage(QStringLiteral("already in the batch, at position 2"));
    scan(QStringLiteral("00000501"));

    EXPECT_TRUE(touch(QStringLiteral("lbl_position_2")));
    whenModal(QStringLiteral("MessageBox"), [this] {
        EXPECT_EQ(caption(QStringLiteral("lbl_Message")), u"Delete position 2 (work order 00000501) from batch KF01-0007?");
        EXPECT_TRUE(touch(QStringLiteral("cmd_Yes")));
    });
    EXPECT_TRUE(touch(QStringLiteral("cmd_Delete")));
    EXPECT_FALSE(isShown(QStringLiteral("lbl_position_2")));

    expectMessage(QStringLiteral("The batch is saved as KF01-0007."));
    EXPECT_TRUE(touch(QStringLiteral("cmd_Save")));
    // The vials stay where they stand: position 2 is empty, and the log
    // keeps it as a position without sample.
    const QStringList saved = {"1 - BLANK - -", "2 - - - -", "3 00000502 SAMPLE 0.98 1003",
                               "4 00000504 SAMPLE 0.987 1003", "5 00000505 SAMPLE 1.103 1003"};
    EXPECT_EQ(stored(), saved);
    EXPECT_FALSE(isShown(QStringLiteral("lbl_position_2")));
    EXPECT_TRUE(caption(QStringLiteral("lbl_position_3")).contains(u"00000502"));

    // The export asks first; No leaves the batch open.
    answerExport(exportQuestion(3), QStringLiteral("cmd_Cancel"));
    EXPECT_TRUE(touch(QStringLiteral("cmd_Export")));
    EXPECT_EQ(closedWith(), u"- open");
    EXPECT_TRUE(exported().isEmpty());

    answerExport(exportQuestion(3));
    expectMessage(QStringLiteral("Batch KF01-0007 is closed; the instrument's sequence file is KF01-0007.csv"));
    EXPECT_TRUE(touch(QStringLiteral("cmd_Export")));
    EXPECT_EQ(exported(), QStringList(QStringLiteral("KF01-0007.csv")));
    EXPECT_EQ(fileText(QStringLiteral("KF01-0007.csv")),
              u"Position,Sample ID,Sample Type,Weight\r\n3,00000502,SAMPLE,0.98\r\n4,00000504,SAMPLE,0.987\r\n"
              u"5,00000505,SAMPLE,1.103\r\n");
    EXPECT_EQ(closedWith(), u"KF01-0007.csv closed");
    EXPECT_TRUE(caption(QStringLiteral("lbl_Batch")).startsWith(u"New batch")) << "the next batch starts empty";
    EXPECT_FALSE(isShown(QStringLiteral("lbl_position_1")));
}

// EXPORT AND CLOSE with unsaved changes saves first; an export folder that
// is missing, is a file, or cannot be written closes nothing and says why.
TEST_F(BatchStation, AnExportFolderThatCannotTakeTheFileClosesNothing)
{
    start();
    addByTouch(QStringLiteral("00000504"));
    const QString file = exportDir.filePath(QStringLiteral("plain-file"));
    QFile(file).open(QIODevice::WriteOnly);
    const QString readOnly = exportDir.filePath(QStringLiteral("read-only"));
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    struct Case
    {
        QString folder;
        const char *said;
    };
    QList<Case> cases = {{exportDir.filePath(QStringLiteral("missing")), "does not exist"},
                         {file, "is not a folder"}};
    if (geteuid() != 0) // root writes into a read-only folder
        cases.append({readOnly, "could not be written"});
    for (const Case &c : cases) {
        station.Batch_Export_Dir = c.folder;
        answerExport(exportQuestion(3));
        expectMessage(QStringLiteral("Batch KF01-0007 was not closed: "));
        EXPECT_TRUE(touch(QStringLiteral("cmd_Export")));
        EXPECT_EQ(closedWith(), u"- open") << c.said;
        EXPECT_TRUE(QDir(readOnly).entryList(QDir::Files).isEmpty());
    }
    EXPECT_EQ(stored().size(), 4) << "the change was saved before the export";
    EXPECT_FALSE(screen().work().isChanged());
}

// An export folder really full (a small file system of its own) writes no
// file and closes nothing, and the one message names the folder and says
// it is full; a link put in place of the sequence file is refused and its
// target is not written. EXPORT AND CLOSE then works once there is room.
TEST_F(BatchStation, AFullExportFolderOrALinkInPlaceOfTheFileClosesNothing)
{
    test::FullFolder disk;
    SD_REQUIRE_MOUNTED(disk);
    start();
    ASSERT_TRUE(disk.fill());
    station.Batch_Export_Dir = disk.path();
    const QStringList before = QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    answerExport(exportQuestion(2));
    expectMessage(QStringLiteral("Batch KF01-0007 was not closed: The export folder %1 is full.").arg(disk.path()));
    EXPECT_TRUE(touch(QStringLiteral("cmd_Export")));
    EXPECT_EQ(closedWith(), u"- open");
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

    station.Batch_Export_Dir = exportDir.path();
    QTemporaryDir elsewhere;
    const QString precious = elsewhere.filePath(QStringLiteral("precious"));
    QFile file(precious);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("precious") == 8);
    file.close();
    ASSERT_TRUE(QFile::link(precious, exportDir.filePath(QStringLiteral("KF01-0007.csv"))));
    answerExport(exportQuestion(2));
    expectMessage(QStringLiteral("is a symbolic link"));
    EXPECT_TRUE(touch(QStringLiteral("cmd_Export")));
    EXPECT_EQ(closedWith(), u"- open");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "precious");
    file.close();

    ASSERT_TRUE(QFile::remove(exportDir.filePath(QStringLiteral("KF01-0007.csv"))));
    answerExport(exportQuestion(2));
    expectMessage(QStringLiteral("Batch KF01-0007 is closed"));
    EXPECT_TRUE(touch(QStringLiteral("cmd_Export")));
    EXPECT_EQ(closedWith(), u"KF01-0007.csv closed");
}

// A close the batch log refuses keeps the file and says so; the next try
// writes no second file and closes the batch.
TEST_F(BatchStation, ARefusedCloseKeepsTheFileAndTheNextTryWritesNoSecondFile)
{
    start();
    // Another station closed the batch meanwhile.
    column(QStringLiteral("exec labrack.dbo.Set_Batch_Closed @batch_id = 7, @file_name = 'elsewhere.csv'"));
    answerExport(exportQuestion(2));
    expectMessage(QStringLiteral("was closed on"));
    expectMessage(QStringLiteral("The sequence file KF01-0007.csv is in "));
    EXPECT_TRUE(touch(QStringLiteral("cmd_Export")));
    ASSERT_EQ(exported(), QStringList(QStringLiteral("KF01-0007.csv")));
    const QString path = exportDir.filePath(QStringLiteral("KF01-0007.csv"));
    const QDateTime written(QDate(2024, 1, 2), QTime(3, 4));
    {
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
        ASSERT_TRUE(kept.setFileTime(written, QFileDevice::FileModificationTime));
    }

    column(QStringLiteral("update labrack.dbo.batches set date_completed = null, file_name = null where batch_id = 7"));
    answerExport(exportQuestion(2));
    expectMessage(QStringLiteral("Batch KF01-0007 is closed"));
    EXPECT_TRUE(touch(QStringLiteral("cmd_Export")));
    EXPECT_EQ(exported(), QStringList(QStringLiteral("KF01-0007.csv")));
    EXPECT_EQ(QFileInfo(path).lastModified(), written) << "the file was written again";
    EXPECT_EQ(closedWith(), u"KF01-0007.csv closed");
}

// A save the database refuses shows its message as the batch log's save
// says it; the stored positions stay as they were and the change is kept.
TEST_F(BatchStation, ARefusedSaveShowsTheProceduresMessage)
{
    start();
    const QStringList before = stored();
    addByTouch(QStringLiteral("00000504"));
    column(QStringLiteral("update lab.dbo.lab_tracking set status = 'DONE' where lab_id = 504 and test_group = 'KF'"));
    whenModal(QStringLiteral("MessageBox"), [this] {
        // The box shows the blank line between the two as a paragraph.
        const QStringList lines = caption(QStringLiteral("lbl_Message")).split(u'\n');
        EXPECT_EQ(lines, (QStringList{"Error occured during save:", "", "Sample 00000504 (position 4) has no open KF test."}));
        EXPECT_TRUE(touch(QStringLiteral("cmd_OK")));
    });
    EXPECT_TRUE(touch(QStringLiteral("cmd_Save")));
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(screen().work().isChanged());
    EXPECT_TRUE(isShown(QStringLiteral("lbl_position_4")));
}

// Logging out with changes not saved asks; Yes saves them first.
TEST_F(BatchStation, LeavingWithChangesNotSavedAsksAndSaves)
{
    start();
    addByTouch(QStringLiteral("00000504"));
    whenModal(QStringLiteral("MessageBox"), [this] {
        EXPECT_EQ(caption(QStringLiteral("lbl_Message")), u"The changes to batch KF01-0007 are not saved. Save them now?");
        EXPECT_TRUE(touch(QStringLiteral("cmd_Yes")));
    });
    EXPECT_TRUE(touch(QStringLiteral("img_Login")));
    EXPECT_EQ(stored().size(), 4);
    EXPECT_EQ(windows->existingBatch(), nullptr);
}

// A position is where the vial stands: a deleted position stays empty
// through the save and the export, and the screen, the rack's sample list,
// the batch log and the sequence file all name the same position.
TEST_F(BatchStation, PositionsKeepTheirNumbersThroughDeleteSaveAndExport)
{
    start();
    for (const char *sample : {"00000503", "00000504", "00000505", "00000506"})
        addByTouch(QString::fromLatin1(sample));
    ASSERT_TRUE(caption(QStringLiteral("lbl_position_7")).contains(u"00000506"));

    EXPECT_TRUE(touch(QStringLiteral("lbl_position_6")));
    whenModal(QStringLiteral("MessageBox"), [this] { EXPECT_TRUE(touch(QStringLiteral("cmd_Yes"))); });
    EXPECT_TRUE(touch(QStringLiteral("cmd_Delete")));
    expectMessage(QStringLiteral("The batch is saved as KF01-0007."));
    EXPECT_TRUE(touch(QStringLiteral("cmd_Save")));

    EXPECT_FALSE(isShown(QStringLiteral("lbl_position_6")));
    EXPECT_TRUE(caption(QStringLiteral("lbl_position_7")).contains(u"00000506"));
    EXPECT_TRUE(caption(QStringLiteral("lbl_rackSample_00000506")).contains(u"in position 7"));
    EXPECT_TRUE(isShown(QStringLiteral("cmd_CloseUp"))) << "the gap can be closed up";
    EXPECT_EQ(stored(), (QStringList{"1 - BLANK - -", "2 00000501 SAMPLE 1.02 1003", "3 00000502 SAMPLE 0.98 1003",
                                     "4 00000503 SAMPLE - -", "5 00000504 SAMPLE - -", "6 - - - -",
                                     "7 00000506 SAMPLE - -"}));

    answerExport(exportQuestion(5));
    expectMessage(QStringLiteral("Batch KF01-0007 is closed"));
    EXPECT_TRUE(touch(QStringLiteral("cmd_Export")));
    EXPECT_EQ(fileText(QStringLiteral("KF01-0007.csv")),
              u"Position,Sample ID,Sample Type,Weight\r\n2,00000501,SAMPLE,1.02\r\n3,00000502,SAMPLE,0.98\r\n"
              u"4,00000503,SAMPLE,\r\n5,00000504,SAMPLE,\r\n7,00000506,SAMPLE,\r\n");
}

// A gap is filled by the next sample, or closed up after a question that
// says the vials move; No keeps every number.
TEST_F(BatchStation, AGapIsFilledOrClosedUpOnlyWhenAsked)
{
    start();
    addByTouch(QStringLiteral("00000504"));
    EXPECT_TRUE(touch(QStringLiteral("lbl_position_2")));
    whenModal(QStringLiteral("MessageBox"), [this] { EXPECT_TRUE(touch(QStringLiteral("cmd_Yes"))); });
    EXPECT_TRUE(touch(QStringLiteral("cmd_Delete")));
    addByTouch(QStringLiteral("00000505"));
    EXPECT_TRUE(caption(QStringLiteral("lbl_position_2")).contains(u"00000505")) << "the gap is filled first";
    EXPECT_FALSE(isShown(QStringLiteral("cmd_CloseUp")));

    EXPECT_TRUE(touch(QStringLiteral("lbl_position_3")));
    whenModal(QStringLiteral("MessageBox"), [this] { EXPECT_TRUE(touch(QStringLiteral("cmd_Yes"))); });
    EXPECT_TRUE(touch(QStringLiteral("cmd_Delete")));
    const QString question = QStringLiteral("Close up the empty position 3 of batch KF01-0007? The positions after "
                                            "it take new numbers: move their vials up the same way.");
    for (const char *answer : {"cmd_Cancel", "cmd_Yes"}) {
        whenModal(QStringLiteral("MessageBox"), [this, question, answer] {
            EXPECT_EQ(caption(QStringLiteral("lbl_Message")), question);
            EXPECT_TRUE(touch(QString::fromLatin1(answer)));
        });
        EXPECT_TRUE(touch(QStringLiteral("cmd_CloseUp")));
    }
    EXPECT_TRUE(caption(QStringLiteral("lbl_position_3")).contains(u"00000504"));
    EXPECT_FALSE(isShown(QStringLiteral("lbl_position_4")));
    expectMessage(QStringLiteral("The batch is saved as KF01-0007."));
    EXPECT_TRUE(touch(QStringLiteral("cmd_Save")));
    EXPECT_EQ(stored(), (QStringList{"1 - BLANK - -", "2 00000505 SAMPLE - -", "3 00000504 SAMPLE - -"}));
}

// A sample that a batch of the last days took to the instrument is put
// into the next batch only when the technician says so, told which batch.
TEST_F(BatchStation, ASampleOfARecentlyClosedBatchIsAskedAbout)
{
    start();
    answerExport(exportQuestion(2));
    expectMessage(QStringLiteral("Batch KF01-0007 is closed"));
    EXPECT_TRUE(touch(QStringLiteral("cmd_Export")));

    for (const char *answer : {"cmd_Cancel", "cmd_Yes"}) {
        whenModal(QStringLiteral("MessageBox"), [this, answer] {
            const QString text = caption(QStringLiteral("lbl_Message"));
            EXPECT_TRUE(text.startsWith(u"Work order 00000502 was exported in batch KF01-0007, closed "))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith(u"Put it into the new batch again?")) << text.toStdString();
            EXPECT_TRUE(touch(QString::fromLatin1(answer)));
        });
        addByTouch(QStringLiteral("00000502"));
        EXPECT_EQ(isShown(QStringLiteral("lbl_position_1")), QLatin1String(answer) == "cmd_Yes") << answer;
    }
    // A sample of no recent batch goes in unasked.
    addByTouch(QStringLiteral("00000504"));
    EXPECT_TRUE(caption(QStringLiteral("lbl_position_2")).contains(u"00000504"));
}
