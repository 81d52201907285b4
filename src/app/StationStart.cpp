/*
 * Drives the station program's start-up in two phases. check runs before any application object
 * exists: it parses the command line and answers help, version, manual and print-settings requests
 * on the terminal. It also builds the Settings and, through readStation, the station's kind and
 * test group. Once the QApplication exists, prepare fills the StationContext, opens the work
 * journal, picks the connection, camera, picture share and balance, and builds the window and its
 * registry; show and tellSettingsProblems follow it. check must have returned -1 before prepare
 * runs, because prepare dereferences the Settings and reads the type and test group that check
 * stored.
 */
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
#include "db/CommandLine.h"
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

// Option names shared by the constructor's declarations and by every isSet/value lookup in check,
// readStation, printSettings and prepare, so a name changed here changes both sides at once.
const QString DemoOption = QStringLiteral("demo");
const QString ConfigOption = QStringLiteral("config");
const QString WindowedOption = QStringLiteral("windowed");
const QString PrintSettingsOption = QStringLiteral("print-settings");
const QString StationOption = QStringLiteral("station");
const QString TestGroupOption = QStringLiteral("test-group");
const QString HelpOption = QStringLiteral("help");
const QString VersionOption = QStringLiteral("version");
const QString ManualOption = QStringLiteral("manual");

// The per-user writable data folder, derived from the application name set in the StationStart
// constructor; the demo database and the demo's picture folder live under it.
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
    // The key is the demo database's absolute path in the file system's encoding. Hashing it gives
    // a folder name of fixed length whatever the path: defaultFolder() + "/demo-" + the first 12
    // hex digits of the SHA-256 digest.
    const QByteArray key = QFile::encodeName(QFileInfo(demoDatabase).absoluteFilePath());
    return WorkJournal::defaultFolder() + QStringLiteral("/demo-")
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(12));
}

} // namespace

// The application name is set statically before any QCoreApplication exists, so demoFolder and the
// help text can already use it. The option list is kept in m_options because manual() reuses it
// for the manual page.
StationStart::StationStart(QCommandLineParser &parser)
    : m_parser(parser)
{
    QCoreApplication::setApplicationName(QStringLiteral("sampledesk"));
    parser.setApplicationDescription(QStringLiteral("Bench station of the oil-analysis laboratory."));
    // --manual is accepted but hidden from --help; check answers it with manual().
    QCommandLineOption manual(ManualOption, QStringLiteral("Print the manual page (man(7) source) and exit."));
    manual.setFlags(QCommandLineOption::HiddenFromHelp);
    // The help text of --station and --test-group lists the names from the same functions that
    // readStation validates against, so the help and the refusals name the same choices.
    m_options = {
        {{QStringLiteral("h"), HelpOption}, QStringLiteral("Print this help and exit.")},
        {VersionOption, QStringLiteral("Print the version and the build's date and exit.")},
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
        {PrintSettingsOption,
         QStringLiteral("Print the settings in effect with --config, --station, --test-group and --demo "
                        "(passwords masked) and what is wrong with them, and exit (2 when something is).")},
        manual,
    };
    parser.addOptions(m_options);
}

StationStart::~StationStart() = default;

