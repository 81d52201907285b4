#pragma once

#include <QObject>

namespace sd {

class StationContext;

// Watches the whole application: every touch, click and key press in the
// station's windows moves the idle clock, so a technician at work is never
// sent to the login screen.
class ActivityFilter : public QObject
{
    Q_OBJECT

public:
    explicit ActivityFilter(StationContext &station, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    StationContext &m_station;
};

} // namespace sd
