#pragma once

#include "shell/Form_Header.h"
#include "shell/StationWindows.h"
#include "rack/RackWork.h"

#include <QObject>
#include <QPointer>

namespace sd {

class ActivityFilter;
class Form_Batch;
class Form_Wait;
class ScanFilter;
class MessageDialog;
class StationContext;
class WorkJournal;

// Creates every window of the station on first reference, keeps it at most
// once, and carries out what the windows ask of each other.
class WindowRegistry : public QObject, public StationWindows
{
    Q_OBJECT

public:
    // The login window is created at once: its start-up starts the station.
    WindowRegistry(StationContext &station, QWidget &stationWindow);
    ~WindowRegistry() override;

    QWidget &stationWindow() override { return m_window; }
    Form_Login &login() override;
    Form_KeyInput &keyInput() override;
    Form_Alert &alert() override;
    Form_AlertYesNo &alertYesNo() override;
    Form_Header &header() override;
    Form_Header *existingHeader() override { return m_header; }
    Form_Rack &rack() override;
    RackWork &work() override { return m_work; }
    WorkPanel &workPanel() override;
    WorkPanel *existingWorkPanel() override;
    Form_Search &search() override;
    void unloadSearch() override;
    RackChoice chooseRack(const QString &action) override;
    Form_Priority &priority() override;
    MessageDialog &messageDialog();
    // The batch screen of a batch station, in place of the rack screen;
    // null until the first login at such a station.
    Form_Batch *existingBatch();

    void startWork() override;
    void hibernateWork() override;
    void reactivateWork(bool anotherTechnician) override;
    bool handOverWork() override;
    void Unload_Main_Forms() override;
    bool Leave_Work() override;
    void exitStation() override;
    QString Set_Status(const QString &text) override;
    void Show_Answer(const QString &text) override;
    // The station's work journal for the rack at work and the batch
    // screen; the banner says while it cannot protect the unsaved work.
    void setJournal(WorkJournal *journal);

    // SIGTERM or SIGHUP: the station ends as Exit does, without a
    // question: unsaved ratings stay in the work journal, the rack goes
    // back, the log says so.
    void stopStation(int signalNumber);

signals:
    // The login window was closed by Exit: the program ends.
    void exitRequested();

private:
    // Sets the station's one scale for its screen and kind (Scale.h).
    void fitScale();
    void startWorkWindows();
    // A batch station's work windows: the banner over the batch screen.
    void startBatchWork();
    // Creates the rack screen with slot boxes of that size and starts it.
    void startRack(qint16 width, qint16 height);

    // Creates the work panel the station type names.
    void createWorkPanel();
    void showJournalWarning();

    StationContext &m_station;
    QWidget &m_window;
    RackWork m_work;
    ActivityFilter *m_activity = nullptr;
    ScanFilter *m_scans = nullptr;
    QPointer<Form_Wait> m_wait; // the database's waiting notice
    QPointer<Form_Login> m_login;
    QPointer<Form_KeyInput> m_keyInput;
    QPointer<Form_Alert> m_alert;
    QPointer<Form_AlertYesNo> m_alertYesNo;
    QPointer<MessageDialog> m_messageDialog;
    QPointer<Form_Header> m_header;
    QPointer<Form_Rack> m_rack;
    QPointer<Form_Batch> m_batch;
    // The work panel as a window, and as the rack screen talks to it; the
    // second is valid while the first exists.
    QPointer<QWidget> m_panelWindow;
    WorkPanel *m_workPanel = nullptr;
    QPointer<Form_Search> m_search;
    QPointer<Form_Priority> m_priority;
    QString m_journalWarning;
};

} // namespace sd
