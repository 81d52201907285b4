#pragma once

#include <QString>
#include <QStringView>

namespace sd {

// Hibernate_State: whether a technician works at the station. It holds one
// of three values and no other: IDLE (nobody works), ACTIVE (a technician
// works and the idle clock runs), HIBERNATE (the station was left idle and
// waits for a login). The station context holds the one instance.
class HibernateState
{
public:
    enum Value { Idle, Active, Hibernate };

    constexpr HibernateState(Value value = Idle)
        : m_value(value)
    {
    }

    constexpr Value value() const { return m_value; }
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

    constexpr bool operator==(const HibernateState &other) const = default;
    friend bool operator==(const HibernateState &state, QStringView text) { return state.text() == text; }

private:
    Value m_value;
};

} // namespace sd
