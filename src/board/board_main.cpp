// sampledesk-board: the lab's board, every held rack and queue of the
// laboratory in a browser, read from the lab database.

#include "BoardServer.h"
#include "BoardSettings.h"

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
    parser.addHelpOption();
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("The settings file."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Read the station's demo lab database."));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("HOST:PORT to listen on (board/listen)."),
                                    QStringLiteral("HOST:PORT"));
    parser.addOptions({config, demo, listen});
    parser.process(app);

    const sd::Settings settings(parser.value(config));
    const sd::BoardSettings board(settings);
    for (const QString &problem : settings.problems() + board.problems())
        err << "sampledesk-board: settings: " << problem << Qt::endl;
    // Three statements per refresh: each on a connection of its own, so a
    // reading never rests on anything a kept connection saw before.
    sd::setConnectionPooling(false);
    // The board only reads: on a server its sessions take the board role.
    sd::labdb::ServerLab::setReadOnlySessions(true);

    QString connection = board.connectionString();
    if (parser.isSet(demo)) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/demo.db");
        QString error;
        if (!QFile::exists(path) && !sd::labdb::LabEngine::create(path, &error)) {
            err << "sampledesk-board: cannot create the demo lab database: " << error << Qt::endl;
            return 1;
        }
        connection = sd::embeddedConnectionString(path);
    }

    QHostAddress address;
    quint16 port = 0;
    const QString where = parser.isSet(listen) ? parser.value(listen) : board.listen();
    if (!sd::BoardServer::parseListen(where, &address, &port)) {
        err << "sampledesk-board: board/listen is \"" << sd::Settings::echoed(where)
            << "\", which is no HOST:PORT (for example 127.0.0.1:8470)." << Qt::endl;
        return 2;
    }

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
    server = &http;
    const quint16 bound = http.listen(address, port);
    if (bound == 0) {
        err << "sampledesk-board: cannot listen on " << where << "." << Qt::endl;
        return 1;
    }
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    out << "sampledesk-board: listening on http://" << host << ":" << bound << "/" << Qt::endl;
    return app.exec();
}
