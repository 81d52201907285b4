// sampledesk-labdb: creates an embedded lab database and sends statements to
// it from the command line, through the same connection the station uses.

#include "EmbeddedConnection.h"
#include "LabEngine.h"
#include "LabGrowth.h"
#include "PasswordInput.h"

#include "db/CommandLine.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "labdb_server.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// An invalid QVariant prints as the word NULL and every other value through toString, so an empty
// text and a null stay apart in the output.
QString cell(const QVariant &value)
{
    return value.isValid() ? value.toString() : QStringLiteral("NULL");
}

// The tool's commands as its help and its manual page show them.
const QList<std::pair<QString, QString>> Commands = {
    {QStringLiteral("init TARGET"),
     QStringLiteral("creates a lab database with the demo data: an embedded file (made under a temporary name and "
                    "renamed into place), or the schemas, functions, demo data and the roles sampledesk_station and "
                    "sampledesk_board in an empty PostgreSQL database")},
    {QStringLiteral("exec [--timeout SECONDS] TARGET STATEMENT"),
     QStringLiteral("sends one statement as a station would and prints the result's columns and rows tab-separated, "
                    "then every message as Error[number] description; --timeout sets the statement's limit (60 s "
                    "unless given; 0: none)")},
    {QStringLiteral("grow TARGET FACTOR"),
     QStringLiteral("adds FACTOR times the demo's finished history before the demo's days (on a server, after "
                    "upgrading its schema)")},
    {QStringLiteral("check TARGET"),
     QStringLiteral("reads the whole file: \"FILE: sound\", or \"damaged\" and what is wrong, or \"missing\" "
                    "(exit 1); on a server, the schema's version, unusable indexes and amcheck's index checks")},
    {QStringLiteral("upgrade SERVER"),
     QStringLiteral("brings a PostgreSQL lab database made by an earlier version to the current schema, its "
                    "functions and rights (a file is upgraded by the first station that opens it)")},
    {QStringLiteral("password TARGET EMP_NUM"),
     QStringLiteral("sets an employee's password, typed without echo at a terminal or read from the first line "
                    "of standard input, and never printed")},
};

// Each entry of Commands gives one line. The first carries "usage: " and the rest are indented by
// seven blanks so the commands line up. The help and version line closes the list, while --manual,
// accepted by main, is not shown.
QString usageText()
{
    QString text;
    for (const auto &[command, meaning] : Commands)
        text += (text.isEmpty() ? QStringLiteral("usage: ") : QStringLiteral("       "))
                + QStringLiteral("sampledesk-labdb %1\n").arg(command);
    return text + QStringLiteral("       sampledesk-labdb --help | --version\n");
}

// Prints to standard error and returns sd::ExitUsage, so every `return usage();` in main ends with
// that status.
int usage()
{
    std::fputs(qPrintable(usageText()), stderr);
    return sd::ExitUsage;
}

// Each command is followed by its meaning, indented six blanks; the opening paragraph names the
// two forms a TARGET takes.
QString helpText()
{
    QString text = QStringLiteral("Creates lab databases and sends statements to them, as a station would.\n"
                                  "TARGET is an embedded lab database's FILE or a PostgreSQL server: a "
                                  "postgresql:// URL or libpq's key=value form.\n\n");
    for (const auto &[command, meaning] : Commands)
        text += QStringLiteral("  sampledesk-labdb %1\n      %2\n").arg(command, meaning);
    return text + QStringLiteral("  sampledesk-labdb --help | --version\n      this help; the version and the build's "
                                 "date\n");
}

