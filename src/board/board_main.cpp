// sampledesk-board: the lab's board, every held rack and queue of the
// laboratory in a browser, read from the lab database.

#include "BoardServer.h"
#include "BoardSettings.h"

#include "db/CommandLine.h"
#include "db/ConnectionPool.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "labdb/EmbeddedConnection.h"
#include "labdb/LabEngine.h"
#include "labdb/ServerLab.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// The manual is built from the parser's own option list, so it lists the same options the program
// accepts.
QString boardManual(const QList<QCommandLineOption> &options)
{
    sd::ManualPage page;
    page.program = QStringLiteral("sampledesk-board");
    page.summary = QStringLiteral("the lab's board of held racks and queues, in a browser");
    page.synopsis = {QStringLiteral("sampledesk-board [--config FILE | --demo] [--listen HOST:PORT]"),
                     QStringLiteral("sampledesk-board --help | --version")};
    page.description = QStringLiteral(
        "Serves a page that shows every held rack, every queue's waiting racks and samples by priority and the "
        "racks finished today, read from the lab database through the station's own database access (embedded "
        "file, PostgreSQL server or ODBC). It only reads, and /api/board answers the same data as JSON.");
    page.options = options;
    page.sections = {
        {QStringLiteral("Settings"),
         QStringLiteral("The station's settings file, section [board]:\n\n"
                        "* board/connection -- the board's own connection string (default: database/connection); "
                        "on a server a login in the role sampledesk_board\n"
                        "* board/listen -- the address and port it serves on (127.0.0.1:8470)\n"
                        "* board/stale_minutes -- a hold older than this is marked stale (120)\n"
                        "* board/refresh_seconds -- how often it reads the database (5)\n"
                        "* board/lab_code -- the lab it shows (the station's station/lab_code)")},
        {QStringLiteral("Exit status"),
         QStringLiteral("* 0 -- help or version printed\n* 1 -- a wrong command line, or it cannot listen\n"
                        "* 2 -- board/listen is no HOST:PORT")},
        {QStringLiteral("See also"), QStringLiteral("sampledesk(1), sampledesk-labdb(1)")},
    };
    return sd::manualPage(page);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The same name as the station's, so --demo finds the station's demo
    // database and the settings the same folder.
    QCoreApplication::setApplicationName(QStringLiteral("sampledesk"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The lab's board: held racks and queues in a browser."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Print the version and the build's date and exit."));
    QCommandLineOption manualOption(QStringLiteral("manual"), QStringLiteral("Print the manual page and exit."));
    // Hidden from --help, yet it is still passed to the manual in the options list.
    manualOption.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("The settings file."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Read the station's demo lab database."));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("HOST:PORT to listen on (board/listen)."),
                                    QStringLiteral("HOST:PORT"));
    const QList<QCommandLineOption> options = {help, version, config, demo, listen, manualOption};
    parser.addOptions(options);
    // When parsing succeeds but positional arguments remain, the parser has no error text, so the
    // sentence of its own stands in.
    if (!parser.parse(app.arguments()) || !parser.positionalArguments().isEmpty()) {
        err << "sampledesk-board: "
            << (parser.errorText().isEmpty() ? QStringLiteral("the program takes options only.") : parser.errorText())
            << "\nTry sampledesk-board --help." << Qt::endl;
        return sd::ExitUsage;
    }
    // Checked in this order: help wins over version, and version over manual.
    if (parser.isSet(help)) {
        out << parser.helpText();
        return sd::ExitOk;
    }
    if (parser.isSet(version)) {
        out << sd::versionLine(QStringLiteral("sampledesk-board")) << Qt::endl;
        return sd::ExitOk;
    }
    if (parser.isSet(manualOption)) {
        out << boardManual(options);
        return sd::ExitOk;
    }

    const sd::Settings settings(parser.value(config));
    const sd::BoardSettings board(settings);
    // Problems are printed but do not stop the program; the defaults stand in.
    for (const QString &problem : settings.problems() + board.problems())
        err << "sampledesk-board: settings: " << problem << Qt::endl;
    // Three statements per refresh: each on a connection of its own, so a
    // reading never rests on anything a kept connection saw before.
    sd::setConnectionPooling(false);
    // The board only reads: on a server its sessions take the board role.
    sd::labdb::ServerLab::setReadOnlySessions(true);

    QString connection = board.connectionString();
    // --demo replaces any configured connection.
    if (parser.isSet(demo)) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/demo.db");
        QString error;
        // An existing demo database is kept. Only a missing one is created.
        if (!QFile::exists(path) && !sd::labdb::LabEngine::create(path, &error)) {
            err << "sampledesk-board: cannot create the demo lab database: " << error << Qt::endl;
            return 1;
        }
        connection = sd::embeddedConnectionString(path);
    }

    QHostAddress address;
    quint16 port = 0;
    // --listen wins over board/listen.
    const QString where = parser.isSet(listen) ? parser.value(listen) : board.listen();
    if (!sd::BoardServer::parseListen(where, &address, &port)) {
        err << "sampledesk-board: board/listen is \"" << sd::Settings::echoed(where)
            << "\", which is no HOST:PORT (for example 127.0.0.1:8470)." << Qt::endl;
        return 2;
    }

    // Null until the board exists. Messages from before that are dropped, and the lambda captures
    // it by reference, so it sees the later assignment.
    sd::BoardServer *server = nullptr;
    // What the station would show a technician becomes the board's reason.
    sd::Database db(sd::makeConnection, [&server](const QString &text) {
        if (server)
            server->noteMessage(text);
    });
    db.setConnection_String(connection);
    db.setLoginTimeoutSeconds(10);
    sd::BoardServer http(db, board.labCode(), board.staleMinutes(), board.refreshSeconds(),
                         [] { return QDateTime::currentDateTime(); });
    // Set before listen(), because listen() does the first reading, whose messages must reach the
    // board.
    server = &http;
    const quint16 bound = http.listen(address, port);
    if (bound == 0) {
        err << "sampledesk-board: cannot listen on " << where << "." << Qt::endl;
        return 1;
    }
    // An IPv6 address is bracketed so the printed URL is valid.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    out << "sampledesk-board: listening on http://" << host << ":" << bound << "/" << Qt::endl;
    // The event loop runs both the refresh timer and the HTTP server.
    return app.exec();
}
