// The lab database on the tests' PostgreSQL server: created by the tool's
// init, answering every statement the station sends exactly as the embedded
// lab database does, and granting a station's role only a station's rights.

#include "ConformanceForms.h"
#include "LabEngineProbe.h"
#include "RackContention.h"

#include "db/ConnectionPool.h"
#include "db/Database.h"
#include "labdb/EmbeddedConnection.h"
#include "labdb/PasswordHash.h"
#include "labdb/ServerConnection.h"
#include "labdb/ServerLab.h"
#include "labdb/Statement.h"
#include "support/PgServer.h"

#include <QCoreApplication>
#include <QProcess>

#include <libpq-fe.h>

#include <atomic>
#include <thread>

namespace sd::test {
namespace {

// One statement on a libpq connection; the error's SQLSTATE, empty when it ran.
QString sqlState(PGconn *conn, const char *sql)
{
    // PQexec runs the text as a single command, and its rows, if any, are never read; only the
    // status decides the answer.
    PGresult *result = PQexec(conn, sql);
    const ExecStatusType status = PQresultStatus(result);
    // A row-returning select ends in PGRES_TUPLES_OK and a command such as create or update ends
    // in PGRES_COMMAND_OK, so both count as run and give the empty string; any other status gives
    // the SQLSTATE the server attached to the error.
    const QString state = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK
                              ? QString()
                              : QString::fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    // The state is copied into a QString before the result is freed, since the error field points
    // into the result's own memory.
    PQclear(result);
    return state;
}

// A database of its own on the test server, created by `sampledesk-labdb
// init` and dropped at the end.
class ServerDatabase
{
public:
    ServerDatabase()
    {
        // The counter and the process id together keep names apart: the second database made by
        // process 4242 is labdb_4242_2, and a parallel test process with another id can't collide
        // with it. The counter is atomic so instances built on several threads still get distinct
        // numbers.
        static std::atomic<int> count = 0;
        name = QStringLiteral("labdb_%1_%2").arg(QCoreApplication::applicationPid()).arg(++count);
        // The admin connection goes to the server's postgres database rather than the new one,
        // because a database can't be dropped by a session connected to it; it stays open for the
        // object's whole life and is also used by the role test to create and drop its role.
        admin = PQconnectdb(pgServer().libpqConnectionString(QStringLiteral("postgres")).toUtf8().constData());
        // The name goes in unquoted; it holds only the prefix, digits and underscores, which
        // PostgreSQL takes as a plain lowercase identifier. The state returned here is ignored;
        // the tests check the tool's exit code instead.
        sqlState(admin, QStringLiteral("create database %1").arg(name).toUtf8().constData());
        QProcess tool;
        // The tool is started with the init command and this database's connection string;
        // SAMPLEDESK_LABDB_TOOL supplies the executable's path.
        tool.start(QStringLiteral(SAMPLEDESK_LABDB_TOOL), {QStringLiteral("init"), conninfo()});
        // Waits up to a minute, then keeps stdout and stderr together so a failing assertion on
        // initExit can print everything the tool said.
        tool.waitForFinished(60000);
        initOutput = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        initExit = tool.exitCode();
    }
    ~ServerDatabase()
    {
        // With (force) ends any session still attached, such as a libpq connection a test left
        // open after a failed assertion, which would otherwise block the drop; if exists keeps a
        // database whose create failed from adding another error.
        sqlState(admin, QStringLiteral("drop database if exists %1 with (force)").arg(name).toUtf8().constData());
        // The admin connection is closed only after the drop, since the drop runs on it.
        PQfinish(admin);
    }

    // Built anew on each call from the shared server settings and this database's name, so any
    // number of connections can be opened on it.
    QString conninfo() const { return pgServer().libpqConnectionString(name); }

