/*
 * Operates the station's widgets through synthetic mouse events. touch presses and releases at the
 * centre of a shown, enabled control found by object name. typeOnKeyboard types text on the
 * on-screen keyboard, and settle lets the event loop run for a while. A 10 ms timer runs check,
 * which gives each new modal dialog its first matching whenModal handler once, or records it and
 * rejects it. The application-wide filter forgets a dialog when it is shown again.
 */
#include "TouchDriver.h"

#include "shell/Form_KeyInput.h"
#include "shell/TouchArea.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace sd {

// A timer keeps firing inside the nested loop of a dialog's exec(), so check still sees dialogs
// that block their caller.
TouchDriver::TouchDriver(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &TouchDriver::check);
    m_timer->start();
    qApp->installEventFilter(this);
}

TouchDriver::~TouchDriver()
{
    qApp->removeEventFilter(this);
}

bool TouchDriver::eventFilter(QObject *watched, QEvent *event)
{
    // A dialog shown again is a new showing, to be handled again.
    if (event->type() == QEvent::Show)
        m_handled.removeIf([watched](const QPointer<QWidget> &w) { return w == watched; });
    // Returns false, so no event is ever filtered out.
    return false;
}

// Searches the active modal widget first, then each visible top-level window. Within a root it
// tries the root itself, then the first visible descendant of that name, so of two controls
// sharing a name the shown one is found.
QWidget *TouchDriver::find(const QString &name)
{
    QList<QWidget *> roots;
    if (QWidget *modal = QApplication::activeModalWidget())
        roots.append(modal);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && !roots.contains(top))
            roots.append(top);
    }
    for (QWidget *root : roots) {
        if (root->objectName() == name)
            return root;
        const QList<QWidget *> found = root->findChildren<QWidget *>(name);
        for (QWidget *widget : found) {
            if (widget->isVisible())
                return widget;
        }
    }
    return nullptr;
}

bool TouchDriver::touch(const QString &name, QString *why)
{
    QWidget *widget = find(name);
    QString reason;
    if (!widget)
        reason = QStringLiteral("no shown control named %1").arg(name);
    else if (!widget->isEnabled())
        reason = QStringLiteral("%1 is disabled").arg(name);
    else if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != widget->window())
        reason = QStringLiteral("%1 lies behind the dialog %2").arg(name, modal->objectName());
    if (!reason.isEmpty()) {
        if (why)
            *why = reason;
        return false;
    }
    // The press and release are sent at the control's centre in its own coordinates, with the
    // global position alongside.
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    // The press may close or delete the widget; the QPointer becomes null then, and the release is
    // not sent.
    QPointer<QWidget> target = widget;
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    if (target) {
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    return true;
}

// For each character, keys lbl_Key_0 up to KeyCount-1 are scanned for a Tag equal to the
// upper-cased character, with space written as CMD_SPACE. For a letter whose case differs from the
// lbl_CAPS state, lbl_Key_45 is touched first: 'a' with caps ON touches lbl_Key_45, then the A
// key.
bool TouchDriver::typeOnKeyboard(const QString &text, QString *why)
{
    for (const QChar c : text) {
        const QString tag = c == u' ' ? QStringLiteral("CMD_SPACE") : QString(c.toUpper());
        QString keyName;
        for (int i = 0; i < Form_KeyInput::KeyCount && keyName.isEmpty(); ++i) {
            auto *key = qobject_cast<ui::TouchArea *>(find(QStringLiteral("lbl_Key_%1").arg(i)));
            if (key && key->Tag() == tag)
                keyName = key->objectName();
        }
        if (keyName.isEmpty()) {
            if (why)
                *why = QStringLiteral("no key types %1").arg(c);
            return false;
        }
        if (c.isLetter()) {
            auto *caps = find(QStringLiteral("lbl_CAPS"));
            const bool capsOn = caps && caps->property("Tag").toString() == QLatin1String("ON");
            if (capsOn != c.isUpper() && !touch(QStringLiteral("lbl_Key_45"), why))
                return false;
        }
        if (!touch(keyName, why))
            return false;
    }
    return true;
}

// check takes the first handler whose name matches and removes it, so two handlers for one name
// serve two showings.
void TouchDriver::whenModal(const QString &dialogName, std::function<void()> handler)
{
    m_handlers.append({dialogName, std::move(handler)});
}

void TouchDriver::settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void TouchDriver::check()
{
    // Destroyed or hidden dialogs are dropped first, so a dialog shown again is handled anew.
    m_handled.removeIf([](const QPointer<QWidget> &w) { return !w || !w->isVisible(); });
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || m_handled.contains(modal))
        return;
    m_handled.append(modal);
    const auto expected = std::find_if(m_handlers.cbegin(), m_handlers.cend(),
                                       [modal](const Expected &e) { return e.dialogName == modal->objectName(); });
    if (expected == m_handlers.cend()) {
        m_unexpected.append(modal->objectName());
        // The name is recorded in any case; a callback returning true keeps the dialog open.
        if (m_onUnexpected && m_onUnexpected(modal))
            return;
        // Cancelled, so nothing waits for ever behind it.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            QTimer::singleShot(0, dialog, &QDialog::reject);
        return;
    }
    // Run from the dialog's own loop once this check has returned, so that
    // a dialog the handler opens is checked in its turn.
    QTimer::singleShot(0, this, m_handlers.takeAt(expected - m_handlers.cbegin()).handler);
}

} // namespace sd
