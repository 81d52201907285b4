#include "Form_Login.h"

#include "db/StationLog.h"

#include "Form_Alert.h"
#include "Form_KeyInput.h"
#include "Look.h"
#include "Scale.h"
#include "StationWindows.h"

#include "db/SqlText.h"
#include "station/StationContext.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace sd {

namespace {
constexpr HibernateState::Value Active = HibernateState::Active;
constexpr HibernateState::Value Hibernate = HibernateState::Hibernate;
} // namespace

Form_Login::Form_Login(StationContext &station, StationWindows &windows, QWidget *parent)
    : QWidget(parent)
    , m_station(station)
    , m_windows(windows)
{
    setObjectName(QStringLiteral("Form_Login"));
    createControls();
    startUp();
}

void Form_Login::createControls()
{
    img_Login_ = new QLabel(this);
    img_Login_->setObjectName(QStringLiteral("img_Login_"));
    const QPixmap splash = ui::stationPicture(m_station, QStringLiteral("login_splash.jpg"));
    img_Login_->setPixmap(splash);
    img_Login_->setScaledContents(true);
    m_splashSize = splash.isNull() ? QSize(720, 420) : splash.size();

    cmd_Login = new QPushButton(QStringLiteral("Login"), this);
    cmd_Login->setObjectName(QStringLiteral("cmd_Login"));
    cmd_Exit = new QPushButton(QStringLiteral("Exit"), this);
    cmd_Exit->setObjectName(QStringLiteral("cmd_Exit"));
    for (QPushButton *button : {cmd_Login, cmd_Exit})
        button->setFocusPolicy(Qt::NoFocus);
    ui::placeTwips(cmd_Login, 240, 0, 1695, 735);
    ui::placeTwips(cmd_Exit, 2280, 0, 1695, 735);
    connect(cmd_Login, &QPushButton::clicked, this, &Form_Login::cmd_Login_Click);
    connect(cmd_Exit, &QPushButton::clicked, this, &Form_Login::cmd_Exit_Click);

    // The notice of the last seconds before hibernation lies over the work
    // windows, so it belongs to the station's window, not to this one.
    lbl_IdleWarning = new QLabel(parentWidget() ? parentWidget() : this);
    lbl_IdleWarning->setObjectName(QStringLiteral("lbl_IdleWarning"));
    lbl_IdleWarning->setAttribute(Qt::WA_TransparentForMouseEvents);
    lbl_IdleWarning->setAlignment(Qt::AlignCenter);
    lbl_IdleWarning->setWordWrap(true);
    ui::placeTwips(lbl_IdleWarning, 0, 0, 10800, 2400);
    lbl_IdleWarning->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Form_Login::Timer1_Timer);
}

void Form_Login::startUp()
{
    // The connection string was set by the program from its settings.
    m_station.palette.Init_Colors();
    m_station.Hibernate_State.startUp();
    m_station.recordActivity();

    setAutoFillBackground(true);
    ui::setBackground(this, Qt::black);
    layOut();
    const QColor accent = ui::color(m_station.palette.clr_Accent);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 2px solid %2; border-radius: 6px; }"
                                 "QPushButton:pressed { background: %2; color: %1; }")
                      .arg(ui::color(m_station.palette.clr_Panel).name(), accent.name()));
    Timer1->start();
}

void Form_Login::layOut()
{
    QWidget *screen = parentWidget();
    if (screen)
        setGeometry(QRect(QPoint(0, 0), screen->size()));
    // The splash picture in the middle of the screen, at the station's
    // scale; both buttons on its top edge, their design lefts measured from
    // the picture's left edge.
    img_Login_->resize(ui::px(m_splashSize));
    img_Login_->move(width() / 2 - img_Login_->width() / 2, height() / 2 - img_Login_->height() / 2);
    const int left = qRound(img_Login_->x() / ui::Scale::factor()) * ui::TwipsPerPixel;
    const int top = qRound(img_Login_->y() / ui::Scale::factor()) * ui::TwipsPerPixel;
    const std::pair<QPushButton *, int> buttons[] = {{cmd_Login, 240}, {cmd_Exit, 2280}};
    for (const auto &[button, designLeft] : buttons)
        ui::placeTwips(button, left + designLeft, top, 1695, 900);
    const QColor accent = ui::color(m_station.palette.clr_Accent);
    ui::Set_Font(cmd_Exit, cmd_Exit->text(), QStringLiteral("Eurostile"), 16, true, accent);
    ui::Set_Font(cmd_Login, cmd_Login->text(), QStringLiteral("Eurostile"), 16, true, accent);
    const QColor ink = ui::color(m_station.palette.clr_Panel);
    lbl_IdleWarning->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border: 4px solid %2; border-radius: 10px; padding: 8px; }")
            .arg(accent.name(), ink.name()));
    ui::Set_Font(lbl_IdleWarning, QString(), QStringLiteral("Arial"), 18, true, ink);
}

