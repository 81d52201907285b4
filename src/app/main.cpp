// sampledesk: the bench station program.

#include "app/ScreenshotTour.h"
#include "app/ScriptPlayer.h"
#include "app/StationWindow.h"
#include "app/TouchDriver.h"
#include "app/WindowRegistry.h"
#include "balance/BalanceFactory.h"
#include "balance/SimulatedBalance.h"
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
#include "weights/Weights.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// Ends the program once the watched window has been painted: the
// benchmark's measure of a cold start.
class QuitWhenPainted final : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        return false;
    }
};

QString demoDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/demo.db");
}

// Whether the command line only asks for text (help, the settings), which
// needs no display.
bool textOnly(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--print-settings" || arg == "--help" || arg == "-h" || arg == "--help-all")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> application =
        textOnly(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("sampledesk"));
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Bench station of the oil-analysis laboratory."));
    parser.addHelpOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Work on the embedded demo lab database (created on first use)."));
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Read the settings from FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption windowed(QStringLiteral("windowed"),
                                      QStringLiteral("Run in a 1024x768 window instead of full screen."));
    const QCommandLineOption screenshots(
        QStringLiteral("screenshots"),
        QStringLiteral("Visit every window, save a picture of the screen for each into DIR, and exit."),
        QStringLiteral("DIR"));
    const QCommandLineOption printSettings(QStringLiteral("print-settings"),
                                           QStringLiteral("Print the settings in effect (passwords masked) and exit."));
    const QCommandLineOption stationType(
        QStringLiteral("station"),
        QStringLiteral("What the station does: %1 (overrides the setting station/type).")
            .arg(sd::StationType::settableNames()),
        QStringLiteral("TYPE"));
    const QCommandLineOption testGroup(
        QStringLiteral("test-group"),
        QStringLiteral("The test group a weighing station weighs: %1 (overrides the setting station/test_group).")
            .arg(sd::Weights::weighedGroupNames()),
        QStringLiteral("GROUP"));
    QCommandLineOption exitWhenShown(QStringLiteral("exit-when-shown"),
                                     QStringLiteral("Exit once the login window has been painted (benchmark)."));
    exitWhenShown.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption benchLogin(QStringLiteral("bench-login"),
                                  QStringLiteral("Log in with PASSWORD through the login window and exit once the rack "
                                                 "screen has been painted (benchmark)."),
                                  QStringLiteral("PASSWORD"));
    benchLogin.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption play(QStringLiteral("play"),
                            QStringLiteral("Play a technician's steps from FILE on the windows, then exit (tests)."),
                            QStringLiteral("FILE"));
    play.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions(
        {demo, config, windowed, stationType, testGroup, screenshots, printSettings, exitWhenShown, benchLogin, play});
    parser.process(app);

    sd::StationContext station;
    const sd::Settings settings(parser.value(config));
    if (parser.isSet(printSettings)) {
        QTextStream out(stdout);
        out << "# station file: " << settings.fileName() << "\n# defaults file: "
            << (settings.defaultsFileName().isEmpty() ? QStringLiteral("(none)") : settings.defaultsFileName())
            << "\n# pictures: " << sd::stationImagesFolder() << "\n";
        for (const sd::Settings::InEffect &setting : settings.inEffect())
            out << setting.key << " = " << setting.value << "    # " << setting.origin << "\n";
        for (const QString &problem : settings.problems())
            out << "# problem: " << problem << "\n";
        return 0;
    }
    const QString typeText = parser.isSet(stationType) ? parser.value(stationType) : settings.stationType();
    const std::optional<sd::StationType> type = sd::StationType::parse(typeText);
    if (!type) {
        err << "sampledesk: unknown station type \"" << typeText.trimmed().toUpper()
            << "\": the station type (setting station/type or --station) is " << sd::StationType::settableNames()
            << "." << Qt::endl;
        return 2;
    }
    station.Station_Type = *type;
    if (type->weighs()) {
        const QString group = parser.isSet(testGroup) ? parser.value(testGroup).trimmed() : settings.stationTestGroup();
        if (!sd::Weights::isWeighedGroup(group)) {
            err << "sampledesk: unknown test group \"" << group
                << "\": a weighing station's test group (setting station/test_group or --test-group) is "
                << sd::Weights::weighedGroupNames() << "." << Qt::endl;
            return 2;
        }
        station.Station_Test_Group = group;
    }
    const QStringList settingsProblems = settings.problems();
    for (const QString &problem : settingsProblems)
        err << "sampledesk: settings: " << problem << Qt::endl;
    sd::setConnectionPooling(settings.pooling());
    if (parser.isSet(demo)) {
        const QString path = demoDatabasePath();
        QString error;
        if (!QFile::exists(path) && !sd::labdb::LabEngine::create(path, &error)) {
            err << "sampledesk: cannot create the demo lab database: " << error << Qt::endl;
            return 1;
        }
        station.db.setConnection_String(sd::embeddedConnectionString(path));
    } else {
        station.db.setConnection_String(settings.connectionString());
    }
    // The cameras and the share of a visual station: simulated ones and a
    // folder of the user's own for the demo.
    std::unique_ptr<sd::Camera> camera;
    QString share = settings.picturesShare();
    if (parser.isSet(demo)) {
        camera = std::make_unique<sd::SimulatedCamera>();
        share = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/pictures");
        QDir().mkpath(share);
    } else {
        camera = sd::makeCamera(settings);
    }
    sd::SamplePictures samplePictures(share);
    // The balance of a weighing station: the simulated one in the demo
    // unless the settings name one.
    std::unique_ptr<sd::Balance> balance;
    if (station.Station_Type.weighs()) {
        const bool simulated = parser.isSet(demo) && !settings.balanceBackendSet();
        balance = simulated ? std::make_unique<sd::SimulatedBalance>() : sd::makeBalance(settings);
        station.balance = balance.get();
    }
    station.camera = camera.get();
    station.samplePictures = &samplePictures;
    station.Images_Path = sd::stationImagesFolder();
    station.Browser_Command = settings.browserCommand();
    station.Documents_Host = settings.documentsHost();
    station.Scan_Gap_Ms = settings.scannerGap();
    station.Scan_End_Key = settings.scannerEndKey();

    qCInfo(sd::lcStation, "start: a %s station on the %s database", qUtf8Printable(station.Station_Type.name()),
           parser.isSet(demo) ? "embedded demo" : "laboratory");
    sd::ui::installFontSubstitutes();
    sd::StationWindow window(parser.isSet(windowed));
    sd::WindowRegistry windows(station, window);
    QObject::connect(&windows, &sd::WindowRegistry::exitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QuitWhenPainted quitWhenPainted;
    if (parser.isSet(exitWhenShown))
        windows.login().installEventFilter(&quitWhenPainted);
    // The script is read before anything shows, so a bad one ends the
    // program at once; its driver watches every dialog from the start.
    QTextStream out(stdout);
    std::unique_ptr<sd::ScriptPlayer> player;
    if (parser.isSet(play)) {
        player = std::make_unique<sd::ScriptPlayer>(station, out, err);
        if (!player->load(parser.value(play)))
            return 2;
    }
    window.showStation();
    windows.login().show();
    std::unique_ptr<sd::TouchDriver> driver;
    if (parser.isSet(benchLogin)) {
        driver = std::make_unique<sd::TouchDriver>();
        // Touches as a technician would: Login, the password on the
        // keyboard, Enter; the rack screen opens on the login by itself.
        QTimer::singleShot(0, &app, [&] {
            driver->whenModal(QStringLiteral("Form_KeyInput"), [&] {
                driver->typeOnKeyboard(parser.value(benchLogin));
                driver->touch(QStringLiteral("lbl_Key_52"));
            });
            QString why;
            QWidget *rack = driver->touch(QStringLiteral("cmd_Login"), &why)
                                ? sd::TouchDriver::find(QStringLiteral("Form_Rack"))
                                : nullptr;
            if (!rack) {
                err << "sampledesk: the rack screen did not open " << why << Qt::endl;
                QCoreApplication::exit(1);
                return;
            }
            rack->installEventFilter(&quitWhenPainted);
            rack->update();
        });
    }
    // What is wrong with the settings is said once the login window shows;
    // a script plays after it (its driver reports and closes the message).
    QTimer::singleShot(0, &app, [&] {
        if (!settingsProblems.isEmpty() && !parser.isSet(screenshots))
            station.messageBox.show(QStringLiteral("The station's settings need attention:\r\n\r\n")
                                    + settingsProblems.join(QStringLiteral("\r\n"))
                                    + QStringLiteral("\r\n\r\nThe station goes on with the laboratory's defaults "
                                                     "for these; call the laboratory's IT support."));
        if (player)
            QCoreApplication::exit(player->play());
    });
    if (parser.isSet(screenshots)) {
        QTimer::singleShot(0, &app, [&] {
            QString report;
            const bool done = sd::runScreenshotTour(station, windows, parser.value(screenshots), &report);
            if (!done)
                err << "sampledesk: screenshots: " << report << Qt::endl;
            QCoreApplication::exit(done ? 0 : 1);
        });
    }
    return app.exec();
}