// Works on the raw connection string. The lab engine's own driver (matched case-insensitively)
// always passes, and a string with neither a Driver nor a DSN attribute is not treated as ODBC and
// passes too. For DSN only a null result, not an empty one, counts as absent. Otherwise the data
// source is resolved and checked for PostgreSQL's driver and then for a missing password.
QString StationStart::connectionRefusal(const Settings &settings)
{
    const QString connection = settings.connectionString();
    const QString driver = connectionAttribute(connection, QStringLiteral("Driver")).trimmed();
    if (driver.compare(QLatin1String("sampledesk-labdb"), Qt::CaseInsensitive) == 0)
        return {};
    const bool odbc = !driver.isEmpty() || !connectionAttribute(connection, QStringLiteral("DSN")).isNull();
    if (!odbc)
        return {};
    // source.driver and source.hasPassword, which both following checks read, come from this
    // resolution rather than from the string alone.
    const OdbcDataSource source = odbcDataSource(connection);
    // The station's statements are the lab database's T-SQL: on a
    // PostgreSQL server only the lab engine's own driver reads them (and
    // binds the password of a login as a parameter, out of the server's log).
    if (isPostgresOdbcDriver(source.driver)) {
        return QStringLiteral("the database connection (database/connection) goes to PostgreSQL's ODBC driver "
                              "(%1), which cannot run the station's statements: name the lab database's own "
                              "driver and the server, Driver={sampledesk-labdb};Server=HOST;Port=5432;"
                              "Database=DATABASE;UID=LOGIN; with the password in %2 (database/password).")
            .arg(Settings::echoed(source.driver), Settings::secretFilePath());
    }
    // A data source unixODBC does not know cannot log in at all: the login
    // says the database cannot be reached, as for any unreachable server.
    const bool trusted =
        connectionAttribute(connection, QStringLiteral("Trusted_Connection")).compare(u"yes", Qt::CaseInsensitive) == 0;
    // A password may come from the settings or from the data source, or be unneeded under
    // Trusted_Connection=yes; the start is refused only when a driver was found and none of the
    // three holds. An empty source.driver passes here and is left to fail at login.
    if (!source.driver.isEmpty() && !settings.connectionHasPassword() && !source.hasPassword && !trusted) {
        return QStringLiteral("no database password: set database/password in %1 (readable by the station's "
                              "account only), or the data source's Password in /etc/odbc.ini.")
            .arg(Settings::secretFilePath());
    }
    return {};
}

// The order of the tests decides the answer. Parse errors and stray arguments come first
// (ExitUsage), then --help, --version and --manual, which need no settings. Only after those are
// the settings read, so --help still works with a broken settings file.
int StationStart::check(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!m_parser.parse(arguments)) {
        err << "sampledesk: " << m_parser.errorText() << "\nTry sampledesk --help." << Qt::endl;
        return ExitUsage;
    }
    // Only the first stray argument is named in the message.
    if (!m_parser.positionalArguments().isEmpty()) {
        err << "sampledesk: unexpected argument \"" << Settings::echoed(m_parser.positionalArguments().first())
            << "\"; the program takes options only.\nTry sampledesk --help." << Qt::endl;
        return ExitUsage;
    }
    if (m_parser.isSet(HelpOption)) {
        // Without an application object Qt does not know the program's name.
        out << m_parser.helpText().replace(QStringLiteral("<executable_name>"),
                                           QFileInfo(arguments.value(0, QStringLiteral("sampledesk"))).fileName());
        return ExitOk;
    }
    if (m_parser.isSet(VersionOption)) {
        out << versionLine(QStringLiteral("sampledesk")) << Qt::endl;
        return ExitOk;
    }
    if (m_parser.isSet(ManualOption)) {
        out << manual();
        return ExitOk;
    }
    // --demo is stored before the settings are read, because readStation skips the connection
    // check for a demo run, which uses the embedded database instead.
    m_demo = m_parser.isSet(DemoOption);
    // value() is empty when --config is absent; Settings then decides which file to read.
    m_settings = std::make_unique<Settings>(m_parser.value(ConfigOption));
    const QStringList refusals = readStation();
    // --print-settings prints even when something is refused. Its exit is ExitOk only when neither
    // the refusals nor the settings' own problems list anything.
    if (m_parser.isSet(PrintSettingsOption)) {
        printSettings(out, refusals);
        return refusals.isEmpty() && m_settings->problems().isEmpty() ? ExitOk : ExitSettings;
    }
    // Only the first refusal is shown here. Settings problems that are not refusals do not stop
    // the start: prepare reports them and the station goes on with defaults.
    if (!refusals.isEmpty()) {
        err << "sampledesk: " << refusals.first() << Qt::endl;
        return ExitSettings;
    }
    // -1 tells the caller to create the application and call prepare.
    return -1;
}

