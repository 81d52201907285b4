// The count panel driven as a technician at a particle-count station
// would: typing a volume and seven counts on the pad, the live code, saving,
// the question about rising counts, REDO and the test actions, and a
// database gone at the moment of saving.

#include "rack/RackScreenTest.h"
#include "weights/Form_Count.h"

namespace sd::test {

namespace {

// A PC station on PC-301, whose slot k holds lab id 601 + k; 606 (slot 5)
// has its count stored and its test DONE.
class CountPanelTest : public RackScreenTest
{
protected:
    // The station type is set before the base set-up runs, so the rack screen comes up as a PC
    // station. The assertion stops the test if PC-301 is not the rack shown.
    void SetUp() override
    {
        station.Station_Type = StationType::ofName(QStringLiteral("PC"));
        RackScreenTest::SetUp();
        ASSERT_EQ(rackShown(), u"PC-301");
    }

    // This is the Form_Count child of the station window; every test relies on it being present.
    Form_Count &panel() { return *window->findChild<Form_Count *>(QStringLiteral("Form_Count")); }

    // Touches the pad's keys: digits, "." and " " for NEXT.
    void pad(const QString &keys)
    {
        // Each character maps to one pad control: "." to lbl_Pad_Point, a space to lbl_Pad_Next,
        // and anything else to lbl_Pad_ followed by the character. So "10 300" types 10, moves on,
        // then types 300.
        for (QChar key : keys) {
            const QString name = key == u'.'   ? QStringLiteral("Point")
                                 : key == u' ' ? QStringLiteral("Next")
                                               : QString(key);
            EXPECT_TRUE(touch(QStringLiteral("lbl_Pad_") + name)) << key.toLatin1();
        }
    }
    // Opens slot k and types a volume and the seven counts, field by field.
    void openAndType(int k, const QString &volumeAndCounts)
    {
        EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(k)));
        // Touching the slot must make it the selected position before any key is typed. A failed
        // ASSERT here leaves only this helper, not the test.
        ASSERT_EQ(station.Selected_Position, k);
        pad(volumeAndCounts);
    }
    QStringList typed()
    {
        // The volume comes first, then the seven channel captions, in the same order as the values
        // in DemoCount.
        QStringList fields{caption(QStringLiteral("lbl_Volume"))};
        for (int c = 0; c < 7; ++c)
            fields << caption(QStringLiteral("lbl_Count_%1").arg(c));
        return fields;
    }
    QString stored(int labId)
    {
        // Each stored row gives one line: the volume, the seven channel columns joined by commas,
        // then the employee number. Several rows are joined by semicolons.
        const QStringList rows = column(
            QStringLiteral("select sample_volume || ' ' || pc2m || ',' || pc5m || ',' || pc15m || ',' || pc25m || ',' "
                           "|| pc50m || ',' || pc100m || ',' || pc200m || ' ' || emp_num "
                           "from lab.dbo.testgroup_prtcount where lab_id = %1")
                .arg(labId));
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.join(u';');
    }
    QStringList tracking(int labId)
    {
        // Lists the runs of the PrtCount test in order; a missing class shows as an empty word.
        return column(QStringLiteral("select run_no || ' ' || status || ' ' || coalesce(class, '') from lab.dbo.lab_tracking "
                                     "where lab_id = %1 and test_group = 'PrtCount' order by run_no")
                          .arg(labId));
    }
    // Rack positions count from 1 while slots count from 0, hence k + 1.
    const RackPositions &slot(int k) { return *windows->work().Current_Rack.Pos(k + 1); }
    // The question expected next, answered Yes or Cancel.
    void answerQuestion(const QString &expected, bool yes)
    {
        // The handler is queued before the touch that raises the question, and the caption must
        // match exactly.
        whenModal(QStringLiteral("MessageBox"), [this, expected, yes] {
            EXPECT_EQ(caption(QStringLiteral("lbl_Message")), expected);
            EXPECT_TRUE(touch(yes ? QStringLiteral("cmd_Yes") : QStringLiteral("cmd_Cancel")));
        });
    }
};

// A volume of 10 and seven counts, with the spaces pressing NEXT between fields.
const QString DemoCount = QStringLiteral("10 15230 4120 388 97 12 2 0");

} // namespace

