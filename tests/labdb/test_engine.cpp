// The embedded lab database as the stations meet it: provider messages with
// SQL Server's numbers, failures that change nothing, and procedures whose
// answers follow from what was stored before.

#include "LabEngineProbe.h"

namespace sd::test {
namespace {

// What the tests look at after a failure: every table a refused statement
// could have touched.
const QString Fingerprint = QStringLiteral(
    "select (select group_concat(lab_id || run_no || status || coalesce(weight, '') || test_group, ',') "
    "        from lab.dbo.lab_tracking) "
    "|| (select group_concat(coalesce(curr_user, '') || coalesce(curr_station, ''), ',') from labrack.dbo.racks) "
    "|| (select group_concat(lab_id || run_no || coalesce(babbitt, '') || status_visual, ',') "
    "    from lab.dbo.testgroup_screen) "
    "|| (select group_concat(lab_id || coalesce(weight, ''), ',') from lab.dbo.testgroup_tbn) "
    "|| (select group_concat(lab_id || priority || component_code, ',') from lab.dbo.samples) "
    "|| (select group_concat(batch_id || position, ',') from labrack.dbo.batch_samples)");

// Each case is sent to the same probe in turn. The fingerprint is read once before the loop and
// must come back unchanged after every case. So a refused statement that still changed a table is
// caught at that case, and it would also spoil the comparison for every case after it. The
// expected number is checked against the first message only; any further messages are not looked
// at.
TEST(LabDbErrors, FaultsComeBackAsProviderMessagesAndChangeNothing)
{
    const struct
    {
        const char *sql;
        // The number the first provider message must carry, compared as a plain integer.
        qint32 number;
    } cases[] = {
        {"exec lab.dbo.no_such_procedure @a = 1", 2812},
        {"exec lab.dbo.tgrp_query @testgroup = 'SCREEN', @labid = 812, @labcode = 'ZLVMIS', @colour = 'red'", 8145},
        {"exec labrack.dbo.rack_acquisition_upd @rack_id = 4101, @emp_num = 1001, @station = 'SPAT'", 201},
        {"labrack.dbo.get_rack_priority 'ZLVMIS' , 'SCREEN' , 0, 0, 1, 0 , 0, 0", 8144},
        {"exec labrack.dbo.rack_acquisition_upd @rack_id = 4101, @emp_num = 1001, @station = 'SPAT', @action = 'GET",
         105},
        {"exec labrack.dbo.rack_acquisition_upd @rack_id = , @emp_num = 1001, @station = 'SPAT', @action = 'GET'", 102},
        {"exec labrack.dbo.rack_acquisition_upd @rack_id = 'R1', @emp_num = 1001, @station = 'SPAT', @action = 'GET'",
         8114},
        {"update lab.dbo.testgroup_tbn set    weight =  '1.25  where  lab_id = 512", 105},
        {"update lab.dbo.testgroup_tbn set    weight =  'heavy'  where  lab_id = 512 and    run_no = 1", 8114},
        {"update lab.dbo.no_such_table set weight = 1", 208},
        {"select no_such_column from lab.dbo.samples", 207},
        {"select no_such_function(lab_id) from lab.dbo.samples", 195},
        {"update lab.dbo.samples set", 102},
        {"exec lab.dbo.tgrp_Screen_upd @labid = 812, @babbitt = 'heavy', @runno = 1", 547},
        {"exec lab.dbo.tgrp_Screen_upd @labid = 812, @babbitt = 'NONE', @runno = 7", 50000},
        {"exec lab.dbo.labtrack_testaction @labnumber = '00000602', @empnum = 1003, @labcode = 'ZLVMIS', "
         "@testgrp = 'PrtCount', @testaction = 'BURN' ",
         50000},
        {"exec Lab.dbo.import_PC002 @labnumber = '00000601', @instrumentid = 'PC002', @labcode = 'ZLVMIS', "
         "@sampleVolume = '10', @pc2m = '15x', @empnum = 1003",
         8114},
        // A plain text is one statement: a second one is refused before
        // the first runs.
        {"update lab.dbo.samples set priority = 'RUSH' where lab_id = 812; select raise_error(50000, 'stop')", 102},
    };
    LabEngineProbe lab;
    // The fingerprint is one row. Each group_concat folds a table into one string and || joins the
    // strings, so a change in any listed column changes this single value. coalesce matters
    // because in SQL a NULL joined with || makes the whole result NULL, which would hide changes
    // in the other tables.
    const QStringList before = lab.column(Fingerprint);
    for (const auto &c : cases) {
        const labdb::EngineResult result = lab.run(QString::fromUtf8(c.sql));
        // A failed statement must report no result set at all, not merely an empty one.
        EXPECT_TRUE(result.failed) << c.sql;
        EXPECT_FALSE(result.hasResult) << c.sql;
        // ASSERT rather than EXPECT, because the next check calls first() and must not run on an
        // empty list.
        ASSERT_FALSE(result.messages.isEmpty()) << c.sql;
        // The description goes into the failure output, so a wrong number still shows what the
        // engine actually said.
        EXPECT_EQ(result.messages.first().number, c.number)
            << c.sql << ": " << qPrintable(result.messages.first().description);
        // For example, the two-statement case must leave the priority of lab 812 as it was. The
        // samples row is part of the fingerprint, and the update is refused before it runs.
        EXPECT_EQ(lab.column(Fingerprint), before) << c.sql;
    }
}

// Only the first message's description is compared. value(0) yields a default message when nothing
// comes back, so a missing message fails as a mismatch instead of reading past the end of the
// list.
TEST(LabDbErrors, MessagesNameWhatIsWrong)
{
    LabEngineProbe lab;
    const struct
    {
        const char *sql;
        // Compared as a whole string, so the wording, the quotes around names and the closing full
        // stop must all match exactly.
        const char *description;
    } cases[] = {
        {"exec labrack.dbo.no_such_procedure", "Could not find stored procedure 'labrack.dbo.no_such_procedure'."},
        {"select * from lab.dbo.no_such_table", "Invalid object name 'lab.dbo.no_such_table'."},
        {"exec lab.dbo.tgrp_query @testgroup = 'SCREEN', @labid = 812, @labcode = 'ZLVMIS', @colour = 'red'",
         "@colour is not a parameter for procedure tgrp_query."},
        {"exec lab.dbo.tgrp_query @testgroup = 'TBN', @labid = 812, @labcode = 'ZLVMIS'",
         "Test group 'TBN' keeps no screening results."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lab.run(QString::fromUtf8(c.sql)).messages.value(0).description, QString::fromUtf8(c.description));
}

// Two quoting paths are checked: an argument to a procedure and an N-prefixed literal in a plain
// update. In both, two apostrophes inside a literal must become one. That must hold in the
// procedure's own answer and in what a later select reads back from the table.
TEST(LabDbValues, DoubledApostrophesAreStoredOnce)
{
    LabEngineProbe lab;
    const labdb::EngineResult taken = lab.run(QStringLiteral(
        "exec labrack.dbo.rack_acquisition_upd @rack_id = 4101, @emp_num = 1001, @station = 'O''Neill', @action = 'GET'"));
    // The procedure's answer already shows the unescaped station, before any separate read of the
    // racks table.
    EXPECT_EQ(columnValues(taken, QStringLiteral("CURR_STATION")), QStringList{"O'Neill"});
    EXPECT_EQ(lab.column(QStringLiteral("select curr_station from labrack.dbo.racks where rack_id = 4101")),
              QStringList{"O'Neill"});

    // The N prefix is accepted and dropped, leaving the same stored text a plain literal would
    // give.
    EXPECT_FALSE(lab.run(QStringLiteral("update lab.dbo.samples set component_code = N'G''B' where lab_id = 812")).failed);
    EXPECT_EQ(lab.column(QStringLiteral("select component_code from lab.dbo.samples where lab_id = 812")),
              QStringList{"G'B"});
}

TEST(LabDbNames, DatabaseAndProcedureNamesIgnoreLetterCase)
{
    LabEngineProbe lab;
    for (const char *sql : {"EXEC LABRACK.DBO.OUTSTANDING_RACKTESTS @RACK_DESC = 'scr-106', @TEST_GROUP = 'screen'",
                            "exec [labrack].[dbo].[outstanding_rackTests] @rack_desc = 'SCR-106  ', @test_group = 'SCREEN'",
                            "exec labrack..outstanding_racktests @rack_desc = 'SCR-106', @test_group = ' SCREEN '"}) {
        const labdb::EngineResult result = lab.run(QString::fromUtf8(sql));
        EXPECT_FALSE(result.failed) << sql;
        EXPECT_EQ(columnValues(result, QStringLiteral("POSITION")), QStringList{"20"}) << sql;
    }
    // Plain selects follow the same rule: mixed-case table names resolve, and a lowercase
    // 'prtcount' still counts six rows.
    EXPECT_EQ(lab.column(QStringLiteral("select count(*) from LAB.dbo.Lab_Tracking where test_group = 'prtcount'")),
              QStringList{"6"});
}

// The steps run in order on one rack, and each depends on the holder left by the step before. A
// repeated GET by the holder and a repeated PUT after release both answer 0. A GET by another
// employee, or by the holder from another station, answers 1 and keeps the holder. An unknown
// action answers 3, and a lowercase 'get' is accepted.
TEST(LabDbRacks, ARackIsHeldByOneStationUntilItIsGivenBack)
{
    LabEngineProbe lab;
    // The two-argument arg fills %2 and %3 in a single pass, so text substituted for the station
    // is not scanned again for markers.
    const auto request = [&](int emp, const char *station, const char *action) {
        return lab.run(QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = 4101, @emp_num = %1, "
                                      "@station = '%2', @action = '%3'")
                           .arg(emp)
                           .arg(QString::fromUtf8(station), QString::fromUtf8(action)));
    };
    const struct
    {
        int emp;
        const char *station;
        const char *action;
        // The ERROR column read as text. In these steps 0 goes with a take or a return and 1 with
        // a refusal; 2 and 4 appear in later checks.
        const char *error;
        const char *holder; // CURR_USER after the request
        // nullptr where the message is not compared. The plain refusals end with the time of
        // taking, which changes from run to run, so that message is checked by prefix after the
        // loop.
        const char *message;
    } steps[] = {
        {1001, "SPAT", "GET", "0", "1001", "Rack SCR-101 taken by Mara Ostrova at SPAT."},
        {1001, "SPAT", "GET", "0", "1001", "Rack SCR-101 taken by Mara Ostrova at SPAT."},
        {1002, "VISUAL", "GET", "1", "1001", nullptr},
        {1001, "VISUAL", "GET", "1", "1001", nullptr},
        {1002, "VISUAL", "PUT", "1", "1001",
         "Rack SCR-101 is held by Mara Ostrova at SPAT; only that station can return it."},
        {1001, "SPAT", "PUT", "0", "NULL", "Rack SCR-101 returned to the queue."},
        {1001, "SPAT", "PUT", "0", "NULL", "Rack SCR-101 returned to the queue."},
        {1002, "VISUAL", "GET", "0", "1002", "Rack SCR-101 taken by Tomas Velde at VISUAL."},
        {1002, "VISUAL", "get", "0", "1002", nullptr},
        {1002, "VISUAL", "TAKE", "3", "1002", "Unknown rack action 'TAKE': use GET or PUT."},
    };
    for (const auto &step : steps) {
        const labdb::EngineResult answer = request(step.emp, step.station, step.action);
        const QString what = QStringLiteral("%1 %2 %3").arg(step.emp).arg(QString::fromUtf8(step.station),
                                                                          QString::fromUtf8(step.action));
        // Each answer is compared as a one-element list. CURR_USER reads as the text NULL once the
        // rack is free.
        EXPECT_EQ(columnValues(answer, QStringLiteral("ERROR")), QStringList{step.error}) << qPrintable(what);
        EXPECT_EQ(columnValues(answer, QStringLiteral("CURR_USER")), QStringList{step.holder}) << qPrintable(what);
        if (step.message) {
            EXPECT_EQ(columnValues(answer, QStringLiteral("MESSAGE")), QStringList{step.message}) << qPrintable(what);
        }
    }
    // A refusal names the holder and when the rack was taken.
    const labdb::EngineResult refused = request(1001, "SPAT", "GET");
    // Only the prefix is compared because the message ends with the time of taking. At this point
    // employee 1002 holds the rack from the last GET in the steps.
    EXPECT_TRUE(columnValues(refused, QStringLiteral("MESSAGE"))
                    .value(0)
                    .startsWith(QStringLiteral("Rack SCR-101 is in use by Tomas Velde at VISUAL since ")));
    EXPECT_EQ(columnValues(refused, QStringLiteral("CURR_STATION")), QStringList{"VISUAL"});

    // The rack statement reports the holder too; an unknown rack is named.
    const labdb::EngineResult rack = lab.run(QStringLiteral(
        "exec labrack.dbo.outstanding_rackTests @rack_desc = 'SCR-101', @test_group = 'SCREEN'"));
    // A different procedure reads back the same holder that the acquisition left.
    EXPECT_EQ(columnValues(rack, QStringLiteral("CURR_STATION")).value(0), QStringLiteral("VISUAL"));
    EXPECT_TRUE(columnValues(rack, QStringLiteral("CURRENT_RACK_STATUS")).value(0).startsWith(
        QStringLiteral("In use by Tomas Velde at VISUAL since ")));
    const labdb::EngineResult unknown = lab.run(QStringLiteral(
        "exec labrack.dbo.rack_acquisition_upd @rack_id = 99, @emp_num = 1001, @station = 'SPAT', @action = 'GET'"));
    // Rack 99 is not in the data, so the answer is error 2 and a message naming the number as it
    // was given.
    EXPECT_EQ(columnValues(unknown, QStringLiteral("ERROR")), QStringList{"2"});
    EXPECT_EQ(columnValues(unknown, QStringLiteral("MESSAGE")), QStringList{"Rack 99 does not exist."});
}

// Every refusal answers 4 and names the employee as given, including a literal null. After each
// refusal the rack is checked to be still free. The final GET by 1001 then succeeds, which shows
// that none of the refusals left a hold behind.
TEST(LabDbRacks, OnlyAnActiveEmployeeTakesOrGivesBackARack)
{
    LabEngineProbe lab;
    // coalesce turns an empty holder into 'free', so one expected value stands for a free rack.
    const QString free = QStringLiteral("select coalesce(curr_user, 'free') from labrack.dbo.racks where rack_id = 4101");
    const struct
    {
        const char *employee;
        const char *action;
        const char *message;
    } refused[] = {
        {"99999", "GET", "Employee 99999 is not an active employee of the laboratory; the rack was not taken."},
        {"1005", "GET", "Employee 1005 is not an active employee of the laboratory; the rack was not taken."},
        {"null", "GET", "Employee null is not an active employee of the laboratory; the rack was not taken."},
        {"99999", "PUT", "Employee 99999 is not an active employee of the laboratory; the rack was not given back."},
    };
    for (const auto &r : refused) {
        // The employee goes in unquoted, so 'null' arrives as a SQL null and 99999 as a number.
        const labdb::EngineResult answer = lab.run(QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = 4101, "
                                                                  "@emp_num = %1, @station = 'SPAT', @action = '%2'")
                                                       .arg(QString::fromUtf8(r.employee), QString::fromUtf8(r.action)));
        EXPECT_EQ(columnValues(answer, QStringLiteral("ERROR")), QStringList{"4"}) << r.employee << r.action;
        EXPECT_EQ(columnValues(answer, QStringLiteral("MESSAGE")), QStringList{r.message}) << r.employee << r.action;
        EXPECT_EQ(lab.column(free), QStringList{"free"}) << r.employee << r.action;
    }
    EXPECT_EQ(columnValues(lab.run(QStringLiteral("exec labrack.dbo.rack_acquisition_upd @rack_id = 4101, "
                                                  "@emp_num = 1001, @station = 'SPAT', @action = 'GET'")),
                           QStringLiteral("ERROR")),
              QStringList{"0"});
}

// One sample, lab 830 run 1, goes through three saves, and the same query reads it back after
// each. The first is an open save with a severe free-water value, the second completes the run,
// and the third reopens it. Each step relies on the state the one before left.
TEST(LabDbScreening, ASaveIsWhatTheNextQueryReturns)
{
    LabEngineProbe lab;
    // The query asks only for READY runs, so it returns rows only while the run is open.
    const QString query = QStringLiteral("exec lab.dbo.tgrp_query @testgroup = 'SCREEN', @labid = 830, "
                                         "@labcode = 'ZLVMIS', @status = 'READY', @histories = 'N'");
    const labdb::EngineResult saved = lab.run(QStringLiteral(
        "exec lab.dbo.tgrp_Screen_upd @labid = 830, @saveaction = 'UPDATE', @testgroup = 'SCREEN', "
        "@white_metal = null, @babbitt = null, @precipitate = null, @silt = null, @debris = null, @dirt = null, "
        "@appearance = null, @odor = null, @h2o_emul = '0.5%' , @h2o_free = '>10%' , @completed = 'N', @runno = 1, "
        "@status_visual = -1, @status_spat = 0, @status_image = 0"));
    // Stops here on failure, since every later check reads the columns of this save or the state
    // it left.
    ASSERT_FALSE(saved.failed) << qPrintable(saved.messages.value(0).description);
    // Free water above 10 % is a severe result: the sample becomes critical.
    EXPECT_EQ(columnValues(saved, QStringLiteral("LAB_STATUS")), QStringList{"READY"});
    EXPECT_EQ(columnValues(saved, QStringLiteral("SAMPLE_PRIORITY")), QStringList{"CRITICAL"});

    const labdb::EngineResult loaded = lab.run(query);
    EXPECT_EQ(columnValues(loaded, QStringLiteral("H2O_EMUL")), QStringList{"0.5%"});
    EXPECT_EQ(columnValues(loaded, QStringLiteral("H2O_FREE")), QStringList{">10%"});
    // A field saved as null reads back as the text NULL, not as an empty string.
    EXPECT_EQ(columnValues(loaded, QStringLiteral("APPEARANCE")), QStringList{"NULL"});
    EXPECT_EQ(columnValues(loaded, QStringLiteral("STATUS_SPAT")), QStringList{"0"});
    // The -1 sent as status_visual is stored and returned unchanged.
    EXPECT_EQ(columnValues(loaded, QStringLiteral("STATUS_VISUAL")), QStringList{"-1"});

    // Completing it with the severe rating leaves it for review (PENDING);
    // the open-run query then has nothing to load.
    const labdb::EngineResult completed = lab.run(QStringLiteral(
        "exec lab.dbo.tgrp_Screen_upd @labid = 830, @white_metal = 'NONE' , @babbitt = 'NONE' , "
        "@precipitate = 'NONE' , @silt = 'NONE' , @debris = 'NONE' , @dirt = 'NONE' , @appearance = 'NORML' , "
        "@odor = 'NORML' , @h2o_emul = '0.5%' , @h2o_free = '>10%' , @completed = 'Y', @runno = 1, "
        "@status_visual = 0, @status_spat = 0, @status_image = 0"));
    EXPECT_EQ(columnValues(completed, QStringLiteral("LAB_STATUS")), QStringList{"PENDING"});
    // PENDING is not READY, so the same query now finds no rows.
    EXPECT_TRUE(lab.run(query).rows.isEmpty());

    // A save that clears a rating takes it back out and reopens the test.
    const labdb::EngineResult reopened = lab.run(QStringLiteral(
        "exec lab.dbo.tgrp_Screen_upd @labid = 830, @h2o_emul = 'NEG' , @h2o_free = 'NEG' , @completed = 'N', "
        "@runno = 1, @status_visual = -1, @status_spat = 0, @status_image = 0"));
    EXPECT_EQ(columnValues(reopened, QStringLiteral("LAB_STATUS")), QStringList{"READY"});
    // After the completion WHITE_METAL held NONE. This save does not send it, and the query shows
    // NULL, so an omitted rating is not kept from the earlier save.
    EXPECT_EQ(columnValues(lab.run(query), QStringLiteral("WHITE_METAL")), QStringList{"NULL"});
}

// The changes build on each other in one probe. First the starting order, then SCR-106 leaves,
// then SCR-101 moves to the front, then SCR-107 joins after a redo. Each expected order is
// therefore the order left by the steps above it.
TEST(LabDbQueue, TheQueueFollowsTheWork)
{
    LabEngineProbe lab;
    const QString queue = QStringLiteral("labrack.dbo.outstanding_racks  @lab_code = 'ZLVMIS' , "
                                         "@test_group = 'SCREEN' , @priority = null");
    // The queue statement is rerun on every call, so each check sees the state after the preceding
    // change.
    const auto racks = [&] { return columnValues(lab.run(queue), QStringLiteral("RACK_DESC")); };
    // ASSERT because every later expectation is written as a change from this starting order.
    ASSERT_EQ(racks(), (QStringList{"SCR-102", "SCR-103", "SCR-101", "SCR-106", "SCR-104", "SCR-105"}));

    // Completing the only open sample of SCR-106 takes the rack out of the queue.
    ASSERT_FALSE(lab.run(QStringLiteral("exec lab.dbo.tgrp_Screen_upd @labid = 857, @white_metal = 'NONE' , "
                                        "@babbitt = 'NONE' , @precipitate = 'NONE' , @silt = 'NONE' , "
                                        "@debris = 'NONE' , @dirt = 'NONE' , @appearance = 'NORML' , "
                                        "@odor = 'NORML' , @h2o_emul = 'NEG' , @h2o_free = 'NEG' , "
                                        "@completed = 'Y', @runno = 1, @status_visual = 0, @status_spat = 0, "
                                        "@status_image = 0"))
                     .failed);
    EXPECT_FALSE(racks().contains(QStringLiteral("SCR-106")));

    // A severe rating on SCR-101 makes it critical; it was received before SCR-102.
    ASSERT_FALSE(lab.run(QStringLiteral("exec lab.dbo.tgrp_Screen_upd @labid = 803, @debris = 'HEAVY' , "
                                        "@completed = 'N', @runno = 1"))
                     .failed);
    // mid(0, 2) checks only the front two places here; the rest of the order is not compared until
    // the redo.
    EXPECT_EQ(racks().mid(0, 2), (QStringList{"SCR-101", "SCR-102"}));

    // A redo of a finished test opens run 2, makes the sample a retest and
    // brings its rack back into the queue, before the younger retests.
    const labdb::EngineResult redo = lab.run(QStringLiteral(
        "exec Lab.dbo.labtrack_inserttest  @labnumber = '00000858', @labcode = 'ZLVMIS', @testgrp = 'SCREEN', "
        "@class = 'REDO', @comments = 'Test inserted by technician (Mara Ostrova)',@return_status = 'Y'"));
    EXPECT_EQ(columnValues(redo, QStringLiteral("RUN_NO")), QStringList{"2"});
    const labdb::EngineResult rack = lab.run(QStringLiteral(
        "exec labrack.dbo.outstanding_rackTests @rack_desc = 'SCR-107', @test_group = 'SCREEN'"));
    // The new run 2 comes first, ahead of the three run-1 entries, and carries priority RETEST.
    EXPECT_EQ(columnValues(rack, QStringLiteral("RUN_NO")), (QStringList{"2", "1", "1", "1"}));
    EXPECT_EQ(columnValues(rack, QStringLiteral("PRIORITY")).value(0), QStringLiteral("RETEST"));
    // SCR-106 stays out. SCR-107 now sits after SCR-103 and ahead of SCR-104 and SCR-105.
    EXPECT_EQ(racks(), (QStringList{"SCR-101", "SCR-102", "SCR-103", "SCR-107", "SCR-104", "SCR-105"}));

    // Another laboratory's racks are never in this one's queue.
    EXPECT_FALSE(racks().contains(QStringLiteral("QRT-001")));
}

// Each fact is a single-value query over the seeded demo data, compared as a one-element list. A
// probe returning the right value plus extra rows fails too.
TEST(LabDbDemo, DemoDataGivesEveryScreenSomethingToShow)
{
    LabEngineProbe lab;
    const struct
    {
        const char *probe;
        const char *expected;
    } facts[] = {
        // Six SCREEN racks in the queue, every priority code among their samples.
        {"select count(distinct rack_id) from labrack.dbo.queue where test_group = 'SCREEN' and lab_code = 'ZLVMIS'",
         "6"},
        {"select group_concat(distinct q.priority) from (select priority from labrack.dbo.queue "
         "where test_group = 'SCREEN' order by priority_rank) q",
         "CRITICAL,URGENT,RUSH,RETEST,NORMAL"},
        {"select max(run_no) from lab.dbo.lab_tracking where test_group = 'SCREEN' and status = 'READY'", "3"},
        {"select count(*) from labrack.dbo.rack_positions where rack_id = 4101", "20"},
        {"select count(*) from lab.dbo.lab_tracking where test_group = 'SCREEN' and status = 'PENDING'", "2"},
        {"select count(distinct do_picture) from lab.dbo.samples where lab_id between 801 and 861", "2"},
        {"select count(*) > 5 from lab.dbo.testgroup_screen t join lab.dbo.lab_tracking k "
         "on k.lab_id = t.lab_id and k.run_no = t.run_no and k.test_group = 'SCREEN' and k.status = 'READY'",
         "1"},
        {"select count(distinct test_group) from lab.dbo.weighed_runs where date_completed is null", "5"},
        {"select doc_id from sop.dbo.documents where charindex('SCREEN;', Test_Group) > 0 order by doc_no limit 1",
         "LWI-SCR-014"},
        {"select batch_name from labrack.dbo.instrument_batch_log where test_group = 'KF' and date_completed is null",
         "KF01-0007"},
        {"select received_datetime from lab.dbo.samples where lab_id = 801", "2024-03-11 07:40:00"},
    };
    // The probe text goes into the failure output, so a failing fact names itself.
    for (const auto &fact : facts)
        EXPECT_EQ(lab.column(QString::fromUtf8(fact.probe)), QStringList{fact.expected}) << fact.probe;

    // Positions with gaps: SCR-102 skips 4, 7, 10, 13, 14, 17, 18 and 20.
    const labdb::EngineResult gaps = lab.run(QStringLiteral(
        "exec labrack.dbo.outstanding_rackTests @rack_desc = 'SCR-102', @test_group = 'SCREEN'"));
    // 12 listed positions plus the 8 skipped ones make up 20 positions.
    EXPECT_EQ(columnValues(gaps, QStringLiteral("POSITION")).size(), 12);
    // The first three rows are done, pending and ready, so the listing keeps finished positions as
    // well as open ones.
    EXPECT_EQ(columnValues(gaps, QStringLiteral("STATUS")).mid(0, 3), (QStringList{"DONE", "PENDING", "READY"}));
}

// A call whose text has the shape of one met before skips the parser, so
// every call of that shape must still read its own values and fail on its
// own faults, and a literal that changes kind must not borrow the shape.
TEST(LabDbShapes, CallsOfOneShapeEachReadTheirOwnValues)
{
    // %1 and %2 are inserted raw, so each case carries its own quotes, N prefix or null. The rest
    // of the text is fixed, so all thirteen calls have the same shape apart from these literals.
    const QString call = QStringLiteral(
        "exec lab.dbo.tgrp_query @testgroup = 'SCREEN', @labid = %1, @labcode = %2, @status = 'READY'");
    LabEngineProbe lab;
    const struct
    {
        QString labid;
        QString labcode;
        QStringList labIds; // the answer's LAB_ID column
        // Message numbers expected in order; an empty list means the call must succeed without any
        // message.
        QList<qint32> numbers;
    } cases[] = {
        {"801", "'ZLVMIS'", {"801"}, {}},
        {"812", "'ZLVMIS'", {"812"}, {}},
        {"812", "'ZL''VMIS'", {}, {}},
        {"812", "N'ZLVMIS'", {"812"}, {}},
        {"99999999999", "'ZLVMIS'", {}, {220}},
        {"-802", "'ZLVMIS'", {}, {}},
        {"802.9", "'ZLVMIS'", {"802"}, {}},
        {"null", "'ZLVMIS'", {}, {}},
        {"803", "null", {}, {}},
        {"803", "'ZLVMIS'", {"803"}, {}},
        {"803x", "'ZLVMIS'", {}, {102}},
        {"'80 3'", "'ZLVMIS'", {}, {8114}},
        {"'803'", "'ZLVMIS'", {"803"}, {}},
    };
    // The second pass repeats every case after all of them have been met once. Each answer must
    // therefore be the same whether the call was parsed or reused a known shape.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &c : cases) {
            // For example, '802.9' gives @labid = 802.9 and expects LAB_ID 802, so the fraction is
            // dropped. Quoted '803' reads as 803, while '80 3' and 803x fail with their own
            // numbers.
            const QString sql = call.arg(c.labid, c.labcode);
            const labdb::EngineResult result = lab.run(sql);
            EXPECT_EQ(columnValues(result, QStringLiteral("LAB_ID")), c.labIds) << qPrintable(sql);
            EXPECT_EQ(messageNumbers(result), c.numbers) << qPrintable(sql);
        }
    }
}

} // namespace
} // namespace sd::test
