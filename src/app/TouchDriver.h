#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QTimer;
class QWidget;

namespace sd {

// Plays a technician's touches on the station's windows, by the controls'
// names: the window tests and the screenshot tour use it. A modal dialog
// blocks the touch that opened it, so what is to be done in a dialog is
// queued before that touch and runs inside the dialog's own loop.
class TouchDriver : public QObject
{
    Q_OBJECT

public:
    explicit TouchDriver(QObject *parent = nullptr);
    ~TouchDriver() override;

    // The shown control of that name in the station's windows (the active
    // modal dialog first), or nullptr.
    static QWidget *find(const QString &name);
    // Presses and releases the left button in the middle of the control.
    // False, with the reason, when it is missing, hidden or disabled.
    bool touch(const QString &name, QString *why = nullptr);
    // Types on the on-screen keyboard, key by key (CAPS as needed).
    bool typeOnKeyboard(const QString &text, QString *why = nullptr);

    // Runs `handler` once the dialog named `dialogName` is shown modally,
    // the first one queued for that dialog first. A dialog nobody expected
    // is noted in `unexpected()` and cancelled.
    void whenModal(const QString &dialogName, std::function<void()> handler);
    // Called with a dialog nobody expected; unless it answers true (it
    // takes care of the dialog), the dialog is cancelled.
    void onUnexpected(std::function<bool(QWidget *dialog)> handler) { m_onUnexpected = std::move(handler); }
    bool allHandled() const { return m_handlers.isEmpty(); }
    QStringList unexpected() const { return m_unexpected; }

    // Lets the event loop run for a while (pictures painted, timers fired).
    static void settle(int milliseconds = 50);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();

    struct Expected
    {
        QString dialogName;
        std::function<void()> handler;
    };
    QList<Expected> m_handlers;
    QList<QPointer<QWidget>> m_handled;
    QStringList m_unexpected;
    std::function<bool(QWidget *)> m_onUnexpected;
    QTimer *m_timer = nullptr;
};

} // namespace sd
