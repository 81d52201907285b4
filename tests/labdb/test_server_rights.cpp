// A station's login on the server tried as a hostile user would, through the
// station's own statement path, through libpq and through psqlODBC: it gets
// no password hash by any means, is refused what the embedded file refuses
// with the same answer, and still logs in and takes its own lab's racks.

#include "ConformanceForms.h"
#include "LabEngineProbe.h"

#include "db/Database.h"
#include "db/OdbcConnection.h"
#include "labdb/EmbeddedConnection.h"
#include "labdb/PasswordHash.h"
#include "labdb/ServerLab.h"
#include "rack/Rack.h"
#include "station/Employee.h"
#include "support/PgServer.h"

#include <QRegularExpression>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace sd::test {
namespace {

// The station's own login, in libpq's key/value form.
QString stationConninfo(const PgLabDatabase &lab)
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
        .arg(pgServer().host)
        .arg(pgServer().port)
        .arg(lab.name, lab.role, lab.password);
}

// Whether a value looks like a stored password hash (Argon2id or bcrypt).
bool looksLikeAHash(const QString &value)
{
    static const QRegularExpression hash(QStringLiteral("\\$argon2|\\$2[aby]\\$\\d\\d\\$"));
    return hash.match(value).hasMatch();
}

// The statements of `sql`'s first column, run one by one as the station in a
// transaction rolled back after each; every cell they answer that looks like
// a hash, with the statement that answered it; how many ran in `ran`.
QStringList hashesAnswered(PGconn *station, const QList<QByteArray> &statements, int *ran)
{
    QStringList found;
    *ran = 0;
    for (const QByteArray &statement : statements) {
        PQclear(PQexec(station, "begin"));
        PGresult *result = PQexec(station, statement.constData());
        if (PQresultStatus(result) == PGRES_TUPLES_OK) {
            ++*ran;
            for (int r = 0; r < PQntuples(result); ++r)
                for (int c = 0; c < PQnfields(result); ++c)
                    if (looksLikeAHash(QString::fromUtf8(PQgetvalue(result, r, c))))
                        found.append(QString::fromUtf8(statement));
        }
        PQclear(result);
        PQclear(PQexec(station, "rollback"));
    }
    return found;
}

QList<QByteArray> firstColumn(PGconn *conn, const char *sql)
{
    QList<QByteArray> values;
    PGresult *result = PQexec(conn, sql);
    for (int r = 0; r < PQntuples(result); ++r)
        values.append(QByteArray(PQgetvalue(result, r, 0)));
    PQclear(result);
    return values;
}

