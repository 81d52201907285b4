#pragma once

#include <QObject>

class QSocketNotifier;

namespace sd {

// Turns SIGTERM and SIGHUP (the kiosk service stopping, a shutdown) into a
// Qt signal on the thread that made this object, so the station can end as
// its Exit does instead of dying mid-work. The signal handler only writes
// the signal's number into a pipe to itself; a socket notifier reads it in
// the event loop. One instance at a time; destroying it puts back the
// handlers that were there before.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // False when the handlers could not be set up (another instance exists,
    // or the system refused); errorString() says why.
    bool isInstalled() const { return m_installed; }
    QString errorString() const { return m_error; }

signals:
    // SIGTERM or SIGHUP arrived; carries the signal's number.
    void stopRequested(int signalNumber);

private:
    void readSignals();

    bool m_installed = false;
    QString m_error;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace sd
