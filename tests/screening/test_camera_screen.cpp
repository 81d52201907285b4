// The camera panel of a visual station, with the simulated cameras and a
// share folder of the test's own: swap view, take picture, the sample's
// pictures, and every way a capture can fail without changing anything.

#include "rack/RackScreenTest.h"

#include "camera/SamplePictures.h"
#include "camera/SimulatedCamera.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace sd::test {

namespace {

// A VISUAL station on SCR-102, whose slot 4 holds work order 00000824, its
// visual ratings stored and its pictures not yet taken.
class CameraScreenTest : public RackScreenTest
{
protected:
    void SetUp() override
    {
        share = temp.filePath(QStringLiteral("share"));
        QDir().mkpath(share);
        pictures = std::make_unique<SamplePictures>(share);
        station.camera = &camera;
        station.samplePictures = pictures.get();
        station.Station_Type = StationType::ofName(QStringLiteral("VISUAL"));
        RackScreenTest::SetUp();
    }
    ~CameraScreenTest() override
    {
        // The windows go first: the test screen holds on to the cameras.
        windows.reset();
        window.reset();
    }

    // Touches "take picture" and waits until the capture is over.
    void takePicture()
    {
        ASSERT_TRUE(touch(QStringLiteral("lbl_Capture")));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !station.Busy && driver.allHandled(); }, 10000));
    }
    QStringList shareFiles() const { return QDir(share).entryList(QDir::Files, QDir::Name); }
    QString shown(const char *name) const
    {
        auto *label = control<QLabel>(QLatin1String(name));
        return label ? label->property("Picture").toString() : QStringLiteral("<not shown>");
    }

    QTemporaryDir temp;
    QString share;
    SimulatedCamera camera;
    std::unique_ptr<SamplePictures> pictures;
};

} // namespace

TEST_F(CameraScreenTest, SwapViewTurnsBetweenTheTwoCameras)
{
    EXPECT_EQ(camera.CameraIndex(), 0);
    EXPECT_TRUE(isShown(QStringLiteral("VideoPortal1")));
    for (const int expected : {1, 0, 1}) {
        EXPECT_TRUE(touch(QStringLiteral("lbl_SwapView")));
        EXPECT_EQ(camera.CameraIndex(), expected);
    }
}

TEST_F(CameraScreenTest, TakePictureStoresBothPicturesAndMarksThePictureDone)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_4")));
    // 824's picture is stored as not taken, and none is wanted: the station
    // counts it done by itself.
    ASSERT_EQ(record(4)->status_Image(), 0);
    ASSERT_FALSE(record(4)->hasEdits());
    EXPECT_TRUE(touch(QStringLiteral("lbl_SwapView"))); // the colour camera live
    takePicture();
    EXPECT_EQ(caption(QStringLiteral("lbl_Status")), u"pictures of 00000824 stored");

    EXPECT_EQ(shareFiles(), (QStringList{QStringLiteral("BTM_00000824_01.jpg"), QStringLiteral("CLR_00000824_01.jpg")}));
    EXPECT_EQ(camera.CameraIndex(), 1);
    EXPECT_EQ(record(4)->status_Image(), 0);
    EXPECT_TRUE(record(4)->isChanged());
    // The rack's icon (hidden at a visual station) says done, tag and picture.
    auto *icon = rackScreen().findChild<ui::TouchArea *>(QStringLiteral("img_sample_status_picture_4"));
    EXPECT_EQ(icon->Tag(), u"done");
    EXPECT_EQ(ui::pictureOf(icon), u"cs_p_done.jpg");
    EXPECT_EQ(shown("img_bottom"), share + QStringLiteral("/BTM_00000824_01.jpg"));

    // Shown again when the sample is opened again.
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_0")));
    EXPECT_EQ(shown("img_color"), QString());
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_4")));
    EXPECT_EQ(shown("img_color"), share + QStringLiteral("/CLR_00000824_01.jpg"));

    // The picture alone is a change the save sends.
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(column(QStringLiteral("select status_image from lab.dbo.testgroup_screen where lab_id = 824")),
              QStringList{QStringLiteral("0")});
}