void Form_Login::cmd_Login_Click()
{
    Form_KeyInput &keyboard = m_windows.keyInput();
    keyboard.setPasswordChar(u'*');
    keyboard.setDescription(QStringLiteral("Enter Password"));
    keyboard.showModal();
    const QString password = keyboard.UserInput();
    if (trimBlanks(password).isEmpty()) {
        keyboard.closeInput();
        return;
    }

    m_loginFailed = false;
    // Another technician taking over a hibernating station: the work of the
    // one who left is settled under their number first (save question, the
    // rack given back); Cancel leaves the station as it was.
    if (m_station.Hibernate_State == Hibernate && isAnotherTechnician(password) && !m_windows.handOverWork()) {
        keyboard.closeInput();
        return;
    }
    if (m_loginFailed) {
        // The database could not check the password and said so.
        intInput = 0;
        keyboard.closeInput();
        return;
    }

    const Outcome answer = m_station.employee.Login(password);
    intInput = answer ? -1 : 0;
    // A login the database could not check was already explained to the
    // technician; it is no wrong password.
    m_loginFailed = answer.failed();
    // The password is not kept once it was checked.
    m_station.employee.setPassword(QString());
    keyboard.closeInput();

    if (m_station.Hibernate_State == Hibernate) {
        if (intInput == -1) {
            qCInfo(lcStation, "login after hibernation: employee %d", m_station.employee.Emp_Num());
            hide();
            m_windows.reactivateWork(m_station.employee.Emp_Num() != m_workedBy);
            m_station.Hibernate_State.loggedIn();
            m_station.recordActivity();
        } else {
            showInvalidLogin();
            m_station.Hibernate_State.loginRefused();
        }
        return;
    }
    if (intInput == -1) {
        qCInfo(lcStation, "login: employee %d at a %s station", m_station.employee.Emp_Num(),
               qUtf8Printable(m_station.Station_Type.name()));
        m_windows.startWork();
        hide();
        m_station.Hibernate_State.loggedIn();
        m_station.recordActivity();
        return;
    }
    showInvalidLogin();
    // Nobody works after a failed login from the login screen: the station
    // stays idle and has nothing to hibernate.
    m_station.Hibernate_State.loginRefused();
    m_station.recordActivity();
}

bool Form_Login::isAnotherTechnician(const QString &password)
{
    m_workedBy = m_station.employee.Emp_Num();
    Employee candidate(m_station.db);
    candidate.setLab_Code(m_station.employee.Lab_Code());
    const Outcome valid = candidate.Login(password);
    m_loginFailed = valid.failed();
    return valid && candidate.Emp_Num() != m_workedBy;
}

void Form_Login::showInvalidLogin()
{
    if (m_loginFailed)
        return;
    Form_Alert &alert = m_windows.alert();
    alert.Message = QStringLiteral("Invalid login provided, please try again.");
    alert.showModal();
}

void Form_Login::cmd_Exit_Click()
{
    // Ending the program is asked first: a touch station has no other way
    // to start it again. Staying is the answer that stands out.
    const qint16 sure = m_windows.alertYesNo().ask(
        QStringLiteral("Exit the program? The station stays closed until it is started again."),
        {QStringLiteral("YES \u2013 EXIT"), QStringLiteral("NO \u2013 STAY"), QStringLiteral("CANCEL \u2013 STAY"),
         Form_AlertYesNo::No});
    if (sure != Form_AlertYesNo::Yes)
        return;
    // Unsaved results are asked about and the rack is given back first; the
    // technician may choose to stay.
    if (!m_windows.Leave_Work())
        return;
    intInput = 2;
    qCInfo(lcStation, "exit");
    Timer1->stop();
    hide();
    m_windows.exitStation();
}

void Form_Login::App_Exit()
{
    cmd_Exit_Click();
}

void Form_Login::showSplash()
{
    m_station.Hibernate_State.loggedOut();
    layOut();
    show();
    raise();
}

void Form_Login::Timer1_Timer()
{
    // Nobody logged in (no work windows) means nothing to hibernate, even
    // where an alert closed at the login screen set the state to ACTIVE.
    // A question waiting for an answer, a capture running or a statement
    // waited for is never hidden behind the login.
    const bool working = m_station.Hibernate_State == Active && m_windows.existingHeader()
                         && !QApplication::activeModalWidget() && !m_station.Busy && !m_station.db.waiting();
    const qint64 idle = working ? m_station.Last_Activity.secsTo(m_station.now()) : 0;
    showIdleWarning(working ? StationContext::IdleSeconds - idle : -1);
    if (!working || idle < StationContext::IdleSeconds)
        return;
    show();
    raise();
    m_station.Hibernate_State.wentIdle();
    qCInfo(lcStation, "idle: the station hibernates");
    m_windows.hibernateWork();
}

void Form_Login::showIdleWarning(qint64 secondsLeft)
{
    if (secondsLeft <= 0 || secondsLeft > WarningSeconds) {
        lbl_IdleWarning->hide();
        return;
    }
    lbl_IdleWarning->setText(QStringLiteral("NO TOUCH FOR A WHILE: THE STATION GOES TO THE LOGIN SCREEN IN %1 S\n"
                                            "Touch the screen to keep working")
                                 .arg(secondsLeft));
    // Over the middle of the work windows; touches go through it.
    const QWidget *screen = lbl_IdleWarning->parentWidget();
    const QRect twips = ui::twipsOf(lbl_IdleWarning);
    const int screenWidth = qRound(screen->width() / ui::Scale::factor()) * ui::TwipsPerPixel;
    const int screenHeight = qRound(screen->height() / ui::Scale::factor()) * ui::TwipsPerPixel;
    ui::placeTwips(lbl_IdleWarning, (screenWidth - twips.width()) / 2, (screenHeight - twips.height()) / 2,
                   twips.width(), twips.height());
    lbl_IdleWarning->show();
    lbl_IdleWarning->raise();
}

} // namespace sd
