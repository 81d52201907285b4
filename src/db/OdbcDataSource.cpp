/*
 * Reads unixODBC's configuration files through odbcinst's SQLGetPrivateProfileString to learn
 * which driver an ODBC connection string reaches, and whether its data source keeps a password. A
 * Driver attribute in the string wins over a DSN, and only a DSN is looked up in ODBC.INI.
 */
#include "OdbcDataSource.h"

#include "ConnectionString.h"

#include <odbcinst.h>

namespace sd {

namespace {

// One value of an ODBC configuration file's section; empty when absent.
QString profileValue(const QString &section, const char *key, const char *file)
{
    char buffer[1024] = {};
    const QByteArray name = section.toUtf8();
    // An absent key gives the empty default, so a missing section or key reads as an empty string.
    SQLGetPrivateProfileString(name.constData(), key, "", buffer, int(sizeof buffer), file);
    return QString::fromUtf8(buffer).trimmed();
}

} // namespace

OdbcDataSource odbcDataSource(const QString &connectionString)
{
    OdbcDataSource source;
    const QString dsn = connectionAttribute(connectionString, QStringLiteral("DSN")).trimmed();
    const QString driver = connectionAttribute(connectionString, QStringLiteral("Driver")).trimmed();
    if (!driver.isEmpty()) {
        source.driver = driver;
    } else if (!dsn.isEmpty()) {
        source.driver = profileValue(dsn, "Driver", "ODBC.INI");
        // Either spelling of the key counts. A string that names its Driver directly leaves
        // hasPassword false.
        source.hasPassword = !profileValue(dsn, "Password", "ODBC.INI").isEmpty()
                             || !profileValue(dsn, "PWD", "ODBC.INI").isEmpty();
    }
    return source;
}

bool isPostgresOdbcDriver(const QString &driver)
{
    // A driver named in odbcinst.ini is known by its library.
    const QString library = driver.contains(u'/') ? driver : profileValue(driver, "Driver", "ODBCINST.INI");
    // Both the name and the library are tested, so either one mentioning the driver is enough.
    for (const QString &name : {driver, library})
        if (name.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("postgres"), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace sd
