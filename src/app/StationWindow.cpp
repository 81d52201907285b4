#include "StationWindow.h"

#include "shell/Look.h"

#include <QGuiApplication>
#include <QScreen>

namespace sd {

StationWindow::StationWindow(bool windowed, QWidget *parent)
    : QWidget(parent, windowed ? Qt::Window : Qt::Window | Qt::FramelessWindowHint)
    , m_windowed(windowed)
{
    setObjectName(QStringLiteral("StationWindow"));
    setWindowTitle(QStringLiteral("sampledesk"));
    setAutoFillBackground(true);
    ui::setBackground(this, Qt::black);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (windowed || !screen)
        resize(1024, 768);
    else
        setGeometry(screen->geometry());
}

void StationWindow::showStation()
{
    if (m_windowed) {
        show();
        return;
    }
    // Without a window manager a full-screen request alone leaves the window
    // at its natural size: the geometry is set as well.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    showFullScreen();
}

} // namespace sd
