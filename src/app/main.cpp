// sampledesk: the bench station program.

#include "app/ScreenshotTour.h"
#include "app/StationWindow.h"
#include "app/WindowRegistry.h"
#include "db/Settings.h"
#include "labdb/LabEngine.h"
#include "shell/Form_Login.h"
#include "shell/Look.h"
#include "station/StationContext.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

namespace {

QString demoDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/demo.db");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sampledesk"));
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
    parser.addOptions({demo, config, windowed, screenshots});
    parser.process(app);

    sd::StationContext station;
    const sd::Settings settings(parser.value(config));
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
    station.Images_Path = QDir::currentPath() + QStringLiteral("/images/");
    station.Browser_Command = settings.browserCommand();
    station.Documents_Host = settings.documentsHost();

    sd::ui::installFontSubstitutes();
    sd::StationWindow window(parser.isSet(windowed));
    sd::WindowRegistry windows(station, window);
    QObject::connect(&windows, &sd::WindowRegistry::exitRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    window.showStation();
    windows.login().show();
    if (parser.isSet(screenshots)) {
        QTimer::singleShot(0, &app, [&] {
            QString report;
            const bool done = sd::runScreenshotTour(station, windows, parser.value(screenshots), &report);
            if (!done)
                err << "sampledesk: screenshots: " << report << Qt::endl;
            QApplication::exit(done ? 0 : 1);
        });
    }
    return app.exec();
}
