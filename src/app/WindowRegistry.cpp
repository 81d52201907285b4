#include "WindowRegistry.h"

#include "shell/ActivityFilter.h"
#include "shell/Form_Alert.h"
#include "shell/Form_Header.h"
#include "shell/Form_KeyInput.h"
#include "shell/Form_Login.h"
#include "shell/Look.h"
#include "shell/MessageDialog.h"
#include "station/StationContext.h"

#include <QApplication>
#include <QLabel>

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

} // namespace

WindowRegistry::WindowRegistry(StationContext &station, QWidget &stationWindow)
    : m_station(station)
    , m_window(stationWindow)
{
    m_activity = new ActivityFilter(station, this);
    qApp->installEventFilter(m_activity);
    station.messageBox.setHandler([this](const QString &text) { messageDialog().showText(text); });
    login();
}

WindowRegistry::~WindowRegistry()
{
    qApp->removeEventFilter(m_activity);
    m_station.messageBox.setHandler({});
}

Form_Login &WindowRegistry::login()
{
    if (!m_login)
        m_login = new Form_Login(m_station, *this, &m_window);
    return *m_login;
}

Form_KeyInput &WindowRegistry::keyInput()
{
    if (!m_keyInput)
        m_keyInput = new Form_KeyInput(m_station, &m_window);
    return *m_keyInput;
}

Form_Alert &WindowRegistry::alert()
{
    if (!m_alert)
        m_alert = new Form_Alert(m_station, &m_window);
    return *m_alert;
}

Form_AlertYesNo &WindowRegistry::alertYesNo()
{
    if (!m_alertYesNo)
        m_alertYesNo = new Form_AlertYesNo(m_station, &m_window);
    return *m_alertYesNo;
}

MessageDialog &WindowRegistry::messageDialog()
{
    if (!m_messageDialog)
        m_messageDialog = new MessageDialog(m_station, &m_window);
    return *m_messageDialog;
}

Form_Header &WindowRegistry::header()
{
    if (!m_header)
        m_header = new Form_Header(m_station, *this, &m_window);
    return *m_header;
}

void WindowRegistry::startWorkWindows()
{
    // What the test screen's start-up sets before the banner is built.
    m_station.employee.setStation(m_station.Station_Type);
    m_station.Current_Test_Group = QStringLiteral("SCREEN");
    Form_Header &banner = header();
    if (!m_workArea) {
        m_workArea = new QLabel(&m_window);
        m_workArea->setObjectName(QStringLiteral("lbl_WorkArea"));
        m_workArea->setAlignment(Qt::AlignCenter);
        m_workArea->setWordWrap(true);
        m_workArea->setAutoFillBackground(true);
        QPalette p = m_workArea->palette();
        p.setColor(QPalette::Window, ui::color(m_station.palette.clr_Window));
        m_workArea->setPalette(p);
        ui::Set_Font(m_workArea,
                     QStringLiteral("The rack screen is not part of this version yet.\n"
                                    "Touch your name or the login picture above to log out."),
                     QStringLiteral("Arial"), 16, true, ui::color(m_station.palette.clr_Text));
        m_workArea->setGeometry(0, banner.height(), m_window.width(), m_window.height() - banner.height());
        // The banner's panel spans the screen, as the test screen sizes it.
        banner.Resize_Panel(qint16(m_window.width() * ui::TwipsPerPixel - 240));
    }
}

void WindowRegistry::startWork()
{
    startWorkWindows();
    m_workArea->show();
    header().show();
    header().raise();
}

void WindowRegistry::hibernateWork()
{
    for (QWidget *window : {static_cast<QWidget *>(m_header.data()), static_cast<QWidget *>(m_workArea.data())}) {
        if (window)
            window->hide();
    }
}

void WindowRegistry::reactivateWork()
{
    startWork();
    // Whoever logged in is the one the banner names.
    header().showUser();
}

void WindowRegistry::Unload_Main_Forms()
{
    closeWindow(m_header);
    closeWindow(m_workArea);
    // The rack screen's closing.
    m_station.Reset_Work_Globals();
}

bool WindowRegistry::holdsRack() const
{
    const Rack &rack = m_station.Current_Rack;
    return !rack.Rack_id().isEmpty() && rack.Curr_User().toString() == QString::number(m_station.employee.Emp_Num());
}

bool WindowRegistry::Leave_Work()
{
    // A rack this station holds goes back to the queue before the windows
    // close, so no other station finds it held by nobody at work.
    if (holdsRack())
        m_station.Current_Rack.Rack_Status_Update(QStringLiteral("PUT"));
    Unload_Main_Forms();
    return true;
}

void WindowRegistry::exitStation()
{
    for (QWidget *dialog : {static_cast<QWidget *>(m_keyInput.data()), static_cast<QWidget *>(m_alert.data()),
                            static_cast<QWidget *>(m_alertYesNo.data())}) {
        if (dialog)
            dialog->close();
    }
    m_window.close();
    emit exitRequested();
}

QString WindowRegistry::Set_Status(const QString &text)
{
    if (!m_header)
        return {};
    const QString before = m_header->statusLine();
    m_header->setStatusLine(text.toLower());
    return before;
}

} // namespace sd
