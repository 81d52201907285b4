/*
 * Reads each board setting through the station's Settings at every call, falling back to a
 * default. A number outside its range is replaced by its default, and problems() reports exactly
 * the values the getters would replace.
 */
#include "BoardSettings.h"

#include "db/Settings.h"

#include <optional>

namespace sd {

namespace {

const QString ConnectionKey = QStringLiteral("board/connection");
const QString ListenKey = QStringLiteral("board/listen");
const QString StaleKey = QStringLiteral("board/stale_minutes");
const QString RefreshKey = QStringLiteral("board/refresh_seconds");
const QString LabCodeKey = QStringLiteral("board/lab_code");
constexpr int DefaultStaleMinutes = 120;
// One week.
constexpr int MaxStaleMinutes = 7 * 24 * 60;
constexpr int DefaultRefreshSeconds = 5;

// A whole number from `low` to `high`, or nullopt.
std::optional<int> numberWithin(const QString &text, int low, int high)
{
    bool number = false;
    const int value = text.trimmed().toInt(&number);
    return number && value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

} // namespace

BoardSettings::BoardSettings(const Settings &settings)
    : m_settings(settings)
{
}

// Read through the station's settings, which open a file only when it is a
// regular file of a settings file's size.
QString BoardSettings::value(const QString &key, const QString &fallback) const
{
    return m_settings.value(key, fallback);
}

QString BoardSettings::connectionString() const
{
    const QString own = value(ConnectionKey).trimmed();
    // A blank own value counts as unset.
    return own.isEmpty() ? m_settings.connectionString() : own;
}

QString BoardSettings::listen() const
{
    const QString listen = value(ListenKey).trimmed();
    return listen.isEmpty() ? QStringLiteral("127.0.0.1:8470") : listen;
}

int BoardSettings::staleMinutes() const
{
    // The default is passed as fallback text, so a missing key passes the range check and gives
    // 120.
    return numberWithin(value(StaleKey, QString::number(DefaultStaleMinutes)), 1, MaxStaleMinutes)
        .value_or(DefaultStaleMinutes);
}

int BoardSettings::refreshSeconds() const
{
    return numberWithin(value(RefreshKey, QString::number(DefaultRefreshSeconds)), 1, 3600)
        .value_or(DefaultRefreshSeconds);
}

QString BoardSettings::labCode() const
{
    // The board's own lab, else the lab the station of the same file serves.
    QString code = value(LabCodeKey).trimmed();
    if (code.isEmpty())
        code = value(QStringLiteral("station/lab_code")).trimmed();
    return code.isEmpty() ? Settings::DefaultLabCode : code;
}

QStringList BoardSettings::problems() const
{
    QStringList found;
    // The same fallback as the getter, so a missing key is never reported; only a present,
    // unusable value is.
    if (!numberWithin(value(StaleKey, QString::number(DefaultStaleMinutes)), 1, MaxStaleMinutes))
        found.append(QStringLiteral("board/stale_minutes is \"%1\", which is no number of minutes from 1 to 10080: "
                                    "120 is used.")
                         .arg(Settings::echoed(value(StaleKey))));
    if (!numberWithin(value(RefreshKey, QString::number(DefaultRefreshSeconds)), 1, 3600))
        found.append(QStringLiteral("board/refresh_seconds is \"%1\", which is no number of seconds from 1 to 3600: "
                                    "5 is used.")
                         .arg(Settings::echoed(value(RefreshKey))));
    return found;
}

} // namespace sd
