#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace sd {

class StationContext;

// Tells a bottle scan from typing. A barcode scanner types the label like a
// keyboard, but its keys come faster than a person types: characters each
// less than the station's Scan_Gap_Ms after the one before, at least
// MinLength of them, ended by the end key (Scan_End_Key) as quickly, are a
// scan. The end key is then kept from the window and the text handed on;
// the characters themselves reach the window as typed. Only real key
// events count, and nothing while a dialog (the password keyboard among
// them) is open.
class ScanFilter : public QObject
{
    Q_OBJECT

public:
    static constexpr int MinLength = 3;
    // Answers whether the scan was taken; one not taken leaves its end key
    // to the window.
    using Handler = std::function<bool(const QString &text)>;

    ScanFilter(StationContext &station, Handler handler, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isEndKey(int key) const;

    StationContext &m_station;
    Handler m_handler;
    QString m_text;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    // The key event last seen and where: it travels on to the parents.
    const QEvent *m_event = nullptr;
    QPointer<QWidget> m_receiver;
};

} // namespace sd
