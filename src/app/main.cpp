// sampledesk: the bench station program.

#include "app/StationStart.h"
#include "db/CommandLine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <optional>

int main(int argc, char *argv[])
{
    // The command line and the settings are answered before any display
    // is opened. The application is made afterwards, yet outlives the
    // station's windows.
    std::optional<QApplication> app;
    QCommandLineParser parser;
    sd::StationStart start(parser);
    if (const int code = start.check(sd::commandLineArguments(argc, argv)); code >= 0)
        return code;
    app.emplace(argc, argv);
    if (const int code = start.prepare(); code >= 0)
        return code;
    start.show();
    // What is wrong with the settings is said once the login window shows.
    QTimer::singleShot(0, &*app, [&] { start.tellSettingsProblems(); });
    return app->exec();
}
