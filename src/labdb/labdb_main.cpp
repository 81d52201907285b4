// sampledesk-labdb: creates an embedded lab database and sends statements to
// it from the command line, through the same connection the station uses.

#include "EmbeddedConnection.h"
#include "LabEngine.h"
#include "LabGrowth.h"
#include "PasswordInput.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "labdb_server.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

QString cell(const QVariant &value)
{
    return value.isValid() ? value.toString() : QStringLiteral("NULL");
}

int usage()
{
    std::fprintf(stderr, "usage: sampledesk-labdb init FILE\n"
                         "       sampledesk-labdb exec [--timeout SECONDS] FILE STATEMENT\n"
                         "       sampledesk-labdb grow FILE|postgresql://... FACTOR\n"
                         "       sampledesk-labdb check FILE|postgresql://...\n"
                         "       sampledesk-labdb password FILE EMP_NUM   (typed without echo, or on standard input)\n"
                         "       (--timeout: the statement's limit, 60 s unless given; 0: none)\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // A statement runs under the station's query limit unless told otherwise.
    int timeoutSeconds = sd::Database::QueryTimeoutSeconds;
    if (args.size() == 5 && args[0] == QLatin1String("exec") && args[1] == QLatin1String("--timeout")) {
        bool ok = false;
        timeoutSeconds = args[2].toInt(&ok);
        if (!ok || timeoutSeconds < 0)
            return usage();
        args.remove(1, 2);
    }
    // A PostgreSQL connection in place of the file: the server's commands.
    if (args.size() >= 2 && sd::labdb::namesServer(args[1]))
        return sd::labdb::serverCommand(args);
    QTextStream out(stdout);
    QTextStream err(stderr);

    if (args.size() == 2 && args[0] == QLatin1String("init")) {
        QString error;
        if (!sd::labdb::LabEngine::create(args[1], &error)) {
            err << "sampledesk-labdb: " << error << Qt::endl;
            return 1;
        }
        out << "created " << args[1] << Qt::endl;
        return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("grow")) {
        bool number = false;
        const int factor = args[2].toInt(&number);
        QString error;
        if (!number || !sd::labdb::growDatabase(args[1], factor, &error)) {
            err << "sampledesk-labdb: " << (number ? error : QStringLiteral("the factor is a whole number"))
                << Qt::endl;
            return 1;
        }
        out << "grew " << args[1] << " to " << factor << " times the demo's history" << Qt::endl;
        return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("password")) {
        bool number = false;
        const qint32 empNum = args[2].toInt(&number);
        const QString password = number ? sd::labdb::readPasswordInput() : QString();
        if (!number || password.isEmpty()) {
            err << "sampledesk-labdb: " << (number ? "no password given" : "no employee number") << Qt::endl;
            return 2;
        }
        QString error;
        if (!sd::labdb::LabEngine::setPassword(args[1], empNum, password, &error)) {
            err << "sampledesk-labdb: " << error << Qt::endl;
            return 1;
        }
        out << "set the password of employee " << empNum << Qt::endl;
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("check")) {
        const QStringList problems = sd::labdb::LabEngine::checkWholeFile(args[1]);
        if (problems.isEmpty()) {
            out << args[1] << ": sound" << Qt::endl;
            return 0;
        }
        out << args[1] << ": damaged" << Qt::endl;
        for (const QString &problem : problems)
            out << problem << Qt::endl;
        return 1;
    }
    if (args.size() != 3 || args[0] != QLatin1String("exec"))
        return usage();

    sd::labdb::EmbeddedConnection connection;
    if (!connection.open(sd::embeddedConnectionString(args[1]), {-1, timeoutSeconds})) {
        for (const sd::ProviderMessage &message : connection.errors())
            err << "Error[" << message.number << "] " << message.description << Qt::endl;
        return 1;
    }
    std::unique_ptr<sd::Cursor> rows;
    const sd::ExecOutcome outcome = connection.execute(args[2], &rows);
    if (rows) {
        QStringList names;
        for (int c = 0; c < rows->columnCount(); ++c)
            names.append(rows->columnName(c));
        out << names.join(u'\t') << '\n';
        while (rows->fetch()) {
            QStringList cells;
            for (int c = 0; c < rows->columnCount(); ++c)
                cells.append(cell(rows->value(c)));
            out << cells.join(u'\t') << '\n';
        }
    }
    for (const sd::ProviderMessage &message : connection.errors())
        out << "Error[" << message.number << "] " << message.description << '\n';
    out.flush();
    return outcome == sd::ExecOutcome::Completed ? 0 : 1;
}
