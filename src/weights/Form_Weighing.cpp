/*
 * Hosts a Form_Weight panel on the station's balance, or on a NoBalance it creates when the
 * station has none, and links that panel to the rack screen. The WorkPanel calls open a slot's
 * Weights record in the panel or clear it, and they redraw the weight text shown in each rack
 * slot. A kept weight is drawn in its slot and journalled at once. A weight taken from the balance
 * also opens the next slot that still has no weight. The panel's signals are connected in the
 * constructor, and the balance is started later, in Init.
 */
#include "Form_Weighing.h"

#include "Form_Weight.h"
#include "Weights.h"

#include "balance/NoBalance.h"
#include "balance/SimulatedBalance.h"
#include "rack/Form_Rack.h"
#include "rack/RackWork.h"
#include "shell/Form_Header.h"
#include "shell/Look.h"
#include "shell/StationWindows.h"
#include "station/StationContext.h"

#include <QVBoxLayout>

#include <cmath>

namespace sd {

Form_Weighing::Form_Weighing(StationContext &station, StationWindows &windows, RackWork &work, QWidget *parent)
    : QWidget(parent)
    , m_station(station)
    , m_windows(windows)
    , m_work(work)
{
    setObjectName(QStringLiteral("Form_Weighing"));
    setAutoFillBackground(true);
    if (!station.balance)
        m_noBalance = std::make_unique<NoBalance>();
    // m_balance is never null: it is either the station's balance or the NoBalance created just
    // above.
    m_balance = station.balance ? station.balance : m_noBalance.get();
    m_panel = new Form_Weight(station, *m_balance, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    // Every weight kept is in the work journal before the next touch.
    connect(m_panel, &Form_Weight::weightKept, this, [this] {
        showSlotWeight(m_station.Selected_Position);
        m_work.journalSample(m_station.Selected_Position);
    });
    connect(m_panel, &Form_Weight::takenWeightKept, this, [this](const QString &answer) {
        openNextUnweighed();
        // Said where the technician looks after the move to the next slot.
        m_windows.Show_Answer(answer);
    });
}

Form_Weighing::~Form_Weighing() = default;

void Form_Weighing::Init()
{
    ui::setBackground(this, ui::color(m_station.palette.clr_Window));
    // Beside the rack, below the banner, as the test screen stands.
    QWidget *screen = parentWidget();
    const int top = m_windows.header().height();
    // The left edge comes from the station's Test_Panel_Left, rounded to a whole number before
    // ui::pixels. The panel then fills the rest of the parent's width and all of its height below
    // the header.
    const int left = ui::pixels(std::nearbyint(m_station.Test_Panel_Left * 14.181));
    setGeometry(left, top, screen->width() - left, screen->height() - top);
    // The balance's signals are connected: it may begin.
    m_balance->start();
    showNoSample();
}

Weights *Form_Weighing::recordAt(int Index) const
{
    // Rack positions are numbered from 1 while Index counts from 0. The result is null when there
    // is no position or when its record is not a Weights.
    const RackPositions *slot = m_work.Current_Rack.Pos(Index + 1);
    return slot ? dynamic_cast<Weights *>(slot->Rec()) : nullptr;
}

void Form_Weighing::showSlotWeight(int Index)
{
    // Indexes outside 0 to Slots - 1 are ignored.
    if (Index < 0 || Index >= Form_Rack::Slots)
        return;
    const Weights *record = recordAt(Index);
    const QString held = record ? record->heldWeight() : QString();
    // A weight not saved yet shows what was weighed and what is stored of
    // it: "0.9876 → 0.988 g".
    const QString stored = Weights::storedText(held);
    // An empty held weight clears the slot's text. When the stored text equals the weighed text,
    // one value is shown, e.g. "0.988 g".
    const QString shown = held.isEmpty()  ? QString()
                          : stored == held ? held + QStringLiteral(" g")
                                           : QStringLiteral("%1 \u2192 %2 g").arg(held, stored);
    m_windows.rack().showSlotResult(Index, shown);
}

void Form_Weighing::showNoSample()
{
    // With no record, the panel says "No sample" and still shows the current test group.
    m_panel->showSample(nullptr, {}, m_station.Current_Test_Group, {});
}

// The start-up flag is not used. The panel is always reset and the refresh always succeeds.
bool Form_Weighing::Rack_Refresh(bool)
{
    showNoSample();
    return true;
}

void Form_Weighing::Rack_OnClick()
{
    // A rack just loaded: its records hold no weights yet.
    showNoSample();
    for (int k = 0; k < Form_Rack::Slots; ++k)
        showSlotWeight(k);
}

void Form_Weighing::Quick_Hide()
{
    showNoSample();
}

bool Form_Weighing::Process_Sample(qint16 Index, const QString &, const QString &sStatus)
{
    // The sample ID is not looked at. A sample is accepted only with a non-empty status and a
    // Weights record in its slot.
    return !sStatus.isEmpty() && recordAt(Index);
}

void Form_Weighing::Quick_Show(qint16 Index)
{
    Weights *record = recordAt(Index);
    const RackPositions *slot = m_work.Current_Rack.Pos(Index + 1);
    if (!record || !slot)
        return showNoSample();
    m_panel->showSample(record, slot->Sample_Desc(), m_station.Current_Test_Group, slot->TargetWeight());
    // The simulated balance of the demo: the opened sample's bottle is put
    // on its pan, a little off the target.
    if (auto *simulated = qobject_cast<SimulatedBalance *>(m_balance)) {
        bool number = false;
        const double target = slot->TargetWeight().toDouble(&number);
        // The bottle weighs the slot's target when that parses as a positive number, else 1.0. An
        // offset of 0.0137 × ((Index % 5) − 2) is added, from −0.0274 to +0.0274. Example: Index 0
        // with target "2.5" puts 2.4726 on the pan.
        simulated->placeBottle((number && target > 0 ? target : 1.0) + 0.0137 * ((Index % 5) - 2));
    }
}

void Form_Weighing::openNextUnweighed()
{
    const int open = m_station.Selected_Position;
    // Steps run from 1 to Slots - 1, wrapping past the last slot to slot 0, so every other slot is
    // tried once and the open slot is skipped.
    for (int step = 1; step < Form_Rack::Slots; ++step) {
        const int k = (open + step) % Form_Rack::Slots;
        const RackPositions *slot = m_work.Current_Rack.Pos(k + 1);
        const Weights *record = recordAt(k);
        // A slot qualifies only if its record is not empty, it has a sample description, its
        // status is not DONE and it holds no weight. When none qualifies, the open slot stays
        // open.
        if (slot && record && !record->isEmpty() && !slot->Sample_Desc().isEmpty() && slot->Status() != u"DONE"
            && record->heldWeight().isEmpty()) {
            // The slot opens exactly as if its sample had been touched on the rack screen.
            m_windows.rack().lbl_sample_Click(k);
            return;
        }
    }
}

qint16 Form_Weighing::Save_Results()
{
    // saveSamples returns the number of failures. The callback redraws a rack position and its
    // weight text for each index it is handed.
    const qint16 failures = m_work.saveSamples([this](int Index) {
        m_windows.rack().Init_Rack_Position(Index);
        showSlotWeight(Index);
    });
    // The open sample shows its weight as saved.
    if (m_station.Selected_Position != -1)
        m_panel->showRecord();
    return failures;
}

void Form_Weighing::Rack_Restored()
{
    for (int k = 0; k < Form_Rack::Slots; ++k)
        showSlotWeight(k);
}

bool Form_Weighing::AllSaved()
{
    return m_work.allSaved();
}

qint16 Form_Weighing::Unsaved_Samples()
{
    const Rack &rack = m_work.Current_Rack;
    qint16 unsaved = 0;
    for (int i = 1; i <= rack.PosCount(); ++i) {
        const Weights *record = recordAt(i - 1);
        // A record whose Lab_Id is "0" is never counted as unsaved.
        if (record && record->Lab_Id() != u"0" && record->isChanged())
            ++unsaved;
    }
    return unsaved;
}

} // namespace sd
