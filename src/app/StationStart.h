#pragma once

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QStringList>

#include "station/StationType.h"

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
    // Adds the station's options to `parser`.
    explicit StationStart(QCommandLineParser &parser);
    ~StationStart();

    // Before any application object exists, so it needs no display:
    // parses the command line, answers --help, --version, --manual and
    // --print-settings, reads the settings and refuses what the station
    // cannot work with, on the terminal. Answers the program's exit code
    // (sd::ExitCode) when it is to end now, otherwise -1.
    int check(const QStringList &arguments);
    // Once the QApplication exists: prepares the station and creates its
    // windows (not shown yet). Answers the exit code when it is to end
    // now (another station runs under the account), otherwise -1.
    int prepare();
    // Shows the station window with the login screen.
    void show();
    // Says once, in one message, what is wrong with the settings.
    void tellSettingsProblems();

    // The station program's manual page, from its options and settings.
    QString manual() const;

    StationContext &station() { return *m_station; }
    WindowRegistry &windows() { return *m_windows; }

private:
    // Why the station's connection cannot work (PostgreSQL's ODBC driver,
    // an ODBC login with no password); empty when it can.
    static QString connectionRefusal(const Settings &settings);
    // Reads the station's kind and test group from the options and the
    // settings; answers what the station cannot work with, one sentence
    // each, the settings files' own problem first.
    QStringList readStation();
    void printSettings(QTextStream &out, const QStringList &refusals) const;
    QString demoDatabase() const;

    QCommandLineParser &m_parser;
    QList<QCommandLineOption> m_options;
    bool m_demo = false;
    // What readStation found the station to be.
    StationType m_type;
    QString m_testGroup;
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