// --station and --test-group override the matching settings. An unreadable file and an unknown
// station type each return at once, since the group checks depend on the type; the later checks
// accumulate, so one run lists every remaining refusal.
QStringList StationStart::readStation()
{
    const Settings &settings = *m_settings;
    // A file that cannot be read says so alone: what follows from the
    // defaults it left would only confuse.
    if (const QString problem = settings.fileProblem(); !problem.isEmpty())
        return {problem};
    QStringList refusals;
    const QString typeText = m_parser.isSet(StationOption) ? m_parser.value(StationOption) : settings.stationType();
    const std::optional<StationType> type = StationType::parse(typeText);
    if (!type) {
        // The text is shown trimmed and upper-cased, so "  visual" reads "VISUAL" in the message.
        refusals << QStringLiteral("unknown station type \"%1\": the station type (setting station/type or "
                                   "--station) is %2.")
                        .arg(Settings::echoed(typeText.trimmed().toUpper()), StationType::settableNames());
        return refusals;
    }
    m_type = *type;
    // The batch block below runs after this one and assigns m_testGroup again, so for a type that
    // both weighs and builds batches the batch group is the one kept.
    if (type->weighs()) {
        // An option's value is trimmed here; a setting's value is used as Settings returns it.
        m_testGroup =
            m_parser.isSet(TestGroupOption) ? m_parser.value(TestGroupOption).trimmed() : settings.stationTestGroup();
        if (!Weights::isWeighedGroup(m_testGroup))
            refusals << QStringLiteral("unknown test group \"%1\": a weighing station's test group (setting "
                                       "station/test_group or --test-group) is %2.")
                            .arg(Settings::echoed(m_testGroup), Weights::weighedGroupNames());
    }
    if (type->buildsBatches()) {
        m_testGroup =
            m_parser.isSet(TestGroupOption) ? m_parser.value(TestGroupOption).trimmed() : settings.batchTestGroup();
        // The instrument is checked only once the group is valid, so at most one batch refusal is
        // listed.
        if (!BatchWork::isBatchTestGroup(m_testGroup))
            refusals << QStringLiteral("unknown batch test group \"%1\": a batch station's test group (setting "
                                       "batch/test_group or --test-group) is exactly %2.")
                            .arg(Settings::echoed(m_testGroup), BatchWork::testGroupNames());
        else if (settings.batchInstrument().isEmpty())
            refusals << QStringLiteral("a batch station with no instrument: set batch/instrument to the "
                                       "instrument's id.");
    }
    // The camera back end is checked for every station type, including those that take no
    // pictures.
    if (!Settings::isCameraBackend(settings.cameraBackend()))
        refusals << QStringLiteral("unknown camera back end \"%1\": the setting camera/backend is %2 or %3.")
                        .arg(Settings::echoed(settings.cameraBackend()), Settings::QtCameraBackend,
                             Settings::SimulatedCameraBackend);
    // A demo run ignores database/connection, so that connection is not checked.
    if (!m_demo)
        if (const QString refusal = connectionRefusal(settings); !refusal.isEmpty())
            refusals << refusal;
    return refusals;
}

// Starts from Settings::inEffect and overwrites the rows the options change, so the output shows
// what prepare will use, each with its origin. It then lists the settings' problems, followed by
// only those refusals not already among them, so an entry reported both ways appears once.
void StationStart::printSettings(QTextStream &out, const QStringList &refusals) const
{
    const Settings &settings = *m_settings;
    QList<Settings::InEffect> inEffect = settings.inEffect();
    // The options stand for settings: shown as the station would use them.
    const auto replace = [&inEffect](const QString &key, const QString &value, const QString &origin) {
        for (Settings::InEffect &setting : inEffect)
            if (setting.key == key) {
                setting.value = value;
                setting.origin = origin;
            }
    };
    if (m_parser.isSet(StationOption))
        replace(QStringLiteral("station/type"), m_parser.value(StationOption).trimmed().toUpper(),
                QStringLiteral("--station"));
    // Only a weighing or batch type uses a test group, so only then is a row replaced, and it is
    // the key that type reads.
    if (m_parser.isSet(TestGroupOption) && (m_type.weighs() || m_type.buildsBatches()))
        replace(m_type.weighs() ? QStringLiteral("station/test_group") : QStringLiteral("batch/test_group"),
                m_testGroup, QStringLiteral("--test-group"));
    // Applies the three choices prepare makes for a demo: the embedded database, the simulated
    // balance when no balance back end is set, and the demo picture folder when no share is set.
    if (m_demo) {
        replace(QStringLiteral("database/connection"), embeddedConnectionString(demoDatabase()),
                QStringLiteral("--demo"));
        if (!settings.balanceBackendSet())
            replace(QStringLiteral("balance/backend"), Settings::SimulatedBalanceBackend, QStringLiteral("--demo"));
        if (settings.picturesShare().isEmpty())
            replace(QStringLiteral("pictures/share"), demoFolder() + QStringLiteral("/pictures"),
                    QStringLiteral("--demo"));
    }
    // The header lines begin with #, like the problem lines below, so only the settings read as
    // key = value lines.
    out << "# station file: " << settings.fileName() << "\n# defaults file: "
        << (settings.defaultsFileName().isEmpty() ? QStringLiteral("(none)") : settings.defaultsFileName())
        << "\n# pictures: " << stationImagesFolder() << "\n";
    for (const Settings::InEffect &setting : std::as_const(inEffect))
        out << setting.key << " = " << setting.value << "    # " << setting.origin << "\n";
    QStringList problems = settings.problems();
    for (const QString &refusal : refusals)
        if (!problems.contains(refusal))
            problems << refusal;
    for (const QString &problem : std::as_const(problems))
        out << "# problem: " << problem << "\n";
}

