#include "db/ConnectionString.h"
#include "db/Settings.h"
#include "station/StationType.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sd;

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(Settings, ConnectionStringComesFromStationFileThenDefaultsThenEnvironment)
{
    QTemporaryDir dir;
    const QString defaults = dir.filePath("defaults.conf");
    const QString station = dir.filePath("station.conf");
    writeFile(defaults, "[database]\nconnection=\"DSN=LAB;UID=u;PWD=p;QuotedID=No\"\n");
    qunsetenv("SAMPLEDESK_CONNECTION");

    EXPECT_EQ(Settings(station, defaults).connectionString(), QStringLiteral("DSN=LAB;UID=u;PWD=p;QuotedID=No"));

    writeFile(station, "[database]\nconnection=\"Driver={sampledesk-labdb};Database=/tmp/lab.db;\"\n");
    EXPECT_EQ(Settings(station, defaults).connectionString(),
              QStringLiteral("Driver={sampledesk-labdb};Database=/tmp/lab.db;"));

    qputenv("SAMPLEDESK_CONNECTION", "DSN=OTHER");
    EXPECT_EQ(Settings(station, defaults).connectionString(), QStringLiteral("DSN=OTHER"));
    qunsetenv("SAMPLEDESK_CONNECTION");
}

TEST(Settings, ShippedDefaultsNameTheDataSourceAndThePasswordComesFromTheSecretFile)
{
    qunsetenv("SAMPLEDESK_CONNECTION");
    QTemporaryDir dir;
    const QString shipped = QStringLiteral(SAMPLEDESK_SOURCE_DIR "/config/sampledesk.conf");
    const QString secret = dir.filePath("secret.conf");
    const QString station = dir.filePath("station.conf");
    const Settings bare(station, shipped, secret);
    EXPECT_EQ(bare.connectionString(), QStringLiteral("DSN=KESTRAVO_ZLV_NT_005_ODBC;UID=kestravo;QuotedID=No"));
    EXPECT_FALSE(bare.connectionHasPassword());
    EXPECT_EQ(bare.labCode(), u"ZLVMIS");

    // The secret file's password joins an ODBC connection string that has
    // none, braced; a password of the connection string's own stays, and
    // a connection that is no ODBC one is left alone.
    writeFile(secret, "[database]\npassword=\"s;e}cret\"\n");
    const struct
    {
        const char *connection;
        const char *used;
    } cases[] = {
        {"", "DSN=KESTRAVO_ZLV_NT_005_ODBC;UID=kestravo;QuotedID=No;PWD={s;e}}cret};"},
        {"DSN=LAB;UID=u;PWD=own", "DSN=LAB;UID=u;PWD=own"},
        {"DSN=LAB;UID=u;Pwd=", "DSN=LAB;UID=u;Pwd="},
        {"Driver={sampledesk-labdb};Server=db;UID=u;", "Driver={sampledesk-labdb};Server=db;UID=u;PWD={s;e}}cret};"},
        {"Driver={sampledesk-labdb};Database=/srv/lab.db", "Driver={sampledesk-labdb};Database=/srv/lab.db"},
    };
    for (const auto &c : cases) {
        writeFile(station, c.connection[0] ? "[database]\nconnection=\"" + QByteArray(c.connection) + "\"\n" : "");
        const Settings settings(station, shipped, secret);
        EXPECT_EQ(settings.connectionString(), QLatin1String(c.used)) << c.connection;
        EXPECT_FALSE(maskConnectionPasswords(settings.connectionString()).contains(u"cret")) << c.connection;
    }
    writeFile(station, "[station]\nlab_code= QRTNEX \n");
    EXPECT_EQ(Settings(station, shipped, secret).labCode(), u"QRTNEX");
}

