#pragma once

#include "db/DatabaseThread.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace sd {

class StationContext;

namespace ui {
class TouchArea;
}

// The notice over the screen while the window waits for the laboratory
// database: "Waiting for the laboratory database…", the seconds waited and
// a large CANCEL that stops the statement. From the start of the wait the
// station takes no touch, key or wheel but the notice's own; the notice
// itself shows after a moment.
class Form_Wait : public QWidget, public WaitNotice
{
    Q_OBJECT

public:
    Form_Wait(StationContext &station, QWidget *stationWindow);
    ~Form_Wait() override;

    void begin(std::function<void()> cancel) override;
    void waiting(int seconds) override;
    void end() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cmd_Wait_Cancel_Click();
    void layOut();
    // Centres the notice over the window the technician sees.
    void placeOverScreen();

    StationContext &m_station;
    QWidget &m_stationWindow;
    QLabel *lbl_Wait_Message = nullptr;
    QLabel *lbl_Wait_Seconds = nullptr;
    ui::TouchArea *cmd_Wait_Cancel = nullptr;
    // One per wait in progress (a statement a timer starts while another
    // waits nests); CANCEL stops the innermost.
    std::vector<std::function<void()>> m_cancels;
};

} // namespace sd
