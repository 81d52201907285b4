// sampledesk-labdb: creates an embedded lab database and sends statements to
// it from the command line, through the same connection the station uses.

#include "EmbeddedConnection.h"
#include "LabEngine.h"

#include "db/Database.h"
#include "db/Settings.h"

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
                         "       (--timeout: the statement's limit, 60 s unless given; 0: none)\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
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
    // A statement runs under the station's query limit unless told otherwise.
    int timeoutSeconds = sd::Database::CommandTimeoutSeconds;
    if (args.size() == 5 && args[0] == QLatin1String("exec") && args[1] == QLatin1String("--timeout")) {
        bool ok = false;
        timeoutSeconds = args[2].toInt(&ok);
        if (!ok || timeoutSeconds < 0)
            return usage();
        args.remove(1, 2);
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
