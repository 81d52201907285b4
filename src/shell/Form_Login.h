#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace sd {

class StationContext;
class StationWindows;

// The first window and the last to close: the splash picture with Login and
// Exit, covering the screen. It asks for the password, opens the work
// windows and puts an unattended station into hibernation.
class Form_Login : public QWidget
{
    Q_OBJECT

public:
    Form_Login(StationContext &station, StationWindows &windows, QWidget *parent);

    // The outcome of the last action: -1 logged in, 0 refused, 2 Exit.
    qint16 intInput = 0;

    // After log-out: nobody works; the login window is shown.
    void showSplash();
    // The same as touching Exit.
    void App_Exit();

    void cmd_Login_Click();
    void cmd_Exit_Click();
    // The idle check, once a second. During the last WarningSeconds before
    // hibernation a notice over the work windows counts them down; a touch
    // anywhere keeps working and starts the idle time again.
    void Timer1_Timer();
    static constexpr int WarningSeconds = 30;

private:
    void createControls();
    void startUp();
    // Covers the screen; the splash picture and its buttons at the
    // station's scale.
    void layOut();
    void showInvalidLogin();
    // Shows the notice with the seconds left, or hides it (none left, or
    // more than WarningSeconds).
    void showIdleWarning(qint64 secondsLeft);
    // Whether the password belongs to someone else than the technician
    // who worked at the station (checked without touching the station's
    // employee record).
    bool isAnotherTechnician(const QString &password);

    StationContext &m_station;
    StationWindows &m_windows;
    QLabel *img_Login_ = nullptr;
    QSize m_splashSize;
    QPushButton *cmd_Login = nullptr;
    QPushButton *cmd_Exit = nullptr;
    QTimer *Timer1 = nullptr;
    QLabel *lbl_IdleWarning = nullptr;
    bool m_loginFailed = false;
    qint16 m_workedBy = -1;
};

} // namespace sd
