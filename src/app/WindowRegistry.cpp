#include "WindowRegistry.h"

#include "RecordKinds.h"

#include "batch/Form_Batch.h"
#include "db/StationLog.h"

#include "shell/ActivityFilter.h"
#include "shell/Form_Alert.h"
#include "shell/Form_Header.h"
#include "shell/Form_KeyInput.h"
#include "shell/Form_Login.h"
#include "shell/Form_Wait.h"
#include "shell/Look.h"
#include "shell/MessageDialog.h"
#include "shell/Scale.h"
#include "shell/ScanFilter.h"
#include "rack/Form_Rack.h"
#include "rack/RackChoice.h"
#include "screening/Form_Test.h"
#include "search/Form_Priority.h"
#include "search/Form_Search.h"
#include "station/StationContext.h"
#include "station/WorkJournal.h"
#include "weights/Form_Weighing.h"
#include "weights/Form_Count.h"

#include <QApplication>

#include <cmath>

namespace sd {

namespace {

// Closes a window for good: its closing runs and the next reference
// creates it anew. The deletion waits for the event loop, since the window
// may be the one whose touch is being handled.
template<typename Window>
void closeWindow(QPointer<Window> &window)
{
    if (!window)
        return;
    window->hide();
    window->deleteLater();
    window.clear();
}

// The banner's panel across the screen, in logical twips at the station's
// scale, less the design's margin.
qint16 bannerAcross(const QWidget &screen)
{
    return qint16(std::lround(screen.width() / ui::Scale::factor()) * ui::TwipsPerPixel - 240);
}

} // namespace

WindowRegistry::WindowRegistry(StationContext &station, QWidget &stationWindow)
    : m_station(station)
    , m_window(stationWindow)
    , m_work(station, stationRecords(station))
{
    m_activity = new ActivityFilter(station, this);
    qApp->installEventFilter(m_activity);
    // A bottle scanned in the work windows: the rack screen goes to it.
    m_scans = new ScanFilter(
        station,
        [this](const QString &text) {
            if (m_batch && m_batch->isVisible()) {
                m_batch->Scan_Work_Order(text);
                return true;
            }
            if (!m_rack || !m_rack->isVisible())
                return false;
            m_rack->Scan_Work_Order(text);
            return true;
        },
        this);
    qApp->installEventFilter(m_scans);
    station.messageBox.setHandler([this](const QString &text) { messageDialog().showText(text); });
    m_wait = new Form_Wait(station, &m_window);
    station.db.setWaitNotice(m_wait);
    login();
}

void WindowRegistry::fitScale()
{
    // Windows made while no work window stands take the scale of the
    // station's screen and kind; the work windows keep the one they share.
    if (!m_header && !m_rack && !m_panelWindow)
        ui::Scale::set(ui::Scale::fit(m_window.size(), m_station.Station_Type));
}

WindowRegistry::~WindowRegistry()
{
    qApp->removeEventFilter(m_scans);
    qApp->removeEventFilter(m_activity);
    m_station.messageBox.setHandler({});
    m_station.db.setWaitNotice(nullptr);
    delete m_wait.data();
}

Form_Login &WindowRegistry::login()
{
    fitScale();
    if (!m_login)
        m_login = new Form_Login(m_station, *this, &m_window);
    return *m_login;
}

Form_KeyInput &WindowRegistry::keyInput()
{
    fitScale();
    if (!m_keyInput)
        m_keyInput = new Form_KeyInput(m_station, &m_window);
    return *m_keyInput;
}

Form_Alert &WindowRegistry::alert()
{
    fitScale();
    if (!m_alert)
        m_alert = new Form_Alert(m_station, &m_window);
    return *m_alert;
}

Form_AlertYesNo &WindowRegistry::alertYesNo()
{
    fitScale();
    if (!m_alertYesNo)
        m_alertYesNo = new Form_AlertYesNo(m_station, &m_window);
    return *m_alertYesNo;
}

MessageDialog &WindowRegistry::messageDialog()
{
    fitScale();
    if (!m_messageDialog)
        m_messageDialog = new MessageDialog(m_station, &m_window);
    return *m_messageDialog;
}

Form_Header &WindowRegistry::header()
{
    fitScale();
    if (!m_header) {
        m_header = new Form_Header(m_station, *this, &m_window);
        showJournalWarning();
    }
    return *m_header;
}

void WindowRegistry::setJournal(WorkJournal *journal)
{
    m_work.setJournal(journal);
    if (journal)
        journal->setWatcher([this] { showJournalWarning(); });
}

void WindowRegistry::showJournalWarning()
{
    const WorkJournal *journal = m_work.journal();
    const QString warning = journal ? journal->protectionWarning() : QString();
    if (warning != m_journalWarning && !warning.isEmpty())
        qCWarning(lcStation, "%s", qUtf8Printable(warning));
    m_journalWarning = warning;
    if (m_header)
        m_header->showWarning(warning);
}

Form_Rack &WindowRegistry::rack()
{
    if (!m_rack)
        startRack(0, 0);
    return *m_rack;
}

void WindowRegistry::startRack(qint16 width, qint16 height)
{
    fitScale();
    m_rack = new Form_Rack(m_station, *this, m_work, &m_window);
    m_rack->rack_width = width;
    m_rack->rack_height = height;
    // The start-up loads the first rack and may ask questions: the window
    // is known to the registry before it runs.
    m_rack->Form_Load();
}

void WindowRegistry::createWorkPanel()
{
    fitScale();
    switch (m_station.Station_Type.panel()) {
    case WorkPanelKind::Weight: {
        auto *panel = new Form_Weighing(m_station, *this, m_work, &m_window);
        m_workPanel = panel;
        m_panelWindow = panel;
        break;
    }
    case WorkPanelKind::Count: {
        auto *panel = new Form_Count(m_station, *this, m_work, &m_window);
        m_workPanel = panel;
        m_panelWindow = panel;
        break;
    }
    case WorkPanelKind::Rating:
    case WorkPanelKind::Batch: // stands in place of the rack screen: no panel
    case WorkPanelKind::None: { // a station set up to work always names a panel
        auto *panel = new Form_Test(m_station, *this, m_work, &m_window);
        m_workPanel = panel;
        m_panelWindow = panel;
        break;
    }
    }
}

WorkPanel &WindowRegistry::workPanel()
{
    if (!m_panelWindow)
        createWorkPanel();
    return *m_workPanel;
}

WorkPanel *WindowRegistry::existingWorkPanel()
{
    return m_panelWindow ? m_workPanel : nullptr;
}

Form_Search &WindowRegistry::search()
{
    fitScale();
    if (!m_search)
        m_search = new Form_Search(m_station, m_work, &m_window);
    return *m_search;
}

void WindowRegistry::unloadSearch()
{
    closeWindow(m_search);
}

RackChoice WindowRegistry::chooseRack(const QString &action)
{
    Form_Search &window = search();
    window.strAction = action;
    window.bSearch = action == u"FIND";
    const RackChoice choice = window.showModal();
    unloadSearch();
    return choice;
}

Form_Priority &WindowRegistry::priority()
{
    fitScale();
    if (!m_priority)
        m_priority = new Form_Priority(m_station, &m_window);
    return *m_priority;
}

void WindowRegistry::startWorkWindows()
{
    // The test screen's start-up: the station type and test group, then the
    // rack screen with the slot boxes it wants.
    m_station.employee.setStation(m_station.Station_Type.name());
    m_station.Current_Test_Group =
        m_station.Station_Type.weighs() ? m_station.Station_Test_Group : m_station.Station_Type.testGroup();
    // A new banner's panel spans the screen until the work panel sizes it;
    // a banner shown again after hibernation keeps its width.
    const bool newBanner = !m_header;
    Form_Header &banner = header();
    if (newBanner)
        banner.Resize_Panel(bannerAcross(m_window));
    workPanel();
    if (!m_rack)
        startRack(100, 85);
}

Form_Batch *WindowRegistry::existingBatch()
{
    return m_batch;
}

void WindowRegistry::startBatchWork()
{
    m_station.employee.setStation(m_station.Station_Type.name());
    m_station.Current_Test_Group = m_station.Station_Test_Group;
    Form_Header &banner = header();
    banner.Resize_Panel(bannerAcross(m_window));
    const bool login = !m_batch;
    if (!m_batch) {
        m_batch = new Form_Batch(m_station, *this, &m_window);
        m_batch->Init();
    }
    m_batch->show();
    banner.show();
    banner.raise();
    // A login: batch positions a stopped station kept are offered back.
    if (login)
        m_batch->Offer_Restore();
}

void WindowRegistry::startWork()
{
    if (m_station.Station_Type.buildsBatches())
        return startBatchWork();
    const bool login = !m_rack;
    startWorkWindows();
    // The test screen lies over the right part of the rack screen, the
    // banner over both.
    m_rack->show();
    m_panelWindow->show();
    m_panelWindow->raise();
    header().show();
    header().raise();
    // A login: ratings a stopped station kept for this technician are
    // offered back.
    if (login)
        m_rack->Offer_Restore();
}

void WindowRegistry::hibernateWork()
{
    for (QWidget *window : {static_cast<QWidget *>(m_header.data()), static_cast<QWidget *>(m_rack.data()),
                            m_panelWindow.data(), static_cast<QWidget *>(m_batch.data())}) {
        if (window)
            window->hide();
    }
}

void WindowRegistry::reactivateWork(bool anotherTechnician)
{
    const bool existed = m_rack;
    startWork();
    if (m_station.Station_Type.buildsBatches())
        return header().showUser();
    // Whoever logged in is the one the banner names, and the rack is theirs.
    header().showUser();
    if (anotherTechnician && existed)
        m_rack->Take_Over();
}

bool WindowRegistry::handOverWork()
{
    if (!m_rack)
        return true;
    // The question stands on its dialog, over the login screen: the work
    // windows of the one who left stay hidden.
    return m_rack->Hand_Over();
}

void WindowRegistry::Unload_Main_Forms()
{
    closeWindow(m_header);
    closeWindow(m_panelWindow);
    closeWindow(m_batch);
    if (m_rack)
        m_rack->Form_Unload();
    closeWindow(m_rack);
}

bool WindowRegistry::Leave_Work()
{
    // The question about unsaved results comes first; the rack goes back to
    // the queue only when the station really leaves it.
    if (m_rack && !m_rack->Leave_Rack())
        return false;
    if (m_batch && !m_batch->Leave_Batch())
        return false;
    qCInfo(lcStation, "logout: employee %d", m_station.employee.Emp_Num());
    Unload_Main_Forms();
    return true;
}

void WindowRegistry::exitStation()
{
    for (QWidget *dialog : {static_cast<QWidget *>(m_keyInput.data()), static_cast<QWidget *>(m_alert.data()),
                            static_cast<QWidget *>(m_alertYesNo.data()), static_cast<QWidget *>(m_search.data()),
                            static_cast<QWidget *>(m_priority.data())}) {
        if (dialog)
            dialog->close();
    }
    m_window.close();
    emit exitRequested();
}

void WindowRegistry::stopStation(int signalNumber)
{
    qCInfo(lcStation, "stop: signal %d: the station ends without questions", signalNumber);
    // Nobody is there to close a message now: it goes to the log.
    m_station.messageBox.setHandler(
        [](const QString &text) { qCWarning(lcStation, "stop: %s", qUtf8Printable(text)); });
    if (m_rack)
        m_rack->Stop_Rack();
    if (m_batch)
        m_batch->Stop_Batch();
    Unload_Main_Forms();
    if (m_login)
        m_login->hide();
    exitStation();
}

QString WindowRegistry::Set_Status(const QString &text)
{
    if (!m_header)
        return {};
    const QString before = m_header->statusLine();
    m_header->setStatusLine(text.toLower());
    return before;
}

void WindowRegistry::Show_Answer(const QString &text)
{
    if (m_header)
        m_header->showAnswer(text.toLower());
}

} // namespace sd
