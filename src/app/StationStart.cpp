#include "StationStart.h"

#include "app/StationWindow.h"
#include "app/WindowRegistry.h"
#include "balance/BalanceFactory.h"
#include "balance/SimulatedBalance.h"
#include "batch/BatchWork.h"
#include "camera/CameraFactory.h"
#include "camera/SamplePictures.h"
#include "camera/SimulatedCamera.h"
#include "db/ConnectionPool.h"
#include "db/ConnectionString.h"
#include "db/OdbcDataSource.h"
#include "db/Settings.h"
#include "db/StationLog.h"
#include "labdb/LabEngine.h"
#include "platform/InstallPaths.h"
#include "platform/StopSignals.h"
#include "shell/Form_Login.h"
#include "shell/Look.h"
#include "station/StationContext.h"
#include "station/WorkJournal.h"
#include "weights/Weights.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace sd {

namespace {

const QString DemoOption = QStringLiteral("demo");
const QString ConfigOption = QStringLiteral("config");
const QString WindowedOption = QStringLiteral("windowed");
const QString PrintSettingsOption = QStringLiteral("print-settings");
const QString StationOption = QStringLiteral("station");
const QString TestGroupOption = QStringLiteral("test-group");

QString demoFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// A demo run keeps its work journal apart for each demo database, so a
// demo beside a bench's station (or beside another demo on another
// database) neither shares nor blocks its journal.
QString journalFolder(bool demo, const QString &demoDatabase)
{
    if (!demo)
        return WorkJournal::defaultFolder();
    const QByteArray key = QFile::encodeName(QFileInfo(demoDatabase).absoluteFilePath());
    return WorkJournal::defaultFolder() + QStringLiteral("/demo-")
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(12));
}

} // namespace

std::unique_ptr<QCoreApplication> StationStart::makeApplication(int &argc, char *argv[])
{
    bool textOnly = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--print-settings" || arg == "--help" || arg == "-h" || arg == "--help-all")
            textOnly = true;
    }
    std::unique_ptr<QCoreApplication> application =
        textOnly ? std::make_unique<QCoreApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sampledesk"));
    return application;
}

StationStart::StationStart(QCommandLineParser &parser)
    : m_parser(parser)
    , m_station(std::make_unique<StationContext>())
{
    parser.setApplicationDescription(QStringLiteral("Bench station of the oil-analysis laboratory."));
    parser.addHelpOption();
    parser.addOptions({
        {DemoOption, QStringLiteral("Work on the embedded demo lab database (created on first use).")},
        {ConfigOption, QStringLiteral("Read the settings from FILE."), QStringLiteral("FILE")},
        {WindowedOption, QStringLiteral("Run in a 1024x768 window instead of full screen.")},
        {StationOption,
         QStringLiteral("What the station does: %1 (overrides the setting station/type).")
             .arg(StationType::settableNames()),
         QStringLiteral("TYPE")},
        {TestGroupOption,
         QStringLiteral("The test group a weighing station weighs: %1 (overrides the setting station/test_group); "
                        "a batch station's: %2 (overrides batch/test_group).")
             .arg(Weights::weighedGroupNames(), BatchWork::testGroupNames()),
         QStringLiteral("GROUP")},
        {PrintSettingsOption, QStringLiteral("Print the settings in effect (passwords masked) and exit.")},
    });
}

StationStart::~StationStart() = default;

bool StationStart::connectionUsable(const Settings &settings, QTextStream &err)
{
    const QString connection = settings.connectionString();
    const QString driver = connectionAttribute(connection, QStringLiteral("Driver")).trimmed();
    if (driver.compare(QLatin1String("sampledesk-labdb"), Qt::CaseInsensitive) == 0)
        return true;
    const bool odbc = !driver.isEmpty() || !connectionAttribute(connection, QStringLiteral("DSN")).isNull();
    if (!odbc)
        return true;
    const OdbcDataSource source = odbcDataSource(connection);
    // The station's statements are the lab database's T-SQL: on a
    // PostgreSQL server only the lab engine's own driver reads them (and
    // binds the password of a login as a parameter, out of the server's log).
    if (isPostgresOdbcDriver(source.driver)) {
        err << "sampledesk: the database connection (database/connection) goes to PostgreSQL's ODBC driver ("
            << Settings::echoed(source.driver) << "), which cannot run the station's statements: name the lab "
            << "database's own driver and the server, Driver={sampledesk-labdb};Server=HOST;Port=5432;"
            << "Database=DATABASE;UID=LOGIN; with the password in " << Settings::secretFilePath()
            << " (database/password)." << Qt::endl;
        return false;
    }
    // A data source unixODBC does not know cannot log in at all: the login
    // says the database cannot be reached, as for any unreachable server.
    const bool trusted =
        connectionAttribute(connection, QStringLiteral("Trusted_Connection")).compare(u"yes", Qt::CaseInsensitive) == 0;
    if (!source.driver.isEmpty() && !settings.connectionHasPassword() && !source.hasPassword && !trusted) {
        err << "sampledesk: no database password: set database/password in " << Settings::secretFilePath()
            << " (readable by the station's account only), or the data source's Password in /etc/odbc.ini."
            << Qt::endl;
        return false;
    }
    return true;
}