    // Also used as the dbname of the hand-built connection string in the role test.
    QString name;
    PGconn *admin = nullptr;
    QString initOutput;
    // Holds -1 until the constructor stores the tool's exit code; every test requires 0.
    int initExit = -1;
};

TEST(LabDbServer, InitCreatesTheLabDatabaseOnceWithTheDemoPasswordsHashedOnTheServer)
{
    SAMPLEDESK_NEED_PG_SERVER();
    ServerDatabase db;
    // The test stops when init failed, printing the tool's combined output, since every later step
    // reads the data init was supposed to write.
    ASSERT_EQ(db.initExit, 0) << qPrintable(db.initOutput);

    PGconn *conn = PQconnectdb(db.conninfo().toUtf8().constData());
    // The stored hash of employee 1001 is read together with the server-side check against two
    // passwords, so both the hashing and the matching are exercised on the server itself.
    PGresult *hash = PQexec(conn, "select password_hash, peldram.password_matches(password_hash, 'bench1'), "
                                  "peldram.password_matches(password_hash, 'bench2') "
                                  "from peldram.employees where emp_num = 1001");
    ASSERT_EQ(PQntuples(hash), 1);
    // $2a$ is the bcrypt format's prefix; libpq returns booleans as the texts t and f, so 'bench1'
    // must match and 'bench2' must not.
    EXPECT_TRUE(QByteArray(PQgetvalue(hash, 0, 0)).startsWith("$2a$"));
    EXPECT_EQ(QByteArray(PQgetvalue(hash, 0, 1)), "t");
    EXPECT_EQ(QByteArray(PQgetvalue(hash, 0, 2)), "f");
    PQclear(hash);
    PQfinish(conn);

    // The tool sets a password on the server, at the full cost, the
    // password read from its input and bound as a parameter.
    QProcess set;
    // The password command names employee 1003 on its command line; the new password goes in on
    // standard input, and closing the write channel gives the tool its end of input.
    set.start(QStringLiteral(SAMPLEDESK_LABDB_TOOL), {QStringLiteral("password"), db.conninfo(), QStringLiteral("1003")});
    set.write("n3w-pa55\n");
    set.closeWriteChannel();
    set.waitForFinished(60000);
    const QByteArray said = set.readAllStandardOutput() + set.readAllStandardError();
    EXPECT_EQ(set.exitCode(), 0) << said.constData();
    // The new password must not be echoed in anything the tool prints.
    EXPECT_FALSE(said.contains("n3w-pa55"));
    conn = PQconnectdb(db.conninfo().toUtf8().constData());
    // left(password_hash, 7) keeps the algorithm tag and the cost, so "$2a$12$" shows cost 12; the
    // second column checks that the stored lookup value equals the one the server computes for the
    // new password.
    hash = PQexec(conn, "select left(password_hash, 7), password_lookup = peldram.password_lookup('n3w-pa55') "
                        "from peldram.employees where emp_num = 1003");
    ASSERT_EQ(PQntuples(hash), 1);
    EXPECT_EQ(QByteArray(PQgetvalue(hash, 0, 0)), "$2a$12$");
    EXPECT_EQ(QByteArray(PQgetvalue(hash, 0, 1)), "t");
    PQclear(hash);
    PQfinish(conn);
    // The front end must now log 1003 in with the new password through validate_password, which
    // answers with the employee's EMP_NUM.
    labdb::ServerLab server;
    ProviderMessages errors;
    ASSERT_TRUE(server.open(db.conninfo(), 60, errors));
    EXPECT_EQ(columnValues(server.execute(QStringLiteral("exec lab.dbo.validate_password @UserPassword = 'n3w-pa55', "
                                                          "@labcode = 'ZLVMIS'")),
                           QStringLiteral("EMP_NUM")),
              QStringList{QStringLiteral("1003")});
    // A password that matches no one gives no rows and no failure, so a wrong password and an
    // error stay distinguishable.
    const labdb::EngineResult old = server.execute(
        QStringLiteral("exec lab.dbo.validate_password @UserPassword = 'bench3', @labcode = 'ZLVMIS'"));
    EXPECT_FALSE(old.failed);
    EXPECT_TRUE(old.rows.isEmpty());
    QProcess unknown;
    unknown.start(QStringLiteral(SAMPLEDESK_LABDB_TOOL), {QStringLiteral("password"), db.conninfo(), QStringLiteral("9999")});
    unknown.write("x\n");
    unknown.closeWriteChannel();
    unknown.waitForFinished(60000);
    // An unknown employee number makes the tool exit with 1.
    EXPECT_EQ(unknown.exitCode(), 1);

    QProcess again;
    again.start(QStringLiteral(SAMPLEDESK_LABDB_TOOL), {QStringLiteral("init"), db.conninfo()});
    again.waitForFinished(60000);
    EXPECT_EQ(again.exitCode(), 1);
    // A second init on a database that already holds the lab data must exit with 1 and say so on
    // stderr.
    EXPECT_TRUE(again.readAllStandardError().contains("already holds a lab database"));
}

TEST(LabDbServer, EveryStatementAnswersAsOnTheEmbeddedDatabase)
{
    SAMPLEDESK_NEED_PG_SERVER();
    ServerDatabase db;
    ASSERT_EQ(db.initExit, 0) << qPrintable(db.initOutput);
    labdb::ServerLab server;
    ProviderMessages errors;
    // The second argument is the query time-out in seconds; the time-out test opens with 1 and
    // expects a statement to stop.
    ASSERT_TRUE(server.open(db.conninfo(), 60, errors));
    // Every form the station sends, on one embedded database and one server
    // database, so each meets the effects of the ones before it on both; the
    // probe's values compared (an expression's column is named differently
    // by each engine, and by no station).
    LabEngineProbe embedded;
    // Forms run in their listed order, each first on the server and then on the embedded database,
    // so the two receive the same sequence of changes; reordering the list changes what every
    // later form sees on both.
    for (const ConformanceForm &form : conformanceForms()) {
        SCOPED_TRACE(qPrintable(form.sql));
        // answer() reduces each engine's result to a form the two can share, and the two must be
        // equal.
        EXPECT_EQ(answer(server.execute(form.sql)), answer(embedded.run(form.sql)));
        // A form with a probe has its effect checked afterwards by a read; only the probe's first
        // column is compared, value by value, because the column names differ between engines.
        if (!form.probe.isEmpty()) {
            const labdb::EngineResult probed = server.execute(form.probe);
            EXPECT_FALSE(probed.failed) << qPrintable(probed.messages.value(0).description);
            QStringList values;
            // row.value(0) yields a null QVariant for a row without columns, and cell() turns each
            // value into its text.
            for (const QVariantList &row : probed.rows)
                values.append(cell(row.value(0)));
            EXPECT_EQ(values, embedded.column(form.probe));
        }
    }
    // Refusals and errors: the front end's, the procedures' own, and the
    // server's constraint as SQL Server's number.
    const QStringList cases = {
        QStringLiteral("exec labrack.dbo.no_such_procedure 1"),
        QStringLiteral("exec lab.dbo.validate_password @UserPassword = 'bench2', @labcode = 'ZLVMIS'"),
        QStringLiteral("exec lab.dbo.validate_password @UserPassword = 'bench2', @labcode = 'zlvmis'"),
        QStringLiteral("exec lab.dbo.validate_password @UserPassword = 'bench9', @labcode = 'ZLVMIS'"),
        QStringLiteral("exec lab.dbo.validate_password @UserPassword = 'other1', @labcode = 'ZLVMIS'"),
        QStringLiteral("exec lab.dbo.validate_password @UserPassword = 'gone1', @labcode = 'ZLVMIS'"),
        QStringLiteral("exec lab.dbo.validate_password @UserPassword = null, @labcode = 'ZLVMIS'"),
        QStringLiteral("exec lab.dbo.validate_password @labcode = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.outstanding_racks 'ZLVMIS', null, null, null, null, 0, null, 9"),
        QStringLiteral("exec labrack.dbo.outstanding_racks @lab_code = 'ZLVMIS', @shelf = 1"),
        QStringLiteral("exec labrack.dbo.outstanding_racks @test_group = 'SCREEN'"),
        QStringLiteral("exec labrack.dbo.outstanding_racks @lab_code = 'zlvmis', @priority = 'rush', @spat = 'x'"),
        QStringLiteral("exec lab.dbo.tgrp_query @testgroup = 'KF', @labid = 845, @labcode = 'ZLVMIS'"),
        QStringLiteral("exec lab.dbo.tgrp_query @testgroup = 'SCREEN', @labid = 845, @labcode = 'ZLVMIS', "
                       "@histories = 'Y'"),
        QStringLiteral("exec lab.dbo.tgrp_Screen_upd @labid = 802, @white_metal = 'BAD'"),
        QStringLiteral("exec lab.dbo.tgrp_Screen_upd @labid = 999"),
        QStringLiteral("exec lab.dbo.tgrp_Screen_upd @labid = 803, @completed = 'X'"),
        QStringLiteral("exec lab.dbo.tgrp_Screen_upd @labid = 803, @debris = 'HEAVY', @completed = 'Y', "
                       "@status_visual = 0"),
        QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4105, 1001, 'SPAT', 'GET'"),
        QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4105, 1001, 'SPAT', 'PUT'"),
        QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4999, 1001, 'SPAT', 'GET'"),
        QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 1005, 'SPAT', 'GET'"),
        QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 1001, 'SPAT', 'TAKE'"),
        // Another lab's employee, an unknown one; a give-back by someone
        // else refused, by the lab's admin done.
        QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 2001, 'SPAT', 'GET'"),
        QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 9999, 'SPAT', 'GET'"),
        QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 1001, 'SPAT', 'GET'"),
        QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 2001, 'SPAT', 'PUT'"),
        QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 1003, 'SPAT', 'PUT'"),
        QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 1004, 'KF', 'PUT'"),
        QStringLiteral("exec labrack.dbo.outstanding_rackTests @rack_desc = 'scr-105 ', @test_group = 'screen'"),
        QStringLiteral("exec labrack.dbo.Get_RackSample @lab_number = '823', @lab_code = 'ZLVMIS'"),
        QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '601', @instrumentid = 'pc002', @labcode = 'ZLVMIS', "
                       "@sampleVolume = ' 10 ', @pc2m = '15230', @pc5m = ' 4120', @pc15m = '', @empnum = 1003"),
        QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '602', @instrumentid = 'PC002', @labcode = 'ZLVMIS', "
                       "@sampleVolume = '1.2.3', @factorVolume = 2.5, @pc2m = '7', @test = 'Y'"),
        QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '603', @instrumentid = 'PC002', @labcode = 'ZLVMIS', "
                       "@sampleVolume = '1.2.3', @factorVolume = 2.5, @pc2m = '7'"),
        QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '604', @instrumentid = 'KF01', @labcode = 'ZLVMIS', "
                       "@sampleVolume = '10'"),
        QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '604', @instrumentid = 'PC002', @labcode = 'ZLVMIS', "
                       "@sampleVolume = '10', @pc5m = '12x'"),
        QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '604', @instrumentid = 'PC002', @labcode = 'ZLVMIS', "
                       "@sampleVolume = '0'"),
        QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '604', @instrumentid = 'PC002', @labcode = 'ZLVMIS', "
                       "@sampleVolume = ''"),
        QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '606', @instrumentid = 'PC002', @labcode = 'ZLVMIS', "
                       "@sampleVolume = '10'"),
        QStringLiteral("exec lab.dbo.labtrack_testaction @labId = 804, @empnum = 1001, @testgrp = 'SCREEN', "
                       "@testAction = 'cancel'"),
        QStringLiteral("exec lab.dbo.labtrack_testaction @labnumber = '805', @empnum = 1001, @labcode = 'ZLVMIS', "
                       "@testgrp = 'SCREEN', @testAction = 'RERUN'"),
        QStringLiteral("exec lab.dbo.tgrp_query @testgroup = 'SCREEN', @labid = 805, @labcode = 'ZLVMIS', "
                       "@histories = 'Y'"),
        QStringLiteral("exec lab.dbo.labtrack_testaction @labId = 821, @empnum = 1001, @testgrp = 'SCREEN', "
                       "@testAction = 'CANCEL'"),
        QStringLiteral("exec lab.dbo.labtrack_testaction @labId = 806, @empnum = 1001, @testgrp = 'SCREEN', "
                       "@testAction = 'SKIP'"),
        QStringLiteral("exec lab.dbo.labtrack_testaction @labnumber = '999', @empnum = 1001, @labcode = 'ZLVMIS', "
                       "@testgrp = 'SCREEN', @testAction = 'CANCEL'"),
        QStringLiteral("exec lab.dbo.labtrack_testaction @empnum = 1001, @testgrp = 'SCREEN', @testAction = 'CANCEL'"),
        QStringLiteral("exec lab.dbo.labtrack_testaction @labId = 807, @empnum = 2001, @testgrp = 'SCREEN', "
                       "@testAction = 'CANCEL'"),
        QStringLiteral("exec lab.dbo.labtrack_testaction @labId = 807, @empnum = 1005, @testgrp = 'SCREEN', "
                       "@testAction = 'CANCEL'"),
        QStringLiteral("exec Lab.dbo.import_PC002 @labnumber = '604', @instrumentid = 'PC002', @labcode = 'ZLVMIS', "
                       "@sampleVolume = '10', @pc2m = '7', @empnum = 2001"),
        QStringLiteral("exec lab.dbo.labtrack_inserttest @labnumber = '591', @labcode = 'ZLVMIS', @testgrp = 'kf', "
                       "@return_status = 'Y'"),
        QStringLiteral("exec lab.dbo.labtrack_inserttest @labnumber = '591', @labcode = 'ZLVMIS', @testgrp = 'KF'"),
        QStringLiteral("exec lab.dbo.labtrack_inserttest @labnumber = '821', @labcode = 'ZLVMIS', "
                       "@testgrp = 'SCREEN', @class = 'redo'"),
        QStringLiteral("exec lab.dbo.labtrack_inserttest @labnumber = '821', @labcode = 'ZLVMIS', @testgrp = 'XX'"),
        QStringLiteral("exec lab.dbo.labtrack_inserttest @labnumber = '821', @labcode = 'QRTNEX', "
                       "@testgrp = 'SCREEN'"),
        QStringLiteral("exec labrack.dbo.outstanding_racks @lab_code = 'ZLVMIS', @test_group = 'SCREEN'"),
        QStringLiteral("exec labrack.dbo.Get_RackSample @lab_id = 507, @lab_code = 'ZLVMIS', @weight_required = 1, "
                       "@showWeighed = 0"),
        QStringLiteral("exec labrack.dbo.Get_RackSample @lab_code = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.get_BatchRacks_Available 'KF01', 'KF'"),
        QStringLiteral("exec labrack.dbo.get_BatchRacks_Available 'KF01', 'TBN'"),
        QStringLiteral("exec labrack.dbo.get_batch_samples @batch_id = 7"),
        QStringLiteral("exec labrack.dbo.set_batch_samples @sample_id = ',,00000504,00000505,,', "
                       "@sample_type = ',BLANK,SAMPLE,SAMPLE,,', @weight = ',,1.5,2,,', @emp_num = ',,1003,1003,,', "
                       "@instrument_id = 'kf01', @test_group = 'KF', @lab_code = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.get_batch_samples @lab_code = 'ZLVMIS', @instrument_id = 'KF01', "
                       "@test_group = 'KF'"),
        QStringLiteral("exec labrack.dbo.set_batch_samples @sample_id = ',,', @instrument_id = 'KF01', "
                       "@test_group = 'KF', @lab_code = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.set_batch_samples @sample_id = ',', @instrument_id = 'KF01', "
                       "@test_group = 'KF', @lab_code = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.set_batch_samples @sample_id = ',00000506,,', @instrument_id = 'KF01', "
                       "@test_group = 'TBN', @lab_code = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.set_batch_samples @batch_id = 77, @sample_id = ',,', "
                       "@instrument_id = 'KF01', @test_group = 'KF', @lab_code = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.set_batch_samples @batch_id = 6, @sample_id = ',,', "
                       "@instrument_id = 'KF01', @test_group = 'KF', @lab_code = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.set_batch_samples @batch_id = 7, @sample_id = ',,', "
                       "@instrument_id = 'TANA1', @test_group = 'TAN AUTO', @lab_code = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.set_batch_samples @batch_id = 7, @sample_id = ',00000812,,', "
                       "@instrument_id = 'KF01', @test_group = 'KF', @lab_code = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.set_batch_samples @batch_id = 7, @sample_id = ',00000501,00000501,,', "
                       "@instrument_id = 'KF01', @test_group = 'KF', @lab_code = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.set_batch_samples @batch_id = 7, @sample_id = ',00000506,,', "
                       "@weight = ',1.2x,,', @instrument_id = 'KF01', @test_group = 'KF', @lab_code = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.set_batch_samples @batch_id = 7, @batch_name = 'Renamed', "
                       "@sample_id = ',00000506,,', @weight = ',1.25,,', @instrument_id = 'KF01', @test_group = 'KF', "
                       "@lab_code = 'ZLVMIS'"),
        QStringLiteral("exec labrack.dbo.get_batch_samples @batch_id = 7"),
        QStringLiteral("exec labrack.dbo.set_Batch_Sample_del @batch_id = 7, @position = 3"),
        QStringLiteral("exec labrack.dbo.set_Batch_Sample_del @batch_id = 7, @position = 9"),
        QStringLiteral("exec labrack.dbo.set_Batch_Sample_del @batch_id = 6, @position = 1"),
        QStringLiteral("exec labrack.dbo.set_Batch_Sample_del @batch_id = 99, @position = 1"),
        QStringLiteral("exec labrack.dbo.set_Batch_Sample_del @batch_id = null, @position = null"),
        QStringLiteral("exec labrack.dbo.Set_Batch_Closed @batch_id = 99, @file_name = 'x.txt'"),
        QStringLiteral("exec labrack.dbo.Set_Batch_Closed @batch_id = 6, @file_name = 'x.txt'"),
        QStringLiteral("exec labrack.dbo.Set_Batch_Closed @batch_id = 7, @file_name = ' '"),
        QStringLiteral("exec labrack.dbo.Set_Batch_Closed @batch_id = 7, @file_name = ' KF01-0007.txt '"),
        QStringLiteral("exec labrack.dbo.set_Batch_Sample_del @batch_id = 7, @position = 1"),
        QStringLiteral("exec labrack.dbo.get_batch_samples @batch_id = 99"),
        QStringLiteral("exec labrack.dbo.get_batch_samples @lab_code = 'ZLVMIS', @instrument_id = 'KF01', "
                       "@test_group = 'KF'"),
        QStringLiteral("exec labrack.dbo.get_batch_samples @lab_code = 'ZLVMIS', @instrument_id = 'TANA1', "
                       "@test_group = 'TAN AUTO'"),
    };
    // These run after the forms, on the same two databases and in the listed order, so each sees
    // the earlier ones' effects: the 4101 taken by 1001 is the rack the following PUTs try to give
    // back, and batch 7 is filled, renamed, has positions deleted and is closed before it is read
    // again.
    for (const QString &sql : cases) {
        SCOPED_TRACE(qPrintable(sql));
        // Refusals and errors go through the same answer() comparison as rows, so both engines
        // must refuse the same texts.
        EXPECT_EQ(answer(server.execute(sql)), answer(embedded.run(sql)));
    }
}

