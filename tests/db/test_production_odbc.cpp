// The shipped FreeTDS data source samples, used for real: unixODBC reads
// them, loads the FreeTDS driver and the station's access gives up on a
// server that never answers within the login time-out, with its clear
// message and nothing of the connection string.

#include "db/Database.h"
#include "db/OdbcConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace sd;

namespace {

const QString Samples = QStringLiteral(SAMPLEDESK_SOURCE_DIR "/packaging/");

// A TCP port on the loopback address that takes connections into its
// backlog and never says a word.
class SilentServer
{
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) == 0
            && ::listen(m_fd, 4) == 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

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
    db.setConnectTimeoutSeconds(3);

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
