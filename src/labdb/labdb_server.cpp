// sampledesk-labdb's commands on a lab database on a PostgreSQL server: the
// target is a postgresql:// URL or libpq's key/value form.

#include "labdb_server.h"

#include "LabGrowth.h"
#include "PasswordInput.h"
#include "ServerLab.h"

#include "db/ConnectionString.h"

#include <QTextStream>

namespace sd::labdb {

namespace {

// Prints a null as NULL and anything else through toString, matching the file tool's output.
QString cell(const QVariant &value)
{
    return value.isValid() ? value.toString() : QStringLiteral("NULL");
}

} // namespace

// Whether a target is a server is ServerLab::isServerTarget's decision alone.
bool namesServer(const QString &target)
{
    return ServerLab::isServerTarget(target);
}

// Takes the command line as main leaves it: the command, then the target, then its other words,
// with --timeout already removed. Whatever no command matches gets the server's usage and status
// 2.
int serverCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() == 2 && args[0] == QLatin1String("init")) {
        QString error;
        if (!ServerLab::create(args[1], &error)) {
            err << "sampledesk-labdb: " << error << Qt::endl;
            return 1;
        }
        // Shown through maskConnectionPasswords, so a password written in the URL or key=value
        // form is never printed.
        out << "created the lab database on " << maskConnectionPasswords(args[1]) << Qt::endl;
        return 0;
    }
    // Same checks as the file tool: the password is read only after the number parsed, and a wrong
    // number or an empty password ends with 2.
    if (args.size() == 3 && args[0] == QLatin1String("password")) {
        bool number = false;
        const qint32 empNum = args[2].toInt(&number);
        const QString password = number ? readPasswordInput() : QString();
        QString error;
        if (!number || password.isEmpty()) {
            err << "sampledesk-labdb: " << (number ? "no password given" : "no employee number")
                << Qt::endl;
            return 2;
        }
        if (!ServerLab::setPassword(args[1], empNum, password, &error)) {
            err << "sampledesk-labdb: " << error << Qt::endl;
            return 1;
        }
        out << "set the password of employee " << empNum << Qt::endl;
        return 0;
    }
    // Later reports name the target in this masked form; it stays empty when no target was given.
    const QString shown = args.size() >= 2 ? maskConnectionPasswords(args[1]) : QString();
    if (args.size() == 2 && args[0] == QLatin1String("upgrade")) {
        QString error;
        // Answers the schema version reached, or a negative number with error set.
        const int version = ServerLab::upgrade(args[1], &error);
        if (version < 0) {
            err << "sampledesk-labdb: " << error << Qt::endl;
            return 1;
        }
        out << shown << ": schema version " << version << Qt::endl;
        return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("grow")) {
        // A database made by an earlier version gets the indexes first.
        bool number = false;
        const int factor = args[2].toInt(&number);
        QString error;
        // The chain stops at its first failure. A non-number skips both calls, and a failed
        // upgrade skips the growth. error then holds the message of the step that failed.
        if (!number || ServerLab::upgrade(args[1], &error) < 0 || !growServerDatabase(args[1], factor, &error)) {
            err << "sampledesk-labdb: " << (number ? error : QStringLiteral("the factor is a whole number"))
                << Qt::endl;
            return 1;
        }
        out << "grew " << shown << " to " << factor << " times the demo's history" << Qt::endl;
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("check")) {
        QStringList notes;
        // Only problems decide sound or damaged and the status; the notes are printed after them
        // and change neither.
        const QStringList problems = ServerLab::check(args[1], &notes);
        out << shown << (problems.isEmpty() ? ": sound" : ": damaged") << Qt::endl;
        for (const QString &line : problems + notes)
            out << line << Qt::endl;
        return problems.isEmpty() ? 0 : 1;
    }
    if (args.size() != 3 || args[0] != QLatin1String("exec")) {
        err << "usage: sampledesk-labdb init postgresql://...\n"
               "       sampledesk-labdb upgrade postgresql://...\n"
               "       sampledesk-labdb grow postgresql://... FACTOR\n"
               "       sampledesk-labdb check postgresql://...\n"
               "       sampledesk-labdb exec postgresql://... STATEMENT\n"
               "       sampledesk-labdb password postgresql://... EMP_NUM   (typed without echo, or on standard input)"
            << Qt::endl;
        return 2;
    }
    ServerLab lab;
    ProviderMessages errors;
    // A failed open prints its messages to standard error and ends with 1, before any statement is
    // sent.
    if (!lab.open(args[1], 0, errors)) {
        for (const ProviderMessage &message : errors)
            err << "Error[" << message.number << "] " << message.description << Qt::endl;
        return 1;
    }
    // The whole result comes back at once, with its columns, every row and its messages. They are
    // printed like the file tool's: header, rows, then messages, all on standard output.
    const EngineResult result = lab.execute(args[2]);
    if (result.hasResult) {
        out << result.columns.join(u'\t') << '\n';
        for (const QVariantList &row : result.rows) {
            QStringList cells;
            for (const QVariant &value : row)
                cells.append(cell(value));
            out << cells.join(u'\t') << '\n';
        }
    }
    for (const ProviderMessage &message : result.messages)
        out << "Error[" << message.number << "] " << message.description << '\n';
    out.flush();
    return result.failed ? 1 : 0;
}

} // namespace sd::labdb