TEST(LabDbServer, APlainTextIsRefusedAsOnTheEmbeddedDatabaseAndChangesNothing)
{
    SAMPLEDESK_NEED_PG_SERVER();
    ServerDatabase db;
    ASSERT_EQ(db.initExit, 0) << qPrintable(db.initOutput);
    labdb::ServerLab server;
    ProviderMessages errors;
    ASSERT_TRUE(server.open(db.conninfo(), 60, errors));
    LabEngineProbe embedded;
    // One number sums three counts at different scales: 5 active employees, 2 rush samples and 7
    // documents give 5 * 1000000 + 2 * 1000 + 7 = 5002007, so a change to any of the three, each
    // lower count staying under 1000, changes the number.
    const QString fingerprint = QStringLiteral(
        "select (select count(*) from peldram.dbo.view_employees where dismissed = 'N') * 1000000 "
        "+ (select count(*) from lab.dbo.samples where priority = 'RUSH') * 1000 "
        "+ (select count(*) from sop.dbo.documents)");
    // ?column? is the name PostgreSQL gives an unnamed expression, and the server's result keeps
    // it.
    const QStringList before = columnValues(server.execute(fingerprint), QStringLiteral("?column?"));
    // Every plain refusal must fail, with its expected number first among the messages; the first
    // message's text is printed on a mismatch.
    for (const PlainRefusal &c : plainRefusals()) {
        SCOPED_TRACE(qPrintable(c.sql));
        const labdb::EngineResult result = server.execute(c.sql);
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(messageNumbers(result).value(0), c.number) << qPrintable(result.messages.value(0).description);
        // Where the front end refuses, the words are the embedded engine's.
        if (c.number == 229 || c.number == 230 || c.number == 105) {
            EXPECT_EQ(result.messages, embedded.run(c.sql).messages);
        }
    }
    // The fingerprint must be unchanged after every refusal has run, showing none of them wrote
    // anything it counts.
    EXPECT_EQ(columnValues(server.execute(fingerprint), QStringLiteral("?column?")), before);
    // One value before guards against an empty fingerprint, which would make the comparison above
    // pass trivially.
    EXPECT_EQ(before.size(), 1);

    // A literal never reaches the server's SQL: a text that would end the
    // statement and start another stays a value.
    const labdb::EngineResult quoted = server.execute(
        QStringLiteral("select count(*) as N from lab.dbo.samples where lab_code = 'x''; delete from lab.samples; --'"));
    EXPECT_EQ(columnValues(quoted, QStringLiteral("N")), QStringList{QStringLiteral("0")});
    // T-SQL's functions and names, as the station writes them.
    const QString tsql = QStringLiteral(
        "select max(rack_id) as [Last], charindex('scr', rack_desc) as At, N'x' as Unicode "
        "from labrack..racks with (nolock) where rack_id = -4101 + 8202 group by rack_desc");
    EXPECT_EQ(answer(server.execute(tsql)), answer(embedded.run(tsql)));
}

