// Taking a sample's two pictures with the simulated cameras: the order of
// the cameras, the live camera afterwards, and that a failure anywhere
// leaves the share as it was.

#include "ShareFixture.h"
#include "camera/PictureCapture.h"
#include "camera/SimulatedCamera.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace sd;
using sd::test::looksLikeBottomView;
using sd::test::looksLikeColorView;
using sd::test::ShareFixture;

namespace {

// Drives PictureCapture with a SimulatedCamera and a SamplePictures store on the fixture's share
// folder. The tests check which camera captures first, the busy flag and the finished signal, and
// that any failure leaves the share byte for byte as it was. SetUp connects both cameras, and
// build wires the camera's pictureCaptured and the capture's busyChanged signals into lists that
// the tests read. take starts a capture, requires the answer to come later rather than inside the
// call, and turns the two arguments of finished into an Answer holding the success flag and the
// reason.
struct Answer
{
    bool ok = false;
    QString why;
};

class PictureCaptureTest : public ShareFixture
{
protected:
    void SetUp() override
    {
        ShareFixture::SetUp();
        // As the station starts: the colour camera, then the bottom one.
        ASSERT_NE(camera.ConnectCamera(1), 0);
        ASSERT_NE(camera.ConnectCamera(0), 0);
        build();
    }

    void build()
    {
        store = std::make_unique<SamplePictures>(share);
        capture = std::make_unique<PictureCapture>(camera, *store);
        // Records the index of the camera each picture came from, so the tests can compare the
        // capture order, for example {0, 1}.
        QObject::connect(&camera, &Camera::pictureCaptured,
                         [this](int, int index, const QImage &) { capturedBy.append(index); });
        QObject::connect(capture.get(), &PictureCapture::busyChanged, [this](bool busy) { busyChanges.append(busy); });
    }

    // Takes the pictures and waits for the answer.
    Answer take(const QString &key)
    {
        // The spy exists before the call, so an answer given inside Take_Pictures would be caught
        // and flagged.
        QSignalSpy finished(capture.get(), &PictureCapture::finished);
        EXPECT_TRUE(capture->Take_Pictures(key));
        EXPECT_TRUE(capture->isBusy());
        EXPECT_TRUE(finished.isEmpty()) << "answered inside the call";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 10000));
        if (finished.isEmpty())
            return {false, QStringLiteral("no answer")};
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(capture->isBusy());
        // finished carries (ok, reason). A failed colour capture, for example, gives false and a
        // reason containing "The colour camera could not take a picture".
        return {finished.first().at(0).toBool(), finished.first().at(1).toString()};
    }

    QString file(const char *kind, const QString &key = QStringLiteral("W10234")) const
    {
        // Uses the store's own naming, so "BOTTOM" with W10234 names BTM_W10234_01.jpg in the
        // share.
        return store->Sample_Picture_Name(QLatin1String(kind), key);
    }

    SimulatedCamera camera;
    std::unique_ptr<SamplePictures> store;
    std::unique_ptr<PictureCapture> capture;
    QList<int> capturedBy;
    QList<bool> busyChanges;
};

TEST_F(PictureCaptureTest, TheLiveCameraGoesFirstAndIsLiveAgainAfterwards)
{
    const struct
    {
        int live;
        QList<int> order;
    } cases[] = {{0, {0, 1}}, {1, {1, 0}}};
    // The live camera captures first, then the capture switches back to it: live 0 gives the order
    // {0, 1} and live 1 gives {1, 0}.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.live);
        capturedBy.clear();
        busyChanges.clear();
        ASSERT_NE(camera.ConnectCamera(c.live), 0);
        // Done is told only when both files are complete.
        bool filesWhenDone = false;
        const auto conn = QObject::connect(capture.get(), &PictureCapture::finished, [&] {
            filesWhenDone = !store->loadPicture(QStringLiteral("BOTTOM"), QStringLiteral("W10234")).isNull()
                            && !store->loadPicture(QStringLiteral("COLOR"), QStringLiteral("W10234")).isNull();
        });

        const Answer answer = take(QStringLiteral("W10234"));
        QObject::disconnect(conn);

        EXPECT_TRUE(answer.ok) << answer.why.toStdString();
        EXPECT_EQ(capturedBy, c.order);
        EXPECT_EQ(camera.CameraIndex(), c.live);
        EXPECT_EQ(busyChanges, (QList<bool>{true, false}));
        EXPECT_TRUE(filesWhenDone);
        EXPECT_TRUE(looksLikeBottomView(QImage(file("BOTTOM")))) << "the bottom camera's picture under BTM_";
        EXPECT_TRUE(looksLikeColorView(QImage(file("COLOR")))) << "the colour camera's picture under CLR_";
        // The files are removed so the next case can show that it wrote its own.
        EXPECT_TRUE(QFile::remove(file("BOTTOM")) && QFile::remove(file("COLOR")));
    }
}

