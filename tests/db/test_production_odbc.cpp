// The shipped FreeTDS data source samples, used for real: unixODBC reads
// them, loads the FreeTDS driver and the station's access gives up on a
// server that never answers within the login time-out, with its clear
// message and nothing of the connection string.

#include "db/Database.h"
#include "db/OdbcConnection.h"
#include "support/SilentServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sd;
using sd::test::SilentServer;

namespace {

const QString Samples = QStringLiteral(SAMPLEDESK_SOURCE_DIR "/packaging/");

// Points unixODBC at a copy of the shipped files for the test's lifetime.
class OdbcFiles
{
public:
    explicit OdbcFiles(int port)
    {
        QFile::copy(Samples + QStringLiteral("odbcinst.ini"), m_dir.filePath(QStringLiteral("odbcinst.ini")));
        QSettings dsn(Samples + QStringLiteral("odbc.ini"), QSettings::IniFormat);
        QFile out(m_dir.filePath(QStringLiteral("odbc.ini")));
        out.open(QIODevice::WriteOnly);
        out.write("[KESTRAVO_ZLV_NT_005_ODBC]\n");
        for (const QString &key : dsn.allKeys()) {
            QString value = dsn.value(key).toString();
            if (key.endsWith(QLatin1String("/Server")))
                value = QStringLiteral("127.0.0.1");
            else if (key.endsWith(QLatin1String("/Port")))
                value = QString::number(port);
            out.write((key.section(u'/', 1) + QStringLiteral(" = ") + value + u'\n').toUtf8());
        }
        out.close();
        qputenv("ODBCSYSINI", QFile::encodeName(m_dir.path()));
        qunsetenv("ODBCINI");
    }
    ~OdbcFiles() { qunsetenv("ODBCSYSINI"); }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(ProductionOdbc, ShippedSamplesNameTheStationsDataSourceAndTheInstalledDriver)
{
    QSettings drivers(Samples + QStringLiteral("odbcinst.ini"), QSettings::IniFormat);
    QSettings sources(Samples + QStringLiteral("odbc.ini"), QSettings::IniFormat);
    EXPECT_EQ(sources.value(QStringLiteral("KESTRAVO_ZLV_NT_005_ODBC/Driver")).toString(), u"FreeTDS");
    EXPECT_FALSE(sources.value(QStringLiteral("KESTRAVO_ZLV_NT_005_ODBC/Server")).toString().isEmpty());
    const QString driver = drivers.value(QStringLiteral("FreeTDS/Driver")).toString();
    EXPECT_TRUE(QFileInfo(driver).isFile()) << driver.toStdString() << " (Debian package tdsodbc)";
}

TEST(ProductionOdbc, SilentServerGivesTheClearMessageWithinTheLoginTimeout)
{
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    OdbcFiles files(server.port());

    QStringList shown;
    Database db([](const QString &) { return std::make_unique<OdbcConnection>(); },
                [&shown](const QString &text) { shown.append(text); });
    db.setConnection_String(QStringLiteral("DSN=KESTRAVO_ZLV_NT_005_ODBC;UID=kestravo;PWD=topsecret;QuotedID=No"));
    db.setLoginTimeoutSeconds(3);

    QElapsedTimer clock;
    clock.start();
    RecordSet rs = db.Get_Recordset(QStringLiteral("exec lab.dbo.validate_password @source = 'Tuvak'"), true);
    const qint64 elapsed = clock.elapsed();

    EXPECT_FALSE(rs.isOpen());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], Database::unreachableMessage());
    // The driver was found and waited for the server: not a missing DSN.
    EXPECT_GE(elapsed, 2000);
    EXPECT_LT(elapsed, 8000);
}