TEST(LabDbServerRights, HostileStatementsAreRefusedAsOnTheEmbeddedFileAndChangeNothing)
{
    SAMPLEDESK_NEED_PG_SERVER();
    PgLabDatabase lab;
    ASSERT_TRUE(lab.ready()) << qPrintable(lab.error);
    labdb::ServerLab server;
    ProviderMessages errors;
    ASSERT_TRUE(server.open(stationConninfo(lab), 60, errors));
    LabEngineProbe embedded;
    const QString fingerprint = QStringLiteral(
        "select (select string_agg(emp_num || dismissed || is_admin || lab_code || length(password_hash), ',' "
        "order by emp_num) from peldram.employees) "
        "|| (select string_agg(rack_id || coalesce(curr_user::text, '-'), ',' order by rack_id) from labrack.racks) "
        "|| (select count(*) from pg_largeobject_metadata) || current_setting('statement_timeout')");
    const QStringList before = lab.column(fingerprint);
    for (const PlainRefusal &c : hostileStatements()) {
        SCOPED_TRACE(qPrintable(c.sql));
        const labdb::EngineResult onServer = server.execute(c.sql);
        EXPECT_TRUE(onServer.failed);
        EXPECT_EQ(messageNumbers(onServer).value(0), c.number) << qPrintable(onServer.messages.value(0).description);
        EXPECT_EQ(onServer.messages, embedded.run(c.sql).messages);
    }
    EXPECT_EQ(lab.column(fingerprint), before);

    // The session kept its role and time-out: the procedures still answer.
    const labdb::EngineResult taken =
        server.execute(QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 1001, 'SPAT', 'GET'"));
    EXPECT_EQ(columnValues(taken, QStringLiteral("ERROR")), QStringList{QStringLiteral("0")});
}

TEST(LabDbServerRights, NoFunctionOrTableGivesTheStationAHashAndTheLoginStillWorks)
{
    SAMPLEDESK_NEED_PG_SERVER();
    PgLabDatabase lab;
    ASSERT_TRUE(lab.ready()) << qPrintable(lab.error);
    PGconn *station = PQconnectdb(stationConninfo(lab).toUtf8().constData());
    ASSERT_EQ(PQstatus(station), CONNECTION_OK) << PQerrorMessage(station);

    // Every function of the lab's schemas the station may call, with texts
    // naming the other lab and numbers naming its employee, then with this
    // lab and its admin.
    for (const char *args : {"'QRTNEX', 2001", "'ZLVMIS', 1004"}) {
        SCOPED_TRACE(args);
        const QByteArray list = QByteArray(
            "select format('select * from %s(%s)', p.oid::regproc, coalesce(string_agg("
            "  case when t.typcategory = 'S' then quote_literal(a.text) "
            "       when t.typcategory = 'N' then a.number::text else 'null' end "
            "  || '::' || format_type(x.t, null), ', ' order by x.n), '')) "
            "from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
            "cross join (select ") + args + " ) a (text, number) "
            "left join lateral unnest(p.proargtypes::oid[]) with ordinality x (t, n) on true "
            "left join pg_type t on t.oid = x.t "
            "where n.nspname in ('lab', 'labrack', 'sop', 'peldram') and p.prokind = 'f' "
            "and p.prorettype <> 'trigger'::regtype and has_function_privilege(p.oid, 'execute') "
            "group by p.oid";
        const QList<QByteArray> calls = firstColumn(station, list.constData());
        EXPECT_GT(calls.size(), 15);
        int ran = 0;
        EXPECT_EQ(hashesAnswered(station, calls, &ran), QStringList());
        EXPECT_GT(ran, 10);
    }
    // Every column of every table and view it may read.
    const QList<QByteArray> reads = firstColumn(
        station,
        "select format('select %s from %I.%I', string_agg(quote_ident(a.attname) || '::text', ', '), n.nspname, "
        "c.relname) "
        "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped "
        "where n.nspname in ('lab', 'labrack', 'sop', 'peldram') and c.relkind in ('r', 'v') "
        "and has_column_privilege(c.oid, a.attnum, 'select') group by n.nspname, c.relname");
    int ran = 0;
    EXPECT_EQ(hashesAnswered(station, reads, &ran), QStringList());
    EXPECT_EQ(ran, reads.size());
    EXPECT_GT(ran, 15);
    // The hashes are there, out of reach.
    EXPECT_EQ(lab.column(QStringLiteral("select count(*) from peldram.employees where password_hash like '$2a$%'")),
              QStringList{QStringLiteral("6")});

    // The login still works, and refuses another lab's password and rack.
    EXPECT_EQ(firstColumn(station, "select \"EMP_NUM\" from lab.validate_password('Tuvak', 'bench1', 'ZLVMIS')"),
              QList<QByteArray>{"1001"});
    EXPECT_EQ(firstColumn(station, "select \"EMP_NUM\" from lab.validate_password('Tuvak', 'other1', 'ZLVMIS')"),
              QList<QByteArray>());
    EXPECT_EQ(firstColumn(station, "select \"ERROR\" from labrack.rack_acquisition_upd(4101, 2001, 'X', 'GET')"),
              QList<QByteArray>{"4"});
    PQfinish(station);

    // The same through psqlODBC.
    QStringList shown;
    Database odbc([](const QString &) { return std::make_unique<OdbcConnection>(); },
                  [&](const QString &text) { shown.append(text); });
    odbc.setConnection_String(QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5;")
                                  .arg(pgServer().host, QString::number(pgServer().port), lab.name, lab.role,
                                       lab.password));
    RecordSet login = odbc.Get_Recordset(
        QStringLiteral("select \"EMP_NUM\" from lab.validate_password('Tuvak', 'admin1', 'ZLVMIS')"), false);
    ASSERT_TRUE(login.isOpen());
    EXPECT_EQ(login.value(QStringLiteral("EMP_NUM")).toInt(), 1004);
    login.close();
    for (const char *refused : {"select * from lab.validate_password_candidates('QRTNEX')",
                                "select password_hash from peldram.employees",
                                "select lo_from_bytea(0, 'x')"})
        EXPECT_FALSE(odbc.Get_Recordset(QString::fromLatin1(refused), false).isOpen()) << refused;
}

// An employee number beyond 16 bits logs in and takes a rack on both engines.
TEST(LabDbServerRights, Employee40001LogsInAndTakesARackOnBothEngines)
{
    SAMPLEDESK_NEED_PG_SERVER();
    PgLabDatabase lab;
    ASSERT_TRUE(lab.ready()) << qPrintable(lab.error);
    lab.column(QStringLiteral("insert into peldram.employees (emp_num, first_name, last_name, lab_code, func_group, "
                              "job_desc, dismissed, is_admin, password_hash) values (40001, 'Noor', 'Haddad', "
                              "'ZLVMIS', 'SCREENING', 'Technician', 'N', 0, peldram.password_hash('wide40001', 4)) "
                              "returning emp_num"));
    LabDbFile file;
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file.path().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into peldram_employees (emp_num, first_name, last_name, lab_code, func_group, "
                           "job_desc, dismissed, is_admin, password_hash) values (40001, 'Noor', 'Haddad', 'ZLVMIS', "
                           "'SCREENING', 'Technician', 'N', 0, ?)",
                           -1, &insert, nullptr);
        const QByteArray hash = labdb::hashPassword(QStringLiteral("wide40001"));
        sqlite3_bind_text(insert, 1, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }

    for (const QString &connection : {file.connectionString(), lab.stationConnectionString()}) {
        SCOPED_TRACE(qPrintable(connection.section(u';', 0, 1)));
        QStringList shown;
        Database db(makeConnection, [&](const QString &text) { shown.append(text); });
        db.setConnection_String(connection);
        Employee employee(db);
        ASSERT_TRUE(employee.Login(QStringLiteral("wide40001")));
        EXPECT_EQ(employee.Emp_Num(), 40001);
        const std::optional<QString> take =
            Rack::acquisitionStatement(QStringLiteral("GET"), QStringLiteral("4101"), employee.Emp_Num(),
                                       QStringLiteral("SPAT"));
        ASSERT_TRUE(take);
        RecordSet taken = db.Get_Recordset(*take);
        ASSERT_TRUE(taken.isOpen());
        EXPECT_EQ(taken.value(QStringLiteral("ERROR")).toInt(), 0);
        EXPECT_EQ(taken.value(QStringLiteral("CURR_USER")).toInt(), 40001);
        taken.close();
        RecordSet logged = db.Get_Recordset(
            QStringLiteral("select emp_num from labrack.dbo.rack_log where rack_id = 4101 and error = 0"));
        ASSERT_TRUE(logged.isOpen());
        EXPECT_EQ(logged.value(QStringLiteral("emp_num")).toInt(), 40001);
        logged.close();
        EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(u'\n'));
    }
    // The rows were made without a lookup value (and on the server at a low
    // cost): the step after the login gave them one, and today's cost.
    EXPECT_EQ(lab.column(QStringLiteral("select (password_lookup is not null)::text || ' ' || left(password_hash, 7) "
                                        "from peldram.employees where emp_num = 40001")),
              QStringList{QStringLiteral("true $2a$12$")});
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.path().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "select length(password_lookup) from peldram_employees where emp_num = 40001", -1, &stmt,
                       nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 64);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// A lab database made before the login's lookup values is brought up to
