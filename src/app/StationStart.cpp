#include "StationStart.h"

#include "app/StationWindow.h"
#include "app/WindowRegistry.h"
#include "camera/CameraFactory.h"
#include "camera/SamplePictures.h"
#include "camera/SimulatedCamera.h"
#include "db/ConnectionPool.h"
#include "db/Settings.h"
#include "db/StationLog.h"
#include "labdb/LabEngine.h"
#include "platform/InstallPaths.h"
#include "shell/Form_Login.h"
#include "shell/Look.h"
#include "station/StationContext.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace sd {

namespace {

const QString DemoOption = QStringLiteral("demo");
const QString ConfigOption = QStringLiteral("config");
const QString WindowedOption = QStringLiteral("windowed");
const QString PrintSettingsOption = QStringLiteral("print-settings");
const QString StationOption = QStringLiteral("station");

QString demoFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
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
         QStringLiteral("What the station rates: SPAT, VISUAL or SCREENING (overrides the setting station/type)."),
         QStringLiteral("TYPE")},
        {PrintSettingsOption, QStringLiteral("Print the settings in effect (passwords masked) and exit.")},
    });
}

StationStart::~StationStart() = default;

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
    const QString type =
        m_parser.isSet(StationOption) ? m_parser.value(StationOption).trimmed().toUpper() : settings.stationType();
    if (!Settings::isStationType(type)) {
        err << "sampledesk: unknown station type \"" << Settings::echoed(type)
            << "\": the station type (setting station/type or --station) is SPAT, VISUAL or SCREENING."
            << Qt::endl;
        return 2;
    }
    if (!Settings::isCameraBackend(settings.cameraBackend())) {
        err << "sampledesk: unknown camera back end \"" << Settings::echoed(settings.cameraBackend())
            << "\": the setting camera/backend is " << Settings::QtCameraBackend << " or "
            << Settings::SimulatedCameraBackend << "." << Qt::endl;
        return 2;
    }
    station.Station_Type = type;
    m_problems = settings.problems();
    for (const QString &problem : std::as_const(m_problems))
        err << "sampledesk: settings: " << problem << Qt::endl;
    setConnectionPooling(settings.pooling());
    if (demo) {
        const QString path = demoFolder() + QStringLiteral("/demo.db");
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
    station.camera = m_camera.get();
    station.samplePictures = m_samplePictures.get();
    station.Images_Path = stationImagesFolder();
    station.Browser_Command = settings.browserCommand();
    station.Documents_Host = settings.documentsHost();

    qCInfo(lcStation, "start: a %s station on the %s database", qUtf8Printable(station.Station_Type),
           demo ? "embedded demo" : "laboratory");
    ui::installFontSubstitutes();
    m_window = std::make_unique<StationWindow>(m_parser.isSet(WindowedOption));
    m_windows = std::make_unique<WindowRegistry>(station, *m_window);
    QObject::connect(m_windows.get(), &WindowRegistry::exitRequested, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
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
