#pragma once

#include <QWidget>

namespace sd {

// The one borderless full-screen window of the station. The login screen,
// the banner and the work windows are its children, placed in pixels as
// their designs compute; dialogs are centred over it.
class StationWindow : public QWidget
{
    Q_OBJECT

public:
    // The size the windows are laid out for: the screen's, or the
    // development window's 1024 x 768.
    explicit StationWindow(bool windowed, QWidget *parent = nullptr);

    // Covers the screen (or opens the development window).
    void showStation();

private:
    bool m_windowed;
};

} // namespace sd
