#include "Settings.h"

#include "ConnectionString.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace sd {

namespace {
const QString ConnectionKey = QStringLiteral("database/connection");
}

Settings::Settings(const QString &file, const QString &defaultsFile)
    : m_settings(std::make_unique<QSettings>(file.isEmpty() ? userFilePath() : file, QSettings::IniFormat))
{
    if (!defaultsFile.isEmpty() && QFileInfo::exists(defaultsFile))
        m_defaults = std::make_unique<QSettings>(defaultsFile, QSettings::IniFormat);
}

Settings::~Settings() = default;

QString Settings::defaultsFilePath()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return dir + QStringLiteral("/sampledesk.conf");
}

QString Settings::userFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/sampledesk/sampledesk.conf");
}

QString Settings::fileName() const
{
    return m_settings->fileName();
}

QString Settings::value(const QString &key) const
{
    if (m_settings->contains(key))
        return m_settings->value(key).toString();
    return m_defaults ? m_defaults->value(key).toString() : QString();
}

QString Settings::connectionString() const
{
    const QString fromEnvironment = qEnvironmentVariable("SAMPLEDESK_CONNECTION");
    return fromEnvironment.isEmpty() ? value(ConnectionKey) : fromEnvironment;
}

void Settings::setConnectionString(const QString &value)
{
    m_settings->setValue(ConnectionKey, value);
}

QString embeddedConnectionString(const QString &path)
{
    return QStringLiteral("Driver={sampledesk-labdb};Database=") + bracedValue(QDir::toNativeSeparators(path))
           + u';';
}

} // namespace sd
