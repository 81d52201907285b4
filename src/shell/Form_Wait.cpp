/*
 * Shows a centred notice with the seconds waited and a CANCEL key while the station waits, and
 * blocks all other input for the whole wait. begin pushes a cancel callback and installs an
 * application-wide event filter on the first one. waiting updates the seconds and, on its first
 * call of a wait, moves the notice over any open modal dialog and shows it. end pops the callback
 * and, when none are left, removes the filter, hides the notice and returns it to the station
 * window. Every begin needs its own end.
 */
#include "Form_Wait.h"

#include "DrawnKey.h"
#include "Look.h"
#include "TouchArea.h"

#include "station/StationContext.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWindow>

namespace sd {

namespace {

// The events of a finger, a keyboard or a wheel: what the station does not
// take while it waits.
bool isInput(QEvent::Type type)
{
    // Only these input types are judged by the filter; paint, timer and other events always pass.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

// The station window must not be null: it is kept as a reference and later used as the notice's
// home parent.
Form_Wait::Form_Wait(StationContext &station, QWidget *stationWindow)
    : QWidget(stationWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_station(station)
    , m_stationWindow(*stationWindow)
{
    setObjectName(QStringLiteral("Form_Wait"));
    ui::setBackground(this, ui::color(station.palette.clr_Frame));
    lbl_Wait_Message = new QLabel(this);
    lbl_Wait_Message->setObjectName(QStringLiteral("lbl_Wait_Message"));
    lbl_Wait_Message->setAlignment(Qt::AlignCenter);
    lbl_Wait_Message->setWordWrap(true);
    lbl_Wait_Seconds = new QLabel(this);
    lbl_Wait_Seconds->setObjectName(QStringLiteral("lbl_Wait_Seconds"));
    lbl_Wait_Seconds->setAlignment(Qt::AlignCenter);
    cmd_Wait_Cancel = ui::drawnKey(QStringLiteral("cmd_Wait_Cancel"), this, station.palette);
    connect(cmd_Wait_Cancel, &ui::TouchArea::touched, this, &Form_Wait::cmd_Wait_Cancel_Click);
    hide();
}

void Form_Wait::layOut()
{
    // At the station's scale of the moment, which the first login sets.
    const Palette &palette = m_station.palette;
    // Design size in twips: 7965 by 3135 is 531 by 209 logical pixels at 15 twips each.
    ui::placeTwips(this, 0, 0, 7965, 3135);
    ui::placeTwips(lbl_Wait_Message, 300, 240, 7365, 900);
    ui::Set_Font(lbl_Wait_Message, QStringLiteral("Waiting for the laboratory database\u2026"), QStringLiteral("Arial"),
                 16, true, ui::color(palette.clr_Text));
    ui::placeTwips(lbl_Wait_Seconds, 300, 1140, 7365, 540);
    ui::Set_Font(lbl_Wait_Seconds, QString(), QStringLiteral("Arial"), 14, false, ui::color(palette.clr_Accent));
    ui::placeTwips(cmd_Wait_Cancel, 2430, 1800, 3105, 1035);
    ui::Set_Font(cmd_Wait_Cancel, QStringLiteral("CANCEL"), QStringLiteral("Arial"), 18, true,
                 ui::color(palette.clr_Text));
}

Form_Wait::~Form_Wait()
{
    // The filter is removed only while a wait is still open, since end already removed it after
    // the last one.
    if (!m_cancels.empty())
        qApp->removeEventFilter(this);
}

void Form_Wait::begin(std::function<void()> cancel)
{
    // Installed only for the outermost wait, so nested waits share one filter and m_cancels' size
    // counts the nesting.
    if (m_cancels.empty())
        qApp->installEventFilter(this);
    m_cancels.push_back(std::move(cancel));
}

void Form_Wait::waiting(int seconds)
{
    lbl_Wait_Seconds->setText(QStringLiteral("%1 s").arg(seconds));
    // Later calls during the same wait only refresh the seconds; the parent and position stay as
    // first chosen.
    if (isVisible())
        return;
    // Over whatever the technician sees: a dialog open over the station
    // would otherwise hold the notice behind it and keep CANCEL from a touch.
    QWidget *over = QApplication::activeModalWidget();
    if (!over)
        over = &m_stationWindow;
    // Reparenting hides a widget, so show() follows; passing windowFlags() keeps it a frameless
    // tool window on top.
    if (parentWidget() != over)
        setParent(over, windowFlags());
    layOut();
    // Laid out first because centring uses the size that layOut sets.
    placeOverScreen();
    show();
    raise();
}

void Form_Wait::end()
{
    // An end without a matching begin does nothing.
    if (m_cancels.empty())
        return;
    m_cancels.pop_back();
    // An inner wait ended while an outer one still waits: the notice and the filter stay.
    if (!m_cancels.empty())
        return;
    qApp->removeEventFilter(this);
    hide();
    // The next wait starts again from the station window when it picks a parent.
    if (parentWidget() != &m_stationWindow)
        setParent(&m_stationWindow, windowFlags());
}

void Form_Wait::cmd_Wait_Cancel_Click()
{
    if (m_cancels.empty())
        return;
    // Copied before the call, so it still exists if the callback ends the wait and pops it from
    // m_cancels.
    const std::function<void()> cancel = m_cancels.back();
    cancel();
}

void Form_Wait::placeOverScreen()
{
    const QRect screen = m_stationWindow.window()->geometry();
    move(screen.center() - rect().center());
}

bool Form_Wait::eventFilter(QObject *watched, QEvent *event)
{
    if (!isInput(event->type()))
        return false;
    // The notice's own window and controls take their touches.
    if (watched == windowHandle() && windowHandle())
        return false;
    if (auto *widget = qobject_cast<QWidget *>(watched); widget && (widget == this || isAncestorOf(widget)))
        return false;
    // Any other input anywhere in the application is swallowed while a wait is open.
    return true;
}

} // namespace sd
