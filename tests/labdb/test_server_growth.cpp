// A lab database on the tests' PostgreSQL server grown with the same history
// as a grown file, checked, and brought up from an earlier schema by the
// tool's upgrade.

#include "ConformanceForms.h"
#include "LabEngineProbe.h"

#include "labdb/LabGrowth.h"
#include "labdb/ServerLab.h"
#include "support/PgServer.h"

#include <QProcess>

namespace sd::test {
namespace {

// Result of one run of the labdb tool: its exit code and everything it printed, kept so that a
// failed assertion can show the output.
struct ToolRun
{
    int exitCode = -1;
    QString output;
};

// Starts the tool binary at its built path, waits up to two minutes, and returns the exit code
// with standard output followed by standard error in one string.
ToolRun runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(SAMPLEDESK_LABDB_TOOL), arguments);
    tool.waitForFinished(120000);
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError())};
}

// Grows the server database and an embedded file to the same factor, then checks that both give
// the same row count per table, the same weight sum and the same answer to every conformance form,
// and finally that the tool's check calls the server sound at the latest schema version.
TEST(LabDbServerGrowth, AGrownServerHoldsTheGrownFilesHistoryAndAnswersAsItDoes)
{
    SAMPLEDESK_NEED_PG_SERVER();
    PgLabDatabase db;
    ASSERT_TRUE(db.ready()) << qPrintable(db.error);
    // One factor feeds both the tool's grow and growDatabase, so both databases get the same
    // history.
    constexpr int Factor = 4;
    ToolRun grow = runTool({QStringLiteral("grow"), db.conninfo(), QString::number(Factor)});
    ASSERT_EQ(grow.exitCode, 0) << qPrintable(grow.output);
    // Growing again to the same factor adds nothing.
    grow = runTool({QStringLiteral("grow"), db.conninfo(), QString::number(Factor)});
    ASSERT_EQ(grow.exitCode, 0) << qPrintable(grow.output);
    // Counted after the second grow, so a grow that added rows again would change this count.
    EXPECT_EQ(db.column(QStringLiteral("select count(*) from labrack.racks")), QStringList{"26"});

    LabEngineProbe file;
    QString error;
    // Grows the probe's own file, the engine every server answer below is compared with.
    ASSERT_TRUE(labdb::growDatabase(file.file.path(), Factor, &error)) << qPrintable(error);
    labdb::ServerLab server;
    ProviderMessages errors;
    ASSERT_TRUE(server.open(db.conninfo(), 60, errors));
    // The whole history, table by table, and every form the station sends
    // answered alike on both, each after the ones before it.
    for (const char *table : {"labrack.dbo.racks", "labrack.dbo.rack_positions", "labrack.dbo.rack_log",
                              "lab.dbo.samples", "lab.dbo.lab_tracking", "lab.dbo.testgroup_screen",
                              "lab.dbo.testgroup_kf", "lab.dbo.testgroup_tbn", "lab.dbo.testgroup_prtcount"}) {
        // The count is aliased N so that columnValues can pick it by name from the server's
        // result; the file side reads the first column.
        const QString counted = QStringLiteral("select count(*) as N from %1").arg(QLatin1String(table));
        EXPECT_EQ(columnValues(server.execute(counted), QStringLiteral("N")), file.column(counted)) << table;
    }
    // One sum over both columns; EXPECT_DOUBLE_EQ lets the two engines' floating sums differ in
    // the last bits.
    const QString weights = QStringLiteral("select sum(weight) + sum(result) as W from lab.dbo.testgroup_kf");
    EXPECT_DOUBLE_EQ(server.execute(weights).rows.value(0).value(0).toDouble(),
                     file.run(weights).rows.value(0).value(0).toDouble());
    // SCOPED_TRACE puts the form's SQL on any failure inside the loop.
    for (const ConformanceForm &form : conformanceForms()) {
        SCOPED_TRACE(qPrintable(form.sql));
        EXPECT_EQ(answer(server.execute(form.sql)), answer(file.run(form.sql)));
    }

    // Runs after the comparisons, so it checks the database as the station left it.
    const ToolRun check = runTool({QStringLiteral("check"), db.conninfo()});
    EXPECT_EQ(check.exitCode, 0) << qPrintable(check.output);
    EXPECT_TRUE(check.output.contains(QStringLiteral(": sound\n"))) << qPrintable(check.output);
    EXPECT_TRUE(check.output.contains(QStringLiteral("schema version %1").arg(labdb::ServerLab::latestVersion())))
        << qPrintable(check.output);
}

