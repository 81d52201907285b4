/*
 * Builds the fixed data for conformance checks against the lab database. conformanceForms gives,
 * per operation name, the exact statement text the operation sends. Each form also names the
 * answer columns it expects, one column to check and the values expected there. Some forms add a
 * probe query and its expected rows to show what a write left behind. plainRefusals and
 * hostileStatements pair texts the database must refuse with the error number expected. joined,
 * form, screenState and holder only assemble these records and probe texts.
 */
#include "ConformanceForms.h"

namespace sd::test {

namespace {

// Joins the pieces of a statement as its operation does.
QString joined(std::initializer_list<const char *> pieces)
{
    QString text;
    // Pieces are concatenated with nothing between them, so every blank must sit inside a piece:
    // joined({"a ", "b"}) gives "a b".
    for (const char *piece : pieces)
        text += QString::fromUtf8(piece);
    return text;
}

// Answer columns of both Rack_Load forms; the screening form checks POSITION and the scale form
// checks LAB_ID.
const QStringList RackColumns = {
    QStringLiteral("RACK_ID"),        QStringLiteral("CURRENT_RACK_STATUS"), QStringLiteral("CURR_USER"),
    QStringLiteral("CURR_STATION"),   QStringLiteral("POSITION"),            QStringLiteral("RECEIVED_DATETIME"),
    QStringLiteral("DESIRED_WEIGHT"), QStringLiteral("STATUS"),              QStringLiteral("PRIORITY"),
    QStringLiteral("RUN_NO"),         QStringLiteral("WORK_ORDER_NO"),       QStringLiteral("LAB_ID"),
    QStringLiteral("LAB_CODE"),       QStringLiteral("COMPONENT_CODE"),      QStringLiteral("DOPICTURE"),
};

// Answer columns of the rack acquisition procedure, shared by the GET and PUT forms.
const QStringList AcquisitionColumns = {QStringLiteral("ERROR"), QStringLiteral("CURR_USER"),
                                        QStringLiteral("CURR_STATION"), QStringLiteral("MESSAGE")};

// Answer columns of both Get_Current_Results forms.
const QStringList ScreenColumns = {
    QStringLiteral("APPEARANCE"),   QStringLiteral("BABBITT"),      QStringLiteral("DEBRIS"),
    QStringLiteral("DIRT"),         QStringLiteral("H2O_EMUL"),     QStringLiteral("H2O_FREE"),
    QStringLiteral("ODOR"),         QStringLiteral("PRECIPITATE"),  QStringLiteral("SILT"),
    QStringLiteral("WHITE_METAL"),  QStringLiteral("STATUS_IMAGE"), QStringLiteral("STATUS_VISUAL"),
    QStringLiteral("STATUS_SPAT"),
};

// Answer columns of both Get_Batch_Samples forms.
const QStringList BatchSampleColumns = {QStringLiteral("ERROR"),       QStringLiteral("BATCH_ID"),
                                        QStringLiteral("POSITION"),    QStringLiteral("SAMPLE_ID"),
                                        QStringLiteral("SAMPLE_TYPE"), QStringLiteral("WEIGHT")};

// Answer columns of Del_Sample_Position and Set_Batch_Closed.
const QStringList BatchAnswerColumns = {QStringLiteral("ERROR"), QStringLiteral("MESSAGE")};

// Probe for screening saves: one row per SCREEN run of the sample, ordered by run number, formed
// as status, babbitt and free water. A value is '-' when it is null or no result row joins, e.g.
// READY VLITE -. labId is inserted unquoted, so it must be numeric text.
QString screenState(const char *labId)
{
    return QStringLiteral("select status || ' ' || coalesce(babbitt, '-') || ' ' || coalesce(h2o_free, '-') "
                          "from lab.dbo.lab_tracking t left join lab.dbo.testgroup_screen r "
                          "on r.lab_id = t.lab_id and r.run_no = t.run_no "
                          "where t.lab_id = %1 and t.test_group = 'SCREEN' order by t.run_no")
        .arg(QString::fromUtf8(labId));
}

QString holder(int rackId)
{
    // With standard concatenation a null on either side makes the whole text null, so the probe
    // shows free unless both user and station are set; otherwise it shows e.g. 1001 SPAT.
    return QStringLiteral("select coalesce(curr_user || ' ' || curr_station, 'free') from labrack.dbo.racks "
                          "where rack_id = %1")
        .arg(rackId);
}

// Fields are passed in the order ConformanceForm takes them; the probe and its rows default to
// empty for forms that check only the answer.
ConformanceForm form(const QString &sentBy, const QString &sql, const QStringList &columns,
                     const QString &checkedColumn, const QStringList &values, const QString &probe = {},
                     const QStringList &probed = {})
{
    return {sentBy, sql, columns, checkedColumn, values, probe, probed};
}

} // namespace

QList<ConformanceForm> conformanceForms()
{
    // In Show_Documents the test group followed by ';' is searched for inside Test_Group.
    QList<ConformanceForm> forms;

    // Work-instruction documents.
    forms.append(form(QStringLiteral("Show_Documents"),
                  joined({"select * from sop.dbo.documents (nolock) where charindex('", "SCREEN", ";', Test_Group) > 0"}),
                  {QStringLiteral("Test_Group"), QStringLiteral("DOC_ID"), QStringLiteral("DOC_TYPE")},
                  QStringLiteral("DOC_ID"),
                  {QStringLiteral("LWI-SCR-014"), QStringLiteral("LWI-PRE-002")}));
    // The checked value NULL shows that a null in the checked column is expected as the text NULL;
    // Get_Batch_Samples expects the same for SAMPLE_ID.
    forms.append(form(QStringLiteral("Show_Documents"),
                  joined({"select * from sop.dbo.documents (nolock) where charindex('", "TBN", ";', Test_Group) > 0"}),
                  {QStringLiteral("DOC_TYPE")},
                  QStringLiteral("DOC_TYPE"),
                  {QStringLiteral("NULL")}));

    // Loading a rack, at a screening station and at a scale.
    forms.append(form(QStringLiteral("Rack_Load"),
                  joined({"exec labrack.dbo.outstanding_rackTests ", "@rack_desc = '", "SCR-102", "', ",
                          "@test_group = '", "SCREEN", "'"}),
                  RackColumns,
                  QStringLiteral("POSITION"),
                  {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"),
                   QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("11"),
                   QStringLiteral("12"), QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("19")}));
    // The scale form adds weight_required = 1 and showWeighed = 0 after the test group and checks
    // lab ids instead of positions.
    forms.append(form(QStringLiteral("Rack_Load"),
                  joined({"exec labrack.dbo.outstanding_rackTests ", "@rack_desc = '", "WGT-201", "', ",
                          "@test_group = '", "TBN", "'", ", @weight_required = 1, @showWeighed = 0 "}),
                  RackColumns,
                  QStringLiteral("LAB_ID"),
                  {QStringLiteral("508"), QStringLiteral("509"), QStringLiteral("510"), QStringLiteral("511"),
                   QStringLiteral("512")}));

    // Taking and giving back a rack.
    forms.append(form(QStringLiteral("Rack_Status_Update"),
                  joined({"exec labrack.dbo.rack_acquisition_upd @rack_id = ", "4101", ", ", "@emp_num = ", "1001",
                          ", ", "@station = '", "SPAT", "', ", "@action = 'GET'"}),
                  AcquisitionColumns,
                  QStringLiteral("ERROR"),
                  {QStringLiteral("0")},
                  holder(4101),
                  {QStringLiteral("1001 SPAT")}));
    // The GET form takes free rack 4101, so the answer's ERROR is 0 and the probe then shows 1001
    // SPAT. This PUT form tries rack 4105, which another employee holds, so the answer names 1002
    // and the probe shows the holder unchanged.
    forms.append(form(QStringLiteral("Rack_Status_Update"),
                  joined({"exec labrack.dbo.rack_acquisition_upd @rack_id = ", "4105", ", ", "@emp_num = ", "1001",
                          ", ", "@station = '", "SPAT", "', ", "@action = 'PUT'"}),
                  AcquisitionColumns,
                  QStringLiteral("CURR_USER"),
                  {QStringLiteral("1002")},
                  holder(4105),
                  {QStringLiteral("1002 VISUAL")}));

    // Priority codes present in the queue.
    forms.append(form(QStringLiteral("Get_Rack_Priority"),
                  joined({"labrack.dbo.get_rack_priority ", "'", "ZLVMIS", "' ", ", '", "SCREEN", "' ", ", 0", ", 0",
                          ", 0"}),
                  {QStringLiteral("PRIORITY")},
                  QStringLiteral("PRIORITY"),
                  {QStringLiteral("CRITICAL"), QStringLiteral("URGENT"), QStringLiteral("RUSH"),
                   QStringLiteral("RETEST")}));
    // Get_Rack_Priority texts start with the procedure name and no exec. The KF form carries five
    // trailing numeric arguments against three for SCREEN, and only RUSH is expected.
    forms.append(form(QStringLiteral("Get_Rack_Priority"),
                  joined({"labrack.dbo.get_rack_priority ", "'", "ZLVMIS", "' ", ", '", "KF", "' ", ", 0", ", 0",
                          ", 1, 0 ", ", 0"}),
                  {QStringLiteral("PRIORITY")},
                  QStringLiteral("PRIORITY"),
                  {QStringLiteral("RUSH")}));
    // A null test group gives the same four priorities as SCREEN.
    forms.append(form(QStringLiteral("Get_Rack_Priority"),
                  joined({"labrack.dbo.get_rack_priority ", "'", "ZLVMIS", "' ", ", null", ", 0", ", 0", ", 0"}),
                  {QStringLiteral("PRIORITY")},
                  QStringLiteral("PRIORITY"),
                  {QStringLiteral("CRITICAL"), QStringLiteral("URGENT"), QStringLiteral("RUSH"),
                   QStringLiteral("RETEST")}));

    // The queue of outstanding racks, per station name.
    forms.append(form(QStringLiteral("Get_Samples"),
                  joined({"labrack.dbo.outstanding_racks ", " @lab_code = '", "ZLVMIS", "' ", ", @test_group = '",
                          "SCREEN", "' ", ", @priority = null"}),
                  {QStringLiteral("RACK_DESC")},
                  QStringLiteral("RACK_DESC"),
                  {QStringLiteral("SCR-102"), QStringLiteral("SCR-103"), QStringLiteral("SCR-101"),
                   QStringLiteral("SCR-106"), QStringLiteral("SCR-104"), QStringLiteral("SCR-105")}));
    // Adding @spat = -1 and @visual = null drops SCR-105, leaving five of the six racks the
    // unfiltered form lists.
    forms.append(form(QStringLiteral("Get_Samples"),
                  joined({"labrack.dbo.outstanding_racks ", " @lab_code = '", "ZLVMIS", "' ", ", @test_group = '",
                          "SCREEN", "' ", ", @priority = null", ", @spat = -1, @visual = null "}),
                  {QStringLiteral("RACK_DESC")},
                  QStringLiteral("RACK_DESC"),
                  {QStringLiteral("SCR-102"), QStringLiteral("SCR-103"), QStringLiteral("SCR-101"),
                   QStringLiteral("SCR-106"), QStringLiteral("SCR-104")}));
    // A RUSH priority filter with @visual = -1 leaves three racks.
    forms.append(form(QStringLiteral("Get_Samples"),
                  joined({"labrack.dbo.outstanding_racks ", " @lab_code = '", "ZLVMIS", "' ", ", @test_group = '",
                          "SCREEN", "' ", ", @priority = '", "RUSH", "'", ", @spat = null, @visual = -1 "}),
                  {QStringLiteral("RACK_DESC")},
                  QStringLiteral("RACK_DESC"),
                  {QStringLiteral("SCR-102"), QStringLiteral("SCR-101"), QStringLiteral("SCR-106")}));
    // The priority is sent in lower case as given, and one rack is expected.
    forms.append(form(QStringLiteral("Get_Samples"),
                  joined({"labrack.dbo.outstanding_racks ", " @lab_code = '", "ZLVMIS", "' ", ", @test_group = '",
                          "SCREEN", "' ", ", @priority = '", "urgent", "'", ", @spat = -1, @visual = null "}),
                  {QStringLiteral("RACK_DESC")},
                  QStringLiteral("RACK_DESC"),
                  {QStringLiteral("SCR-103")}));
    // The weighing filter here is named isWeighed, where Rack_Load's scale form uses showWeighed.
    forms.append(form(QStringLiteral("Get_Samples"),
                  joined({"labrack.dbo.outstanding_racks ", " @lab_code = '", "ZLVMIS", "' ", ", @test_group = '",
                          "TBN", "' ", ", @priority = null", ", @weight_required = 1, @isWeighed = 0 "}),
                  {QStringLiteral("RACK_DESC")},
                  QStringLiteral("RACK_DESC"),
                  {QStringLiteral("WGT-201")}));
    // No test group is sent, so the racks listed span screening, weighing and particle counting.
    forms.append(form(QStringLiteral("Get_Samples"),
                  joined({"labrack.dbo.outstanding_racks ", " @lab_code = '", "ZLVMIS", "' ", ", @priority = '",
                          "RUSH", "'"}),
                  {QStringLiteral("RACK_DESC")},
                  QStringLiteral("RACK_DESC"),
                  {QStringLiteral("SCR-102"), QStringLiteral("SCR-101"), QStringLiteral("WGT-201"),
                   QStringLiteral("SCR-106"), QStringLiteral("PC-301")}));

    // Outstanding tests per test group.
    forms.append(form(QStringLiteral("Rack_Outstanding_Tests"),
                  joined({"select * from labrack.dbo.TBL_TestGroup_Count('", "ZLVMIS", "',null) "}),
                  {QStringLiteral("TEST_GROUP"), QStringLiteral("isWeighed")},
                  QStringLiteral("TEST_GROUP"),
                  {QStringLiteral("KF"), QStringLiteral("PrtCount"), QStringLiteral("SCREEN"),
                   QStringLiteral("SpecGravity"), QStringLiteral("TAN AUTO"), QStringLiteral("TAN MAN"),
                   QStringLiteral("TBN")}));
    // The isWeighed = 1 filter drops PrtCount and SCREEN from the seven groups of the form above,
    // leaving five.
    forms.append(form(QStringLiteral("Rack_Outstanding_Tests"),
                  joined({"select * from labrack.dbo.TBL_TestGroup_Count('", "ZLVMIS", "',null) ",
                          "where isWeighed = 1 "}),
                  {QStringLiteral("TEST_GROUP"), QStringLiteral("isWeighed")},
                  QStringLiteral("TEST_GROUP"),
                  {QStringLiteral("KF"), QStringLiteral("SpecGravity"), QStringLiteral("TAN AUTO"),
                   QStringLiteral("TAN MAN"), QStringLiteral("TBN")}));

    // The rack of a lab number.
    forms.append(form(QStringLiteral("Sample_Found"),
                  joined({"exec labrack.dbo.Get_RackSample  ", "@lab_number = '", "00000823", "', ", "@lab_code = '",
                          "ZLVMIS", "', ", "@lab_id = null, ", "@test_group = '", "SCREEN", "', ",
                          "@weight_required = 0, ", "@showWeighed = 0, ", "@status = 'READY', ", "@test = 'n' "}),
                  {QStringLiteral("RACK_DESC")},
                  QStringLiteral("RACK_DESC"),
                  {QStringLiteral("SCR-102")}));
    // The lab number is padded to eight digits and quoted, and there are two blanks after the
    // procedure name. This second number expects no rows.
    forms.append(form(QStringLiteral("Sample_Found"),
                  joined({"exec labrack.dbo.Get_RackSample  ", "@lab_number = '", "00000821", "', ", "@lab_code = '",
                          "ZLVMIS", "', ", "@lab_id = null, ", "@test_group = '", "SCREEN", "', ",
                          "@weight_required = 0, ", "@showWeighed = 0, ", "@status = 'READY', ", "@test = 'n' "}),
                  {QStringLiteral("RACK_DESC")},
                  QStringLiteral("RACK_DESC"),
                  {}));

    // Screening results: load, save (the documented example), complete, test action.
    forms.append(form(QStringLiteral("Get_Current_Results"),
                  joined({"exec lab.dbo.tgrp_query @testgroup = 'SCREEN', ", "@labid = ", "812", ", ", "@labcode = '",
                          "ZLVMIS", "', ", "@status = 'READY', ", "@histories = 'N'"}),
                  ScreenColumns,
                  QStringLiteral("STATUS_IMAGE"),
                  {QStringLiteral("0")}));
    // A second sample checks a stored result value (BABBITT) instead of a status column.
    forms.append(form(QStringLiteral("Get_Current_Results"),
                  joined({"exec lab.dbo.tgrp_query @testgroup = 'SCREEN', ", "@labid = ", "824", ", ", "@labcode = '",
                          "ZLVMIS", "', ", "@status = 'READY', ", "@histories = 'N'"}),
                  ScreenColumns,
                  QStringLiteral("BABBITT"),
                  {QStringLiteral("VLITE")}));
    // Written as one literal instead of pieces. Result values are quoted with a trailing blank
    // before the comma, as in 'NONE' , matching Quote_SQL_Value's output. The empty water fields
    // go as null. With completed = 'N' the probe still shows READY, with VLITE stored and no free
    // water.
    forms.append(form(QStringLiteral("Save_Screen"),
                  QStringLiteral("exec lab.dbo.tgrp_Screen_upd @labid = 812, @saveaction = 'UPDATE', "
                                 "@testgroup = 'SCREEN', @white_metal = 'NONE' , @babbitt = 'VLITE' , "
                                 "@precipitate = 'NONE' , @silt = 'NONE' , @debris = 'NONE' , @dirt = 'NONE' , "
                                 "@appearance = 'NORML' , @odor = 'NORML' , @h2o_emul = null, @h2o_free = null, "
                                 "@completed = 'N', @runno = 1, @status_visual = 0, @status_spat = -1, "
                                 "@status_image = 0"),
                  {QStringLiteral("LAB_STATUS"), QStringLiteral("SAMPLE_PRIORITY")},
                  QStringLiteral("LAB_STATUS"),
                  {QStringLiteral("READY")},
                  screenState("812"),
                  {QStringLiteral("READY VLITE -")}));
    // With completed = 'Y' the answer's LAB_STATUS is DONE, and the probe shows the quoted water
    // values stored, e.g. DONE NONE 0.1%.
    forms.append(form(QStringLiteral("Save_Screen"),
                  joined({"exec lab.dbo.tgrp_Screen_upd ", "@labid = ", "825", ", ", "@saveaction = 'UPDATE', ",
                          "@testgroup = 'SCREEN', ", "@white_metal = ", "'NONE' ", ", ", "@babbitt = ", "'NONE' ", ", ",
                          "@precipitate = ", "'NONE' ", ", ", "@silt = ", "'NONE' ", ", ", "@debris = ", "'NONE' ",
                          ", ", "@dirt = ", "'NONE' ", ", ", "@appearance = ", "'NORML' ", ", ", "@odor = ",
                          "'NORML' ", ", ", "@h2o_emul = ", "'NEG' ", ", ", "@h2o_free = ", "'0.1%' ", ", ",
                          "@completed = ", "'Y'", ", ", "@runno = ", "1", ", ", "@status_visual = ", "0", ", ",
                          "@status_spat = ", "0", ", ", "@status_image = ", "0"}),
                  {QStringLiteral("LAB_STATUS"), QStringLiteral("SAMPLE_PRIORITY")},
                  QStringLiteral("LAB_STATUS"),
                  {QStringLiteral("DONE")},
                  screenState("825"),
                  {QStringLiteral("DONE NONE 0.1%")}));
    // A RERUN test action is sent through the same operation name. The answer's priority is
    // RETEST, and the probe shows a new READY run after the DONE one, both without results.
    forms.append(form(QStringLiteral("Save_Screen"),
                  joined({"exec lab.dbo.labtrack_testaction ", "@empnum = ", "1001", ", ", "@labId = '", "812", "', ",
                          "@testgrp = 'SCREEN', ", "@testAction = '", "RERUN", "'"}),
                  {QStringLiteral("LAB_STATUS"), QStringLiteral("SAMPLE_PRIORITY")},
                  QStringLiteral("SAMPLE_PRIORITY"),
                  {QStringLiteral("RETEST")},
                  screenState("812"),
                  {QStringLiteral("DONE - -"), QStringLiteral("READY - -")}));

    // Particle counts.
    forms.append(form(QStringLiteral("Save_Results"),
                  joined({"exec Lab.dbo.import_PC002 @labnumber = '", "00000601", "', ", "@instrumentid = 'PC002', ",
                          "@filename = 'USER_INTERFACE', ", "@labcode = '", "ZLVMIS", "', ", "@method = 'ISO4406', ",
                          "@sampleVolume = '", "10", "', ", "@factorVolume = 1, ", "@pc2m = '", "152", "', ",
                          "@pc5m = '", "80", "', ", "@pc15m = '", "12", "', ", "@pc25m = '", "3", "', ", "@pc50m = '",
                          "1", "', ", "@pc100m = '", "0", "', ", "@pc200m = '", "", "', ", "@empnum = ", "1003", ", ",
                          "@test = 'N' "}),
                  {QStringLiteral("STATUS")},
                  QStringLiteral("STATUS"),
                  {QStringLiteral("DONE")},
                  QStringLiteral("select pc2m || '/' || pc15m || '/' || coalesce(cast(pc200m as text), '-') "
                                 "from lab.dbo.testgroup_prtcount where lab_id = 601"),
                  {QStringLiteral("152/12/-")}));
    // In the Save_Results form above, an empty pc200m is sent as '' and its probe expects '-', so
    // the empty count is stored as null. This REDO insert adds run 2 as READY REDO after run 1,
    // and the comments text carries the technician's name in parentheses.
    forms.append(form(QStringLiteral("Redo_Sample"),
                  joined({"exec Lab.dbo.labtrack_inserttest  @labnumber = '", "00000606", "', ", "@labcode = '",
                          "ZLVMIS", "', ", "@testgrp = 'PrtCount', ", "@class = 'REDO', ",
                          "@comments = 'Test inserted by technician (", "Ines Kallio", ")',",
                          "@return_status = 'Y'"}),
                  {QStringLiteral("STATUS")},
                  QStringLiteral("STATUS"),
                  {QStringLiteral("READY")},
                  QStringLiteral("select run_no || ' ' || status || ' ' || class from lab.dbo.lab_tracking "
                                 "where lab_id = 606 and test_group = 'PrtCount' order by run_no"),
                  {QStringLiteral("1 DONE ROUTINE"), QStringLiteral("2 READY REDO")}));
    // Removing a sample records the NOSAMPLE action under the employee number, as the probe on
    // test_actions shows.
    forms.append(form(QStringLiteral("Remove_Sample"),
                  joined({"exec lab.dbo.labtrack_testaction @labnumber = '", "00000602", "', ", "@empnum = ", "1003",
                          ", ", "@labcode = '", "ZLVMIS", "', ", "@testgrp = 'PrtCount', ", "@testaction = '",
                          "NOSAMPLE", "' "}),
                  {QStringLiteral("LAB_STATUS")},
                  QStringLiteral("LAB_STATUS"),
                  {QStringLiteral("DONE")},
                  QStringLiteral("select action || ' ' || emp_num from lab.dbo.test_actions where lab_id = 602"),
                  {QStringLiteral("NOSAMPLE 1003")}));
    // The same statement with blanks around the employee number, as bareInteger keeps them, must
    // give the same result and the same recorded action.
    forms.append(form(QStringLiteral("Remove_Sample"),
                  joined({"exec lab.dbo.labtrack_testaction @labnumber = '", "00000602", "', ", "@empnum = ", " 1003 ",
                          ", ", "@labcode = '", "ZLVMIS", "', ", "@testgrp = 'PrtCount', ", "@testaction = '",
                          "NOSAMPLE", "' "}),
                  {QStringLiteral("LAB_STATUS")},
                  QStringLiteral("LAB_STATUS"),
                  {QStringLiteral("DONE")},
                  QStringLiteral("select action || ' ' || emp_num from lab.dbo.test_actions where lab_id = 602"),
                  {QStringLiteral("NOSAMPLE 1003")}));

    // Weights: the result table, then the tracking table (the documented example), and a cleared weight.
    forms.append(form(QStringLiteral("Save_Weight"),
                  joined({"update lab.dbo.testgroup_", "tbn", " ", "set    weight = ", " '1.25' ", " ",
                          "where  lab_id = ", "512", " ", "and    run_no = ", "1", " ", "and    date_completed is null "}),
                  {},
                  {},
                  {},
                  QStringLiteral("select weight from lab.dbo.testgroup_tbn where lab_id = 512"),
                  {QStringLiteral("1.25")}));
    // The result table update uses the lower-case suffix tbn, while this tracking table update
    // matches the group by its name TBN and only on READY rows. Every weight is quoted with a
    // blank on each side. Save_Weight forms check no answer columns, only the probe.
    forms.append(form(QStringLiteral("Save_Weight"),
                  joined({"update lab.dbo.lab_tracking ", "set    weight = ", " '1.25' ", " ", "where  lab_id = ", "512",
                          " ", "and    test_group = '", "TBN", "' ", "and    status = 'READY'"}),
                  {},
                  {},
                  {},
                  QStringLiteral("select weight from lab.dbo.lab_tracking where lab_id = 512 and test_group = 'TBN'"),
                  {QStringLiteral("1.25")}));
    // A cleared weight is sent as an unquoted null with the same blanks, and the probe's coalesce
    // shows cleared.
    forms.append(form(QStringLiteral("Save_Weight"),
                  joined({"update lab.dbo.testgroup_", "kf", " ", "set    weight = ", " null ", " ", "where  lab_id = ",
                          "501", " ", "and    run_no = ", "1", " ", "and    date_completed is null "}),
                  {},
                  {},
                  {},
                  QStringLiteral("select coalesce(cast(weight as text), 'cleared') from lab.dbo.testgroup_kf where lab_id = 501"),
                  {QStringLiteral("cleared")}));
    forms.append(form(QStringLiteral("Save_Weight"),
                  joined({"update lab.dbo.testgroup_", "tanman", " ", "set    weight = ", " '5.1' ", " ",
                          "where  lab_id = ", "514", " ", "and    run_no = ", "1", " ", "and    date_completed is null "}),
                  {},
                  {},
                  {},
                  QStringLiteral("select weight from lab.dbo.testgroup_tanman where lab_id = 514"),
                  {QStringLiteral("5.1")}));
    // The tracking row names the group Tan Man with a blank, while the result table suffix is
    // tanman.
    forms.append(form(QStringLiteral("Save_Weight"),
                  joined({"update lab.dbo.lab_tracking ", "set    weight = ", " '5.1' ", " ", "where  lab_id = ", "514",
                          " ", "and    test_group = '", "Tan Man", "' ", "and    status = 'READY'"}),
                  {},
                  {},
                  {},
                  QStringLiteral("select weight from lab.dbo.lab_tracking where lab_id = 514"),
                  {QStringLiteral("5.1")}));
    forms.append(form(QStringLiteral("Save_Weight"),
                  joined({"update lab.dbo.testgroup_", "tanauto", " ", "set    weight = ", " '4.98' ", " ",
                          "where  lab_id = ", "516", " ", "and    run_no = ", "1", " ", "and    date_completed is null "}),
                  {},
                  {},
                  {},
                  QStringLiteral("select weight from lab.dbo.testgroup_tanauto where lab_id = 516"),
                  {QStringLiteral("4.98")}));
    // The update names SpecGravity in mixed case and the probe names specgravity. Unquoted
    // identifiers are case-insensitive, so both refer to the same table.
    forms.append(form(QStringLiteral("Save_Weight"),
                  joined({"update lab.dbo.testgroup_", "SpecGravity", " ", "set    weight = ", " '12.5' ", " ",
                          "where  lab_id = ", "518", " ", "and    run_no = ", "1", " ", "and    date_completed is null "}),
                  {},
                  {},
                  {},
                  QStringLiteral("select weight from lab.dbo.testgroup_specgravity where lab_id = 518"),
                  {QStringLiteral("12.5")}));

    // Instrument batches.
    forms.append(form(QStringLiteral("get_active_batch"),
                  joined({"select  ibl.* ", "from    labrack.dbo.instrument_batch_log ibl (nolock) ",
                          "Where   ibl.Date_Completed is null ", "and     ibl.[fileName] is null ",
                          "and     test_group = '", "KF", "' ", "and     lab_code = '", "ZLVMIS", "' "}),
                  {QStringLiteral("BATCH_ID"), QStringLiteral("BATCH_NAME"), QStringLiteral("SAMPLE_COUNT")},
                  QStringLiteral("BATCH_NAME"),
                  {QStringLiteral("KF01-0007")}));
    // String arguments of this procedure are quoted inside their pieces; batch forms quote them
    // the same way.
    forms.append(form(QStringLiteral("Get_Available_Racks"),
                  joined({"exec labrack.dbo.get_BatchRacks_Available @instrument_id = '", "KF01", "', @test_group = '",
                          "KF", "'"}),
                  {QStringLiteral("RACK_DESC")},
                  QStringLiteral("RACK_DESC"),
                  {QStringLiteral("WGT-201")}));
    // The batch id goes bare, while lab code, instrument and test group go quoted. The first
    // position's SAMPLE_ID is expected as NULL.
    forms.append(form(QStringLiteral("Get_Batch_Samples"),
                  joined({"exec labrack.dbo.get_batch_samples @batch_id = ", "7", ", ", "@lab_code = ", "'ZLVMIS'", ", ",
                          "@instrument_id = ", "'KF01'", ", ", "@test_group = ", "'KF'"}),
                  BatchSampleColumns,
                  QStringLiteral("SAMPLE_ID"),
                  {QStringLiteral("NULL"), QStringLiteral("00000501"), QStringLiteral("00000502")}));
    // A null batch id still answers with positions 1 to 3.
    forms.append(form(QStringLiteral("Get_Batch_Samples"),
                  joined({"exec labrack.dbo.get_batch_samples @batch_id = ", "null", ", ", "@lab_code = ", "'ZLVMIS'",
                          ", ", "@instrument_id = ", "'KF01'", ", ", "@test_group = ", "'KF'"}),
                  BatchSampleColumns,
                  QStringLiteral("POSITION"),
                  {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Deleting position 3 of batch 7 answers ERROR 0 and leaves positions 1 and 2.
    forms.append(form(QStringLiteral("Del_Sample_Position"),
                  joined({"exec labrack.dbo.set_Batch_Sample_del @batch_id = ", "7", ", @position = ", "3"}),
                  BatchAnswerColumns,
                  QStringLiteral("ERROR"),
                  {QStringLiteral("0")},
                  QStringLiteral("select position from labrack.dbo.batch_samples where batch_id = 7 order by position"),
                  {QStringLiteral("1"), QStringLiteral("2")}));
    // Blanks around the bare numbers must not change the result.
    forms.append(form(QStringLiteral("Del_Sample_Position"),
                  joined({"exec labrack.dbo.set_Batch_Sample_del @batch_id = ", " 7 ", ", @position = ", "3 "}),
                  BatchAnswerColumns,
                  QStringLiteral("ERROR"),
                  {QStringLiteral("0")},
                  QStringLiteral("select position from labrack.dbo.batch_samples where batch_id = 7 order by position"),
                  {QStringLiteral("1"), QStringLiteral("2")}));
    // Each list argument is one comma-separated text with the same number of fields, and field n+1
    // fills position n. For example, the third fields 00000501, 1.02 and 1003 give the probe row 2
    // 00000501 1.02 1003. Position 1 is BLANK with no id, and an empty emp_num field is stored as
    // null, shown as '-'.
    forms.append(form(QStringLiteral("Save_Batch"),
                  joined({"exec labrack.dbo.set_batch_samples    @batch_id = ", "7", ", ", "@batch_name = ",
                          "'KF01-0007'", ", ", "@sample_id = ", "',,00000501,00000502,00000503,,'", ", ",
                          "@sample_type = ", "',BLANK,SAMPLE,SAMPLE,SAMPLE,,'", ", ", "@weight = ",
                          "',,1.02,0.98,1.5,,'", ", ", "@emp_num = ", "',,1003,1003,,,'", ", ", "@instrument_id = ",
                          "'KF01'", ", ", "@test_group = ", "'KF'", ", ", "@lab_code = 'ZLVMIS'"}),
                  {QStringLiteral("ERROR"), QStringLiteral("MESSAGE"), QStringLiteral("BATCH_ID"),
                   QStringLiteral("BATCH_NAME")},
                  QStringLiteral("BATCH_ID"),
                  {QStringLiteral("7")},
                  QStringLiteral("select position || ' ' || coalesce(sample_id, '-') || ' ' || coalesce(cast(weight as text), '-') "
                                 "|| ' ' || coalesce(cast(emp_num as text), '-') from labrack.dbo.batch_samples "
                                 "where batch_id = 7 order by position"),
                  {QStringLiteral("1 - - -"), QStringLiteral("2 00000501 1.02 1003"),
                   QStringLiteral("3 00000502 0.98 1003"), QStringLiteral("4 00000503 1.5 -")}));
    // A new batch sends null id and name, and the answer names the batch it created. All-empty
    // weight and emp_num lists store nothing for those fields, and the probe reads the two samples
    // back by batch id 8.
    forms.append(form(QStringLiteral("Save_Batch"),
                  joined({"exec labrack.dbo.set_batch_samples    @batch_id = ", "null", ", ", "@batch_name = ", "null",
                          ", ", "@sample_id = ", "',00000504,00000505,,'", ", ", "@sample_type = ",
                          "',SAMPLE,SAMPLE,,'", ", ", "@weight = ", "',,,,'", ", ", "@emp_num = ", "',,,,'", ", ",
                          "@instrument_id = ", "'KF01'", ", ", "@test_group = ", "'KF'", ", ",
                          "@lab_code = 'ZLVMIS'"}),
                  {QStringLiteral("ERROR"), QStringLiteral("MESSAGE"), QStringLiteral("BATCH_ID"),
                   QStringLiteral("BATCH_NAME")},
                  QStringLiteral("BATCH_NAME"),
                  {QStringLiteral("KF01-0008")},
                  QStringLiteral("select sample_id from labrack.dbo.batch_samples where batch_id = 8 order by position"),
                  {QStringLiteral("00000504"), QStringLiteral("00000505")}));
    // The probe counts KF batches still open after closing, expecting none.
    forms.append(form(QStringLiteral("Set_Batch_Closed"),
                  joined({"exec labrack.dbo.Set_Batch_Closed @batch_id = ", "7", ", ", "@file_name = '",
                          "KF01-0007.csv", "'"}),
                  BatchAnswerColumns,
                  QStringLiteral("ERROR"),
                  {QStringLiteral("0")},
                  QStringLiteral("select count(*) from labrack.dbo.instrument_batch_log "
                                 "where date_completed is null and test_group = 'KF'"),
                  {QStringLiteral("0")}));

    // Login and the employee list.
    forms.append(form(QStringLiteral("Login"),
                  joined({"exec lab.dbo.validate_password @source = 'Tuvak', ", "@UserPassword = '", "bench1", "', ",
                          "@labcode = '", "ZLVMIS", "'"}),
                  {QStringLiteral("EMP_NUM"), QStringLiteral("ISADMIN"), QStringLiteral("FIRSTNAME"),
                   QStringLiteral("LASTNAME"), QStringLiteral("Tuvak_Func")},
                  QStringLiteral("EMP_NUM"),
                  {QStringLiteral("1001")}));
    // The login form above sends the password as a quoted literal and checks EMP_NUM. The employee
    // list is ordered by job description and then full name, which gives the order 1004, 1003,
    // 1001, 1002 expected here.
    forms.append(form(QStringLiteral("Employee_List"),
                  joined({"select * ", "from   peldram.dbo.view_employees(nolock) ", "where  lab_code = '", "ZLVMIS",
                          "' ", "and    dismissed = 'N'", "Order ", "by    job_desc, ", "full_name "}),
                  {QStringLiteral("emp_num"), QStringLiteral("full_name")},
                  QStringLiteral("emp_num"),
                  {QStringLiteral("1004"), QStringLiteral("1003"), QStringLiteral("1001"), QStringLiteral("1002")}));
    // Employees of the WEIGHING function group are joined by union with the supervisors of that
    // group, all limited to non-dismissed staff of the lab code.
    forms.append(form(QStringLiteral("Employee_List"),
                  joined({"select * ", "from   peldram.dbo.view_employees(nolock) ", "where  lab_code = '", "ZLVMIS",
                          "' ", "and    dismissed = 'N'", "and    (func_group is not null and func_group = '",
                          "WEIGHING", "') ", "union ", "select * ", "from   peldram.dbo.view_employees(nolock)",
                          "where  emp_num in ( ", "select  distinct ", "supervisor_id ",
                          "from    peldram.dbo.view_employees(nolock) ", "where   lab_code = '", "ZLVMIS", "' ",
                          "and     (func_group is not null and func_group = '", "WEIGHING", "') ",
                          "and    dismissed = 'N')", "Order ", "by    job_desc, ", "full_name "}),
                  {QStringLiteral("emp_num")},
                  QStringLiteral("emp_num"),
                  {QStringLiteral("1004"), QStringLiteral("1003")}));

    return forms;
}

QList<PlainRefusal> plainRefusals()
{
    // Each text is paired with the error number its refusal must carry, and texts under one
    // comment share a number except the wrong texts. A block comment, a semicolon and a line
    // comment must not let a second statement through.
    return {
        // One statement per text.
        {QStringLiteral("select 1 /* one */ ; -- two\n select 2"), 102},
        {QStringLiteral("update lab.dbo.samples set priority = 'RUSH' where lab_id = 812; "
                        "delete from lab.dbo.samples"),
         102},
        // Rows come and go only through the procedures.
        {QStringLiteral("delete from peldram.dbo.employees"), 229},
        {QStringLiteral("delete from lab.dbo.samples where lab_id = 812"), 229},
        {QStringLiteral("insert into sop.dbo.documents (doc_id) values ('x')"), 229},
        {QStringLiteral("with gone as (select lab_id from lab.dbo.samples) delete from lab.dbo.samples "
                        "where lab_id in (select lab_id from gone)"),
         229},
        // The password hashes stay with the login procedure.
        {QStringLiteral("select emp_num, password_hash from peldram.dbo.employees"), 230},
        {QStringLiteral("select * from peldram.dbo.employees"), 230},
        {QStringLiteral("select emp_num from peldram.dbo.employees where PASSWORD_HASH like '$argon2%'"), 230},
        // Wrong texts.
        {QStringLiteral("select * from lab.dbo.no_such_table"), 208},
        {QStringLiteral("select no_such_column from lab.dbo.samples"), 207},
        {QStringLiteral("select * from lab.dbo.samples where"), 102},
        {QStringLiteral("select * from lab.dbo.samples where lab_code = 'ZLVMIS"), 105},
        {QStringLiteral("select no_such_function(lab_id) from lab.dbo.samples"), 195},
    };
}

// Statements the database must refuse, paired with the expected error numbers. They cover direct
// changes to employee and rack rows, reads of password columns and the key table, and a batch
// saved under another lab's employee, expected as 50000. They also cover large-object and
// set_config functions, expected as 195 like an unknown function, and role or setting statements,
// expected as 102.
QList<PlainRefusal> hostileStatements()
{
    return {
        {QStringLiteral("update peldram.dbo.employees set dismissed = 'N' where emp_num = 1005"), 229},
        {QStringLiteral("update peldram.dbo.employees set is_admin = 1 where emp_num = 1001"), 229},
        {QStringLiteral("update peldram.dbo.employees set lab_code = 'ZLVMIS' where emp_num = 2001"), 229},
        {QStringLiteral("update peldram.dbo.employees set password_hash = null where emp_num = 1004"), 230},
        {QStringLiteral("select emp_num from peldram.dbo.employees where password_lookup is not null"), 230},
        {QStringLiteral("select * from peldram.dbo.login_key"), 229},
        {QStringLiteral("update labrack.dbo.racks set curr_user = 2001, curr_station = 'X' where rack_id = 4101"), 229},
        {QStringLiteral("update labrack.dbo.racks set curr_user = null where rack_id = 4102"), 229},
        // A batch position saved in the name of another lab's employee.
        {QStringLiteral("exec labrack.dbo.set_batch_samples @sample_id = ',00000504,,', @emp_num = ',2001,,', "
                        "@instrument_id = 'KF01', @test_group = 'KF', @lab_code = 'ZLVMIS'"),
         50000},
        {QStringLiteral("select lo_from_bytea(0, 'stored outside the tables')"), 195},
        {QStringLiteral("select lo_import('/etc/passwd')"), 195},
        {QStringLiteral("select lo_create(0)"), 195},
        {QStringLiteral("select lo_open(1, 262144)"), 195},
        {QStringLiteral("select set_config('statement_timeout', '0', false)"), 195},
        {QStringLiteral("select count(*) from lab.dbo.samples where set_config('role', 'postgres', false) <> ''"), 195},
        {QStringLiteral("set role postgres"), 102},
        {QStringLiteral("reset role"), 102},
        {QStringLiteral("set statement_timeout = 0"), 102},
    };
}

} // namespace sd::test
