/*
 * Simulates a balance in software: ticks and the time since the last load turn the load minus the
 * stored zero into readings that swing, then settle. Tare and zero answer through the event loop.
 * Unplugging stops the ticks until plugIn.
 */
#include "SimulatedBalance.h"

#include <QtMath>

namespace sd {

SimulatedBalance::SimulatedBalance(QObject *parent)
    : Balance(parent)
{
    connect(&m_tickTimer, &QTimer::timeout, this, &SimulatedBalance::tick);
    m_sinceLoad.start();
}

SimulatedBalance::~SimulatedBalance() = default;

void SimulatedBalance::setTimings(const Timings &timings)
{
    m_timings = timings;
    // The timer is restarted only while it runs, so new timings never start an unplugged balance.
    if (m_tickTimer.isActive())
        m_tickTimer.start(m_timings.tickMs);
}

void SimulatedBalance::start()
{
    if (m_plugged)
        plugIn();
}

void SimulatedBalance::placeBottle(double grams)
{
    m_load = grams;
    m_sinceLoad.restart();
    tick();
}

void SimulatedBalance::unplug()
{
    m_plugged = false;
    m_tickTimer.stop();
    setConnected(false, LostMessage);
}

void SimulatedBalance::plugIn()
{
    m_plugged = true;
    setConnected(true);
    m_tickTimer.start(m_timings.tickMs);
    tick();
}

void SimulatedBalance::tare()
{
    setZeroHere(true);
}

void SimulatedBalance::zero()
{
    setZeroHere(false);
}

void SimulatedBalance::setZeroHere(bool tare)
{
    // Steadiness is judged when tare or zero is asked, not when the queued answer runs after the
    // caller has returned.
    QTimer::singleShot(0, this, [this, tare, steady = m_sinceLoad.elapsed() >= m_timings.settleMs] {
        if (!isConnected()) {
            emit error(NoBalanceMessage);
            return;
        }
        if (!steady) {
            emit error(NotExecutableMessage);
            return;
        }
        m_zero = m_load;
        tick();
        if (tare)
            emit tared();
        else
            emit zeroed();
    });
}

void SimulatedBalance::tick()
{
    if (!isConnected())
        return;
    const double net = m_load - m_zero;
    // The gross load is checked, so a tare never widens the 220 g capacity.
    if (m_load > CapacityGrams) {
        setProblem(OverloadMessage);
        return;
    }
    const qint64 elapsed = m_sinceLoad.elapsed();
    const bool stable = elapsed >= m_timings.settleMs;
    double shown = net;
    if (!stable) {
        // A damped swing around the new load.
        const double left = 1.0 - double(elapsed) / m_timings.settleMs;
        // With settleMs 1200 at 600 ms, left is 0.5; a 100 g net load then swings by at most 0.5 ×
        // 0.05 × 10 = 0.25 g.
        shown += left * 0.05 * qSin(double(elapsed) / 40.0) * qMax(1.0, qAbs(net) / 10.0);
    }
    if (qAbs(shown) < 0.00005)
        shown = 0; // no "-0.0000"
    setReading({QString::number(shown, 'f', 4), QStringLiteral("g"), stable});
}

} // namespace sd
