#pragma once

#include <QString>

namespace sd {

// What unixODBC's configuration (odbc.ini, odbcinst.ini) says of the data
// source or driver a station's connection string names, read before the
// first connection so that the station can refuse at start what cannot
// work.
struct OdbcDataSource
{
    QString driver;    // the driver's name or library, as configured
    bool hasPassword = false; // the data source itself carries one
};

// The data source of an ODBC connection string (its DSN, or its Driver
// when it names one directly); empty fields when unixODBC knows neither.
OdbcDataSource odbcDataSource(const QString &connectionString);

// Whether a driver (name or library) is PostgreSQL's ODBC driver.
bool isPostgresOdbcDriver(const QString &driver);

} // namespace sd