TEST(LabDbServer, AStationRoleRunsProceduresReadsAndUpdatesAndNothingMore)
{
    SAMPLEDESK_NEED_PG_SERVER();
    ServerDatabase db;
    ASSERT_EQ(db.initExit, 0) << qPrintable(db.initOutput);
    // The role name carries the process id so concurrent test processes on one server create
    // different roles; roles are server-wide, not per database.
    const QString role = QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid());
    // The new login role is a member of sampledesk_station and so holds only the rights granted to
    // that role.
    sqlState(db.admin, QStringLiteral("create role %1 login in role sampledesk_station").arg(role).toUtf8().constData());
    // The connection string names no password and connects as the new role to this test's
    // database.
    const QString conninfo =
        QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(pgServer().host).arg(pgServer().port).arg(db.name, role);
    PGconn *station = PQconnectdb(conninfo.toUtf8().constData());
    // Nothing below means anything unless the station actually logged in, so the connection error
    // is printed and the test stops.
    ASSERT_EQ(PQstatus(station), CONNECTION_OK) << PQerrorMessage(station);

    // Each statement runs directly over libpq, bypassing the front end, with the SQLSTATE it must
    // produce; the allowed ones cover a count, a column-limited employee read, the employees view,
    // an update and a procedure call, and every refusal expects one shared state.
    const struct
    {
        const char *sql;
        // Compared with sqlState's empty answer for a statement that ran.
        const char *state; // "" where it runs
    } cases[] = {
        {"select count(*) from lab.samples", ""},
        {"select emp_num, first_name, dismissed from peldram.employees", ""},
        {"select * from peldram.view_employees", ""},
        {"update lab.samples set priority = 'RUSH' where lab_id = 812", ""},
        {"select * from labrack.rack_acquisition_upd(4101, 1001, 'SPAT', 'GET')", ""},
        {"select password_hash from peldram.employees", "42501"},
        {"select * from peldram.employees", "42501"},
        {"update peldram.employees set password_hash = null", "42501"},
        {"insert into sop.documents (doc_no, test_group, doc_id, title) values (9, 'X;', 'X', 'X')", "42501"},
        {"insert into labrack.rack_log (rack_id, error, logged_at) values (1, 0, 'x')", "42501"},
        {"delete from lab.samples where lab_id = 812", "42501"},
        {"delete from labrack.rack_positions", "42501"},
        {"truncate labrack.rack_log", "42501"},
        {"create table lab.extra (a integer)", "42501"},
        {"create table public.extra (a integer)", "42501"},
        {"create temporary table extra (a integer)", "42501"},
        {"drop function labrack.outstanding_racks", "42501"},
        {"alter table lab.samples add column extra integer", "42501"},
        {"update lab.labdb_meta set version = 2", "42501"},
    };
    // Each statement runs in autocommit, so the allowed update and the 4101 take by 1001 stay in
    // effect for what follows.
    for (const auto &c : cases)
        EXPECT_EQ(sqlState(station, c.sql), QString::fromUtf8(c.state)) << c.sql;
    PQfinish(station);

    // The station's own statements, through the front end, on its role.
    labdb::ServerLab lab;
    ProviderMessages errors;
    ASSERT_TRUE(lab.open(conninfo, 60, errors));
    // The give-back by 1001 through the front end must succeed with ERROR 0, which depends on the
    // take by 1001 in the table above having committed.
    const labdb::EngineResult put =
        lab.execute(QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 1001, 'SPAT', 'PUT'"));
    EXPECT_EQ(columnValues(put, QStringLiteral("ERROR")), QStringList{QStringLiteral("0")});

    // drop owned acts only in the database the session is connected to, so it runs once on the
    // admin connection and once on a connection to the test's database; drop role succeeds only
    // once the role owns nothing and holds no privileges in any database.
    sqlState(db.admin, QStringLiteral("drop owned by %1 cascade").arg(role).toUtf8().constData());
    // This connection uses the database's own connection string, not the station role.
    PGconn *owner = PQconnectdb(db.conninfo().toUtf8().constData());
    sqlState(owner, QStringLiteral("drop owned by %1 cascade").arg(role).toUtf8().constData());
    PQfinish(owner);
    sqlState(db.admin, QStringLiteral("drop role %1").arg(role).toUtf8().constData());
}

