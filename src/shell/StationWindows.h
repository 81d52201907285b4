#pragma once

#include <QString>

class QWidget;

namespace sd {

class Form_Alert;
class Form_AlertYesNo;
class Form_Header;
class Form_KeyInput;
class Form_Login;
class Form_Priority;
class Form_Rack;
class Form_Search;
class RackWork;
class WorkPanel;
struct RackChoice;

// The station's windows as the windows reach each other: every window is
// created on first reference, exists at most once, and hiding never
// destroys it. The program's registry implements this; windows take it in
// their constructors and never create one another themselves.
class StationWindows
{
public:
    virtual ~StationWindows() = default;

    // The one full-screen window every station window stands in.
    virtual QWidget &stationWindow() = 0;

    virtual Form_Login &login() = 0;
    virtual Form_KeyInput &keyInput() = 0;
    virtual Form_Alert &alert() = 0;
    virtual Form_AlertYesNo &alertYesNo() = 0;
    virtual Form_Header &header() = 0;
    // The banner when it exists; nothing is created.
    virtual Form_Header *existingHeader() = 0;
    // The rack screen, started (its first rack loaded) on first reference.
    virtual Form_Rack &rack() = 0;
    // The rack at work, which the rack screen, the work panel and the
    // search window share.
    virtual RackWork &work() = 0;
    // The work panel the station type names, and the panel when it exists.
    virtual WorkPanel &workPanel() = 0;
    virtual WorkPanel *existingWorkPanel() = 0;
    // The search window lives for one use: the rack screen unloads it once
    // it has read the choice.
    virtual Form_Search &search() = 0;
    virtual void unloadSearch() = 0;
    // The search window for `action` ("PREV", "NEXT", "FIND"), shown over
    // the queue as the rack screen last read it, and the technician's
    // choice; the window is unloaded afterwards.
    virtual RackChoice chooseRack(const QString &action) = 0;
    virtual Form_Priority &priority() = 0;

    // After a login: the work windows are created with their start-up where
    // they do not exist, and shown.
    virtual void startWork() = 0;
    // Hibernation hides the work windows that exist (creating none); the
    // next login shows them again, created where missing.
    virtual void hibernateWork() = 0;
    // `anotherTechnician`: someone else than the one who worked logged in;
    // the work windows take up the rack afresh under their name.
    virtual void reactivateWork(bool anotherTechnician) = 0;
    // Before another technician takes over a hibernating station: the save
    // question and the rack given back, under the one who worked. False
    // when the question was cancelled.
    virtual bool handOverWork() = 0;

    // Closes the banner, the test screen and the rack screen, those that
    // exist; the next login creates them again.
    virtual void Unload_Main_Forms() = 0;
    // Every way out of the work (log-out, Exit, the rack screen's exits):
    // asks whether unsaved results are saved, gives back the rack the
    // station holds and closes the work windows. False when the technician
    // chose to stay.
    virtual bool Leave_Work() = 0;
    // Ends the program.
    virtual void exitStation() = 0;

    // Writes the banner's status line in lower case; answers the line shown
    // before (empty when there is no banner).
    virtual QString Set_Status(const QString &text) = 0;
    // Answers what the technician did on the status line, in lower case,
    // for a few seconds (nothing when there is no banner).
    virtual void Show_Answer(const QString &text) = 0;
};

} // namespace sd
