// Faults met while rating and saving a rack, on the real rack and test
// screens over a real embedded lab database: the database gone when a slot
// is opened or during a save, one sample refused by the database, and at a
// visual station the picture share or a camera failing during a capture.
// Each is said once, nothing rated is lost, and the same touches work once
// the fault is gone.

#include "camera/SamplePictures.h"
#include "camera/SimulatedCamera.h"
#include "rack/RackScreenTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace sd;

namespace {

// Runs SQL on the lab file past the engine (to set up stored rows the
// station would never write).
void runOnFile(const QString &path, const char *sql)
{
    sqlite3 *handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &handle), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
    sqlite3_close(handle);
}

// A SPAT station on SCR-102: slot 2 holds 823, slot 4 824 (visual ratings
// stored, water not), slot 7 826, slot 10 828; none has water stored.
class RatingFaults : public sd::test::RackScreenTest
{
protected:
    // Opens slot k and rates its free water by reference picture `picture`
    // (3 is "1.0%").
    void rateWater(int k, int picture = 3)
    {
        EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(k)));
        EXPECT_TRUE(touch(QStringLiteral("img_opt_8")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_pic_%1").arg(picture)));
    }
    // The stored water of a sample's first run: "free emul spat-status".
    QString stored(int labId)
    {
        const QStringList row = column(QStringLiteral("select coalesce(h2o_free, '-') || ' ' || coalesce(h2o_emul, '-') "
                                                      "|| ' ' || status_spat from lab.dbo.testgroup_screen "
                                                      "where lab_id = %1 and run_no = 1")
                                           .arg(labId));
        return row.isEmpty() ? QStringLiteral("<none>") : row.first();
    }
    void onFile(const char *sql) { runOnFile(labDb.path(), sql); }
};

TEST_F(RatingFaults, UnreachableWhenASlotIsOpenedSaysSoOnceKeepsWhatWasRatedAndOpensOnceBack)
{
    rateWater(2);
    moveDatabase(true);
    expectMessage(QStringLiteral("cannot be reached"));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_4")));
    // The stored ratings are unknown: the sample is not rated over them.
    EXPECT_TRUE(touch(QStringLiteral("img_opt_8")));
    EXPECT_FALSE(isShown(QStringLiteral("lbl_pic_2")));
    EXPECT_TRUE(record(4)->loadFailed());
    EXPECT_EQ(record(4)->H2O_Free(), QString());
    EXPECT_EQ(record(2)->H2O_Free(), u"1.0%");

    moveDatabase(false);
    rateWater(4, 2);
    EXPECT_EQ(record(4)->Babbitt(), u"VLITE") << "the stored visual ratings were read";
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(stored(823), u"1.0% - -1");
    EXPECT_EQ(stored(824), u"0.5% - -1");
    EXPECT_EQ(column(QStringLiteral("select babbitt || dirt from lab.dbo.testgroup_screen where lab_id = 824")),
              QStringList{QStringLiteral("VLITEVLITE")});
    EXPECT_TRUE(station.Results_Saved);
}

// The database goes away at the save of the n-th rated sample.
struct SaveCut
{
    const char *where;
    int goesAt;
    QStringList storedBefore; // of 823, 826, 828 before the retry
    const char *alert;
};

void PrintTo(const SaveCut &cut, std::ostream *os)
{
    *os << cut.where;
}

class SaveUnreachable : public RatingFaults, public ::testing::WithParamInterface<SaveCut>
{
};

TEST_P(SaveUnreachable, SaysSoOnceKeepsTheUnsavedAndTheNextSaveSendsOnlyThose)
{
    const SaveCut &cut = GetParam();
    rateWater(2);
    rateWater(7, 4);
    rateWater(10, 5);
    // A save first reads whether the rack's hold is still this bench's:
    // one statement before the samples'.
    constexpr int HoldCheck = 1;
    int connections = 0;
    beforeConnection = [&] {
        if (++connections == cut.goesAt + HoldCheck)
            moveDatabase(true);
    };
    expectMessage(QStringLiteral("cannot be reached"));
    expectAlert(QLatin1String(cut.alert));
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(connections, cut.goesAt + HoldCheck) << "the rest of the rack was still sent";
    EXPECT_FALSE(station.Results_Saved);
    EXPECT_EQ(record(2)->H2O_Free(), u"1.0%");
    EXPECT_EQ(record(7)->H2O_Free(), u"2.0%");
    EXPECT_EQ(record(10)->H2O_Free(), u"5.0%");
    EXPECT_EQ(picture(QStringLiteral("img_save")), u"bttn_save_on.jpg");

    beforeConnection = {};
    moveDatabase(false);
    EXPECT_EQ((QStringList{stored(823), stored(826), stored(828)}), cut.storedBefore);
    const qsizetype unsaved = cut.storedBefore.count(QStringLiteral("<none>"));

    connections = 0;
    beforeConnection = [&] { ++connections; };
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(connections, unsaved + HoldCheck) << "a saved sample was sent again";
    EXPECT_EQ((QStringList{stored(823), stored(826), stored(828)}),
              (QStringList{QStringLiteral("1.0% - -1"), QStringLiteral("2.0% - -1"), QStringLiteral("5.0% - -1")}));
    EXPECT_TRUE(station.Results_Saved);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, SaveUnreachable,
    ::testing::Values(SaveCut{"before_the_first_sample", 1,
                              {QStringLiteral("<none>"), QStringLiteral("<none>"), QStringLiteral("<none>")},
                              "3 samples could not be saved."},
                      SaveCut{"in_the_middle_of_the_rack", 2,
                              {QStringLiteral("1.0% - -1"), QStringLiteral("<none>"), QStringLiteral("<none>")},
                              "2 samples could not be saved."}),
    [](const ::testing::TestParamInfo<SaveCut> &info) { return std::string(info.param.where); });