TEST_F(CameraScreenTest, AWorkOrderWithBlanksNamesTheSameFilesForStoringAndShowing)
{
    windows->work().Current_Rack.Pos(5)->setSample_Desc(QStringLiteral("  00000824 "));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_4")));
    takePicture();
    EXPECT_EQ(shareFiles(), (QStringList{QStringLiteral("BTM_00000824_01.jpg"), QStringLiteral("CLR_00000824_01.jpg")}));
    EXPECT_EQ(shown("img_bottom"), share + QStringLiteral("/BTM_00000824_01.jpg"));
}

TEST_F(CameraScreenTest, AFailedCaptureChangesNoStatusAndNoFileAndSaysWhy)
{
    const struct
    {
        const char *fault;
        std::function<void()> inject;
        const char *said;
    } cases[] = {
        {"capture fails", [this] { camera.setCaptureFails(1); }, "colour"},
        {"second camera gone", [this] { camera.setCameraFails(1); }, "colour camera"},
        {"share unwritable",
         [this] {
             // A folder stands where the colour picture is to be written.
             QDir(share).mkdir(QStringLiteral("CLR_00000824_01.jpg"));
         },
         "cannot be written"},
        {"work order leaves the share", [this] {
             windows->work().Current_Rack.Pos(5)->setSample_Desc(QStringLiteral("../00000824"));
         }, "work order"},
    };
    QFile old(share + QStringLiteral("/BTM_00000824_01.jpg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the earlier picture");
    old.close();
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_4")));
    const qint16 imageBefore = record(4)->status_Image();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        c.inject();
        const QStringList before = shareFiles();
        whenModal(QStringLiteral("Form_Alert"), [this, said = QString::fromLatin1(c.said)] {
            const QString message = caption(QStringLiteral("lbl_Message"));
            EXPECT_TRUE(message.startsWith(u"The pictures were not taken.")) << message.toStdString();
            EXPECT_TRUE(message.contains(said, Qt::CaseInsensitive)) << message.toStdString();
            EXPECT_TRUE(touch(QStringLiteral("lbl_ok")));
        });
        takePicture();
        EXPECT_EQ(shareFiles(), before);
        EXPECT_EQ(record(4)->status_Image(), imageBefore);
        EXPECT_EQ(camera.CameraIndex(), 0); // the live camera is put back
        camera.setCaptureFails(1, false);
        camera.setCameraFails(1, false);
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the earlier picture");
}

// Without a second camera the station says which one is missing and offers
// no "take picture"; the rest works as before.
class MissingCameraTest : public CameraScreenTest
{
protected:
    void SetUp() override
    {
        camera.setCameraFails(1);
        whenModal(QStringLiteral("MessageBox"), [this] {
            const QString message = caption(QStringLiteral("lbl_Message"));
            EXPECT_TRUE(message.startsWith(u"Unable to connect to any camera.")) << message.toStdString();
            EXPECT_TRUE(message.contains(u"colour")) << message.toStdString();
            EXPECT_TRUE(touch(QStringLiteral("cmd_OK")));
        });
        CameraScreenTest::SetUp();
    }
};

// A station with no camera at all says so once, in plain words.
class NoCameraTest : public CameraScreenTest
{
protected:
    void SetUp() override
    {
        camera.setNoCamera(true);
        whenModal(QStringLiteral("MessageBox"), [this] {
            message = caption(QStringLiteral("lbl_Message"));
            EXPECT_TRUE(touch(QStringLiteral("cmd_OK")));
        });
        CameraScreenTest::SetUp();
    }
    QString message;
};

TEST_F(NoCameraTest, SaysOnceThatNoCameraWasFound)
{
    EXPECT_TRUE(message.startsWith(u"Unable to connect to any camera.")) << message.toStdString();
    EXPECT_EQ(message.count(QStringLiteral("No camera was found.")), 1) << message.toStdString();
    EXPECT_FALSE(message.contains(u"QuickCam")) << message.toStdString();
    EXPECT_FALSE(control(QStringLiteral("lbl_Capture"))->isEnabled());
}

TEST_F(MissingCameraTest, TakePictureStaysOffAndSlotsStillOpen)
{
    EXPECT_FALSE(control(QStringLiteral("lbl_Capture"))->isEnabled());
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_4")));
    EXPECT_EQ(station.Selected_Position, 4);
    EXPECT_TRUE(shareFiles().isEmpty());
}

} // namespace sd::test
