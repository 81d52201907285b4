#pragma once

#include <QCoreApplication>
#include <QStringList>

#include <memory>

class QCommandLineParser;
class QTextStream;

namespace sd {

class Balance;
class Camera;
class SamplePictures;
class Settings;
class WorkJournal;
class StationContext;
class StationWindow;
class StopSignals;
class WindowRegistry;

// The start-up that the station program and its test kit share: the
// station's own options, the settings, the lab database, the cameras, the
// share and the windows.
class StationStart
{
public:
    // A text-only command line (help, the settings) needs no display.
    static std::unique_ptr<QCoreApplication> makeApplication(int &argc, char *argv[]);

    // Adds the station's options to `parser`.
    explicit StationStart(QCommandLineParser &parser);
    ~StationStart();

    // After the parser has processed the command line: prints the settings,
    // or refuses what the station cannot work with, or prepares the station
    // and creates its windows (not shown yet). Answers the program's exit
    // code when it is to end now, otherwise -1.
    int prepare();
    // Shows the station window with the login screen.
    void show();
    // Says once, in one message, what is wrong with the settings.
    void tellSettingsProblems();

    StationContext &station() { return *m_station; }
    WindowRegistry &windows() { return *m_windows; }

private:
    // Whether the station's connection can work: not PostgreSQL's ODBC
    // driver, and with a password where ODBC needs one. False with the
    // reason written to `err`.
    static bool connectionUsable(const Settings &settings, QTextStream &err);

    QCommandLineParser &m_parser;
    std::unique_ptr<StationContext> m_station;
    std::unique_ptr<Settings> m_settings;
    QStringList m_problems;
    std::unique_ptr<Camera> m_camera;
    std::unique_ptr<Balance> m_balance;
    std::unique_ptr<SamplePictures> m_samplePictures;
    std::unique_ptr<StationWindow> m_window;
    std::unique_ptr<WorkJournal> m_journal;
    std::unique_ptr<WindowRegistry> m_windows;
    std::unique_ptr<StopSignals> m_stopSignals;
};

} // namespace sd