TEST_F(RatingFaults, OneSampleRefusedByTheDatabaseIsSaidAndKeptWhileTheOthersSave)
{
    // 824 holds an old emulsified-water code the lab database no longer
    // accepts: saving it as it stands is refused by the column's check.
    onFile("pragma ignore_check_constraints = on; insert into lab_testgroup_screen (lab_id, run_no, h2o_emul) "
           "values (824, 1, 'TRACE') on conflict (lab_id, run_no) do update set h2o_emul = 'TRACE'");
    rateWater(2);
    rateWater(4, 1);
    EXPECT_EQ(caption(QStringLiteral("lbl_Scrn_Value_9")), u"TRACE");
    rateWater(7, 4);

    expectMessage(QStringLiteral("could not carry out the save of the results"));
    expectAlert(QStringLiteral("1 sample could not be saved."));
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(stored(823), u"1.0% - -1");
    EXPECT_EQ(stored(826), u"2.0% - -1");
    EXPECT_EQ(stored(824), u"- TRACE -1");
    EXPECT_EQ(record(4)->H2O_Free(), u"0.1%");
    EXPECT_FALSE(station.Results_Saved);

    // Rated on the scale, the sample saves, complete.
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_4")));
    EXPECT_TRUE(touch(QStringLiteral("img_opt_9")));
    EXPECT_TRUE(touch(QStringLiteral("lbl_pic_0")));
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(stored(824), u"0.1% NEG 0");
    EXPECT_TRUE(station.Results_Saved);
}

TEST_F(RatingFaults, EverySampleRefusedTheSameWayIsSaidOnceForTheRack)
{
    onFile("create trigger refuse_insert before insert on lab_testgroup_screen begin select raise(abort, 'no'); end;"
           "create trigger refuse_update before update on lab_testgroup_screen begin select raise(abort, 'no'); end;");
    rateWater(2);
    rateWater(7, 4);
    rateWater(10, 5);
    expectMessage(QStringLiteral("could not carry out the save of the results"));
    expectAlert(QStringLiteral("3 samples could not be saved."));
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_FALSE(station.Results_Saved);
    EXPECT_EQ(record(10)->H2O_Free(), u"5.0%");
}

// The lab file damaged in place while the station has it open: SQLite
// would go on answering from its cache and write-ahead log, yet nothing
// saved there reached the database.
class DamagedInPlace : public RatingFaults, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(DamagedInPlace, ASaveThatDidNotReachTheDatabaseIsNeverCountedAsSaved)
{
    rateWater(2);
    rateWater(7, 4);
    // The station's connection to the file is open and pooled now.
    ASSERT_EQ(stored(823), u"<none>");
    QFile file(labDb.path());
    if (QByteArray(GetParam()) == "truncated") {
        ASSERT_TRUE(file.resize(0));
    } else {
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(8192, 'x'));
        file.close();
    }
    expectMessage(QStringLiteral("damaged"));
    expectAlert(QStringLiteral("2 samples could not be saved."));
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_FALSE(station.Results_Saved);
    EXPECT_EQ(record(2)->H2O_Free(), u"1.0%");
    EXPECT_EQ(record(7)->H2O_Free(), u"2.0%");
    EXPECT_EQ(picture(QStringLiteral("img_save")), u"bttn_save_on.jpg");
}

INSTANTIATE_TEST_SUITE_P(Ways, DamagedInPlace, ::testing::Values("truncated", "overwritten"));

// A visual station with simulated cameras and a picture share in a
// temporary folder, both set before the login.
struct CaptureFault
{
    const char *what;
    enum Share { Folder, Missing, AFile } share;
    int cameraGone;   // the camera that does not come up for the second picture, or -1
    int captureFails; // the camera whose capture fails, or -1
    const char *why;
};

void PrintTo(const CaptureFault &fault, std::ostream *os)
{
    *os << fault.what;
}

