/*
 * Counts a press, touch start or key press on any widget as station activity and lets every event
 * through unchanged.
 */
#include "ActivityFilter.h"

#include "station/StationContext.h"

#include <QEvent>

namespace sd {

ActivityFilter::ActivityFilter(StationContext &station, QObject *parent)
    : QObject(parent)
    , m_station(station)
{
}

bool ActivityFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::KeyPress:
        if (watched->isWidgetType())
            m_station.recordActivity();
        break;
    default:
        break;
    }
    // The event is only watched and never consumed.
    return false;
}

} // namespace sd
