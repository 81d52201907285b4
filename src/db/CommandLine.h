#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace sd {

// The exit codes every program of the station answers with.
enum ExitCode : int {
    ExitOk = 0,
    // The command line is wrong (an unknown option, a missing value), or
    // the program could not start.
    ExitUsage = 1,
    // The settings (or an option standing for one) cannot be worked with.
    ExitSettings = 2,
    // Another station runs under the same account.
    ExitAlreadyRunning = 3,
};

// "sampledesk 0.1 (built 2026-12-14)": the project's version and the day
// the build was configured (SOURCE_DATE_EPOCH's day when that is set).
QString versionLine(const QString &program);

// The command line before any application object exists, as Qt would read
// it (the local 8-bit encoding).
QStringList commandLineArguments(int argc, char *argv[]);

// The running program's folder, also before any application object exists
// (the command line and the settings are read before the display).
QString programFolder();

// A manual page in man(7) form, written from the tables the program itself
// uses for its help, so the two cannot tell different stories.
struct ManualPage
{
    QString program;
    QString summary;            // the NAME line after the dash
    QStringList synopsis;       // one line each, plain text
    QString description;        // paragraphs separated by blank lines
    QList<QCommandLineOption> options;
    // Further sections in order: heading and body. A body's lines that
    // begin with "* " are items: the term up to " -- ", then its text.
    QList<std::pair<QString, QString>> sections;
};
QString manualPage(const ManualPage &page);

// Text escaped for man(7): backslashes, hyphens and a leading dot or quote.
QString roffEscaped(const QString &text);

} // namespace sd
