/*
 * Picks barcode-scanner input out of the keyboard by speed: printable keys that follow each other
 * within Scan_Gap_Ms build a text, and an end key handing on at least MinLength characters gives
 * it to the handler. The key event is consumed only when the handler returns true. A slow,
 * synthetic or auto-repeated key, or any key while a modal dialog is open, starts over.
 */
#include "ScanFilter.h"

#include "station/StationContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace sd {

ScanFilter::ScanFilter(StationContext &station, Handler handler, QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_handler(std::move(handler))
{
    m_clock.start();
}

bool ScanFilter::isEndKey(int key) const
{
    // The station's Scan_End_Key "tab" picks Tab; any other value means Return or Enter.
    if (m_station.Scan_End_Key == u"tab")
        return key == Qt::Key_Tab;
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool ScanFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // A key not taken by its widget is offered to the parents: still one key.
    if (event == m_event && m_receiver && widget != m_receiver && widget->isAncestorOf(m_receiver))
        return false;
    m_event = event;
    m_receiver = widget;

    const auto *key = static_cast<const QKeyEvent *>(event);
    if (!event->spontaneous() || key->isAutoRepeat() || QApplication::activeModalWidget()) {
        m_text.clear();
        return false;
    }
    const qint64 now = m_clock.elapsed();
    // A key is quick only when text has begun and less than Scan_Gap_Ms passed since the previous
    // key.
    const bool quick = !m_text.isEmpty() && now - m_last < m_station.Scan_Gap_Ms;
    m_last = now;
    if (isEndKey(key->key())) {
        const QString text = m_text;
        m_text.clear();
        return quick && text.size() >= MinLength && m_handler && m_handler(text);
    }
    const QString typed = key->text();
    if (typed.size() != 1 || !typed.at(0).isPrint()) {
        m_text.clear();
        return false;
    }
    // A slow printable key starts a new text with itself.
    m_text = quick ? m_text + typed : typed;
    return false;
}

} // namespace sd