TEST(LabDbServer, ARackHeldInAnOpenTakeIsRefusedToTheNextStationNamingTheHolder)
{
    SAMPLEDESK_NEED_PG_SERVER();
    ServerDatabase db;
    ASSERT_EQ(db.initExit, 0) << qPrintable(db.initOutput);
    // The first station's take, still uncommitted, holds the rack's row.
    PGconn *first = PQconnectdb(db.conninfo().toUtf8().constData());
    // begin keeps the take inside an open transaction, so its hold on the rack's row lasts until
    // commit.
    ASSERT_EQ(sqlState(first, "begin"), QString());
    ASSERT_EQ(sqlState(first, "select * from labrack.rack_acquisition_upd(4101, 1001, 'SPAT', 'GET')"), QString());

    labdb::ServerLab second;
    ProviderMessages errors;
    ASSERT_TRUE(second.open(db.conninfo(), 60, errors));
    labdb::EngineResult refused;
    // refused is written by the thread and read only after join, which orders the two; answered is
    // atomic because the main thread reads it while the thread may still be running.
    std::atomic<bool> answered = false;
    std::thread other([&] {
        refused = second.execute(QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 1003, 'KF', 'GET'"));
        answered = true;
    });
    // A timing check: if the second station's take had not waited on the row, it would most likely
    // have answered within 300 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(answered); // it waits for the rack's row
    // The commit releases the row; the waiting take then sees the rack held by 1001 and is
    // refused.
    EXPECT_EQ(sqlState(first, "commit"), QString());
    other.join();
    PQfinish(first);

    // ERROR 1 with CURR_USER 1001 is the refusal, and the message must start by naming the rack,
    // its holder and the station where it was taken.
    EXPECT_EQ(columnValues(refused, QStringLiteral("ERROR")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(columnValues(refused, QStringLiteral("CURR_USER")), QStringList{QStringLiteral("1001")});
    EXPECT_TRUE(columnValues(refused, QStringLiteral("MESSAGE")).value(0).startsWith(
        QStringLiteral("Rack SCR-101 is in use by Mara Ostrova at SPAT since ")));
}

// Two and four station processes, each with its own login in the station
// role, take and give back one rack on the server: never two at once, and
// every refusal names the holder.
TEST(LabDbServer, StationProcessesNeverHoldTheRackTogether)
{
    SAMPLEDESK_NEED_PG_SERVER();
    // The same check runs with 2 and then 4 concurrent processes, each round on a fresh database
    // from PgLabDatabase.
    for (const int stations : {2, 4}) {
        SCOPED_TRACE(stations);
        PgLabDatabase lab;
        ASSERT_TRUE(lab.ready()) << qPrintable(lab.error);
        // The stations log in with the database's station role and its password, not with the
        // owner's connection string.
        const QString station = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                                    .arg(pgServer().host)
                                    .arg(pgServer().port)
                                    .arg(lab.name, lab.role, lab.password);
        // Each employee number maps to the number of takes its station reports.
        const QMap<QString, int> reported = runStationProcesses(station, stations, 100);
        // The successful log rows for 4101, as 'emp action' texts in log order, are replayed into
        // per-employee grants; each station's own count must equal the log's, so a take reported
        // but not logged fails.
        const QMap<QString, int> grants = replayRackLog(
            lab.column(QStringLiteral("select emp_num || ' ' || action from labrack.rack_log "
                                      "where rack_id = 4101 and error = 0 order by log_id")));
        int taken = 0;
        for (const QString &emp : reported.keys()) {
            EXPECT_EQ(grants.value(emp), reported.value(emp)) << qPrintable(emp);
            taken += reported.value(emp);
        }
        // A positive total keeps the round from passing when no station ever got the rack.
        EXPECT_GT(taken, 0);
        // After every station has given back, curr_user must be null, which coalesce shows as
        // 'free'.
        EXPECT_EQ(lab.column(QStringLiteral("select coalesce(curr_user::text, 'free') from labrack.racks "
                                            "where rack_id = 4101")),
                  QStringList{QStringLiteral("free")});
    }
}

TEST(LabDbServer, AStatementStopsAtTheQueryTimeOutWithTheTimeOutError)
{
    SAMPLEDESK_NEED_PG_SERVER();
    ServerDatabase db;
    ASSERT_EQ(db.initExit, 0) << qPrintable(db.initOutput);
    // The holder's select for update in an open transaction locks the 4101 row without changing
    // it.
    PGconn *holder = PQconnectdb(db.conninfo().toUtf8().constData());
    ASSERT_EQ(sqlState(holder, "begin"), QString());
    ASSERT_EQ(sqlState(holder, "select 1 from labrack.racks where rack_id = 4101 for update"), QString());

    labdb::ServerLab lab;
    ProviderMessages errors;
    // A query time-out of 1 second, so the take blocked on that lock is stopped after about a
    // second.
    ASSERT_TRUE(lab.open(db.conninfo(), 1, errors));
    const labdb::EngineResult result =
        lab.execute(QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 1001, 'SPAT', 'GET'"));
    EXPECT_TRUE(result.failed);
    ASSERT_EQ(result.messages.size(), 1);
    // The stop is reported as exactly one message, with number -2 and state HYT00.
    EXPECT_EQ(result.messages[0].number, -2);
    EXPECT_EQ(result.messages[0].sqlState, QStringLiteral("HYT00"));
    // Rolling back releases the lock; the holder changed nothing, so the rack's row is as init
    // left it.
    sqlState(holder, "rollback");
    PQfinish(holder);

    // Stopped, it changed nothing: the rack is still free for the next take.
    const labdb::EngineResult next =
        lab.execute(QStringLiteral("exec labrack.dbo.rack_acquisition_upd 4101, 1003, 'KF', 'GET'"));
    // The same lab object serves the next statement after the time-out, and 1003's take must get
    // ERROR 0, showing the stopped take left no hold.
    EXPECT_EQ(columnValues(next, QStringLiteral("ERROR")), QStringList{QStringLiteral("0")});
}

TEST(LabDbServer, AnUnreachableServerIsOneClearMessage)
{
    // A libpq URI and a key=value string with host count as server targets; a path is a file even
    // when a name in it contains host=, and so is a bare file name.
    EXPECT_TRUE(labdb::ServerLab::isServerTarget(QStringLiteral("postgresql://station@lab-db/lab")));
    EXPECT_TRUE(labdb::ServerLab::isServerTarget(QStringLiteral("host=lab-db dbname=lab")));
    EXPECT_FALSE(labdb::ServerLab::isServerTarget(QStringLiteral("/srv/lab/host=1.db")));
    EXPECT_FALSE(labdb::ServerLab::isServerTarget(QStringLiteral("lab.db")));
    labdb::ServerLab lab;
    ProviderMessages errors;
    // Port 1 on the loopback address is expected to refuse the connection, and connect_timeout=5
    // bounds the wait if it does not.
    EXPECT_FALSE(lab.open(QStringLiteral("host=127.0.0.1 port=1 dbname=lab user=station password=secret "
                                         "connect_timeout=5"),
                          60, errors));
    // Exactly one message, number 4060, whose text must not repeat the password from the
    // connection string.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].number, 4060);
    EXPECT_FALSE(errors[0].description.contains(QLatin1String("secret")));
    // A statement on the lab that never opened fails with the same single number.
    const labdb::EngineResult result = lab.execute(QStringLiteral("exec lab.dbo.tgrp_query 'SCREEN', 845, 'ZLVMIS'"));
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(messageNumbers(result), QList<qint32>{4060});
}

TEST(LabDbServer, AStationsConnectionStringNamingTheServerRunsItsStatementsThere)
{
    SAMPLEDESK_NEED_PG_SERVER();
    PgLabDatabase lab;
    ASSERT_TRUE(lab.ready()) << qPrintable(lab.error);
    // Turns pooling on for the rest of the process, which the pid comparison below relies on.
    setConnectionPooling(true);
    QStringList shown;
    // shown collects every text the Database would show the user.
    Database db(makeConnection, [&](const QString &text) { shown.append(text); });
    db.setConnection_String(lab.stationConnectionString());

    // @source is an extra argument the station passes; the login must still answer with employee
    // 1001's EMP_NUM.
    RecordSet login = db.Get_Recordset(QStringLiteral(
        "exec lab.dbo.validate_password @source = 'Tuvak', @UserPassword = 'bench1', @labcode = 'ZLVMIS'"));
    ASSERT_TRUE(login.isOpen());
    EXPECT_EQ(login.value(QStringLiteral("EMP_NUM")).toInt(), 1001);
    login.close();
    // The update names the T-SQL form lab.dbo.samples; it must land on lab.samples, read back
    // directly on the server.
    EXPECT_TRUE(db.Execute_SQL(QStringLiteral("update lab.dbo.samples set priority = 'RUSH' where lab_id = 812")));
    EXPECT_EQ(lab.column(QStringLiteral("select priority from lab.samples where lab_id = 812")),
              QStringList{QStringLiteral("RUSH")});
    // Nothing may have been shown to the user along the way.
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(u'\n'));

    // The provider's messages as the embedded engine gives them; the query
    // time-out is the server's statement time-out; a connection let go
    // serves the next one, at that one's time-out. (The station's texts
    // call no function of the server's own: its catalog views tell.)
    const auto pidAndTimeout = [&](int seconds, ProviderMessages *errors = nullptr) {
        // Each call opens a fresh ServerConnection with {5, seconds}, the second being the query
        // time-out; it lists the server pids of all sessions named sampledesk on this database and
        // reads statement_timeout.
        labdb::ServerConnection connection;
        EXPECT_TRUE(connection.open(lab.stationConnectionString(), {5, seconds}));
        std::unique_ptr<Cursor> rows;
        QStringList answer;
        QStringList pids;
        // The catalog views name the sessions without any server function in the station's text;
        // the pids, in order, are joined with commas into the first answer value.
        if (connection.execute(QStringLiteral("select pid from pg_stat_activity "
                                              "where application_name = 'sampledesk' and datname = '%1' order by pid")
                                   .arg(lab.name),
                               &rows) == ExecOutcome::Completed)
            while (rows && rows->fetch())
                pids.append(rows->value(0).toString());
        answer.append(pids.join(u','));
        // statement_timeout is reported in milliseconds, so 1 second reads 1000 and 60 seconds
        // reads 60000.
        if (connection.execute(QStringLiteral("select setting from pg_settings where name = 'statement_timeout'"),
                               &rows) == ExecOutcome::Completed
            && rows && rows->fetch())
            answer.append(rows->value(0).toString());
        // Only the first call runs the refused read, so its errors come from a connection that
        // otherwise worked.
        if (errors) {
            EXPECT_EQ(connection.execute(QStringLiteral("select * from peldram.dbo.employees"), &rows),
                      ExecOutcome::Failed);
            *errors = connection.errors();
        }
        // The connection is destroyed when the lambda returns, which lets it go back to the pool
        // before the second call.
        return answer;
    };
    ProviderMessages refused;
    const QStringList first = pidAndTimeout(1, &refused);
    const QStringList second = pidAndTimeout(60);
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(first[1], QStringLiteral("1000"));
    EXPECT_EQ(second[1], QStringLiteral("60000"));
    // Equal pid lists mean the second call opened no new server session but reused the one the
    // first let go, while its time-out still changed from 1000 to 60000.
    EXPECT_EQ(first[0], second[0]);
    // A non-empty list keeps the equality from passing when no session was found.
    EXPECT_FALSE(first[0].isEmpty());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0].number, 230);
    // The refused read's words must equal what a fresh embedded probe gives for the same text.
    EXPECT_EQ(refused[0].description, LabEngineProbe().run(QStringLiteral("select * from peldram.dbo.employees"))
                                          .messages.value(0).description);

    // A server that does not answer is one message, which names neither the
    // password nor the rest of the connection string.
    Database unreachable(makeConnection, [&](const QString &text) { shown.append(text); });
    unreachable.setLoginTimeoutSeconds(5);
    // An ODBC-style string with the sampledesk-labdb driver names a server on loopback port 1; the
    // 5-second login time-out bounds the attempt.
    unreachable.setConnection_String(
        QStringLiteral("Driver={sampledesk-labdb};Server=127.0.0.1;Port=1;Database=labdb;UID=bench;PWD=s3cret;"));
    EXPECT_FALSE(unreachable.Get_Recordset(QStringLiteral("exec lab.dbo.tgrp_query 'SCREEN', 845, 'ZLVMIS'")).isOpen());
    // Exactly one message is shown; it starts with the fixed sentence and names the database in
    // quotes, but contains neither the password nor the PWD key.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The laboratory database cannot be reached.")));
    EXPECT_TRUE(shown[0].contains(QStringLiteral("\"labdb\"")));
    EXPECT_FALSE(shown[0].contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(shown[0].contains(QStringLiteral("PWD")));
}

} // namespace
} // namespace sd::test
