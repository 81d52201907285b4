#pragma once

#include <QString>
#include <QStringList>

namespace sd {

class Settings;

// The board's section of the station's settings file, [board], over the
// defaults file beside the program: its own connection string
// (board/connection; empty: the station's database/connection), the
// address it listens on (board/listen, 127.0.0.1:8470), after how many
// minutes a hold counts as stale (board/stale_minutes, 120; 1 to 10080),
// how often it reads the data (board/refresh_seconds, 5; 1 to 3600) and
// the lab whose racks it shows (board/lab_code, else station/lab_code, else ZLVMIS).
class BoardSettings
{
public:
    explicit BoardSettings(const Settings &settings);

    QString connectionString() const;
    QString listen() const;
    int staleMinutes() const;
    int refreshSeconds() const;
    QString labCode() const;
    // What the board cannot use of them, one sentence each.
    QStringList problems() const;

private:
    QString value(const QString &key, const QString &fallback = {}) const;

    const Settings &m_settings;
};

} // namespace sd