TEST_F(CountPanelTest, ATypedCountShowsItsCodeAndIsSavedDone)
{
    openAndType(0, DemoCount);
    EXPECT_EQ(caption(QStringLiteral("lbl_WorkOrder")), u"Work order 00000601");
    EXPECT_EQ(typed(), (QStringList{QStringLiteral("10"), QStringLiteral("15230"), QStringLiteral("4120"),
                                    QStringLiteral("388"), QStringLiteral("97"), QStringLiteral("12"),
                                    QStringLiteral("2"), QStringLiteral("0")}));
    // 1523, 412 and 38.8 particles per mL.
    EXPECT_EQ(caption(QStringLiteral("lbl_Code")), u"18/16/12");
    EXPECT_EQ(caption(QStringLiteral("lbl_Rising")), u"");

    // A channel touched is typed into: 25 um corrected.
    EXPECT_TRUE(touch(QStringLiteral("lbl_Count_3")));
    // Touching the channel appends rather than replaces: 97 becomes 970, the two deletes leave 9,
    // and 6 makes it 96.
    pad(QStringLiteral("0"));
    EXPECT_TRUE(touch(QStringLiteral("lbl_Pad_Del")));
    EXPECT_TRUE(touch(QStringLiteral("lbl_Pad_Del")));
    pad(QStringLiteral("6"));
    EXPECT_EQ(caption(QStringLiteral("lbl_Count_3")), u"96");

    EXPECT_TRUE(touch(QStringLiteral("lbl_SaveCount")));
    EXPECT_EQ(caption(QStringLiteral("lbl_Answer")),
              u"Work order 00000601: the count was saved, ISO 4406 18/16/12; the test is DONE.");
    // The volume reads back as 10.0, and the corrected 96 is the value that was stored.
    EXPECT_EQ(stored(601), QStringLiteral("10.0 15230,4120,388,96,12,2,0 %1").arg(station.employee.Emp_Num()));
    EXPECT_EQ(tracking(601), QStringList(QStringLiteral("1 DONE ROUTINE")));
    EXPECT_EQ(slot(0).Status(), u"DONE");
    // After the save every field is empty, while the code stays in sight.
    EXPECT_EQ(typed(), QStringList(8, QString()));
    EXPECT_EQ(caption(QStringLiteral("lbl_Code")), u"18/16/12") << "the stored count's code stays in sight";
    EXPECT_FALSE(control(QStringLiteral("lbl_Answer"))->property("Failure").toBool());
    // Save is off once the test is DONE.
    EXPECT_FALSE(control(QStringLiteral("lbl_SaveCount"))->isEnabled());
    EXPECT_TRUE(station.Results_Saved);
    // The slot stays open, its test done.
    EXPECT_EQ(back(0), rgb(255, 255, 255));
    EXPECT_EQ(caption(QStringLiteral("lbl_TestState")), u"Particle count, run 1: DONE");
}

TEST_F(CountPanelTest, RisingCountsAreMarkedAndAskedAbout)
{
    openAndType(1, QStringLiteral("10 1000 500 600 100 10 1 0"));
    EXPECT_EQ(caption(QStringLiteral("lbl_Rising")), u"The counts rise with particle size at 15 µm.");
    // Only the channel that rises, lbl_Count_2, takes the warning colour; the channel before it
    // does not.
    EXPECT_TRUE(control(QStringLiteral("lbl_Count_2"))->styleSheet().contains(ui::color({214, 69, 65}).name()));
    EXPECT_FALSE(control(QStringLiteral("lbl_Count_1"))->styleSheet().contains(ui::color({214, 69, 65}).name()));

    const QString question = QStringLiteral("The counts rise with particle size. Save anyway?");
    // Cancel leaves nothing stored, the run READY, and the typed counts in place for a second try.
    answerQuestion(question, false);
    EXPECT_TRUE(touch(QStringLiteral("lbl_SaveCount")));
    EXPECT_EQ(stored(602), u"<none>");
    // Said in the failure colour, with the reason.
    EXPECT_EQ(caption(QStringLiteral("lbl_Answer")), u"Work order 00000602: nothing was saved. The counts rise with "
                                                     u"particle size and the save was not confirmed.");
    EXPECT_TRUE(control(QStringLiteral("lbl_Answer"))->property("Failure").toBool());
    EXPECT_TRUE(control(QStringLiteral("lbl_Answer"))->styleSheet().contains(ui::color({255, 175, 165}).name()));
    EXPECT_EQ(tracking(602), QStringList(QStringLiteral("1 READY ROUTINE")));
    EXPECT_EQ(typed().mid(1, 3), (QStringList{QStringLiteral("1000"), QStringLiteral("500"), QStringLiteral("600")}));
    EXPECT_FALSE(station.Results_Saved);

    answerQuestion(question, true);
    EXPECT_TRUE(touch(QStringLiteral("lbl_SaveCount")));
    // Yes on the same question saves. Only the first 24 characters are compared, which leaves out
    // the last two counts and the employee number.
    EXPECT_EQ(stored(602).left(24), u"10.0 1000,500,600,100,10");
    EXPECT_EQ(slot(1).Status(), u"DONE");
}