// Puts the database back in its first-schema shape, expects check to reject it, then expects
// upgrade to restore the indexes, the function, the view and the version, and a second upgrade to
// succeed as well.
TEST(LabDbServerGrowth, UpgradeBringsADatabaseOfTheFirstSchemaUpToDateAndCheckSaysWhenItIsNot)
{
    SAMPLEDESK_NEED_PG_SERVER();
    PgLabDatabase db;
    ASSERT_TRUE(db.ready()) << qPrintable(db.error);
    // The database as the first schema made it: no growth indexes, the
    // search's lab number compared row by row (a stand-in function), the
    // queue read from the positions outwards with the weights joined.
    db.column(QStringLiteral(
        "drop index labrack.racks_trimmed_desc, lab.lab_tracking_open, lab.samples_lab_number, labrack.rack_log_rack"));
    // The replacement's body ends in "where false" and returns no rows, so Get_RackSample
    // answering SCR-101 later shows that upgrade replaced it.
    db.column(QStringLiteral(
        "create or replace function labrack.\"Get_RackSample\"(lab_number text, lab_code text, lab_id integer, "
        "test_group text, weight_required integer, \"showWeighed\" integer, status text, test text) "
        "returns table (\"RACK_DESC\" text, \"RACK_ID\" integer, \"POSITION\" integer, \"LAB_ID\" integer, "
        "\"WORK_ORDER_NO\" text, \"TEST_GROUP\" text, \"RUN_NO\" integer, \"STATUS\" text) "
        "language sql stable security definer set search_path = pg_catalog, pg_temp as $$ "
        "select null::text, null::integer, null::integer, null::integer, null::text, null::text, null::integer, "
        "null::text where false $$"));
    // The view joins weighed_runs directly; after upgrade the view definition must no longer
    // contain that join.
    db.column(QStringLiteral(
        "create or replace view labrack.queue as "
        "select r.rack_id, r.rack_desc, r.lab_code as rack_lab_code, r.curr_user, r.curr_station, p.position, "
        "s.lab_id, s.work_order_no, s.lab_code, s.priority, pc.rank as priority_rank, s.received_datetime, "
        "t.test_group, t.run_no, g.is_weighed as group_is_weighed, "
        "case when w.weight is null then 0 else 1 end as sample_weighed, "
        "coalesce(sr.status_spat, -1) as status_spat, coalesce(sr.status_visual, -1) as status_visual "
        "from labrack.rack_positions p join labrack.racks r on r.rack_id = p.rack_id "
        "join lab.samples s on s.lab_id = p.lab_id "
        "join lab.lab_tracking t on t.lab_id = s.lab_id and t.status = 'READY' "
        "join lab.test_groups g on g.test_group = t.test_group "
        "join lab.priority_codes pc on pc.priority = s.priority "
        "left join lab.weighed_runs w on w.lab_id = t.lab_id and w.run_no = t.run_no "
        "and w.test_group = t.test_group collate lab.nocase "
        "left join lab.testgroup_screen sr on sr.lab_id = t.lab_id and sr.run_no = t.run_no "
        "and t.test_group = 'SCREEN'"));
    // Version 1 makes check name the old version and makes upgrade run every step after it.
    db.column(QStringLiteral("update lab.labdb_meta set version = 1"));

    ToolRun check = runTool({QStringLiteral("check"), db.conninfo()});
    // Exit code 1 is how check reports a schema that is out of date.
    EXPECT_EQ(check.exitCode, 1) << qPrintable(check.output);
    EXPECT_TRUE(check.output.contains(QStringLiteral("Its schema is version 1"))) << qPrintable(check.output);

    // ASSERT stops the test here, so the checks below never run against a database that was not
    // upgraded.
    const ToolRun upgrade = runTool({QStringLiteral("upgrade"), db.conninfo()});
    ASSERT_EQ(upgrade.exitCode, 0) << qPrintable(upgrade.output);
    EXPECT_EQ(db.column(QStringLiteral("select version from lab.labdb_meta")),
              QStringList{QString::number(labdb::ServerLab::latestVersion())});
    // All four indexes dropped above must exist again.
    EXPECT_EQ(db.column(QStringLiteral("select count(*) from pg_indexes where indexname in ('racks_trimmed_desc', "
                                       "'lab_tracking_open', 'samples_lab_number', 'rack_log_rack')")),
              QStringList{"4"});
    // The functions are the program's again, with the station's rights.
    labdb::ServerLab station;
    ProviderMessages errors;
    ASSERT_TRUE(station.open(db.conninfo(), 60, errors));
    // Called through ServerLab's exec path, the same one the station uses.
    EXPECT_EQ(columnValues(station.execute(QStringLiteral(
                               "exec labrack.dbo.Get_RackSample @lab_number = '00812', @lab_code = 'ZLVMIS'")),
                           QStringLiteral("RACK_DESC")),
              QStringList{"SCR-101"});
    // The exact order is compared, so a restored function that sorts differently fails here.
    EXPECT_EQ(columnValues(station.execute(QStringLiteral(
                               "exec labrack.dbo.outstanding_racks @lab_code = 'ZLVMIS', @test_group = 'SCREEN'")),
                           QStringLiteral("RACK_DESC")),
              (QStringList{"SCR-102", "SCR-103", "SCR-101", "SCR-106", "SCR-104", "SCR-105"}));
    // The queue's view is the program's again: the weights looked up per
    // open test, not joined.
    EXPECT_EQ(db.column(QStringLiteral("select position('JOIN lab.weighed_runs' in pg_get_viewdef('labrack.queue'))")),
              QStringList{"0"});
    // The same check that failed before the upgrade now has to pass.
    check = runTool({QStringLiteral("check"), db.conninfo()});
    EXPECT_EQ(check.exitCode, 0) << qPrintable(check.output);
    // Upgrading what is up to date changes nothing.
    EXPECT_EQ(runTool({QStringLiteral("upgrade"), db.conninfo()}).exitCode, 0);
}

} // namespace
} // namespace sd::test
