// The Qt Multimedia cameras as far as a machine without cameras shows them:
// every camera refuses with a message that offers the simulated cameras,
// captures fail from the event loop, and the settings choose the back end.

#include "ShareFixture.h"
#include "camera/CameraFactory.h"
#include "camera/PictureCapture.h"
#include "camera/QtMultimediaCamera.h"
#include "camera/SimulatedCamera.h"
#include "db/Settings.h"

#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>
#include <QVideoWidget>

using namespace sd;

namespace {

class QtCameraWithoutDevices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt Multimedia lists the video inputs it can see; with any present, the refusals asserted
        // below would not hold, so every test of this fixture is skipped.
        if (!QMediaDevices::videoInputs().isEmpty())
            GTEST_SKIP() << "this machine has cameras";
    }
};

TEST_F(QtCameraWithoutDevices, NoCameraConnectsAndTheMessageOffersTheSimulatedOne)
{
    // The two constructor arguments, one per camera, tried both empty and both set, to show that a
    // configured device does not connect when no device exists.
    const struct
    {
        const char *bottom;
        const char *color;
    } settings[] = {{"", ""}, {"/dev/video0", "usb-046d-0825"}};
    for (const auto &s : settings) {
        QtMultimediaCamera camera{QLatin1String(s.bottom), QLatin1String(s.color)};
        // Both indices are tried on one object, index 1 first, so each attempt must fail the same
        // way whatever the earlier failure left behind.
        for (int index : {1, 0}) {
            SCOPED_TRACE(testing::Message() << s.bottom << " camera " << index);
            // A connect answers 0 when it fails, and CameraIndex -1 means no camera is live.
            EXPECT_EQ(camera.ConnectCamera(index), 0);
            EXPECT_EQ(camera.CameraIndex(), -1);
            EXPECT_TRUE(camera.lastError().startsWith(QStringLiteral("No camera was found.")));
            // The refusal must name the setting that selects the simulated back end;
            // TheSettingChoosesTheBackEnd checks that this setting works.
            EXPECT_TRUE(camera.lastError().contains(QStringLiteral("camera/backend=simulated")));
            EXPECT_TRUE(camera.deviceFor(index).isNull());
        }
    }
}

TEST_F(QtCameraWithoutDevices, ACaptureFailsFromTheEventLoop)
{
    QtMultimediaCamera camera{QString(), QString()};
    QSignalSpy failed(&camera, &Camera::pictureFailed);
    // The request number is returned at once; the failure must not be emitted inside the call,
    // only later from the event loop.
    const int request = camera.capturePicture();
    EXPECT_TRUE(failed.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }));
    EXPECT_EQ(failed.first().at(0).toInt(), request);
    // The second argument is the camera that failed, -1 because none is live.
    EXPECT_EQ(failed.first().at(1).toInt(), -1);
}

TEST_F(QtCameraWithoutDevices, TheCaptureSequenceSaysNoCameraIsLive)
{
    QTemporaryDir share;
    QtMultimediaCamera camera{QString(), QString()};
    SamplePictures store(share.path());
    PictureCapture capture(camera, store);
    QSignalSpy finished(&capture, &PictureCapture::finished);
    // Take_Pictures accepts the request; the failure comes later through finished as false plus a
    // message, and the empty share proves nothing was written.
    ASSERT_TRUE(capture.Take_Pictures(QStringLiteral("W10234")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }));
    EXPECT_FALSE(finished.first().at(0).toBool());
    EXPECT_EQ(finished.first().at(1).toString(), QStringLiteral("No camera is live to take the pictures with."));
    EXPECT_TRUE(QDir(share.path()).isEmpty());
}

TEST(QtCamera, TheLiveViewIsAVideoWidgetOfThePreviewSize)
{
    QtMultimediaCamera camera{QString(), QString()};
    // PrepareControl needs no device to succeed; the live view is then a QVideoWidget capped at
    // 262 by 201.
    camera.PrepareControl(QStringLiteral("OSSMER_DEMO"), 0);
    EXPECT_TRUE(camera.isPrepared());
    auto *view = qobject_cast<QVideoWidget *>(camera.liveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), QStringLiteral("VideoPortal1"));
    EXPECT_EQ(view->maximumSize(), QSize(262, 201));
    camera.setPreviewMaxHeight(150);
    // Only the height cap changes; the width cap stays 262.
    EXPECT_EQ(view->maximumSize(), QSize(262, 150));
}

// Each case rewrites one file: an empty file and backend=qt give the Qt camera, and " Simulated "
// shows the value is trimmed and matched regardless of case.
TEST(CameraFactory, TheSettingChoosesTheBackEnd)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("station.conf"));
    const struct
    {
        const char *conf;
        bool simulated;
    } cases[] = {
        {"", false},
        {"[camera]\nbackend=qt\n", false},
        {"[camera]\nbackend=simulated\n", true},
        {"[camera]\nbackend= Simulated \n", true},
    };
    for (const auto &c : cases) {
        QFile f(file);
        // Truncate, so a shorter case does not keep the tail of the previous one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conf);
        f.close();
        const std::unique_ptr<Camera> camera = makeCamera(Settings(file, {}));
        ASSERT_NE(camera, nullptr);
        // Exactly one of the two casts may succeed for each case.
        EXPECT_EQ(qobject_cast<SimulatedCamera *>(camera.get()) != nullptr, c.simulated) << c.conf;
        EXPECT_EQ(qobject_cast<QtMultimediaCamera *>(camera.get()) != nullptr, !c.simulated) << c.conf;
    }
}

} // namespace
