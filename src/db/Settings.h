#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace sd {

// The station's settings, read from one INI file. Every key falls back to
// the defaults file installed beside the program (sampledesk.conf), which
// carries the system's own values; nothing secret is built into the code.
// SAMPLEDESK_CONNECTION, when set, overrides the connection string.
class Settings
{
public:
    // `file` empty: $XDG_CONFIG_HOME/sampledesk/sampledesk.conf.
    explicit Settings(const QString &file = {}, const QString &defaultsFile = defaultsFilePath());
    ~Settings();

    static QString defaultsFilePath();
    static QString userFilePath();

    QString connectionString() const;
    void setConnectionString(const QString &value);

    QString fileName() const;

private:
    QString value(const QString &key) const;

    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QSettings> m_defaults;
};

// The connection string of the embedded lab database file at `path`.
QString embeddedConnectionString(const QString &path);

} // namespace sd