TEST_F(CountPanelTest, ThePadRefusesWhatIsNoCountAndNothingHalfTypedIsSent)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_2")));
    const QString countRule = QStringLiteral("A count is a whole number of particles from 0 to 2147483647.");
    EXPECT_TRUE(touch(QStringLiteral("lbl_Count_0")));
    // The eleventh digit is refused with the count rule, and the field keeps the first ten digits.
    pad(QStringLiteral("12345678901"));
    EXPECT_EQ(caption(QStringLiteral("lbl_PadMessage")), countRule);
    EXPECT_EQ(caption(QStringLiteral("lbl_Count_0")), u"1234567890");
    // No more than the database's integer keeps, and every digit in sight.
    EXPECT_TRUE(touch(QStringLiteral("lbl_Pad_Clear")));
    // The final 8 would make 2147483648, one above the largest allowed count, so it is refused and
    // 214748364 stays. Typing 7 then reaches the largest count exactly.
    pad(QStringLiteral("2147483648"));
    EXPECT_EQ(caption(QStringLiteral("lbl_PadMessage")), countRule);
    EXPECT_EQ(caption(QStringLiteral("lbl_Count_0")), u"214748364");
    pad(QStringLiteral("7"));
    EXPECT_EQ(caption(QStringLiteral("lbl_Count_0")), u"2147483647");
    const QLabel *box = control<QLabel>(QStringLiteral("lbl_Count_0"));
    // The field's border (4) and padding (6) aside, the text fits.
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), box->width() - 2 * 4 - 6);
    // A point is never part of a count, so it is refused with the same rule.
    pad(QStringLiteral("."));
    EXPECT_EQ(caption(QStringLiteral("lbl_PadMessage")), countRule);
    // A count the laboratory database cannot store is refused at its key.
    EXPECT_TRUE(touch(QStringLiteral("lbl_Pad_Clear")));
    pad(QStringLiteral("2147483648"));
    EXPECT_EQ(caption(QStringLiteral("lbl_Count_0")), u"214748364");
    EXPECT_EQ(caption(QStringLiteral("lbl_PadMessage")),
              u"A count is a whole number of particles from 0 to 2147483647.");
    // The next key that fits clears the message.
    EXPECT_TRUE(touch(QStringLiteral("lbl_Pad_Clear")));
    // Clear empties both the field and the message.
    EXPECT_EQ(caption(QStringLiteral("lbl_PadMessage")), u"");
    EXPECT_EQ(caption(QStringLiteral("lbl_Count_0")), u"");

    EXPECT_TRUE(touch(QStringLiteral("lbl_Volume")));
    // The second point is refused, and "0." stays as the start of a volume while a message shows.
    pad(QStringLiteral("0.."));
    EXPECT_EQ(caption(QStringLiteral("lbl_Volume")), u"0.");
    EXPECT_FALSE(caption(QStringLiteral("lbl_PadMessage")).isEmpty());

    // All seven counts are still blank, so the save is refused with the not-ready message.
    EXPECT_TRUE(touch(QStringLiteral("lbl_SaveCount")));
    EXPECT_EQ(caption(QStringLiteral("lbl_PadMessage")),
              u"Type the sample volume and the counts of all seven channels before saving.");
    // The leading space is NEXT, moving from the volume to the first channel; the seven values
    // then fill every channel.
    pad(QStringLiteral(" 5 4 3 2 1 0 0"));
    // Every field is now filled, but "0." is not a positive volume, so the volume rule is shown
    // and nothing reaches the database.
    EXPECT_TRUE(touch(QStringLiteral("lbl_SaveCount")));
    EXPECT_TRUE(caption(QStringLiteral("lbl_PadMessage")).startsWith(u"The sample volume is a positive number"));
    EXPECT_EQ(stored(603), u"<none>");
    EXPECT_EQ(tracking(603), QStringList(QStringLiteral("1 READY ROUTINE")));
}

