#pragma once

#include "rack/WorkPanel.h"

#include <QWidget>

#include <memory>

namespace sd {

class Balance;
class Form_Weight;
class RackWork;
class StationContext;
class StationWindows;
class Weights;

// The work panel of a weighing station, beside the rack screen: the weight
// panel for the open slot, on the station's balance (none when the station
// has none). A weight taken from the balance moves on to the next slot that
// has none yet; the rack screen's save icon saves every changed weight.
class Form_Weighing : public QWidget, public WorkPanel
{
    Q_OBJECT

public:
    Form_Weighing(StationContext &station, StationWindows &windows, RackWork &work, QWidget *parent);
    ~Form_Weighing() override;

    Form_Weight &weightPanel() { return *m_panel; }

    // WorkPanel
    QWidget *widget() override { return this; }
    void Init() override;
    void User_Login() override {}
    bool Rack_Refresh(bool bIsStartUp) override;
    void Rack_OnClick() override;
    void Quick_Hide() override;
    bool Process_Sample(qint16 Index, const QString &sSampleID, const QString &sStatus) override;
    void Quick_Show(qint16 Index) override;
    qint16 Save_Results() override;
    bool AllSaved() override;
    qint16 Unsaved_Samples() override;
    void Rack_Restored() override;

private:
    Weights *recordAt(int Index) const;
    // Slot Index shows its record's weight, or nothing.
    void showSlotWeight(int Index);
    void showNoSample();
    // After a weight taken from the balance: the next slot without a weight
    // opens, when there is one.
    void openNextUnweighed();

    StationContext &m_station;
    StationWindows &m_windows;
    RackWork &m_work;
    // The balance when the station has none of its own.
    std::unique_ptr<Balance> m_noBalance;
    Balance *m_balance = nullptr;
    Form_Weight *m_panel = nullptr;
};

} // namespace sd