// Fixed as demo.db in the data folder; journalFolder hashes this same path, so each demo database
// gets its own journal.
QString StationStart::demoDatabase() const
{
    return demoFolder() + QStringLiteral("/demo.db");
}

// Must follow a check that returned -1. Its order matters: the journal lock is tried before the
// demo database is created and before any window exists. A second station therefore ends with
// ExitAlreadyRunning without touching either.
int StationStart::prepare()
{
    QTextStream err(stderr);
    const Settings &settings = *m_settings;
    const bool demo = m_demo;
    m_station = std::make_unique<StationContext>();
    StationContext &station = *m_station;
    // The test group, instrument and export folder are set only for the kinds that use them; other
    // kinds keep the context's defaults.
    if (m_type.weighs() || m_type.buildsBatches())
        station.Station_Test_Group = m_testGroup;
    if (m_type.buildsBatches()) {
        station.Batch_Instrument = settings.batchInstrument();
        station.Batch_Export_Dir = settings.batchExportDir();
    }
    station.Station_Type = m_type;
    station.employee.setLab_Code(settings.labCode());
    // Kept so that tellSettingsProblems can show the same list on screen once the windows exist;
    // it is also written to stderr here.
    m_problems = settings.problems();
    for (const QString &problem : std::as_const(m_problems))
        err << "sampledesk: settings: " << problem << Qt::endl;
    // Pooling and timeouts are applied before the connection string is set below.
    setConnectionPooling(settings.pooling());
    station.db.setLoginTimeoutSeconds(settings.loginTimeoutSeconds());
    station.db.setQueryTimeoutSeconds(settings.queryTimeoutSeconds());
    // Computed once, so the journal folder and the demo connection use the same path.
    const QString demoDatabase = this->demoDatabase();
    // One station per account and state folder: a second one would work
    // without a journal and leave its rack held after a crash. The first
    // one's lock goes with its process, so a dead one's is taken over.
    m_journal = std::make_unique<WorkJournal>(journalFolder(demo, demoDatabase),
                                              [&station] { return station.now(); }, settings.journalKeepDays());
    // A failed open has two cases. inUse means another live station holds the lock, and this one
    // ends. Any other failure lets the start go on with a journal that cannot be written, which is
    // warned about further down.
    const bool journalOpen = m_journal->open();
    if (!journalOpen && m_journal->inUse()) {
        // An otherProcess() of zero or less is reported as unknown.
        const QString running = QStringLiteral("sampledesk already runs under this account (process %1)")
                                    .arg(m_journal->otherProcess() > 0 ? QString::number(m_journal->otherProcess())
                                                                       : QStringLiteral("unknown"));
        err << running << Qt::endl;
        qCWarning(lcStation, "start: %s; this one ends", qUtf8Printable(running));
        return ExitAlreadyRunning;
    }
    if (demo) {
        const QString path = demoDatabase;
        QString error;
        // The demo database is created only when the file is missing; an existing file from an
        // earlier run is reused as it is. A creation failure exits with ExitUsage, the code the
        // manual gives for it.
        if (!QFile::exists(path) && !labdb::LabEngine::create(path, &error)) {
            err << "sampledesk: cannot create the demo lab database: " << error << Qt::endl;
            return ExitUsage;
        }
        station.db.setConnection_String(embeddedConnectionString(path));
    } else {
        station.db.setConnection_String(settings.connectionString());
    }
    // The cameras and the share of a visual station: simulated ones and a
    // folder of the user's own for the demo.
    // A share named in the settings wins over the demo's own folder.
    QString share = settings.picturesShare();
    // The demo always gets the simulated camera, whatever camera/backend says. mkpath succeeds
    // when the folder already exists, so repeated demo runs are fine.
    if (demo) {
        m_camera = std::make_unique<SimulatedCamera>();
        if (share.isEmpty()) {
            share = demoFolder() + QStringLiteral("/pictures");
            QDir().mkpath(share);
        }
    } else {
        m_camera = makeCamera(settings);
    }
    // Created for every station type; outside the demo, an empty picturesShare setting gives it an
    // empty share.
    m_samplePictures = std::make_unique<SamplePictures>(share);
    // The balance of a weighing or batch station: the simulated one in the
    // demo unless the settings name one.
    if (station.Station_Type.weighs() || station.Station_Type.buildsBatches()) {
        // A balance named in the settings is used even in the demo. Stations that neither weigh
        // nor build batches get no balance, and station.balance keeps its default.
        const bool simulated = demo && !settings.balanceBackendSet();
        m_balance = simulated ? std::make_unique<SimulatedBalance>() : makeBalance(settings);
        station.balance = m_balance.get();
    }
    // The context only holds raw pointers: StationStart owns these objects through its
    // unique_ptrs, so they live exactly as long as it does.
    station.camera = m_camera.get();
    station.samplePictures = m_samplePictures.get();
    station.Images_Path = stationImagesFolder();
    station.Browser_Command = settings.browserCommand();
    station.Documents_Host = settings.documentsHost();
    station.Scan_Gap_Ms = settings.scannerGap();
    station.Scan_End_Key = settings.scannerEndKey();

    qCInfo(lcStation, "start: a %s station on the %s database", qUtf8Printable(station.Station_Type.name()),
           demo ? "embedded demo" : "laboratory");
    // Font substitutes are installed before the first widget is built.
    ui::installFontSubstitutes();
    // Built hidden, show() displays it later; --windowed selects the 1024x768 window instead of
    // full screen.
    m_window = std::make_unique<StationWindow>(m_parser.isSet(WindowedOption));
    m_windows = std::make_unique<WindowRegistry>(station, *m_window);
    // Queued, so quit runs from the event loop after the registry's signal has returned, not
    // inside its emitter.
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
    // The registry gets the journal even when it could not be opened. giveBackJournalHold must run
    // after setJournal, because it works through the journal just handed over.
    m_windows->setJournal(m_journal.get());
    m_windows->work().giveBackJournalHold();
    // A failed install only warns; the station still starts.
    m_stopSignals = std::make_unique<StopSignals>();
    if (!m_stopSignals->isInstalled())
        qCWarning(lcStation, "stop signals: %s", qUtf8Printable(m_stopSignals->errorString()));
    // A stop signal ends the station through the same stopStation path the registry provides.
    QObject::connect(m_stopSignals.get(), &StopSignals::stopRequested, m_windows.get(), &WindowRegistry::stopStation);
    return -1;
}