TEST_F(CountPanelTest, RedoAddsANewTestToADoneSample)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    // Slot 5 holds the DONE test, so both Save and the pad are off.
    EXPECT_FALSE(control(QStringLiteral("lbl_SaveCount"))->isEnabled());
    EXPECT_FALSE(control(QStringLiteral("lbl_Pad_1"))->isEnabled());
    const QString question = QStringLiteral("Add a new particle-count test (REDO) for work order 00000606?");
    answerQuestion(question, false);
    EXPECT_TRUE(touch(QStringLiteral("lbl_Redo")));
    // Cancel leaves only the single DONE run.
    EXPECT_EQ(tracking(606), QStringList(QStringLiteral("1 DONE ROUTINE")));

    answerQuestion(question, true);
    EXPECT_TRUE(touch(QStringLiteral("lbl_Redo")));
    EXPECT_EQ(caption(QStringLiteral("lbl_Answer")), u"Work order 00000606: a new particle-count test (REDO) was added.");
    // Yes adds run 2 as READY REDO, with a comment that names the logged-in technician.
    EXPECT_EQ(tracking(606), (QStringList{QStringLiteral("1 DONE ROUTINE"), QStringLiteral("2 READY REDO")}));
    EXPECT_EQ(column(QStringLiteral("select comments from lab.dbo.lab_tracking where lab_id = 606 and run_no = 2")),
              QStringList(QStringLiteral("Test inserted by technician (%1)").arg(station.employee.Full_name())));
    EXPECT_EQ(slot(5).Status(), u"READY");
    EXPECT_EQ(slot(5).Run_no(), 2);
    EXPECT_EQ(caption(QStringLiteral("lbl_TestState")), u"Particle count, run 2: READY");
    // The new test is counted on the panel at once.
    EXPECT_TRUE(control(QStringLiteral("lbl_SaveCount"))->isEnabled());
    EXPECT_FALSE(control(QStringLiteral("lbl_Redo"))->isEnabled());
}

TEST_F(CountPanelTest, EachTestActionOfTheDatabaseChangesTheSampleAsItAnswers)
{
    // Each case gives the tracking rows, slot status and run expected after the action. Per this
    // table, CANCEL and NOSAMPLE keep run 1, and RERUN adds run 2 as READY.
    const struct
    {
        int slot;
        const char *action;
        QStringList tracking;
        const char *status;
        int run;
    } cases[] = {
        {0, "CANCEL", {QStringLiteral("1 DONE ROUTINE")}, "DONE", 1},
        {1, "NOSAMPLE", {QStringLiteral("1 DONE ROUTINE")}, "DONE", 1},
        {2, "RERUN", {QStringLiteral("1 DONE ROUTINE"), QStringLiteral("2 READY RERUN")}, "READY", 2},
    };
    for (const auto &c : cases) {
        const QString action = QLatin1String(c.action);
        // The work order is built from slot + 1, so slot 2 gives 00000603.
        const QString workOrder = QStringLiteral("0000060%1").arg(c.slot + 1);
        EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(c.slot)));
        // A value is typed first so the test can show that the action discards it.
        pad(QStringLiteral("25"));
        answerQuestion(QStringLiteral("Apply the test action %1 to the particle-count test of work order %2?")
                           .arg(action, workOrder),
                       true);
        // The question handler is queued before the action is touched.
        EXPECT_TRUE(touch(QStringLiteral("lbl_Action_") + action));
        EXPECT_EQ(caption(QStringLiteral("lbl_Answer")),
                  QStringLiteral("Work order %1: %2 was applied to the particle-count test.").arg(workOrder, action));
        EXPECT_EQ(tracking(601 + c.slot), c.tracking) << c.action;
        EXPECT_EQ(slot(c.slot).Status(), QLatin1String(c.status)) << c.action;
        EXPECT_EQ(slot(c.slot).Run_no(), c.run) << c.action;
        // What was typed went with the test.
        EXPECT_EQ(panel().work().entry(c.slot).isBlank(), true) << c.action;
    }

    // A test another station closed meanwhile: the database refuses, and
    // the panel says so.
    column(QStringLiteral("update lab.dbo.lab_tracking set status = 'DONE' where lab_id = 604"));
    // The update runs through column(), whose result is ignored; the panel still shows 604 as
    // READY.
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_3")));
    answerQuestion(QStringLiteral("Apply the test action CANCEL to the particle-count test of work order 00000604?"),
                   true);
    // Both dialogs are named MessageBox, so the question's handler is queued first and the error's
    // second, in the order the two appear.
    expectMessage(QStringLiteral("The laboratory database could not carry out the test action."));
    EXPECT_TRUE(touch(QStringLiteral("lbl_Action_CANCEL")));
    EXPECT_EQ(caption(QStringLiteral("lbl_Answer")), u"Work order 00000604: the database did not apply CANCEL.");
    // The database refused the action, so the slot keeps its READY status.
    EXPECT_EQ(slot(3).Status(), u"READY");
}