TEST(Settings, DocumentsBrowserAndHostFallBackToTheShippedValues)
{
    QTemporaryDir dir;
    const QString station = dir.filePath("station.conf");
    const QString shipped = QStringLiteral(SAMPLEDESK_SOURCE_DIR "/config/sampledesk.conf");
    EXPECT_EQ(Settings(station, shipped).browserCommand(), u"xdg-open");
    EXPECT_EQ(Settings(station, shipped).documentsHost(), u"lab-docs");
    EXPECT_EQ(Settings(station, QString()).browserCommand(), u"xdg-open") << "without a defaults file";

    writeFile(station, "[documents]\nbrowser=\"chromium --kiosk\"\nhost=docs.lab.example\n");
    EXPECT_EQ(Settings(station, shipped).browserCommand(), u"chromium --kiosk");
    EXPECT_EQ(Settings(station, shipped).documentsHost(), u"docs.lab.example");
}

TEST(Settings, PasswordsAreMaskedWhereverTheyStand)
{
    const struct
    {
        const char *given;
        const char *masked;
    } cases[] = {
        {"DSN=LAB;UID=u;PWD=k7t2vq;QuotedID=No", "DSN=LAB;UID=u;PWD=*****;QuotedID=No"},
        {"DSN=LAB;;PWD=k7t2vq;QuotedID=No", "DSN=LAB;;PWD=*****;QuotedID=No"},
        {";PWD=k7t2vq;DSN=LAB", ";PWD=*****;DSN=LAB"},
        {"DSN=LAB; ; ;Password={k7;t2};UID=u", "DSN=LAB; ; ;Password=*****;UID=u"},
        {"DSN=LAB;stray;PWD=k7t2vq", "DSN=LAB;stray;PWD=*****"},
        {"host=db user=u password=k7t2vq dbname=lab", "host=db user=u password=***** dbname=lab"},
        {"host=db PASSWORD = 'k7 t\\'2' dbname=lab", "host=db PASSWORD = ***** dbname=lab"},
        {"postgresql://bench:k7t2vq@lab-db:5432/lab", "postgresql://bench:*****@lab-db:5432/lab"},
        {"postgres://bench@lab-db/lab?password=k7t2vq&sslmode=require",
         "postgres://bench@lab-db/lab?password=*****&sslmode=require"},
        {"cannot connect to postgresql://u:k7t2vq@h/lab: refused", "cannot connect to postgresql://u:*****@h/lab: refused"},
        {"pwd={se;cret};DSN=LAB", "pwd=*****;DSN=LAB"},
        {"Driver={x};Server=s; Password = p w ;UID=u", "Driver={x};Server=s; Password = *****;UID=u"},
        {"DSN=X;UID=u;PWD={ab}}cd;e};QuotedID=No", "DSN=X;UID=u;PWD=*****;QuotedID=No"},
        {"DSN=X;pAsSwOrD={a;b}}};UID=u", "DSN=X;pAsSwOrD=*****;UID=u"},
        {"DSN=X;Pwd={open;ended", "DSN=X;Pwd=*****"},
        {"DSN=X;PWD={a}tail;UID=u", "DSN=X;PWD=*****;UID=u"},
        {"DSN=LAB;UID=u", "DSN=LAB;UID=u"},
        {"Driver={sampledesk-labdb};Database=/tmp/pwd=x.db;", "Driver={sampledesk-labdb};Database=/tmp/pwd=x.db;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(maskConnectionPasswords(QLatin1String(c.given)), QLatin1String(c.masked)) << c.given;
}

TEST(Settings, InEffectNamesWhereEachValueComesFromAndHidesThePassword)
{
    QTemporaryDir dir;
    const QString station = dir.filePath("station.conf");
    writeFile(station, "[documents]\nhost=docs.lab.example\n");
    qunsetenv("SAMPLEDESK_CONNECTION");
    const Settings settings(station, QStringLiteral(SAMPLEDESK_SOURCE_DIR "/config/sampledesk.conf"));
    QStringList lines;
    for (const Settings::InEffect &s : settings.inEffect())
        lines.append(s.key + u'=' + s.value + u'@' + QFileInfo(s.origin).fileName());
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("database/connection=DSN=KESTRAVO_ZLV_NT_005_ODBC;UID=kestravo;"
                                        "QuotedID=No@sampledesk.conf"),
                         QStringLiteral("documents/browser=xdg-open@sampledesk.conf"),
                         QStringLiteral("documents/host=docs.lab.example@station.conf"),
                         QStringLiteral("database/pooling=true@built in"),
                         QStringLiteral("station/type=SPAT@built in"),
                         QStringLiteral("station/test_group=@built in"),
                         QStringLiteral("station/lab_code=ZLVMIS@built in"),
                         QStringLiteral("batch/instrument=@built in"),
                         QStringLiteral("batch/test_group=@built in"),
                         QStringLiteral("batch/export_dir=@built in"),
                         QStringLiteral("camera/backend=qt@built in"),
                         QStringLiteral("camera/bottom=@built in"),
                         QStringLiteral("camera/color=@built in"),
                         QStringLiteral("pictures/share=@built in"),
                         QStringLiteral("scanner/gap=50@built in"),
                         QStringLiteral("scanner/end=enter@built in"),
                         QStringLiteral("balance/backend=none@built in"),
                         QStringLiteral("balance/port=@built in"),
                         QStringLiteral("balance/baud=9600@built in"),
                         QStringLiteral("journal/keepdays=7@built in"),
                         QStringLiteral("database/login_timeout=15@built in"),
                         QStringLiteral("database/query_timeout=60@built in"),
                     }));
}