int StationStart::prepare()
{
    QTextStream err(stderr);
    m_settings = std::make_unique<Settings>(m_parser.value(ConfigOption));
    const Settings &settings = *m_settings;
    const bool demo = m_parser.isSet(DemoOption);
    if (m_parser.isSet(PrintSettingsOption)) {
        QTextStream out(stdout);
        out << "# station file: " << settings.fileName() << "\n# defaults file: "
            << (settings.defaultsFileName().isEmpty() ? QStringLiteral("(none)") : settings.defaultsFileName())
            << "\n# pictures: " << stationImagesFolder() << "\n";
        for (const Settings::InEffect &setting : settings.inEffect())
            out << setting.key << " = " << setting.value << "    # " << setting.origin << "\n";
        for (const QString &problem : settings.problems())
            out << "# problem: " << problem << "\n";
        return 0;
    }
    StationContext &station = *m_station;
    const QString typeText = m_parser.isSet(StationOption) ? m_parser.value(StationOption) : settings.stationType();
    const std::optional<StationType> type = StationType::parse(typeText);
    if (!type) {
        err << "sampledesk: unknown station type \"" << Settings::echoed(typeText.trimmed().toUpper())
            << "\": the station type (setting station/type or --station) is " << StationType::settableNames()
            << "." << Qt::endl;
        return 2;
    }
    if (type->weighs()) {
        const QString group =
            m_parser.isSet(TestGroupOption) ? m_parser.value(TestGroupOption).trimmed() : settings.stationTestGroup();
        if (!Weights::isWeighedGroup(group)) {
            err << "sampledesk: unknown test group \"" << Settings::echoed(group)
                << "\": a weighing station's test group (setting station/test_group or --test-group) is "
                << Weights::weighedGroupNames() << "." << Qt::endl;
            return 2;
        }
        station.Station_Test_Group = group;
    }
    if (type->buildsBatches()) {
        const QString group =
            m_parser.isSet(TestGroupOption) ? m_parser.value(TestGroupOption).trimmed() : settings.batchTestGroup();
        if (!BatchWork::isBatchTestGroup(group)) {
            err << "sampledesk: unknown batch test group \"" << Settings::echoed(group)
                << "\": a batch station's test group (setting batch/test_group or --test-group) is exactly "
                << BatchWork::testGroupNames() << "." << Qt::endl;
            return 2;
        }
        if (settings.batchInstrument().isEmpty()) {
            err << "sampledesk: a batch station with no instrument: set batch/instrument to the instrument's id."
                << Qt::endl;
            return 2;
        }
        station.Station_Test_Group = group;
        station.Batch_Instrument = settings.batchInstrument();
        station.Batch_Export_Dir = settings.batchExportDir();
    }
    if (!Settings::isCameraBackend(settings.cameraBackend())) {
        err << "sampledesk: unknown camera back end \"" << Settings::echoed(settings.cameraBackend())
            << "\": the setting camera/backend is " << Settings::QtCameraBackend << " or "
            << Settings::SimulatedCameraBackend << "." << Qt::endl;
        return 2;
    }
    if (!demo && !connectionUsable(settings, err))
        return 2;
    station.Station_Type = *type;
    station.employee.setLab_Code(settings.labCode());
    m_problems = settings.problems();
    for (const QString &problem : std::as_const(m_problems))
        err << "sampledesk: settings: " << problem << Qt::endl;
    setConnectionPooling(settings.pooling());
    station.db.setLoginTimeoutSeconds(settings.loginTimeoutSeconds());
    station.db.setQueryTimeoutSeconds(settings.queryTimeoutSeconds());
    const QString demoDatabase = demoFolder() + QStringLiteral("/demo.db");
    // One station per account and state folder: a second one would work
    // without a journal and leave its rack held after a crash. The first
    // one's lock goes with its process, so a dead one's is taken over.
    m_journal = std::make_unique<WorkJournal>(journalFolder(demo, demoDatabase),
                                              [&station] { return station.now(); }, settings.journalKeepDays());
    const bool journalOpen = m_journal->open();
    if (!journalOpen && m_journal->inUse()) {
        const QString running = QStringLiteral("sampledesk already runs under this account (process %1)")
                                    .arg(m_journal->otherProcess() > 0 ? QString::number(m_journal->otherProcess())
                                                                       : QStringLiteral("unknown"));
        err << running << Qt::endl;
        qCWarning(lcStation, "start: %s; this one ends", qUtf8Printable(running));
        return 3;
    }
    if (demo) {
        const QString path = demoDatabase;
        QString error;
        if (!QFile::exists(path) && !labdb::LabEngine::create(path, &error)) {
            err << "sampledesk: cannot create the demo lab database: " << error << Qt::endl;
            return 1;
        }
        station.db.setConnection_String(embeddedConnectionString(path));
    } else {
        station.db.setConnection_String(settings.connectionString());
    }
    // The cameras and the share of a visual station: simulated ones and a
    // folder of the user's own for the demo.
    // A share named in the settings wins over the demo's own folder.
    QString share = settings.picturesShare();
    if (demo) {
        m_camera = std::make_unique<SimulatedCamera>();
        if (share.isEmpty()) {
            share = demoFolder() + QStringLiteral("/pictures");
            QDir().mkpath(share);
        }
    } else {
        m_camera = makeCamera(settings);
    }
    m_samplePictures = std::make_unique<SamplePictures>(share);
    // The balance of a weighing or batch station: the simulated one in the
    // demo unless the settings name one.
    if (station.Station_Type.weighs() || station.Station_Type.buildsBatches()) {
        const bool simulated = demo && !settings.balanceBackendSet();
        m_balance = simulated ? std::make_unique<SimulatedBalance>() : makeBalance(settings);
        station.balance = m_balance.get();
    }
    station.camera = m_camera.get();
    station.samplePictures = m_samplePictures.get();
    station.Images_Path = stationImagesFolder();
    station.Browser_Command = settings.browserCommand();
    station.Documents_Host = settings.documentsHost();
    station.Scan_Gap_Ms = settings.scannerGap();
    station.Scan_End_Key = settings.scannerEndKey();

    qCInfo(lcStation, "start: a %s station on the %s database", qUtf8Printable(station.Station_Type.name()),
           demo ? "embedded demo" : "laboratory");
    ui::installFontSubstitutes();
    m_window = std::make_unique<StationWindow>(m_parser.isSet(WindowedOption));
    m_windows = std::make_unique<WindowRegistry>(station, *m_window);
    QObject::connect(m_windows.get(), &WindowRegistry::exitRequested, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    // The work journal keeps the held rack and every bench's unsaved work
    // through a stop of any kind; a rack held when the station last stopped
    // without warning goes back before anyone logs in. A journal that
    // cannot be written is still used: the banner says what it cannot
    // protect. SIGTERM and SIGHUP end the station as Exit does, without
    // questions.
    if (!journalOpen)
        qCWarning(lcStation, "work journal: %s Unsaved work is not kept through a stop.",
                  qUtf8Printable(m_journal->errorString()));
    m_windows->setJournal(m_journal.get());
    m_windows->work().giveBackJournalHold();
    m_stopSignals = std::make_unique<StopSignals>();
    if (!m_stopSignals->isInstalled())
        qCWarning(lcStation, "stop signals: %s", qUtf8Printable(m_stopSignals->errorString()));
    QObject::connect(m_stopSignals.get(), &StopSignals::stopRequested, m_windows.get(), &WindowRegistry::stopStation);
    return -1;
}

void StationStart::show()
{
    m_window->showStation();
    m_windows->login().show();
}

void StationStart::tellSettingsProblems()
{
    if (m_problems.isEmpty())
        return;
    m_station->messageBox.show(QStringLiteral("The station's settings need attention:\r\n\r\n")
                               + m_problems.join(QStringLiteral("\r\n"))
                               + QStringLiteral("\r\n\r\nThe station goes on with the laboratory's defaults "
                                                "for these; call the laboratory's IT support."));
}

} // namespace sd
