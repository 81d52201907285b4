// The camera panel of a visual station: the live view, "swap view", "take
// picture", and the sample's stored pictures shown beside the ratings.

#include "Form_Test.h"

#include "records/TestRecord.h"

#include "camera/Camera.h"
#include "camera/PictureCapture.h"
#include "camera/SamplePictures.h"
#include "db/SqlText.h"
#include "db/StationLog.h"
#include "rack/Form_Rack.h"
#include "shell/Form_Alert.h"
#include "shell/Look.h"
#include "shell/StationWindows.h"
#include "shell/TouchArea.h"
#include "rack/RackWork.h"
#include "station/StationContext.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sd {

void Form_Test::Connect_Cameras()
{
    Camera *camera = m_station.camera;
    // Capture is disabled up front, so a station that takes no pictures or has no camera leaves it
    // disabled and not ready.
    m_camerasReady = false;
    lbl_Capture->setEnabled(false);
    if (!m_station.employee.stationType().takesPictures() || !camera)
        return;
    camera->PrepareControl(QStringLiteral("OSSMER_DEMO"), 0);
    camera->EnableUIElements(1, 0, 1);
    camera->setEnablePreview(-1);
    // The live view fills its place, grown into the room beside the panels.
    camera->setPreviewMaxHeight(VideoPortal1->height());
    camera->setPreviewMaxWidth(VideoPortal1->width());
    QWidget *live = camera->liveView();
    // The live view is reparented only the first time; a later Init would otherwise set a second
    // layout on VideoPortal1, which Qt does not allow.
    if (live->parentWidget() != VideoPortal1) {
        auto *layout = new QVBoxLayout(VideoPortal1);
        layout->setContentsMargins(0, 0, 0, 0);
        live->setParent(VideoPortal1);
        layout->addWidget(live);
    }

    QStringList missing;
    // Both cameras are tried even after one fails; each failure adds the camera's last error, or a
    // line naming the camera when that error is empty.
    for (const int index : {Camera::ColorCamera, Camera::BottomCamera}) {
        if (camera->ConnectCamera(index) == 0)
            missing.append(camera->lastError().isEmpty() ? QStringLiteral("The %1 camera did not connect.")
                                                               .arg(Camera::cameraName(index))
                                                         : camera->lastError());
    }
    m_camerasReady = missing.isEmpty();
    // Taking pictures also needs the sample picture share, besides both cameras.
    lbl_Capture->setEnabled(m_camerasReady && m_station.samplePictures);
    if (!m_camerasReady) {
        // Both cameras missing for the same reason say it once.
        missing.removeDuplicates();
        m_station.messageBox.show(QStringLiteral("Unable to connect to any camera.\n") + missing.join(u'\n'));
        return;
    }
    // The capture object is made once and kept for later Inits; its busy signal disables the
    // station window and sets Busy for the duration.
    if (m_station.samplePictures && !m_capture) {
        m_capture = std::make_unique<PictureCapture>(*camera, *m_station.samplePictures);
        connect(m_capture.get(), &PictureCapture::busyChanged, this, [this](bool busy) {
            // Nothing is touched and the station stays awake while the
            // pictures are taken.
            m_station.Busy = busy;
            m_windows.stationWindow().setEnabled(!busy);
        });
    }
}

void Form_Test::lbl_SwapView_Click()
{
    // Ignored without a camera or while pictures are being taken.
    if (!m_station.camera || (m_capture && m_capture->isBusy()))
        return;
    // The view cycles 0 → 1 → 0; any value of 1 or more goes back to 0, e.g. 1 gives 2 > 1, so 0.
    m_station.Camera_View = m_station.Camera_View + 1 > 1 ? 0 : m_station.Camera_View + 1;
    m_station.camera->ConnectCamera(m_station.Camera_View);
}

QString Form_Test::openSampleKey() const
{
    const RackPositions *slot = m_work.Current_Rack.Pos(m_station.Selected_Position + 1);
    // With nothing open this reads Pos(0); the key is then empty, and otherwise the slot's
    // description without its blanks.
    return slot && m_station.Selected_Position != -1 ? trimBlanks(slot->Sample_Desc()) : QString();
}

QString Form_Test::Sample_Picture_Name(const QString &kind, const QString &key) const
{
    return m_station.samplePictures ? m_station.samplePictures->Sample_Picture_Name(kind, key) : QString();
}

void Form_Test::lbl_Capture_Click()
{
    if (m_station.Selected_Position == -1 || !m_capture || m_capture->isBusy())
        return;
    const int Index = m_station.Selected_Position;
    // The answer belongs to the slot open now, whatever happens meanwhile.
    disconnect(m_capture.get(), &PictureCapture::finished, this, nullptr);
    connect(m_capture.get(), &PictureCapture::finished, this,
            [this, Index](bool ok, const QString &why) { picturesTaken(Index, ok, why); });
    m_capture->Take_Pictures(openSampleKey());
}

void Form_Test::picturesTaken(int Index, bool ok, const QString &why)
{
    qCInfo(lcStation, "pictures of slot %d: %s", Index + 1, ok ? "stored" : qUtf8Printable(QStringLiteral("not taken: ") + why));
    // A failed capture shows the reason modally and leaves the picture status as it was.
    if (!ok) {
        Form_Alert &alert = m_windows.alert();
        alert.Message = QStringLiteral("The pictures were not taken. ") + why;
        alert.showModal();
        return;
    }
    // Done only now that both files are on the share; set outright, tag
    // and picture from the one state.
    // The record first: the slot's progress and the journal follow it.
    if (TestRecord *record = recordAt(Index))
        record->setstatus_Image(0);
    m_work.setDone(Index, RackWork::Pictures, true);
    m_work.setTouched(Index, true);
    const RackPositions *slot = m_work.Current_Rack.Pos(Index + 1);
    m_windows.Show_Answer(QStringLiteral("Pictures of %1 stored").arg(slot ? trimBlanks(slot->Sample_Desc()) : QString()));
    // Another slot may be open by now: its screen is redrawn only if the captured slot is still
    // the open one.
    if (Index == m_station.Selected_Position) {
        showCategories(Index);
        m_windows.rack().lbl_status_update();
        Show_Sample_Pictures();
    }
}

void Form_Test::Show_Sample_Pictures()
{
    // Both pictures are cleared first, so an earlier sample's pictures never stay when nothing is
    // shown.
    img_bottom->clear();
    img_color->clear();
    if (m_station.Selected_Position == -1 || !m_station.samplePictures
        || !m_station.employee.stationType().takesPictures())
        return;
    const QString key = openSampleKey();
    const std::pair<QLabel *, const char *> pictures[] = {{img_bottom, "BOTTOM"}, {img_color, "COLOR"}};
    for (const auto &[label, kind] : pictures) {
        const QImage image = m_station.samplePictures->loadPicture(QLatin1String(kind), key);
        label->setPixmap(QPixmap::fromImage(image));
        label->setScaledContents(true);
        // The Picture property holds the file name on the share, or stays empty when no picture
        // could be loaded.
        label->setProperty("Picture", image.isNull() ? QString() : Sample_Picture_Name(QLatin1String(kind), key));
        label->show();
    }
    placeSamplePictures();
}

} // namespace sd