class VisualCaptureFault : public sd::test::StationTest, public ::testing::WithParamInterface<CaptureFault>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        share = temp.filePath(QStringLiteral("share"));
        station.Station_Type = StationType::ofName(QStringLiteral("VISUAL"));
        station.camera = &camera;
        pictures = std::make_unique<SamplePictures>(share);
        station.samplePictures = pictures.get();
    }
    void TearDown() override
    {
        StationTest::TearDown();
        windows.reset();
        station.camera = nullptr;
        station.samplePictures = nullptr;
    }
    // The share's entries with their bytes; the share itself as "<file>"
    // or "<missing>" when it is no folder.
    QMap<QString, QByteArray> shareContents() const
    {
        QMap<QString, QByteArray> contents;
        const QFileInfo info(share);
        if (!info.isDir()) {
            QFile file(share);
            contents.insert(QStringLiteral("<share>"), file.open(QIODevice::ReadOnly) ? file.readAll() : "<missing>");
            return contents;
        }
        for (const QFileInfo &entry : QDir(share).entryInfoList(QDir::Files)) {
            QFile file(entry.filePath());
            contents.insert(entry.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return contents;
    }
    ui::TouchArea *statusLabel() { return control<ui::TouchArea>(QStringLiteral("lbl_Status_Picture")); }
    // The record of slot 7, 826, whose bottle is to be photographed.
    Screen *record() { return dynamic_cast<Screen *>(windows->work().Current_Rack.Pos(8)->Rec()); }

    QTemporaryDir temp;
    QString share;
    SimulatedCamera camera;
    std::unique_ptr<SamplePictures> pictures;
};

TEST_P(VisualCaptureFault, SaysWhyChangesNeitherStatusNorFilesAndTakesThemOnceMended)
{
    const CaptureFault &f = GetParam();
    if (f.share == CaptureFault::Folder) {
        ASSERT_TRUE(QDir().mkdir(share));
        QFile old(share + QStringLiteral("/BTM_00000826_01.jpg"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older picture");
    } else if (f.share == CaptureFault::AFile) {
        QFile file(share);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    // 826's bottle is to be photographed; its water is screened.
    runOnFile(labDb.path(), "insert into lab_testgroup_screen (lab_id, run_no, h2o_emul, h2o_free, status_spat) "
                            "values (826, 1, 'NEG', 'NEG', 0)");
    login(QStringLiteral("bench1"));
    ASSERT_EQ(caption(QStringLiteral("lbl_rackDesc")), u"SCR-102");
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_7")));
    ASSERT_NE(statusLabel(), nullptr);
    const QString statusBefore = statusLabel()->Tag();
    const qint16 imageBefore = record()->status_Image();
    ASSERT_EQ(imageBefore, -1);
    const QMap<QString, QByteArray> before = shareContents();
    if (f.cameraGone >= 0)
        camera.setCameraFails(f.cameraGone);
    if (f.captureFails >= 0)
        camera.setCaptureFails(f.captureFails);

    const QString why = QStringLiteral("The pictures were not taken. ") + QString::fromUtf8(f.why).replace(QStringLiteral("%1"), share);
    whenModal(QStringLiteral("Form_Alert"), [this, why] {
        const QString message = caption(QStringLiteral("lbl_Message"));
        EXPECT_TRUE(message.startsWith(why)) << message.toStdString();
        EXPECT_TRUE(touch(QStringLiteral("lbl_ok")));
    });
    EXPECT_TRUE(touch(QStringLiteral("lbl_Capture")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return driver.allHandled(); }, 10000));
    EXPECT_EQ(statusLabel()->Tag(), statusBefore);
    EXPECT_EQ(windows->rack().findChild<ui::TouchArea *>(QStringLiteral("img_sample_status_picture_7"))->Tag(),
              statusBefore);
    EXPECT_EQ(record()->status_Image(), imageBefore);
    EXPECT_EQ(shareContents(), before);

    // Mended: the share a folder, the cameras working.
    if (f.share != CaptureFault::Folder) {
        QFile::remove(share);
        ASSERT_TRUE(QDir().mkdir(share));
    }
    camera.setCameraFails(Camera::BottomCamera, false);
    camera.setCameraFails(Camera::ColorCamera, false);
    camera.setCaptureFails(Camera::BottomCamera, false);
    camera.setCaptureFails(Camera::ColorCamera, false);
    EXPECT_TRUE(touch(QStringLiteral("lbl_Capture")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return record()->status_Image() == 0; }, 10000));
    EXPECT_EQ(statusLabel()->Tag(), u"done");
    const QMap<QString, QByteArray> after = shareContents();
    EXPECT_EQ(after.keys(), (QStringList{QStringLiteral("BTM_00000826_01.jpg"), QStringLiteral("CLR_00000826_01.jpg")}));
    EXPECT_TRUE(after.value(QStringLiteral("BTM_00000826_01.jpg")).startsWith("\xff\xd8")) << "a JPEG";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, VisualCaptureFault,
    ::testing::Values(
        CaptureFault{"share_missing", CaptureFault::Missing, -1, -1, "The picture share %1/ cannot be found."},
        CaptureFault{"share_is_a_file", CaptureFault::AFile, -1, -1, "The picture share %1/ cannot be found."},
        CaptureFault{"colour_camera_gone", CaptureFault::Folder, Camera::ColorCamera, -1,
                     "The colour camera did not come up."},
        CaptureFault{"capture_fails", CaptureFault::Folder, -1, Camera::BottomCamera,
                     "The bottom camera could not take a picture."}),
    [](const ::testing::TestParamInfo<CaptureFault> &info) { return std::string(info.param.what); });

} // namespace
