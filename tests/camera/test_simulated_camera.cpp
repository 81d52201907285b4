// The simulated cameras: connecting with and without injected faults,
// asynchronous captures, the drawn pictures and the live view.

#include "ShareFixture.h"
#include "camera/SimulatedCamera.h"

#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace sd;
using sd::test::looksLikeBottomView;
using sd::test::looksLikeColorView;

namespace {

TEST(SimulatedCamera, ConnectAnswersAndKeepsTheLiveCameraOnFailure)
{
    // Each case first connects camera 0, then asks for the index shown and checks the answer, the
    // live camera and the message.
    enum Fault { None, NoCamera, ColourFails };
    const struct
    {
        Fault fault;
        // Index 7 is an example of any index other than 1, which connects the bottom camera, 0.
        int connect; // after ConnectCamera(0) succeeded, where possible
        int answer;
        int liveAfter;
        const char *error;
    } cases[] = {
        {None, 1, 1, 1, ""},
        {None, 0, 1, 0, ""},
        {None, 7, 1, 0, ""}, // any index but 1 is the bottom camera
        {NoCamera, 1, 0, -1, "No camera was found"},
        {ColourFails, 1, 0, 0, "The colour camera does not answer"},
    };
    // For ColourFails, connecting 1 answers 0 but camera 0 from the first connect stays live.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fault << " connect " << c.connect);
        SimulatedCamera camera;
        camera.setNoCamera(c.fault == NoCamera);
        camera.setCameraFails(1, c.fault == ColourFails);
        camera.ConnectCamera(0);
        EXPECT_EQ(camera.ConnectCamera(c.connect), c.answer);
        EXPECT_EQ(camera.CameraIndex(), c.liveAfter);
        // An empty expected error means lastError must be empty.
        if (*c.error == 0) {
            EXPECT_EQ(camera.lastError(), QString());
        } else {
            EXPECT_TRUE(camera.lastError().startsWith(QLatin1String(c.error))) << camera.lastError().toStdString();
        }
    }
}

TEST(SimulatedCamera, CapturesAnswerFromTheEventLoopWithTheLiveCamerasPicture)
{
    SimulatedCamera camera;
    QSignalSpy captured(&camera, &Camera::pictureCaptured);
    QSignalSpy failed(&camera, &Camera::pictureFailed);

    // Requested before any connect: must fail with camera -1.
    const int none = camera.capturePicture();
    ASSERT_NE(camera.ConnectCamera(1), 0);
    const int colour = camera.capturePicture();
    ASSERT_NE(camera.ConnectCamera(0), 0);
    // From here captures by camera 0, now live, fail.
    camera.setCaptureFails(0);
    const int failing = camera.capturePicture();
    EXPECT_TRUE(captured.isEmpty() && failed.isEmpty()) << "answered inside the call";
    // Three requests must get three distinct numbers.
    EXPECT_EQ(QSet<int>({none, colour, failing}).size(), 3) << "every request has its own number";

    // All three answers arrive later from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return captured.size() + failed.size() == 3; }));
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured.first().at(0).toInt(), colour);
    // The captured signal carries the request, the camera and the picture, drawn at PictureSize
    // with the colour camera's look.
    EXPECT_EQ(captured.first().at(1).toInt(), 1);
    const QImage picture = captured.first().at(2).value<QImage>();
    EXPECT_EQ(picture.size(), SimulatedCamera::PictureSize);
    EXPECT_TRUE(looksLikeColorView(picture));

    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed.at(0).at(0).toInt(), none);
    EXPECT_EQ(failed.at(0).at(1).toInt(), -1);
    EXPECT_EQ(failed.at(1).at(0).toInt(), failing);
    // A failure's third argument is the message naming the camera.
    EXPECT_EQ(failed.at(1).at(2).toString(), QStringLiteral("The bottom camera could not take a picture."));
}

TEST(SimulatedCamera, EachCameraDrawsItsOwnViewAndEveryFrameDiffers)
{
    EXPECT_TRUE(looksLikeBottomView(SimulatedCamera::renderFrame(0, 1)));
    EXPECT_TRUE(looksLikeColorView(SimulatedCamera::renderFrame(1, 1)));
    // Frames with different numbers differ, even from the same camera.
    EXPECT_NE(SimulatedCamera::renderFrame(0, 1), SimulatedCamera::renderFrame(0, 2)) << "frame stamp";
    EXPECT_NE(SimulatedCamera::renderFrame(1, 1), SimulatedCamera::renderFrame(1, 2));
    // An explicit size overrides PictureSize.
    EXPECT_EQ(SimulatedCamera::renderFrame(1, 3, {262, 201}).size(), QSize(262, 201));
}

TEST(SimulatedCamera, TheLiveViewFollowsTheLiveCameraAndThePreviewSettings)
{
    SimulatedCamera camera;
    // liveView returns the same widget each time, named VideoPortal1 and sized 262 by 201.
    QWidget *view = camera.liveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, camera.liveView());
    EXPECT_EQ(view->objectName(), QStringLiteral("VideoPortal1"));
    EXPECT_EQ(view->size(), QSize(262, 201));
    view->show();

    // Grey level of a corner pixel of the rendered view: dark with no camera or preview off,
    // bright for the bottom camera, darker for the colour one.
    const auto corner = [view] { return qGray(view->grab().toImage().pixel(8, 8)); };
    EXPECT_LT(corner(), 60) << "no camera yet: a dark field";
    ASSERT_NE(camera.ConnectCamera(0), 0);
    EXPECT_GT(corner(), 160);
    ASSERT_NE(camera.ConnectCamera(1), 0);
    EXPECT_LT(corner(), 90);

    const int frame = camera.frameNumber();
    // Frames advance by themselves while the view is shown; at least two within 3 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return camera.frameNumber() >= frame + 2; }, 3000)) << "the picture moves";

    // The preview caps resize the view and set its maximum size.
    camera.setPreviewMaxWidth(160);
    camera.setPreviewMaxHeight(120);
    EXPECT_EQ(view->size(), QSize(160, 120));
    EXPECT_EQ(view->maximumSize(), QSize(160, 120));
    // Preview 0 turns the picture off even with a camera live; -1 turns it back on.
    camera.setEnablePreview(0);
    EXPECT_EQ(camera.EnablePreview(), 0);
    ASSERT_NE(camera.ConnectCamera(0), 0);
    EXPECT_LT(corner(), 60) << "preview off: no picture";
    camera.setEnablePreview(-1);
    EXPECT_GT(corner(), 160);
}

TEST(SimulatedCamera, TheWindowThatAdoptsTheViewOwnsIt)
{
    QWidget window;
    QPointer<QWidget> adopted;
    QPointer<QWidget> loose;
    {
        SimulatedCamera camera;
        camera.ConnectCamera(1);
        adopted = camera.liveView();
        // Reparented to the window, the view must outlive its camera.
        adopted->setParent(&window);
        SimulatedCamera other;
        loose = other.liveView();
    }
    // QPointer is nulled when its widget is deleted, so a null pointer shows the unadopted view
    // was destroyed with its camera.
    EXPECT_TRUE(loose.isNull()) << "a view nobody adopted goes with its camera";
    ASSERT_FALSE(adopted.isNull());
    // The adopted view must still paint after its camera is gone.
    EXPECT_FALSE(adopted->grab().isNull()) << "painting without its camera";
}

} // namespace
