#pragma once

#include <QString>

namespace sd {

// An instrument's on/off state. The device calls are placeholders that
// answer false and do nothing else.
class Instrument
{
public:
    QString Status() const { return m_status; }
    void setStatus(const QString &value) { m_status = value; }
    bool is_On() const { return m_isOn; }
    void setis_On(bool value) { m_isOn = value; }

    bool Set_DeviceStatus() { return false; }
    bool Reset() { return false; }

private:
    QString m_status;
    bool m_isOn = false;
};

} // namespace sd
