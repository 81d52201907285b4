// sampledesk-bench-login: what a login costs with 4 and with 100 active
// employees in the lab, on the embedded file and on a PostgreSQL server
// (SAMPLEDESK_BENCH_PG, as scripts/bench sets it), side by side in one run:
// the right password, a wrong one, and a wrong one where the rows were
// made before the lookup values (the slow way the login falls back to).
// Run by hand: build/bin/sampledesk-bench-login [ROUNDS]; figures go to
// the README, never into tests.

#include "Rounds.h"
#include "ServerRows.h"

#include "labdb/LabEngine.h"
#include "labdb/ServerLab.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <libpq-fe.h>
#include <sqlite3.h>

using namespace sd;
using namespace bench;

namespace {

// Shared by every function of this file for the printed figures.
QTextStream out(stdout);

// The two labs: the demo's (4 active employees) and one of 100.
const QString SmallLab = QStringLiteral("ZLVMIS");
// The extra employees are inserted under this lab code; SmallLab's employees are those of the demo
// database.
const QString LargeLab = QStringLiteral("STAFFC");
constexpr int LargeStaff = 100;
// The added employees are numbered 50001 to 50100; employee i of them gets the password staff i.
constexpr int FirstLargeEmployee = 50001;

QString loginText(const QString &password, const QString &lab)
{
    // Both engines run this same exec text; arg(password, lab) fills %1 and %2 in one pass.
    return QStringLiteral("exec lab.dbo.validate_password @UserPassword = '%1', @labcode = '%2'").arg(password, lab);
}

// The right password of each lab is that of its last employee (the one a
// scan in number order would meet last).
QString rightPassword(const QString &lab)
{
    // For the large lab this gives staff100, the password of employee 50100.
    return lab == SmallLab ? QStringLiteral("admin1") : QStringLiteral("staff%1").arg(LargeStaff);
}

// run takes the statement text and tells whether it answered with at least one row; dropLookups
// clears every stored lookup value. Each row times the large lab in the first column and the small
// lab in the second.
template <typename Run>
bool printRows(int rounds, const QString &engine, Run run, const std::function<bool()> &dropLookups)
{
    bool ok = true;
    // Each closure copies password and lab but captures ok and run by reference, which works
    // because sideBySide calls them before printRows returns. A wrong password must answer with no
    // rows.
    const auto login = [&](const QString &password, const QString &lab, bool expectRow) {
        return [&ok, &run, password, lab, expectRow] {
            if (run(loginText(password, lab)) != expectRow)
                ok = false;
        };
    };
    printHeader({QStringLiteral("100 staff"), QStringLiteral("4 staff")});
    QList<Times> right = sideBySide(rounds, {login(rightPassword(LargeLab), LargeLab, true),
                                             login(rightPassword(SmallLab), SmallLab, true)});
    printRow(engine + QStringLiteral(" login, right password"), right);
    QList<Times> wrong = sideBySide(rounds, {login(QStringLiteral("no-such-1"), LargeLab, false),
                                             login(QStringLiteral("no-such-1"), SmallLab, false)});
    printRow(engine + QStringLiteral(" login, wrong password"), wrong);
    // The lookups are dropped only after the right- and wrong-password rows, so those rows are
    // measured with lookups present; every later login in this run takes the fallback.
    if (!dropLookups()) {
        out << engine << ": the lookup values could not be dropped" << Qt::endl;
        return false;
    }
    // The fallback is capped at two rounds: 5 rounds on the command line give 2 here, and 1 gives
    // 1.
    QList<Times> older = sideBySide(qMin(rounds, 2), {login(QStringLiteral("no-such-1"), LargeLab, false),
                                                      login(QStringLiteral("no-such-1"), SmallLab, false)});
    printRow(engine + QStringLiteral(" wrong, rows without lookup"), older);
    // ok covers all three rows; a failed drop has already returned false above.
    if (!ok)
        out << engine << ": a login did not answer as expected" << Qt::endl;
    return ok;
}

bool fileFigures(int rounds)
{
    QTemporaryDir dir;
    // The temporary folder and its file are removed when dir goes out of scope at any return.
    const QString path = dir.filePath(QStringLiteral("lab.db"));
    QString error;
    if (!labdb::LabEngine::create(path, &error)) {
        out << "file: " << error << Qt::endl;
        return false;
    }
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The recursive query counts i from 50001 to 50100 and inserts one employee per number in
    // LargeLab, not dismissed.
    const QByteArray staff = QStringLiteral(
                                 "with recursive n(i) as (select %1 union all select i + 1 from n where i < %2) "
                                 "insert into peldram_employees (emp_num, first_name, last_name, lab_code, dismissed) "
                                 "select i, 'Staff', 'Member ' || i, '%3', 'N' from n")
                                 .arg(FirstLargeEmployee)
                                 .arg(FirstLargeEmployee + LargeStaff - 1)
                                 .arg(LargeLab)
                                 .toUtf8();
    // The rows are added over a plain sqlite connection, which is closed before setPassword opens
    // the file for itself.
    const bool added = sqlite3_exec(db, staff.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    // Each password set as the tool sets it: the full-cost hash and the
    // lookup value.
    for (int i = 1; added && i <= LargeStaff; ++i)
        if (!labdb::LabEngine::setPassword(path, FirstLargeEmployee + i - 1, QStringLiteral("staff%1").arg(i), &error)) {
            // The password loop does not start when the insert failed, and the first password that
            // cannot be set ends the file figures.
            out << "file: " << error << Qt::endl;
            return false;
        }
    labdb::LabEngine engine;
    ProviderMessages errors;
    // A failed insert is reported here, since the password loop was skipped for it.
    if (!added || !engine.open(path, errors)) {
        out << "file: the bench's staff could not be added" << Qt::endl;
        return false;
    }
    return printRows(
        rounds, QStringLiteral("file"),
        [&](const QString &sql) {
            // Every login reuses the one engine opened above.
            const labdb::EngineResult result = engine.execute(sql);
            return !result.failed && !result.rows.isEmpty();
        },
        [&] {
            // The lookups are cleared through a separate sqlite connection while the engine keeps
            // its own open.
            sqlite3 *writer = nullptr;
            sqlite3_open(path.toUtf8().constData(), &writer);
            const bool dropped =
                sqlite3_exec(writer, "update peldram_employees set password_lookup = null", nullptr, nullptr, nullptr)
                == SQLITE_OK;
            sqlite3_close(writer);
            return dropped;
        });
}

bool serverFigures(int rounds)
{
    bench::BenchServer server;
    if (!server.ready()) {
        out << "server rows: skipped (" << server.error << ")" << Qt::endl;
        // Returns true only when SAMPLEDESK_BENCH_PG is unset, so a named server that cannot be
        // reached makes the run fail.
        return qEnvironmentVariableIsEmpty("SAMPLEDESK_BENCH_PG");
    }
    // Runs on the server's direct connection, accepts both command and row results, prints the
    // server's message on failure and always clears the result.
    const auto exec = [&](const QByteArray &sql) {
        PGresult *result = PQexec(server.direct(), sql.constData());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        if (!ok)
            out << "server: " << PQresultErrorMessage(result);
        PQclear(result);
        return ok;
    };
    // The demo's hashes are made at a low cost; the bench's at the full one.
    const QByteArray staff =
        QStringLiteral("update peldram.employees set password_hash = peldram.password_hash(p.password) "
                       "from (values (1001, 'bench1'), (1002, 'bench2'), (1003, 'bench3'), (1004, 'admin1')) "
                       "p (emp_num, password) where employees.emp_num = p.emp_num; "
                       "insert into peldram.employees (emp_num, first_name, last_name, lab_code, dismissed, "
                       "password_hash, password_lookup) "
                       "select %1 + i - 1, 'Staff', 'Member ' || i, '%2', 'N', peldram.password_hash('staff' || i), "
                       "peldram.password_lookup('staff' || i) from generate_series(1, %3) i")
            .arg(FirstLargeEmployee)
            .arg(LargeLab)
            .arg(LargeStaff)
            .toUtf8();
    // The update and the insert go as one text; on failure, exec has already printed the server's
    // message.
    if (!exec(staff))
        return false;
    labdb::ServerLab lab;
    ProviderMessages errors;
    // The connection string is SAMPLEDESK_BENCH_PG followed by " dbname=" and the direct
    // connection's database name, so ServerLab reaches the same database the rows were written to.
    if (!lab.open(QString::fromUtf8(PQdb(server.direct())).prepend(qEnvironmentVariable("SAMPLEDESK_BENCH_PG")
                                                                    + QStringLiteral(" dbname=")),
                  0, errors)) {
        out << "server: " << errors.value(0).description << Qt::endl;
        return false;
    }
    return printRows(
        rounds, QStringLiteral("server"),
        [&](const QString &sql) {
            const labdb::EngineResult result = lab.execute(sql);
            return !result.failed && !result.rows.isEmpty();
        },
        [&] { return exec("update peldram.employees set password_lookup = null"); });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The first argument gives the rounds, with 5 by default; a non-number reads as 0 and becomes
    // 1.
    const int rounds = qMax(1, app.arguments().value(1, QStringLiteral("5")).toInt());
    out << "login with 4 and 100 active employees, " << rounds << " rounds (2 for rows without lookup)" << Qt::endl;
    const bool file = fileFigures(rounds);
    out << Qt::endl;
    // The server figures run even when the file figures failed; the exit code is 0 only when both
    // succeed.
    const bool server = serverFigures(rounds);
    return file && server ? 0 : 1;
}
