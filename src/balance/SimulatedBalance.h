#pragma once

#include "Balance.h"

#include <QElapsedTimer>

namespace sd {

// A balance without hardware, for the demo, for stations without one and
// for tests: a bottle placed on the pan makes the reading swing for a
// moment and then settle, stable, on the bottle's weight (four decimals,
// grams). Tare and zero take the present load as the new zero. The balance
// can be unplugged and plugged in again, and a load beyond its capacity
// overloads it.
class SimulatedBalance : public Balance
{
    Q_OBJECT

public:
    static constexpr double CapacityGrams = 220.0;

    struct Timings
    {
        int tickMs = 100;    // how often the reading moves
        int settleMs = 1200; // how long a new load swings
    };

    explicit SimulatedBalance(QObject *parent = nullptr);
    ~SimulatedBalance() override;

    void setTimings(const Timings &timings);

    QString backendName() const override { return QStringLiteral("simulated"); }
    void start() override;
    void tare() override;
    void zero() override;

    // Puts a load of `grams` on the pan (replacing what was there); 0 clears it.
    void placeBottle(double grams);
    void removeBottle() { placeBottle(0); }
    double load() const { return m_load; }

    void unplug();
    void plugIn();

private:
    void tick();
    void setZeroHere(bool tare);

    Timings m_timings;
    QTimer m_tickTimer;
    QElapsedTimer m_sinceLoad;
    bool m_plugged = true;
    double m_load = 0;
    double m_zero = 0;
};

} // namespace sd