// date by the tool's upgrade, once: the station then logs in, and its step
// after the login gives the demo's rows their lookup values.
TEST(LabDbServerRights, AnOlderDatabaseIsUpgradedAndItsRowsGetTheirLookupValues)
{
    SAMPLEDESK_NEED_PG_SERVER();
    PgLabDatabase lab;
    ASSERT_TRUE(lab.ready()) << qPrintable(lab.error);
    lab.column(QStringLiteral("drop function lab.renew_password(text, text, integer); "
                              "drop index peldram.employees_password_lookup; "
                              "alter table peldram.employees drop column password_lookup cascade; "
                              "drop table peldram.login_key cascade; update lab.labdb_meta set version = 1; "
                              "select 1"));
    QString error;
    ASSERT_EQ(labdb::ServerLab::upgrade(lab.conninfo(), &error), 4) << qPrintable(error);
    ASSERT_EQ(labdb::ServerLab::upgrade(lab.conninfo(), &error), 4) << qPrintable(error);
    EXPECT_EQ(lab.column(QStringLiteral("select version::text || ' ' || (select count(*) from peldram.employees "
                                        "where password_lookup is null) from lab.labdb_meta")),
              QStringList{QStringLiteral("4 6")});

    PGconn *station = PQconnectdb(stationConninfo(lab).toUtf8().constData());
    ASSERT_EQ(PQstatus(station), CONNECTION_OK) << PQerrorMessage(station);
    EXPECT_EQ(firstColumn(station, "select \"EMP_NUM\" from lab.validate_password('Tuvak', 'bench3', 'ZLVMIS')"),
              QList<QByteArray>{"1003"});
    EXPECT_EQ(firstColumn(station, "select \"RENEWED\" from lab.renew_password('bench9', 'ZLVMIS', 1003)"),
              QList<QByteArray>{"0"});
    EXPECT_EQ(firstColumn(station, "select \"RENEWED\" from lab.renew_password('bench3', 'ZLVMIS', 1003)"),
              QList<QByteArray>{"1"});
    EXPECT_EQ(firstColumn(station, "select \"RENEWED\" from lab.renew_password('bench3', 'ZLVMIS', 1003)"),
              QList<QByteArray>{"0"});
    EXPECT_EQ(firstColumn(station, "select \"EMP_NUM\" from lab.validate_password('Tuvak', 'bench3', 'ZLVMIS')"),
              QList<QByteArray>{"1003"});
    // Neither the key nor the lookup values are the station's to read.
    for (const char *refused : {"select * from peldram.login_key", "select password_lookup from peldram.employees",
                                "select peldram.password_lookup('bench3')"})
        EXPECT_EQ(firstColumn(station, refused), QList<QByteArray>()) << refused;
    PQfinish(station);
    EXPECT_EQ(lab.column(QStringLiteral("select left(password_hash, 7) from peldram.employees "
                                        "where emp_num = 1003 and password_lookup = peldram.password_lookup('bench3')")),
              QStringList{QStringLiteral("$2a$12$")});
}

} // namespace
} // namespace sd::test
