// sampledesk: the bench station program.

#include "app/StationStart.h"

#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = sd::StationStart::makeApplication(argc, argv);
    QCommandLineParser parser;
    sd::StationStart start(parser);
    parser.process(*app);
    if (const int code = start.prepare(); code >= 0)
        return code;
    start.show();
    // What is wrong with the settings is said once the login window shows.
    QTimer::singleShot(0, app.get(), [&] { start.tellSettingsProblems(); });
    return app->exec();
}