TEST(Settings, StationTypeIsOneOfThreeWhateverItsCase)
{
    QTemporaryDir dir;
    const QString station = dir.filePath("station.conf");
    const struct
    {
        const char *file;
        const char *type;
        bool known;
    } cases[] = {{"", "SPAT", true},
                 {"[station]\ntype=VISUAL\n", "VISUAL", true},
                 {"[station]\ntype= screening \n", "SCREENING", true},
                 {"[station]\ntype=WATER\n", "WATER", false},
                 {"[station]\ntype=\n", "", false}};
    for (const auto &c : cases) {
        writeFile(station, c.file);
        const Settings settings(station, QString());
        EXPECT_EQ(settings.stationType(), QLatin1String(c.type)) << c.file;
        EXPECT_EQ(StationType::parse(settings.stationType()).has_value(), c.known) << c.file;
    }
}

TEST(Settings, ScannerTimingAndEndKeyFallBackToTheirDefaultsWhenUnusable)
{
    QTemporaryDir dir;
    const QString station = dir.filePath("station.conf");
    const struct
    {
        const char *file;
        int gap;
        const char *end;
        bool problem;
    } cases[] = {{"", 50, "enter", false},
                 {"[scanner]\ngap=120\nend=Tab\n", 120, "tab", false},
                 {"[scanner]\ngap=2\n", 50, "enter", true},
                 {"[scanner]\ngap=fast\n", 50, "enter", true},
                 {"[scanner]\nend=space\n", 50, "enter", true}};
    for (const auto &c : cases) {
        writeFile(station, c.file);
        const Settings settings(station, QString());
        EXPECT_EQ(settings.scannerGap(), c.gap) << c.file;
        EXPECT_EQ(settings.scannerEndKey(), QLatin1String(c.end)) << c.file;
        EXPECT_EQ(settings.problems().join(u' ').contains(QStringLiteral("scanner/")), c.problem) << c.file;
    }
}

TEST(Settings, PoolingIsOnUnlessTurnedOff)
{
    QTemporaryDir dir;
    const QString station = dir.filePath("station.conf");
    const struct
    {
        const char *file;
        bool pooling;
    } cases[] = {{"", true}, {"[database]\npooling=true\n", true}, {"[database]\npooling=false\n", false},
                 {"[database]\npooling=Off\n", false}, {"[database]\npooling=0\n", false}};
    for (const auto &c : cases) {
        writeFile(station, c.file);
        EXPECT_EQ(Settings(station, {}).pooling(), c.pooling) << c.file;
    }
}

