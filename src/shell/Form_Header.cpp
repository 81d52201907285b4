#include "Form_Header.h"

#include "Documents.h"
#include "Form_Login.h"
#include "Look.h"
#include "Scale.h"
#include "Shape.h"
#include "StationWindows.h"
#include "TouchArea.h"

#include "station/StationContext.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace sd {

namespace {

constexpr int HeaderHeight = 1200; // twips
constexpr int LogoLeft = 6000;      // twips, the logo's design place
constexpr int LogoLeftMargin = 240; // twips, as the login picture's
constexpr int NameTouchHeight = 840; // twips: 56 logical pixels, 36 on the smallest screen
constexpr int NameBottom = 1080;      // twips, clear of the station's caption
constexpr int StatusWidth = 5655;    // twips, the status line as designed

// Rounds to a whole number, halves to the even number.
int roundEven(double value)
{
    return int(std::nearbyint(value));
}

void setPicture(QLabel *label, const QPixmap &picture, int left, int top)
{
    label->setPixmap(picture);
    label->setScaledContents(true);
    ui::placeTwips(label, left, top, picture.width() * ui::TwipsPerPixel, picture.height() * ui::TwipsPerPixel);
}

} // namespace

Form_Header::Form_Header(StationContext &station, StationWindows &windows, QWidget *parent)
    : QWidget(parent)
    , m_station(station)
    , m_windows(windows)
{
    setObjectName(QStringLiteral("Form_Header"));
    setAutoFillBackground(true);
    createControls();
    startUp();
}

void Form_Header::createControls()
{
    shp_mainPanel = new ui::Shape(QStringLiteral("shp_mainPanel"), this);
    ui::placeTwips(shp_mainPanel, 120, 240, 11235, 855);

    img_Login = new ui::TouchArea(QStringLiteral("img_Login"), this);
    setPicture(img_Login, ui::stationPicture(m_station, QStringLiteral("hdr_login.jpg")), 240, 240);
    img_zlv = new QLabel(this);
    img_zlv->setObjectName(QStringLiteral("img_zlv"));
    setPicture(img_zlv, ui::stationPicture(m_station, QStringLiteral("hdr_logo.jpg")), LogoLeft, 240);
    img_iso = new ui::TouchArea(QStringLiteral("img_iso"), this);
    setPicture(img_iso, ui::stationPicture(m_station, QStringLiteral("hdr_iso.jpg")), 10200, 240);

    lbl_Station = new QLabel(QStringLiteral("Station"), this);
    lbl_Station->setObjectName(QStringLiteral("lbl_Station"));
    ui::placeTwips(lbl_Station, 960, 285, 6135, 495);
    auto *userDesc = new ui::TouchArea(QStringLiteral("lbl_UserDesc"), this);
    userDesc->setText(QStringLiteral("User_Description"));
    lbl_UserDesc = userDesc;
    // The name's text at the bottom of the panel as designed, its touch a
    // finger high, reaching up behind the station's caption.
    ui::placeTwips(lbl_UserDesc, 960, NameBottom - NameTouchHeight, 3015, NameTouchHeight);
    lbl_UserDesc->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lbl_Status = new QLabel(this);
    lbl_Status->setObjectName(QStringLiteral("lbl_Status"));
    lbl_Status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::placeTwips(lbl_Status, 4800, 840, 5655, 255);

    lbl_Warning = new QLabel(this);
    lbl_Warning->setObjectName(QStringLiteral("lbl_Warning"));
    lbl_Warning->setAlignment(Qt::AlignCenter);
    lbl_Warning->setWordWrap(true);
    lbl_Warning->setAttribute(Qt::WA_TransparentForMouseEvents);
    lbl_Warning->hide();

    connect(img_Login, &ui::TouchArea::touched, this, &Form_Header::img_Login_Click);
    connect(userDesc, &ui::TouchArea::touched, this, &Form_Header::img_Login_Click);
    connect(img_iso, &ui::TouchArea::touched, this, &Form_Header::img_iso_Click);

    tmr_Answer = new QTimer(this);
    tmr_Answer->setObjectName(QStringLiteral("tmr_Answer"));
    tmr_Answer->setInterval(1000);
    connect(tmr_Answer, &QTimer::timeout, this, &Form_Header::Timer_Answer);
}

