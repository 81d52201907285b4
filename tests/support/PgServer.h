#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace sd::test {

// The throw-away PostgreSQL server that the test command starts for the
// tests (scripts/pg-cluster, a ctest fixture): where it listens, or why
// there is none.
struct PgServer
{
    QString host;     // 127.0.0.1
    QString socket;   // the folder of its Unix socket
    int port = 0;
    QString user;     // a superuser that needs no password
    QString absent;   // why there is no server, when there is none

    bool available() const { return absent.isEmpty(); }
    // An ODBC connection string for the PostgreSQL ODBC driver, with more
    // options appended.
    QString odbcConnectionString(const QString &database, const QString &options = {}) const;
    // A libpq key/value connection string.
    QString libpqConnectionString(const QString &database) const;
};

const PgServer &pgServer();

// A lab database of its own on the test server, with the demo data, and a
// station login of its own in the station role (sampledesk_station) with a
// password; both dropped at the end.
class PgLabDatabase
{
public:
    PgLabDatabase();
    ~PgLabDatabase();
    PgLabDatabase(const PgLabDatabase &) = delete;
    PgLabDatabase &operator=(const PgLabDatabase &) = delete;

    bool ready() const { return error.isEmpty(); }
    // libpq's key/value form, as the server's superuser.
    QString conninfo() const;
    // The station's own connection string: the lab engine's driver naming
    // the server, the station login and its password.
    QString stationConnectionString() const;
    // The first column of a select run as the superuser, each value as text
    // (NULL for null).
    QStringList column(const QString &sql) const;

    QString name;
    QString role;
    QString password;
    QString error; // why it could not be made
};

} // namespace sd::test

// Skips the test, with the reason shown, where the server's programs are not
// installed; under CI (CI=true) that fails instead.
#define SAMPLEDESK_NEED_PG_SERVER()                                                              \
    do {                                                                                         \
        const ::sd::test::PgServer &pg_ = ::sd::test::pgServer();                                \
        if (!pg_.available()) {                                                                  \
            if (qgetenv("CI") == "true")                                                         \
                FAIL() << "no PostgreSQL server for the tests: " << pg_.absent.toStdString();    \
            GTEST_SKIP() << "no PostgreSQL server for the tests: " << pg_.absent.toStdString();  \
        }                                                                                        \
    } while (false)
