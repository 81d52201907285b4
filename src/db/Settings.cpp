#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace sd {

namespace {
const QString ConnectionKey = QStringLiteral("database/connection");
const QString BrowserKey = QStringLiteral("documents/browser");
const QString DocumentsHostKey = QStringLiteral("documents/host");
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

QString Settings::value(const QString &key, const QString &fallback) const
{
    if (m_settings->contains(key))
        return m_settings->value(key).toString();
    if (m_defaults && m_defaults->contains(key))
        return m_defaults->value(key).toString();
    return fallback;
}

QString Settings::connectionString() const
{
    const QString fromEnvironment = qEnvironmentVariable("SAMPLEDESK_CONNECTION");
    return fromEnvironment.isEmpty() ? value(ConnectionKey) : fromEnvironment;
}

QString Settings::browserCommand() const
{
    return value(BrowserKey, QStringLiteral("xdg-open"));
}

QString Settings::documentsHost() const
{
    return value(DocumentsHostKey, QStringLiteral("lab-docs"));
}

void Settings::setConnectionString(const QString &value)
{
    m_settings->setValue(ConnectionKey, value);
}

QString embeddedConnectionString(const QString &path)
{
    return QStringLiteral("Driver={sampledesk-labdb};Database=%1;").arg(QDir::toNativeSeparators(path));
}

} // namespace sd