void Form_Header::startUp()
{
    const Palette &p = m_station.palette;
    QWidget *screen = parentWidget();
    // Across the screen: its width in logical pixels.
    const int screenWidth = screen ? int(std::lround(screen->width() / ui::Scale::factor())) : 765;
    ui::placeTwips(this, 0, 0, screenWidth * ui::TwipsPerPixel, HeaderHeight);
    if (screen)
        resize(screen->width(), height());
    shp_mainPanel->setBackColor(ui::color(p.clr_Panel));
    shp_mainPanel->setBorderColor(ui::color(p.clr_Panel_Border));
    ui::setBackground(this, ui::color(p.clr_Window));

    showUser();
    ui::Set_Font(lbl_Station, QString(), QStringLiteral("Arial"), 22, true, ui::color(p.clr_Accent));
    ui::Set_Font(lbl_Status, QString(), QStringLiteral("Arial"), 8, true, ui::color(p.clr_Text));
    showStation();

    // The login picture sits in the middle of the panel's height; the texts
    // start five pixels right of it.
    const QRect panel = ui::twipsOf(shp_mainPanel);
    QRect login = ui::twipsOf(img_Login);
    login.moveTop(roundEven(panel.top() + panel.height() / 2.0 - login.height() / 2.0));
    ui::placeTwips(img_Login, login);
    const int textLeft = login.left() + login.width() + 5 * ui::TwipsPerPixel;
    for (QLabel *label : {lbl_Station, lbl_UserDesc}) {
        QRect r = ui::twipsOf(label);
        r.moveLeft(textLeft);
        ui::placeTwips(label, r);
    }
}

void Form_Header::showUser()
{
    const QString name = m_station.employee.Full_name().toLower();
    ui::Set_Font(lbl_UserDesc, name, QStringLiteral("Arial"), 10, true, ui::color(m_station.palette.clr_Text));
}

void Form_Header::showStation()
{
    lbl_Station->setText(m_station.employee.Station() + QStringLiteral(" STATION"));
}

void Form_Header::Resize_Panel(qint16 width)
{
    QRect panel = ui::twipsOf(shp_mainPanel);
    panel.setWidth(width);
    ui::placeTwips(shp_mainPanel, panel);

    QRect badge = ui::twipsOf(img_iso);
    badge.moveLeft(int(panel.left() + panel.width() - 1.2 * badge.width()));
    ui::placeTwips(img_iso, badge);

    QRect status = ui::twipsOf(lbl_Status);
    status.setWidth(StatusWidth);
    status.moveLeft(badge.left() - roundEven(badge.width() * 0.1) - status.width());

    // Nothing of the status line lies over the logo, and a long line is not
    // cut where the banner has room: where the panel is too short for the
    // logo and the line side by side, the logo stands right of the panel at
    // the banner's end, and the line reaches left to the technician's name.
    const int gap = 5 * ui::TwipsPerPixel;
    const int bannerWidth = qRound(QWidget::width() / ui::Scale::factor()) * ui::TwipsPerPixel;
    QRect logo = ui::twipsOf(img_zlv);
    logo.moveLeft(LogoLeft);
    const int nameRight = ui::twipsOf(lbl_UserDesc).right() + 2 * gap;
    const int panelRight = panel.left() + panel.width();
    if (status.left() < logo.left() + logo.width() + gap
        && panelRight + 2 * gap + logo.width() + LogoLeftMargin <= bannerWidth) {
        logo.moveLeft(bannerWidth - logo.width() - LogoLeftMargin);
        status.setLeft(std::min(status.left(), nameRight));
    } else {
        status.setLeft(std::min(status.left(), logo.left() + logo.width() + gap));
    }
    ui::placeTwips(img_zlv, logo);
    ui::placeTwips(lbl_Status, status);
    if (m_answering) {
        m_statusPlace = status;
        showLarge(true);
    }
    placeWarning();
}