// Built from what the program itself uses. The option list comes from m_options, a kind is listed
// only when StationType::parse accepts its name, and the settings rows come from a Settings read
// from a path meant not to exist, so each row shows its built-in value.
QString StationStart::manual() const
{
    ManualPage page;
    page.program = QStringLiteral("sampledesk");
    page.summary = QStringLiteral("the bench station of the oil-analysis laboratory");
    page.synopsis = {QStringLiteral("sampledesk [--config FILE] [--station TYPE] [--test-group GROUP] [--windowed]"),
                     QStringLiteral("sampledesk --demo [--station TYPE] [--test-group GROUP]"),
                     QStringLiteral("sampledesk --print-settings [--config FILE] [--station TYPE] [--demo]"),
                     QStringLiteral("sampledesk --help | --version")};
    page.description = QStringLiteral(
        "The touch-screen program of the laboratory's bench stations: technicians log in by password, take a "
        "rack of sample bottles from the shared queue, rate, weigh or count every bottle and save the rack's "
        "results to the laboratory database. It opens one full-screen window.\n\n"
        "The command line and the settings are checked before any window opens: --help, --version, "
        "--print-settings and every refusal answer on the terminal, without a display.");
    page.options = m_options;
    QStringList kinds;
    static const QList<std::pair<const char *, const char *>> what = {
        {"SPAT", "rates the two water fields of each bottle"},
        {"VISUAL", "rates the eight visual fields and takes the bottle pictures"},
        {"SCREENING", "rates the water and the visual fields"},
        {"SCALE", "weighs the samples of its test group still to be weighed"},
        {"WEIGH", "weighs the samples of its test group"},
        {"PC", "takes manual particle counts (test group PrtCount)"},
        {"PARTICLE COUNT", "the same as PC"},
        {"BATCH", "fills the batches of an automatic titrator and writes its sequence file"},
    };
    // A name that parse rejects is left out, so the page never lists a kind the program would
    // refuse.
    for (const auto &[name, text] : what)
        if (StationType::parse(QString::fromLatin1(name)))
            kinds << QStringLiteral("* %1 -- %2").arg(QString::fromLatin1(name), QString::fromLatin1(text));
    QStringList settings;
    const Settings none(QStringLiteral("/nonexistent/sampledesk.conf"), {}, {});
    // For example, a row with value 30 reads "* key -- meaning (built in: 30).", while a row with
    // an empty value gets no built-in note.
    for (const Settings::InEffect &setting : none.inEffect())
        settings << QStringLiteral("* %1 -- %2%3.")
                        .arg(setting.key, setting.meaning,
                             setting.value.isEmpty() ? QString() : QStringLiteral(" (built in: %1)").arg(setting.value));
    page.sections = {
        {QStringLiteral("Station kinds"),
         QStringLiteral("Set by station/type or --station (%1):\n\n").arg(StationType::settableNames())
             + kinds.join(u'\n')},
        {QStringLiteral("Settings"),
         QStringLiteral("One INI file: --config FILE, else $XDG_CONFIG_HOME/sampledesk/sampledesk.conf. Keys it does "
                        "not set come from the laboratory's defaults file, /etc/sampledesk/sampledesk.conf (readable "
                        "by the group sampledesk only); database/password only from /etc/sampledesk/secret.conf. "
                        "The settings file must be a regular file of at most 1 MB.\n\n")
             + settings.join(u'\n')},
        {QStringLiteral("PostgreSQL"),
         QStringLiteral("Stations on several machines share a lab database on a PostgreSQL server (15 or later): "
                        "database/connection=\"Driver={sampledesk-labdb};Server=lab-db;Port=5432;Database=labdb;"
                        "UID=bench_visual;\" with the password in secret.conf. sampledesk-labdb(1) creates it. "
                        "PostgreSQL's own ODBC driver cannot run the station's statements and is refused.")},
        {QStringLiteral("Exit status"),
         QStringLiteral("* 0 -- the station ended normally, or the help, the version or the settings were "
                        "printed\n* 1 -- the command line is wrong (an unknown option, a missing value), or the "
                        "demo database cannot be created\n* 2 -- the settings cannot be worked with: a settings "
                        "file missing, unreadable or no settings file, an unknown station type or test group, a "
                        "connection that cannot work; --print-settings when it lists a problem\n* 3 -- another "
                        "sampledesk runs under the same account")},
        {QStringLiteral("Files"),
         QStringLiteral("* /etc/sampledesk/sampledesk.conf -- the laboratory's defaults\n"
                        "* /etc/sampledesk/secret.conf -- the database password (database/password)\n"
                        "* $XDG_STATE_HOME/sampledesk -- the work journal\n"
                        "* ~/.local/share/sampledesk/demo.db -- the demo lab database")},
        {QStringLiteral("Environment"),
         QStringLiteral("* SAMPLEDESK_CONNECTION -- overrides database/connection\n"
                        "* QT_QPA_PLATFORM -- the display: wayland in the kiosk, offscreen for tests")},
        {QStringLiteral("See also"), QStringLiteral("sampledesk-labdb(1), sampledesk-board(1)")},
    };
    return manualPage(page);
}

// Both members are built in prepare, which must have returned -1 first.
void StationStart::show()
{
    m_window->showStation();
    m_windows->login().show();
}

// Dereferences m_station, so it must run after prepare; it shows nothing when prepare stored no
// problems. The message box text uses \r\n line breaks.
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
