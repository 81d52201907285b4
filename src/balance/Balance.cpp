/*
 * Keeps the balance state that back ends feed through setConnected, loseTare, setReading and
 * setProblem, and turns it into signals. takeWeight starts a take by arming a single-shot timer
 * and a deadline. The take ends with one signal: finishTake or failTake clears m_taking and stops
 * the timer, whichever of a stable reading, a lost connection or tare, a problem or the timeout
 * comes first. cancelTake ends it without a signal. A successful tare or zero clears the lost tare
 * through connections made in the constructor.
 */
#include "Balance.h"

namespace sd {

QString wrongUnitMessage(const QString &unit)
{
    return QStringLiteral("The balance weighs in %1: set it to grams (g).").arg(unit);
}

Balance::Balance(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<BalanceReading>();
    m_takeTimer.setSingleShot(true);
    connect(&m_takeTimer, &QTimer::timeout, this, &Balance::takeTimedOut);
    // Connected first, so the tare counts before anyone hears of it.
    connect(this, &Balance::tared, this, [this] { m_tareLost.clear(); });
    connect(this, &Balance::zeroed, this, [this] { m_tareLost.clear(); });
}

Balance::~Balance() = default;

void Balance::takeWeight(int timeoutMs)
{
    if (m_taking)
        return;
    // A lost tare blocks taking even while connected: the reason given is the stored tare text, or
    // NoBalanceMessage when disconnected.
    if (!m_connected || !m_tareLost.isEmpty()) {
        const QString why = m_connected ? m_tareLost : NoBalanceMessage;
        // The refusal is posted to the event loop, so weightNotTaken never arrives before
        // takeWeight has returned.
        QTimer::singleShot(0, this, [this, why] { emit weightNotTaken(why); });
        return;
    }
    m_taking = true;
    m_takeTimeoutMs = timeoutMs;
    m_takeDeadline.setRemainingTime(timeoutMs);
    m_takeTimer.start(timeoutMs);
    startTake();
}

void Balance::cancelTake()
{
    m_taking = false;
    m_takeTimer.stop();
}

int Balance::takeRemainingMs() const
{
    return m_taking ? int(m_takeDeadline.remainingTime()) : 0;
}

void Balance::startTake()
{
    // Only a reading that comes after the request counts: one from before
    // may be of the load before.
}

void Balance::setConnected(bool on, const QString &why)
{
    if (on) {
        // Cleared so that the next disconnect is announced again.
        m_announced = false;
        if (!m_connected) {
            m_connected = true;
            const bool back = m_everConnected;
            m_everConnected = true;
            // Only a reconnection after an earlier connection counts as a lost tare; the first
            // connection leaves m_tareLost empty.
            if (back)
                m_tareLost = BackMessage;
            emit connected();
            if (back)
                emit tareWasLost(BackMessage);
        }
        return;
    }
    const bool was = m_connected;
    m_connected = false;
    if (m_reading.isValid() || !m_problem.isEmpty()) {
        m_reading = {};
        m_problem.clear();
        emit readingChanged();
    }
    if (m_taking)
        failTake(why);
    // Repeated failed attempts before any connection emit disconnected once, because m_announced
    // stays true until the balance connects.
    if (was || !m_announced) {
        m_announced = true;
        emit disconnected(why);
    }
}

void Balance::loseTare(const QString &why)
{
    m_tareLost = why;
    if (m_taking)
        failTake(why);
    emit tareWasLost(why);
}

void Balance::setReading(const BalanceReading &reading)
{
    const QString problem = reading.isValid() && !reading.inGrams() ? wrongUnitMessage(reading.unit) : QString();
    // error fires only when the problem text changes, so a stream of mg readings reports it once.
    const bool newProblem = !problem.isEmpty() && problem != m_problem;
    if (reading != m_reading || problem != m_problem) {
        m_reading = reading;
        m_problem = problem;
        emit readingChanged();
    }
    if (newProblem)
        emit error(problem);
    // An unstable reading never ends a take; a stable one in another unit fails it in finishTake.
    if (m_taking && reading.stable)
        finishTake(reading);
}

void Balance::setProblem(const QString &text)
{
    const bool changed = text != m_problem || m_reading.isValid();
    const bool newProblem = text != m_problem;
    m_reading = {};
    m_problem = text;
    if (changed)
        emit readingChanged();
    if (newProblem)
        emit error(text);
    if (m_taking)
        failTake(text);
}

void Balance::finishTake(const BalanceReading &reading)
{
    if (!reading.inGrams()) {
        failTake(wrongUnitMessage(reading.unit));
        return;
    }
    m_taking = false;
    m_takeTimer.stop();
    emit weightTaken(reading);
}

void Balance::failTake(const QString &why)
{
    if (!m_taking)
        return;
    m_taking = false;
    m_takeTimer.stop();
    emit weightNotTaken(why);
}

void Balance::takeTimedOut()
{
    // Rounds up to whole seconds: 2500 ms gives (2500 + 999) / 1000 = 3 s.
    failTake(QStringLiteral("The balance did not settle within %1 s: no weight was taken.")
                 .arg(QString::number((m_takeTimeoutMs + 999) / 1000)));
}

} // namespace sd