void Form_Header::placeWarning()
{
    const int gap = 5 * ui::TwipsPerPixel;
    const QRect panel = ui::twipsOf(shp_mainPanel);
    const int left = ui::twipsOf(lbl_UserDesc).right() + 2 * gap;
    const int right = ui::twipsOf(img_iso).left() - gap;
    const int top = panel.top() + gap;
    ui::placeTwips(lbl_Warning, left, top, std::max(right - left, 0), ui::twipsOf(lbl_Status).top() - top);
}

void Form_Header::showWarning(const QString &text)
{
    // White on a deep red: it reads at 6.5:1 and is seen at once.
    ui::Set_Font(lbl_Warning, text, QStringLiteral("Arial"), 9, true, QColor(255, 255, 255));
    lbl_Warning->setStyleSheet(QStringLiteral("background-color: rgb(176, 0, 32);"));
    placeWarning();
    lbl_Warning->setVisible(!text.isEmpty());
    lbl_Warning->raise();
}

QString Form_Header::warning() const
{
    return lbl_Warning->isHidden() ? QString() : lbl_Warning->text();
}

QString Form_Header::statusLine() const
{
    return m_answering ? m_underAnswer : lbl_Status->text();
}

void Form_Header::setStatusLine(const QString &text)
{
    if (m_answering) {
        if (text.isEmpty()) {
            m_underAnswer.clear();
            return;
        }
        endAnswer();
    }
    lbl_Status->setText(text);
}

void Form_Header::showAnswer(const QString &text)
{
    m_underAnswer = statusLine();
    if (!m_answering)
        m_statusPlace = ui::twipsOf(lbl_Status);
    m_answering = true;
    m_answerUntil = m_station.now().addSecs(AnswerSeconds);
    lbl_Status->setText(text);
    showLarge(true);
    tmr_Answer->start();
}

void Form_Header::showLarge(bool large)
{
    const Palette &p = m_station.palette;
    if (!large) {
        ui::Set_Font(lbl_Status, QString(), QStringLiteral("Arial"), 8, true, ui::color(p.clr_Text));
        lbl_Status->setWordWrap(false);
        ui::placeTwips(lbl_Status, m_statusPlace);
        return;
    }
    // An answer takes the panel's height from the status line's right end
    // leftwards, clear of the station's caption and the technician's name,
    // in a large font: read at a glance from the bench.
    const QRect panel = ui::twipsOf(shp_mainPanel);
    const int gap = 10 * ui::TwipsPerPixel;
    int left = m_statusPlace.left();
    for (const QLabel *text : {lbl_Station, lbl_UserDesc}) {
        const QRect drawn = text->fontMetrics().boundingRect(text->text());
        left = std::max(left, ui::twipsOf(text).left() + int(drawn.width() * ui::TwipsPerPixel / ui::Scale::factor())
                                  + gap);
    }
    const int right = m_statusPlace.left() + m_statusPlace.width();
    const QRect place(left, panel.top() + 60, std::max(right - left, 0), panel.height() - 120);
    ui::placeTwips(lbl_Status, place);
    lbl_Status->setWordWrap(true);
    // The largest size up to 16 points at which the answer fits.
    for (int points = 16; points >= 8; --points) {
        ui::Set_Font(lbl_Status, QString(), QStringLiteral("Arial"), points, true, ui::color(AccentOnWindow));
        const QRect needed = lbl_Status->fontMetrics().boundingRect(lbl_Status->contentsRect(),
                                                                   Qt::TextWordWrap | int(lbl_Status->alignment()),
                                                                   lbl_Status->text());
        if (needed.height() <= lbl_Status->height() && needed.width() <= lbl_Status->width())
            break;
    }
}

void Form_Header::Timer_Answer()
{
    if (!m_answering || m_station.now() < m_answerUntil)
        return;
    endAnswer();
    lbl_Status->setText(m_underAnswer);
}

void Form_Header::endAnswer()
{
    m_answering = false;
    tmr_Answer->stop();
    showLarge(false);
}

void Form_Header::img_Login_Click()
{
    if (m_windows.Leave_Work())
        m_windows.login().showSplash();
}

void Form_Header::img_iso_Click()
{
    m_station.recordActivity();
    Documents(m_station, this).Show_Documents(m_station.Current_Test_Group);
}

} // namespace sd
