#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace sd {

// One reading of the balance, as the balance sent it.
struct BalanceReading
{
    // The number with a decimal point, trimmed: "12.3456", "-0.0012".
    QString weight;
    // The unit as sent: "g", "mg", "kg", ...
    QString unit;
    bool stable = false;

    bool isValid() const { return !weight.isEmpty(); }
    bool inGrams() const { return unit == QLatin1String("g"); }
    friend bool operator==(const BalanceReading &, const BalanceReading &) = default;
};

// The laboratory balance of a weighing station: a live reading with its
// unit and stable mark, tare, zero, and taking a stable weight. Nothing
// waits on the balance: tare, zero and taking a weight return at once and
// their results come later as signals, always from the event loop, so the
// panel never blocks.
//
// A back end that has no balance, or loses it, says so once
// (disconnected) and connects again by itself where it can (connected).
//
// A balance that restarted, or came back after it was lost, has lost its
// tare: its readings are gross weights. Until a tare or a zero succeeds no
// weight is taken (weightNotTaken with the reason).
class Balance : public QObject
{
    Q_OBJECT

public:
    static inline const QString NoBalanceMessage = QStringLiteral("No balance: enter weights on the pad");
    static inline const QString LostMessage =
        QStringLiteral("The balance is no longer connected: enter weights on the pad until it is back.");
    static inline const QString OverloadMessage =
        QStringLiteral("The balance is overloaded: take the load off the pan.");
    static inline const QString UnderloadMessage =
        QStringLiteral("The balance is underloaded: check that the pan is in place, then zero it.");
    static inline const QString NotExecutableMessage =
        QStringLiteral("The balance cannot carry out the command now (not executable).");
    static inline const QString BackMessage =
        QStringLiteral("The balance is back: tare it again before taking a weight.");
    static inline const QString RestartedMessage =
        QStringLiteral("The balance restarted: tare it again before taking a weight.");

    explicit Balance(QObject *parent = nullptr);
    ~Balance() override;

    // "sics", "simulated" or "none".
    virtual QString backendName() const = 0;
    // Begins: connects, or says that there is no balance.
    virtual void start() = 0;

    bool isConnected() const { return m_connected; }
    // The tare is gone (the balance restarted or came back): why, in words;
    // empty once a tare or zero succeeded.
    QString tareLost() const { return m_tareLost; }
    // The latest live reading; invalid while there is none (no balance,
    // overload, underload).
    BalanceReading reading() const { return m_reading; }
    // Why the live reading cannot be used now, in words; empty when it can.
    QString problem() const { return m_problem; }

    // Tares or zeroes the balance: later tared()/zeroed() or error().
    virtual void tare() = 0;
    virtual void zero() = 0;

    // Waits up to `timeoutMs` for a stable reading in grams: later exactly
    // one of weightTaken or weightNotTaken. A second call while one waits
    // is ignored.
    void takeWeight(int timeoutMs);
    void cancelTake();
    bool isTaking() const { return m_taking; }
    // Milliseconds left for the weight being taken; 0 when none is.
    int takeRemainingMs() const;

signals:
    void connected();
    void disconnected(const QString &why);
    // The balance's tare is gone; `why` says so and asks for a new tare.
    void tareWasLost(const QString &why);
    // The live reading or its problem changed.
    void readingChanged();
    void tared();
    void zeroed();
    void weightTaken(const sd::BalanceReading &reading);
    void weightNotTaken(const QString &why);
    // A command failed, or the live reading became unusable; said once per
    // fault, not at every reading.
    void error(const QString &message);

protected:
    // Connected: emits connected() when it was not. Not connected: emits
    // disconnected(why) once until the balance has been connected again,
    // clears the reading and ends a weight being taken.
    // Connected again after a loss: the tare is taken as lost.
    void setConnected(bool on, const QString &why = {});
    // The balance restarted (or another one answers): its tare is gone, a
    // weight being taken ends, and no weight is taken until a tare or zero.
    void loseTare(const QString &why);
    // A new live reading; a stable one in grams answers a weight being
    // taken. A reading in another unit is kept but named as the problem.
    void setReading(const BalanceReading &reading);
    // The live reading cannot be used: clears it, reports `text` once and
    // ends a weight being taken with it.
    void setProblem(const QString &text);
    // Sends the request for a stable weight; the default relies on the
    // live readings that come after it.
    virtual void startTake();
    void failTake(const QString &why);

private:
    void finishTake(const BalanceReading &reading);
    void takeTimedOut();

    bool m_connected = false;
    bool m_everConnected = false;
    bool m_announced = false;
    QString m_tareLost;
    BalanceReading m_reading;
    QString m_problem;
    bool m_taking = false;
    int m_takeTimeoutMs = 0;
    QDeadlineTimer m_takeDeadline;
    QTimer m_takeTimer;
};

// "The balance weighs in mg: set it to grams (g)."
QString wrongUnitMessage(const QString &unit);

} // namespace sd

Q_DECLARE_METATYPE(sd::BalanceReading)
