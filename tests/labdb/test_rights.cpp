// What a station may do on the embedded lab database, as on the
// laboratory's server: run the procedures, and send a plain text only as one
// select or one update. Reads do not wait for another station's write, and
// no statement runs past the connection's query time-out.

#include "ConformanceForms.h"
#include "LabEngineProbe.h"

#include "labdb/EmbeddedConnection.h"
#include "labdb/PasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sodium.h>
#include <sqlite3.h>

namespace sd::test {
namespace {

// Everything a refused text could have reached.
const QString Fingerprint = QStringLiteral(
    "select (select count(*) || '/' || group_concat(emp_num || dismissed, ',') from peldram.dbo.employees) "
    "|| (select count(*) || '/' || group_concat(lab_id || priority, ',') from lab.dbo.samples) "
    "|| (select count(*) from sop.dbo.documents) "
    "|| (select count(*) from labrack.dbo.rack_positions)");

TEST(LabDbRights, APlainTextIsOneSelectOrOneUpdateAndNothingElse)
{
    const QString other =
        QDir::temp().filePath(QStringLiteral("sampledesk-rights-%1.db").arg(QCoreApplication::applicationPid()));
    // The refusals of every engine, and the embedded file's own: another
    // file attached, pragmas, SQLite's tokenizer addresses.
    QList<PlainRefusal> cases = plainRefusals();
    cases += {
        {QStringLiteral("select 1; attach database '%1' as o; delete from o.peldram_employees").arg(other), 102},
        {QStringLiteral("update lab.dbo.samples set priority = 'RUSH' where lab_id = 812; "
                        "create trigger t after update on lab_samples begin delete from lab_samples; end"),
         102},
        {QStringLiteral("select 1; pragma writable_schema=1; update sqlite_master set sql = '' where name = 'lab_samples'"),
         102},
        {QStringLiteral("pragma writable_schema=1"), 102},
        {QStringLiteral("select * from pragma_table_info('lab_samples')"), 229},
        {QStringLiteral("select hex(fts3_tokenizer('simple'))"), 195},
        {QStringLiteral("select fts3_tokenizer('simple')"), 195},
    };
    LabEngineProbe lab;
    const QStringList before = lab.column(Fingerprint);
    for (const auto &c : cases) {
        const labdb::EngineResult result = lab.run(c.sql);
        EXPECT_TRUE(result.failed) << qPrintable(c.sql);
        EXPECT_EQ(messageNumbers(result).value(0), c.number)
            << qPrintable(c.sql) << ": " << qPrintable(result.messages.value(0).description);
        EXPECT_EQ(lab.column(Fingerprint), before) << qPrintable(c.sql);
    }
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(integrityCheck(lab.file.path()), QStringLiteral("ok"));
    EXPECT_EQ(lab.run(Fingerprint).messages, ProviderMessages());

    // The refusals say what was refused, in the server's words.
    EXPECT_EQ(lab.run(QStringLiteral("delete from peldram.dbo.employees")).messages.value(0).description,
              QStringLiteral("The DELETE permission was denied on the object 'employees', database 'peldram', "
                             "schema 'dbo'."));

    // What a station sends still runs: the employees without their hashes,
    // a select with a common table expression, and an update whose trigger
    // writes elsewhere.
    EXPECT_EQ(lab.column(QStringLiteral("select count(*) from peldram.dbo.view_employees where emp_num = 1001")),
              QStringList{"1"});
    EXPECT_EQ(lab.column(QStringLiteral("with a as (select 2 as n) select n * 3 from a")), QStringList{"6"});
    EXPECT_FALSE(lab.run(QStringLiteral("update lab.dbo.lab_tracking set status = 'DONE' "
                                        "where lab_id = 512 and test_group = 'TBN'"))
                     .failed);
    EXPECT_EQ(lab.column(QStringLiteral("select count(*) from lab.dbo.testgroup_tbn "
                                        "where lab_id = 512 and date_completed is not null")),
              QStringList{"1"});
}

// The staff directory, the racks' holders, data outside the tables, other
// roles and the time-out are beyond a station's texts (the server refuses
// the same with the same answers).
TEST(LabDbRights, AHostileStationIsRefusedAndChangesNothing)
{
    LabEngineProbe lab;
    const QString staff = QStringLiteral("select group_concat(emp_num || dismissed || is_admin || lab_code, ',') "
                                         "|| (select group_concat(rack_id || coalesce(curr_user, '-'), ',') "
                                         "from labrack.dbo.racks) from peldram.dbo.view_employees");
    const QStringList before = lab.column(staff);
    for (const PlainRefusal &c : hostileStatements()) {
        const labdb::EngineResult result = lab.run(c.sql);
        EXPECT_TRUE(result.failed) << qPrintable(c.sql);
        EXPECT_EQ(messageNumbers(result).value(0), c.number)
            << qPrintable(c.sql) << ": " << qPrintable(result.messages.value(0).description);
    }
    EXPECT_EQ(lab.column(staff), before);
    // What the station's rights list still runs.
    EXPECT_FALSE(lab.run(QStringLiteral("update labrack.dbo.racks set rack_desc = 'SCR-101' where rack_id = 4101")).failed);
}

// A hash made at an older, lower cost is made again at today's by the
// step after the employee's next login, and a row without a lookup value
// gets one; the login itself only reads. A wrong password changes nothing,
// and while another writer holds the file the step gives up at once.
TEST(LabDbRights, AnOldHashIsUpgradedAtTheNextLogin)
{
    LabEngineProbe lab;
    char old[crypto_pwhash_STRBYTES];
    ASSERT_EQ(sodium_init() >= 0, true);
    ASSERT_EQ(crypto_pwhash_str(old, "bench1", 6, 2, 8u * 1024u * 1024u), 0);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(lab.file.path().toUtf8().constData(), &db), SQLITE_OK);
    const auto hashOf = [&](int emp) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "select password_hash || ' ' || coalesce(password_lookup, '-') from peldram_employees "
                               "where emp_num = ?", -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, emp);
        QByteArray row;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            row = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return row;
    };
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "update peldram_employees set password_hash = ?, password_lookup = null where emp_num = 1001",
                           -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, old, -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
    }
    const QByteArray other = hashOf(1002);
    EXPECT_TRUE(other.startsWith("$argon2id$v=19$m=19456,t=2,")) << other.constData();
    const QByteArray before = hashOf(1001);

    const auto login = [&](const char *password) {
        return columnValues(lab.run(QStringLiteral("exec lab.dbo.validate_password @UserPassword = '%1', "
                                                   "@labcode = 'ZLVMIS'")
                                        .arg(QLatin1String(password))),
                            QStringLiteral("EMP_NUM"));
    };
    const auto renew = [&](const char *password) {
        return lab.run(QStringLiteral("exec lab.dbo.renew_password @UserPassword = '%1', @labcode = 'ZLVMIS', "
                                      "@emp_num = 1001")
                           .arg(QLatin1String(password)));
    };
    // Without a lookup value the row still logs in, the slow way.
    EXPECT_EQ(login("bench1"), QStringList{QStringLiteral("1001")});
    EXPECT_EQ(login("bench9"), QStringList());
    EXPECT_EQ(columnValues(renew("bench9"), QStringLiteral("RENEWED")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(hashOf(1001), before);

    // Another writer holds the file: the step fails at once, nothing changes.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(renew("bench1").failed);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(login("bench1"), QStringList{QStringLiteral("1001")}) << "a login reads past the writer";
    ASSERT_EQ(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(hashOf(1001), before);

    EXPECT_EQ(columnValues(renew("bench1"), QStringLiteral("RENEWED")), QStringList{QStringLiteral("1")});
    const QByteArray upgraded = hashOf(1001);
    EXPECT_TRUE(upgraded.startsWith("$argon2id$v=19$m=19456,t=2,")) << upgraded.constData();
    EXPECT_FALSE(upgraded.endsWith(" -")) << "a lookup value is filled";
    EXPECT_TRUE(labdb::passwordMatches(upgraded.left(upgraded.indexOf(' ')), QStringLiteral("bench1")));
    EXPECT_EQ(hashOf(1002), other);
    EXPECT_EQ(login("bench1"), QStringList{QStringLiteral("1001")});
    // Up to date: nothing more to do.
    EXPECT_EQ(columnValues(renew("bench1"), QStringLiteral("RENEWED")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(hashOf(1001), upgraded);
    sqlite3_close(db);
}

TEST(LabDbRights, ReadsDoNotWaitForAnotherStationsWrite)
{
    LabEngineProbe lab;
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(lab.file.path().toUtf8().constData(), &writer, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    QElapsedTimer clock;
    clock.start();
    for (const char *read : {"with q as (select rack_desc from labrack.dbo.racks) select count(*) from q",
                             "select count(*) from labrack.dbo.racks (nolock)",
                             "exec lab.dbo.tgrp_query @testgroup = 'SCREEN', @labid = 812, @labcode = 'ZLVMIS'"}) {
        const labdb::EngineResult result = lab.run(QString::fromUtf8(read));
        EXPECT_FALSE(result.failed) << read << ": " << qPrintable(result.messages.value(0).description);
    }
    EXPECT_LT(clock.elapsed(), 5000);

    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(writer);
}

TEST(LabDbRights, AStatementStopsAtTheQueryTimeOut)
{
    LabDbFile file;
    labdb::EmbeddedConnection connection;
    ASSERT_TRUE(connection.open(file.connectionString(), {-1, 1}));
    std::unique_ptr<Cursor> rows;
    QElapsedTimer clock;
    clock.start();
    const ExecOutcome outcome = connection.execute(
        QStringLiteral("with recursive r(n) as (select 1 union all select n + 1 from r where n < 100000000) "
                       "select count(*) from r"),
        &rows);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(outcome, ExecOutcome::Failed);
    ASSERT_EQ(connection.errors().size(), 1);
    EXPECT_EQ(connection.errors().first().number, -2);
    EXPECT_EQ(connection.errors().first().sqlState, QStringLiteral("HYT00"));

    // The connection goes on: the stopped statement left no transaction.
    EXPECT_EQ(connection.execute(QStringLiteral("update lab.dbo.samples set priority = 'RUSH' where lab_id = 812"),
                                 &rows),
              ExecOutcome::Completed);
}

} // namespace
} // namespace sd::test
