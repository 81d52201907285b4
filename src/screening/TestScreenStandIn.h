#pragma once

#include "TestScreen.h"

#include <QWidget>

class QLabel;

namespace sd {

class StationContext;
class StationWindows;

// Stands in for the test screen until the rating screen is built: it opens
// a slot's sample (reading its stored results once), names the open sample,
// and saves the rack's records, so the rack screen works end to end. The
// registry hands it out in the test screen's place.
class TestScreenStandIn : public QWidget, public TestScreen
{
    Q_OBJECT

public:
    TestScreenStandIn(StationContext &station, StationWindows &windows, QWidget *parent);

    void Init() override;
    void User_Login() override {}
    bool Rack_Refresh(bool bIsStartUp) override;
    void Rack_OnClick() override;
    void Quick_Hide() override {}
    bool Process_Sample(qint16 Index, const QString &sSampleID, const QString &sStatus) override;
    void Quick_Show(qint16 Index) override;
    qint16 Save_Results() override;
    bool AllSaved() override;
    qint16 Unsaved_Samples() override;

private:
    void showOpenSample(const QString &text);

    StationContext &m_station;
    StationWindows &m_windows;
    QLabel *lbl_Sample = nullptr;
};

} // namespace sd