// Built from the same Commands list as the help, so the synopsis and the Commands section keep the
// help's wording.
QString manual()
{
    sd::ManualPage page;
    page.program = QStringLiteral("sampledesk-labdb");
    page.summary = QStringLiteral("create lab databases and send statements to them");
    for (const auto &[command, meaning] : Commands)
        page.synopsis << QStringLiteral("sampledesk-labdb %1").arg(command);
    page.synopsis << QStringLiteral("sampledesk-labdb --help | --version");
    page.description = QStringLiteral(
        "Creates the laboratory's lab database, as an embedded file (SQLite, answering the station's SQL Server "
        "statements) or on a PostgreSQL server (15 or later), and sends statements to it through the same "
        "connection the station uses, with the station's rights.\n\n"
        "TARGET is a FILE, a postgresql:// URL (postgresql://admin@lab-db/labdb) or libpq's key=value form "
        "beginning with a connection key (host=lab-db dbname=labdb user=admin). A password in the target is "
        "never printed.");
    QStringList commands;
    for (const auto &[command, meaning] : Commands)
        commands << QStringLiteral("* %1 -- %2.").arg(command, meaning);
    page.sections = {
        {QStringLiteral("Commands"), commands.join(u'\n')},
        {QStringLiteral("PostgreSQL"),
         QStringLiteral("The four databases become the schemas lab, labrack, sop and peldram, the procedures "
                        "PL/pgSQL functions of the same names. Give each bench a login in the role "
                        "sampledesk_station and the board one in sampledesk_board.")},
        {QStringLiteral("Exit status"),
         QStringLiteral("* 0 -- done (help and version included)\n* 1 -- the command failed, or a wrong command "
                        "line")},
        {QStringLiteral("See also"), QStringLiteral("sampledesk(1), sampledesk-board(1)")},
    };
    return sd::manualPage(page);
}

} // namespace

// Help, version and manual are recognised only as the sole word. Every other command line passes
// the timeout option, then goes to the server commands when its second word names a server, and
// last to the file commands. Each command checks its own count of words.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::fputs(qPrintable(helpText()), stdout);
        return sd::ExitOk;
    }
    if (args.size() == 1 && args[0] == QLatin1String("--version")) {
        std::fputs(qPrintable(sd::versionLine(QStringLiteral("sampledesk-labdb")) + u'\n'), stdout);
        return sd::ExitOk;
    }
    if (args.size() == 1 && args[0] == QLatin1String("--manual")) {
        std::fputs(qPrintable(manual()), stdout);
        return sd::ExitOk;
    }
    // A statement runs under the station's query limit unless told otherwise.
    int timeoutSeconds = sd::Database::QueryTimeoutSeconds;
    // Read only in the exact form exec --timeout SECONDS TARGET STATEMENT. Removing the option's
    // two words leaves the shape the rest expects: "exec --timeout 30 lab.db SELECT" becomes exec,
    // lab.db, SELECT with timeoutSeconds 30.
    if (args.size() == 5 && args[0] == QLatin1String("exec") && args[1] == QLatin1String("--timeout")) {
        bool ok = false;
        timeoutSeconds = args[2].toInt(&ok);
        // A word that is no whole number, or a negative one, is a wrong command line; zero passes.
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
    // A factor that is no number is reported here; its range is left to growDatabase, whose error
    // is printed when it refuses.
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
    // The password is read only after the employee number parsed, so a wrong number never asks for
    // one. A wrong number or an empty password ends with status 2 before the database is touched.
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
        // A missing file is reported before checkWholeFile is called, so the check never runs on
        // an absent path. Every outcome goes to standard output, and only a sound file gives 0.
        if (!QFileInfo::exists(args[1])) {
            out << args[1] << ": missing" << Qt::endl;
            return 1;
        }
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
    // Whatever is left that is not exec TARGET STATEMENT is a wrong command line, including exec
    // with --timeout in another place.
    if (args.size() != 3 || args[0] != QLatin1String("exec"))
        return usage();

    sd::labdb::EmbeddedConnection connection;
    // The target becomes a connection string through sd::embeddedConnectionString, with the
    // timeout read above among the options. A failed open prints its messages to standard error
    // and ends with 1.
    if (!connection.open(sd::embeddedConnectionString(args[1]), {-1, timeoutSeconds})) {
        for (const sd::ProviderMessage &message : connection.errors())
            err << "Error[" << message.number << "] " << message.description << Qt::endl;
        return 1;
    }
    std::unique_ptr<sd::Cursor> rows;
    const sd::ExecOutcome outcome = connection.execute(args[2], &rows);
    // When execute leaves rows empty, only the messages are printed. Otherwise a line of column
    // names comes first, then one line per fetched row, with cells separated by tabs.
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
    // A statement's messages go to standard output after the rows, unlike those of a failed open,
    // so results and errors read in order.
    for (const sd::ProviderMessage &message : connection.errors())
        out << "Error[" << message.number << "] " << message.description << '\n';
    out.flush();
    // Only a Completed outcome gives 0, so rows printed before a failure still end with 1.
    return outcome == sd::ExecOutcome::Completed ? 0 : 1;
}
