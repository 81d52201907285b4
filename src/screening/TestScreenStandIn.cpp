/*
 * Shows one centred label in the area right of the rack and answers the test screen calls for that
 * rack. Opening a slot loads its Screen record's stored results once and names the sample. Saving
 * walks every slot and saves each Screen record, and two checks report what is still unsaved. Rack
 * slots are counted from 1, while Quick_Show's index, Init_Rack_Position and Selected_Position
 * count from 0. Init places and colours the widget; the other calls only change the label text or
 * the records.
 */
#include "TestScreenStandIn.h"

#include "Screen.h"

#include "db/SqlText.h"
#include "rack/Form_Rack.h"
#include "shell/Form_Header.h"
#include "shell/Look.h"
#include "shell/StationWindows.h"
#include "station/StationContext.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace sd {

namespace {

Screen *screenOf(const RackPositions *slot)
{
    // Null for a null slot or for a slot whose record is not a Screen, so callers skip other
    // record types without a check of their own.
    return slot ? dynamic_cast<Screen *>(slot->Rec()) : nullptr;
}

} // namespace

TestScreenStandIn::TestScreenStandIn(StationContext &station, StationWindows &windows, QWidget *parent)
    : QWidget(parent)
    , m_station(station)
    , m_windows(windows)
{
    setObjectName(QStringLiteral("TestScreenStandIn"));
    setAutoFillBackground(true);
    lbl_Sample = new QLabel(this);
    lbl_Sample->setObjectName(QStringLiteral("lbl_Sample"));
    lbl_Sample->setAlignment(Qt::AlignCenter);
    lbl_Sample->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(lbl_Sample);
}

void TestScreenStandIn::Init()
{
    const Palette &p = m_station.palette;
    ui::setBackground(this, ui::color(p.clr_Window));
    ui::Set_Font(lbl_Sample, QString(), QStringLiteral("Arial"), 14, true, ui::color(p.clr_Text));

    // The test screen stands right of the rack: its left edge in twips is
    // the rack screen's Test_Panel_Left times 14.181, halves to even.
    const int left = ui::pixels(std::nearbyint(m_station.Test_Panel_Left * 14.181));
    // The widget spans from the header's bottom edge to the parent's right and bottom edges, so
    // its size follows whatever the parent is when Init runs.
    const int top = m_windows.header().height();
    QWidget *screen = parentWidget();
    setGeometry(left, top, screen->width() - left, screen->height() - top);
    showOpenSample(QString());
}

void TestScreenStandIn::showOpenSample(const QString &text)
{
    lbl_Sample->setText(text.isEmpty() ? QStringLiteral("Touch a sample on the rack to open it.") : text);
}

bool TestScreenStandIn::Rack_Refresh(bool)
{
    showOpenSample(QString());
    return true;
}

void TestScreenStandIn::Rack_OnClick()
{
    showOpenSample(QString());
}

bool TestScreenStandIn::Process_Sample(qint16, const QString &, const QString &sStatus)
{
    // A sample is accepted only when it arrives with a non-empty status; the index and sample id
    // play no part.
    return !sStatus.isEmpty();
}

void TestScreenStandIn::Quick_Show(qint16 Index)
{
    const RackPositions *slot = m_station.Current_Rack.Pos(Index + 1);
    // A successful load marks the record viewed, so stored results are read only on the first
    // opening; a failed load leaves it unviewed and the next opening tries again.
    Screen *record = screenOf(slot);
    if (record && !record->wasViewed())
        record->Get_Current_Results();
    showOpenSample(QStringLiteral("Sample %1 is open.\n\nIts ratings are entered on the test screen, "
                                  "which comes with the next version of the station.")
                       .arg(slot ? trimBlanks(slot->Sample_Desc()) : QString()));
}

qint16 TestScreenStandIn::Save_Results()
{
    Quick_Hide();
    Rack &rack = m_station.Current_Rack;
    qint16 failures = 0;
    for (int i = 1; i <= rack.PosCount(); ++i) {
        RackPositions *slot = rack.Pos(i);
        Screen *record = screenOf(slot);
        const bool saved = record && record->Save_Screen(qint16(m_station.employee.Emp_Num()),
                                                         m_station.employee.Station());
        // A slot that was not saved counts as a failure unless its Lab_Id is "0"; the loop goes on
        // to the later slots either way and returns the total.
        if (!saved && slot->Lab_Id() != u"0")
            ++failures;
        // The slot takes over the status and priority the database returned with the saved row.
        if (saved) {
            slot->setStatus(record->Status());
            slot->setPriority(record->Priority());
        }
        m_windows.rack().Init_Rack_Position(i - 1);
        // Slots run from 1 but positions from 0, so slot i is position i - 1; a selected sample
        // that is now DONE is deselected.
        if (i - 1 == m_station.Selected_Position && slot->Status() == u"DONE")
            m_station.Selected_Position = -1;
    }
    return failures;
}

bool TestScreenStandIn::AllSaved()
{
    const Rack &rack = m_station.Current_Rack;
    for (int i = 1; i <= rack.PosCount(); ++i) {
        const TestRecord *record = rack.Pos(i)->Rec();
        // A slot without a record counts as unsaved; a record counts as saved when its status is
        // DONE or PENDING, or when it is empty.
        if (!record)
            return false;
        const QString status = record->Status();
        if (status != u"DONE" && status != u"PENDING" && !record->isEmpty())
            return false;
    }
    return true;
}

qint16 TestScreenStandIn::Unsaved_Samples()
{
    const Rack &rack = m_station.Current_Rack;
    qint16 unsaved = 0;
    for (int i = 1; i <= rack.PosCount(); ++i) {
        const Screen *record = screenOf(rack.Pos(i));
        // Only Screen records with a Lab_Id other than "0" that differ from their reference copies
        // are counted.
        if (record && record->Lab_Id() != u"0" && record->isChanged())
            ++unsaved;
    }
    return unsaved;
}

} // namespace sd
