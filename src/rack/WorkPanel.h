#pragma once

#include <QString>

class QWidget;

namespace sd {

// The work panel beside the rack screen, on which the open sample is
// worked: what the rack screen asks of it. Each station kind has its own
// panel (the rating kinds the test screen); the registry creates the one
// the station type names, and the rack screen knows no other.
class WorkPanel
{
public:
    virtual ~WorkPanel() = default;

    // The panel as it stands on the screen.
    virtual QWidget *widget() = 0;

    // Lays the panel out for the station type; called by the rack screen's
    // start-up, then User_Login.
    virtual void Init() = 0;
    virtual void User_Login() = 0;
    // Empties the result captions; true.
    virtual bool Rack_Refresh(bool bIsStartUp) = 0;
    // Another rack was loaded: the buttons go idle.
    virtual void Rack_OnClick() = 0;
    // Hides what the panel shows of the open sample.
    virtual void Quick_Hide() = 0;
    // Whether the sample of slot Index (work order sSampleID, slot status
    // sStatus) can be opened.
    virtual bool Process_Sample(qint16 Index, const QString &sSampleID, const QString &sStatus) = 0;
    // Shows the sample of the slot just selected.
    virtual void Quick_Show(qint16 Index) = 0;
    // Saves the record of every slot, copies the answered status and
    // priority into the slots and has the rack screen redraw them; answers
    // how many slots with a sample were not saved (unchanged ones included).
    virtual qint16 Save_Results() = 0;
    // True when every slot is empty, DONE or PENDING.
    virtual bool AllSaved() = 0;
    // How many samples of the rack hold changed results not yet saved.
    virtual qint16 Unsaved_Samples() = 0;
    // Changes kept in the work journal were put back on the rack's
    // records: the panel shows them.
    virtual void Rack_Restored() {}
    // How many samples hold changes the technician made that are not saved
    // yet: only these are asked about before the rack is left. A panel
    // whose records change only by the technician's hand counts its unsaved
    // samples.
    virtual qint16 Edited_Samples() { return Unsaved_Samples(); }
    // Why the samples the last Save_Results left unsaved were not saved,
    // one line per sample ("Work order 00000601: ..."); empty when the
    // panel has nothing to add to the count.
    virtual QString Unsaved_Reasons() { return {}; }
};

} // namespace sd