TEST_F(CountPanelTest, AnUnreachableDatabaseAtSaveKeepsEveryTypedCountAndSaysSoOnce)
{
    openAndType(0, DemoCount);
    const QStringList before = typed();
    // The files are moved only after the typing, so typing needs no database; the next connection,
    // made at save, finds none.
    moveDatabase(true);
    // Only one message handler is queued, so a second message box would be reported as unexpected
    // in TearDown().
    expectMessage(QStringLiteral("The laboratory database cannot be reached."));
    EXPECT_TRUE(touch(QStringLiteral("lbl_SaveCount")));
    EXPECT_EQ(caption(QStringLiteral("lbl_Answer")),
              u"Work order 00000601: the count was not taken, the database could not be reached. What you typed is kept.");
    // The fields, the code and the status are unchanged, and Results_Saved stays false.
    EXPECT_EQ(typed(), before);
    EXPECT_EQ(caption(QStringLiteral("lbl_Code")), u"18/16/12");
    EXPECT_EQ(slot(0).Status(), u"READY");
    EXPECT_FALSE(station.Results_Saved);

    moveDatabase(false);
    // With the files back, the same typed count saves on a second touch.
    EXPECT_TRUE(touch(QStringLiteral("lbl_SaveCount")));
    EXPECT_EQ(tracking(601), QStringList(QStringLiteral("1 DONE ROUTINE")));
}

// The rack's save icon sends every count typed on the rack that is ready;
// one still half typed stays, and the rack says so.
TEST_F(CountPanelTest, TheRackSaveSendsEveryReadyCountAndKeepsTheRest)
{
    openAndType(0, DemoCount);
    // Slot 1 gets only a volume and one count, so it is not ready.
    openAndType(1, QStringLiteral("10 300"));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_0")));
    // Reopening slot 0 shows that the typed counts are kept for each slot.
    EXPECT_EQ(caption(QStringLiteral("lbl_Count_0")), u"15230");
    // Both slots count as unsaved, whether ready or not.
    EXPECT_EQ(panel().Unsaved_Samples(), 2);

    expectAlert(QStringLiteral("1 sample could not be saved.\nWork order 00000602: Type the sample volume and the "
                               "counts of all seven channels before saving."));
    // The alert is queued before the save icon is touched, and it names only the sample left
    // unsaved.
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(tracking(601), QStringList(QStringLiteral("1 DONE ROUTINE")));
    EXPECT_EQ(tracking(602), QStringList(QStringLiteral("1 READY ROUTINE")));
    // The 300 typed into slot 1's field 1 survives the rack save.
    EXPECT_EQ(panel().work().entry(1).text(1), u"300");
    EXPECT_EQ(panel().Unsaved_Samples(), 1);
}

// Logging out with a count half typed: the save is asked, and what could
// not be saved is said with its reason.
TEST_F(CountPanelTest, APartialCountAtLogOutSaysWhyItWasNotSaved)
{
    openAndType(1, QStringLiteral("10 300"));
    // Yes answers the save question; the queued alert then lists the sample that stayed unsaved.
    whenModal(QStringLiteral("Form_AlertYesNo"), [this] { EXPECT_TRUE(touch(QStringLiteral("lbl_Yes"))); });
    expectAlert(QStringLiteral("1 sample could not be saved.\nWork order 00000602: Type the sample volume and the "
                               "counts of all seven channels before saving."));
    EXPECT_TRUE(touch(QStringLiteral("img_Login")));
    EXPECT_EQ(tracking(602), QStringList(QStringLiteral("1 READY ROUTINE")));
}

// Every touch target of the panel is at least 40 pixels each way and lies
// on the 1024 x 768 screen.
TEST_F(CountPanelTest, TouchTargetsAreFingerSizedOnTheSmallScreen)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_0")));
    const QList<ui::TouchArea *> targets = panel().findChildren<ui::TouchArea *>();
    ASSERT_GE(targets.size(), 8 + 14 + 2 + 3);
    const QRect screen = window->rect();
    for (const ui::TouchArea *target : targets) {
        EXPECT_GE(target->height(), 40) << target->objectName().toStdString();
        EXPECT_GE(target->width(), 40) << target->objectName().toStdString();
        // Each target's origin is mapped into window coordinates so it can be compared with the
        // window's rect, which starts at 0,0.
        const QRect onScreen(target->mapTo(window.get(), QPoint(0, 0)), target->size());
        EXPECT_TRUE(screen.contains(onScreen)) << target->objectName().toStdString();
        // A hidden widget still has a size and a position, so its visibility is checked
        // separately.
        EXPECT_TRUE(target->isVisible()) << target->objectName().toStdString();
    }
}

} // namespace sd::test