TEST_F(PictureCaptureTest, AFailureChangesNoFileRestoresTheLiveCameraAndSaysWhy)
{
    enum Fault { CaptureFails, CameraFails, ShareBlocked, ShareGone };
    const struct
    {
        const char *title;
        int live;
        Fault fault;
        int faultyCamera;
        QList<int> capturedBy;
        const char *why;
    } cases[] = {
        {"first capture fails", 0, CaptureFails, 0, {}, "The bottom camera could not take a picture"},
        {"second capture fails", 0, CaptureFails, 1, {0}, "The colour camera could not take a picture"},
        {"colour camera missing", 0, CameraFails, 1, {0}, "The colour camera did not come up"},
        {"bottom camera missing", 1, CameraFails, 0, {1}, "The bottom camera did not come up"},
        {"share unwritable", 1, ShareBlocked, 0, {1, 0}, "cannot be written"},
        {"share missing", 0, ShareGone, 0, {0, 1}, "cannot be found"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts from a new share that holds the old pair.
        ASSERT_TRUE(QDir(share).removeRecursively() && QDir(temp.path()).mkdir(QStringLiteral("share")));
        putOldPair();
        camera.setCaptureFails(c.faultyCamera, c.fault == CaptureFails);
        camera.setCameraFails(c.faultyCamera, c.fault == CameraFails);
        if (c.fault == ShareBlocked) {
            // A folder with the colour file's name makes the write fail even though both captures
            // succeed.
            ASSERT_TRUE(QFile::remove(share + QStringLiteral("/CLR_W10234_01.jpg")));
            ASSERT_TRUE(QDir(share).mkdir(QStringLiteral("CLR_W10234_01.jpg")));
        }
        if (c.fault == ShareGone) {
            ASSERT_TRUE(QDir(share).removeRecursively());
        }
        ASSERT_NE(camera.ConnectCamera(c.live), 0);
        const auto before = shareContents();
        capturedBy.clear();

        const Answer answer = take(QStringLiteral("W10234"));

        EXPECT_FALSE(answer.ok);
        EXPECT_TRUE(answer.why.contains(QLatin1String(c.why))) << answer.why.toStdString();
        EXPECT_EQ(capturedBy, c.capturedBy);
        EXPECT_EQ(shareContents(), before);
        EXPECT_EQ(camera.CameraIndex(), c.live);
        // The faults are cleared so the next case starts without them.
        camera.setCaptureFails(c.faultyCamera, false);
        camera.setCameraFails(c.faultyCamera, false);
    }
}

TEST_F(PictureCaptureTest, AWorkOrderThatWouldLeaveTheShareIsRefusedBeforeAnyPicture)
{
    putOldPair();
    const auto before = shareContents();
    // Keys with a slash, parent references, or nothing but blanks must be refused. No picture is
    // taken, and nothing appears inside or beside the share.
    for (const char *key : {"W1/0234", "..", "../W10234", "", "  "}) {
        SCOPED_TRACE(key);
        const Answer answer = take(QLatin1String(key));
        EXPECT_FALSE(answer.ok);
        EXPECT_FALSE(answer.why.isEmpty());
    }
    EXPECT_EQ(capturedBy, QList<int>());
    EXPECT_EQ(shareContents(), before);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"share"});
}

TEST_F(PictureCaptureTest, AWorkOrderWithBlanksAroundItIsStoredWhereItIsShown)
{
    // Blanks around the key are dropped both when storing and when loading, so "  W10234 " lands
    // in BTM_W10234_01.jpg.
    const Answer answer = take(QStringLiteral("  W10234 "));
    ASSERT_TRUE(answer.ok) << answer.why.toStdString();
    EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("/BTM_W10234_01.jpg")));
    EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("/CLR_W10234_01.jpg")));
    EXPECT_FALSE(store->loadPicture(QStringLiteral("BOTTOM"), QStringLiteral(" W10234  ")).isNull());
    EXPECT_FALSE(store->loadPicture(QStringLiteral("COLOR"), QStringLiteral("W10234 ")).isNull());
}

TEST_F(PictureCaptureTest, ASecondTouchWhileBusyIsRefusedAndDisturbsNothing)
{
    QSignalSpy finished(capture.get(), &PictureCapture::finished);
    ASSERT_TRUE(capture->Take_Pictures(QStringLiteral("W10234")));
    // A second call while busy is refused and does not change the capture already running.
    EXPECT_FALSE(capture->Take_Pictures(QStringLiteral("W99999")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 10000));
    // The short wait gives a late second finished signal time to show up.
    QTest::qWait(50);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.first().at(0).toBool());
    EXPECT_EQ(capturedBy, (QList<int>{0, 1}));
    EXPECT_FALSE(QFileInfo::exists(file("BOTTOM", QStringLiteral("W99999"))));
    EXPECT_TRUE(take(QStringLiteral("W99999")).ok) << "free again once done";
}

// A camera that takes every request and never answers.
class SilentCamera : public Camera
{
public:
    int ConnectCamera(int lIndex) override
    {
        m_index = normalIndex(lIndex);
        return 1;
    }
    int CameraIndex() const override { return m_index; }
    // Returns a request number but never emits pictureCaptured, so only the capture's step timeout
    // can end the request.
    int capturePicture() override { return nextRequest(); }
    QWidget *liveView() override { return nullptr; }

private:
    int m_index = 0;
};

TEST_F(PictureCaptureTest, ACameraThatNeverAnswersEndsTheCaptureAfterAWhile)
{
    putOldPair();
    const auto before = shareContents();
    SilentCamera silent;
    silent.ConnectCamera(1);
    PictureCapture silentCapture(silent, *store);
    // A 50 ms step timeout keeps the test short. With camera 1 live the colour camera goes first,
    // so it is the one named in the reason.
    silentCapture.setStepTimeout(50);
    QSignalSpy finished(&silentCapture, &PictureCapture::finished);
    ASSERT_TRUE(silentCapture.Take_Pictures(QStringLiteral("W10234")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 5000));
    EXPECT_FALSE(finished.first().at(0).toBool());
    EXPECT_TRUE(finished.first().at(1).toString().contains(QStringLiteral("colour camera did not deliver")));
    EXPECT_FALSE(silentCapture.isBusy());
    EXPECT_EQ(silent.CameraIndex(), 1);
    EXPECT_EQ(shareContents(), before);
}

} // namespace
