#pragma once

#include <QString>
#include <QStringView>

namespace sd {

// Hibernate_State: whether a technician works at the station. It holds one
// of three values and no other: IDLE (nobody works), ACTIVE (a technician
// works and the idle clock runs), HIBERNATE (the station was left idle and
// waits for a login). The station context holds the one instance and owns
// it: nobody sets a value; the login screen and the alert tell it what
// happened, and it moves as the table of the events below says.
class HibernateState
{
public:
    enum Value { Idle, Active, Hibernate };

    HibernateState() = default;
    HibernateState(const HibernateState &) = delete;
    HibernateState &operator=(const HibernateState &) = delete;

    Value value() const { return m_value; }
    // "IDLE", "ACTIVE" or "HIBERNATE".
    QString text() const
    {
        switch (m_value) {
        case Active: return QStringLiteral("ACTIVE");
        case Hibernate: return QStringLiteral("HIBERNATE");
        case Idle: break;
        }
        return QStringLiteral("IDLE");
    }

    bool operator==(Value value) const { return m_value == value; }
    friend bool operator==(const HibernateState &state, QStringView text) { return state.text() == text; }

    // The login screen started, or the technician logged out: nobody works.
    void startUp() { moveTo(Idle); }
    void loggedOut() { moveTo(Idle); }
    // A technician logged in and works; the idle clock runs.
    void loggedIn() { moveTo(Active); }
    // A login was refused: a station waiting after hibernation waits on;
    // otherwise nobody works.
    void loginRefused() { m_value = m_hibernated ? Hibernate : Idle; }
    // The idle check found the station left alone: only a working station
    // hibernates. False when it did not.
    bool wentIdle()
    {
        if (m_value != Active)
            return false;
        m_value = Hibernate;
        m_hibernated = true;
        return true;
    }
    // An alert waits for its OK: nothing hibernates meanwhile. Closed, in
    // any way, the station is active.
    void alertOpened() { m_value = Idle; }
    void alertClosed() { m_value = Active; }

private:
    // Logging in or out ends the waiting after hibernation.
    void moveTo(Value value)
    {
        m_value = value;
        m_hibernated = false;
    }

    Value m_value = Idle;
    bool m_hibernated = false;
};

} // namespace sd
