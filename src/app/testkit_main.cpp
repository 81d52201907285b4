// sampledesk-testkit: the station program with the hooks of the tests, the
// screenshot tour and the benchmark. Built from the same libraries as
// sampledesk; never installed.

#include "app/ScreenshotTour.h"
#include "app/ScriptPlayer.h"
#include "app/StationStart.h"
#include "app/TouchDriver.h"
#include "app/WindowRegistry.h"
#include "db/CommandLine.h"
#include "shell/Form_Login.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <optional>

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

} // namespace

int main(int argc, char *argv[])
{
    // Made once the command line is read, yet outliving the windows.
    std::optional<QApplication> application;
    QTextStream err(stderr);

    QCommandLineParser parser;
    sd::StationStart start(parser);
    const QCommandLineOption screenshots(
        QStringLiteral("screenshots"),
        QStringLiteral("Visit every window, save a picture of the screen for each into DIR, and exit."),
        QStringLiteral("DIR"));
    const QCommandLineOption exitWhenShown(QStringLiteral("exit-when-shown"),
                                           QStringLiteral("Exit once the login window has been painted (benchmark)."));
    const QCommandLineOption benchLogin(QStringLiteral("bench-login"),
                                        QStringLiteral("Log in with PASSWORD through the login window and exit once "
                                                       "the rack screen has been painted (benchmark)."),
                                        QStringLiteral("PASSWORD"));
    const QCommandLineOption play(QStringLiteral("play"),
                                  QStringLiteral("Play a technician's steps from FILE on the windows, then exit."),
                                  QStringLiteral("FILE"));
    parser.addOptions({screenshots, exitWhenShown, benchLogin, play});
    if (const int code = start.check(sd::commandLineArguments(argc, argv)); code >= 0)
        return code;
    QApplication &app = application.emplace(argc, argv);
    if (const int code = start.prepare(); code >= 0)
        return code;

    sd::StationContext &station = start.station();
    sd::WindowRegistry &windows = start.windows();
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
    start.show();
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
        if (!parser.isSet(screenshots))
            start.tellSettingsProblems();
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