TEST(Settings, CamerasAndPictureShareAndTheBackEndsThatAreRefused)
{
    QTemporaryDir dir;
    const QString station = dir.filePath("station.conf");
    const struct
    {
        const char *file;
        const char *backend;
        const char *bottom;
        const char *color;
        const char *share;
        bool known; // a back end the program starts with
    } cases[] = {
        {"", "qt", "", "", "", true},
        {"[camera]\nbackend=simulated\n", "simulated", "", "", "", true},
        {"[camera]\nbackend=\" Simulated \"\n", "simulated", "", "", "", true},
        {"[camera]\nbackend=\n", "qt", "", "", "", true},
        {"[camera]\nbackend=QT\nbottom=/dev/v4l/by-id/usb-cam-a\ncolor=\" usb-cam-b \"\n"
         "[pictures]\nshare=/mnt/img_samples/ZLVMIS\n",
         "qt", "/dev/v4l/by-id/usb-cam-a", "usb-cam-b", "/mnt/img_samples/ZLVMIS", true},
        {"[camera]\nbackend=v4l2\n", "v4l2", "", "", "", false},
        {"[camera]\nbackend=simulate\n", "simulate", "", "", "", false},
    };
    for (const auto &c : cases) {
        writeFile(station, c.file);
        const Settings settings(station, {});
        SCOPED_TRACE(c.file);
        EXPECT_EQ(settings.cameraBackend(), QLatin1String(c.backend));
        EXPECT_EQ(settings.bottomCameraDevice(), QLatin1String(c.bottom));
        EXPECT_EQ(settings.colorCameraDevice(), QLatin1String(c.color));
        EXPECT_EQ(settings.picturesShare(), QLatin1String(c.share));
        // An unknown back end is no problem to go on with: the program
        // refuses to start with it.
        EXPECT_EQ(Settings::isCameraBackend(settings.cameraBackend()), c.known);
        EXPECT_TRUE(settings.problems().filter(QStringLiteral("camera/")).isEmpty());
    }
}

TEST(Settings, BalanceBackEndPortAndBaudWithTheValuesThatAreRefused)
{
    QTemporaryDir dir;
    const QString station = dir.filePath("station.conf");
    const struct
    {
        const char *file;
        const char *backend;
        const char *port;
        int baud;
        const char *problem; // "" when the values are usable
    } cases[] = {
        {"", "none", "", 9600, ""},
        {"[balance]\nbackend=\" SICS \"\nport=/dev/serial/by-id/usb-balance\nbaud=19200\n", "sics",
         "/dev/serial/by-id/usb-balance", 19200, ""},
        {"[balance]\nbackend=simulated\n", "simulated", "", 9600, ""},
        {"[balance]\nbackend=sics\n", "sics", "", 9600, "No balance port is set (balance/port)"},
        {"[balance]\nbackend=mettler\n", "mettler", "", 9600, "balance/backend is \"mettler\""},
        {"[balance]\nbaud=9601\n", "none", "", 9600, "balance/baud is \"9601\""},
        {"[balance]\nbaud=fast\n", "none", "", 9600, "9600 is used"},
    };
    for (const auto &c : cases) {
        writeFile(station, c.file);
        const Settings settings(station, {});
        SCOPED_TRACE(c.file);
        EXPECT_EQ(settings.balanceBackend(), QLatin1String(c.backend));
        EXPECT_EQ(settings.balancePort(), QLatin1String(c.port));
        EXPECT_EQ(settings.balanceBaud(), c.baud);
        const QStringList problems = settings.problems().filter(QStringLiteral("balance"));
        if (*c.problem == 0) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(problems.size(), 1);
            EXPECT_TRUE(problems.first().contains(QLatin1String(c.problem))) << problems.first().toStdString();
        }
    }
}
