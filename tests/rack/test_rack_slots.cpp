// Opening the slots of the rack screen, saving, the question about unsaved
// results and the ways out of a rack, on the stand-in test screen; and a
// rack another station holds, also with two stations on one database.

#include "RackScreenTest.h"

#include "shell/Form_Header.h"
#include "shell/Form_Login.h"

#include <QSignalSpy>

using namespace sd;
using sd::test::rgb;

namespace {

class RackSlots : public sd::test::RackScreenTest
{
protected:
    bool saveIconShown() const { return isShown(QStringLiteral("img_save")); }
};

TEST_F(RackSlots, EveryPartOfASlotOpensItAndTheHighlightFollowsTheOpenSlot)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_Info_2")));
    EXPECT_EQ(station.Selected_Position, 2);
    EXPECT_EQ(back(2), rgb(255, 255, 255));
    EXPECT_EQ(foreColor(QStringLiteral("lbl_sample_2")), rgb(74, 80, 85));
    EXPECT_EQ(station.Active_Work_Order, u"00000823");
    EXPECT_EQ(station.Active_Sample_Key, u"00000823");
    EXPECT_FALSE(windows->work().Current_Rack.Pos(3)->isSaved());
    EXPECT_TRUE(saveIconShown());
    EXPECT_EQ(picture(QStringLiteral("img_save")), u"bttn_save_idle.jpg") << "nothing changed yet";
    EXPECT_EQ(windows->existingHeader()->statusLine(), QString());

    // The result line of another slot; the open slot again keeps its
    // highlight and the colour it had before.
    EXPECT_TRUE(touch(QStringLiteral("lbl_Result_4")));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_4")));
    EXPECT_EQ(station.Selected_Position, 4);
    EXPECT_EQ(back(2), rgb(44, 61, 77));
    EXPECT_EQ(foreColor(QStringLiteral("lbl_sample_2")), rgb(255, 255, 255));
    EXPECT_EQ(foreColor(QStringLiteral("lbl_Info_2")), rgb(233, 176, 25));
    EXPECT_EQ(back(4), rgb(255, 255, 255));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    EXPECT_EQ(back(4), rgb(44, 61, 77));

    // An empty slot does nothing.
    EXPECT_TRUE(touch(QStringLiteral("lbl_Info_3")));
    EXPECT_EQ(station.Selected_Position, 5);

    // A sample the test screen cannot open (its slot lost its status since
    // it was drawn): nothing is open any more, and nothing stays white.
    windows->work().Current_Rack.Pos(8)->setStatus(QString());
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_7")));
    EXPECT_EQ(station.Selected_Position, -1);
    EXPECT_TRUE(station.Active_Sample_Key.isEmpty());
    EXPECT_EQ(back(5), rgb(44, 61, 77));
}

TEST_F(RackSlots, ProgressColourFollowsTheStatusPicturesForTheStationType)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_2")));
    auto *water = rackScreen().findChild<ui::TouchArea *>(QStringLiteral("img_sample_status_water_2"));
    const struct
    {
        const char *station;
        const char *waterTag;
        QColor border;
    } cases[] = {
        {"SPAT", "done", rgb(23, 49, 74)},       // complete, while a slot is open
        {"SPAT", "ready", rgb(255, 165, 0)},     // its own CRITICAL colour
        {"SCREEN", "done", rgb(255, 165, 0)},    // never complete
        {"SCREENING", "done", rgb(255, 165, 0)}, // wants all three
    };
    for (const auto &c : cases) {
        station.employee.setStation(QLatin1String(c.station));
        windows->work().setDone(2, RackWork::Water, QLatin1String(c.waterTag) == u"done");
        EXPECT_EQ(water->Tag(), QLatin1String(c.waterTag)); // drawn from the progress
        rackScreen().lbl_status_update();
        EXPECT_EQ(border(2), c.border) << c.station << " " << c.waterTag;
    }
}

TEST_F(RackSlots, SaveIconSavesTheRackAndNothingIsAskedAfterwards)
{
    openAndRate(2);
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(storedWater(823), u"NEG");
    EXPECT_TRUE(station.Results_Saved);
    // Other samples are still to be tested, but nothing is left to save.
    EXPECT_EQ(picture(QStringLiteral("img_save")), u"bttn_save_idle.jpg");
    // Redrawn while slot 2 is open: a finished sample's border darkens.
    EXPECT_EQ(border(0), rgb(23, 49, 74));

    // After a save NEXT goes on to the rack after the one saved, though
    // it is still the first of the queue.
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_EQ(rackShown(), u"SCR-103");
    EXPECT_EQ(station.Selected_Position, -1);
    EXPECT_FALSE(station.Results_Saved);
}

TEST_F(RackSlots, SavingTheLastSampleOfARackClosesItAndIdlesTheIcon)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    ASSERT_EQ(rackShown(), u"SCR-106");
    openAndRate(19);
    record(19)->setH2O_Emul(QStringLiteral("NEG"));
    EXPECT_TRUE(touch(QStringLiteral("img_save")));

    EXPECT_EQ(station.Selected_Position, -1);
    EXPECT_EQ(control<ui::TouchArea>(QStringLiteral("lbl_sample_19"))->Tag(), u"DONE");
    EXPECT_EQ(border(19), rgb(187, 187, 187));
    EXPECT_EQ(picture(QStringLiteral("img_save")), u"bttn_save_idle.jpg");
    EXPECT_EQ(storedWater(857), u"NEG");
}

// How the save question is answered when NEXT leaves a rack with unsaved
// results, and where the station stands afterwards. After a save NEXT
// goes on to the next rack, though the one saved is still first.
struct Answer
{
    const char *control;
    const char *rackShown;
    const char *holderOf4102;
    const char *storedWater;
    const char *givenBack; // how often the rack went back to the queue
};

class SaveQuestion : public RackSlots, public ::testing::WithParamInterface<Answer>
{
};

TEST_P(SaveQuestion, IsAskedBeforeTheRackIsGivenBack)
{
    const Answer &a = GetParam();
    openAndRate(2);
    answerQuestion(a.control);
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_EQ(rackShown(), QLatin1String(a.rackShown));
    EXPECT_EQ(holderOf(4102), QLatin1String(a.holderOf4102));
    EXPECT_EQ(storedWater(823), QLatin1String(a.storedWater));
    EXPECT_EQ(column(QStringLiteral("select count(*) from labrack.dbo.rack_log where rack_id = 4102 "
                                    "and action = 'PUT'")),
              QStringList{QLatin1String(a.givenBack)});
    EXPECT_EQ(windows->existingHeader()->statusLine(), QString());
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestion,
                         ::testing::Values(Answer{"lbl_Cancel", "SCR-102", "1001", "<none>", "0"},
                                           Answer{"lbl_exit", "SCR-102", "1001", "<none>", "0"},
                                           Answer{"lbl_no", "SCR-103", "", "<none>", "1"},
                                           Answer{"lbl_Yes", "SCR-103", "", "NEG", "1"}));

TEST_F(RackSlots, YesStaysOnTheRackWhenASampleCouldNotBeSaved)
{
    openAndRate(2);
    openAndRate(8);
    // 827 stands on the station with a run the lab does not know: the lab
    // database refuses its save.
    record(8)->setRun_no(7);
    answerQuestion("lbl_Yes");
    // The station says the save failed, then how many samples stay unsaved.
    whenModal(QStringLiteral("MessageBox"), [this] {
        const QString message = caption(QStringLiteral("lbl_Message"));
        EXPECT_TRUE(message.contains(u"save of the results")) << message.toStdString();
        EXPECT_TRUE(touch(QStringLiteral("cmd_OK")));
    });
    expectAlert(QStringLiteral("1 sample could not be saved."));
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));

    EXPECT_EQ(rackShown(), u"SCR-102");
    EXPECT_EQ(holderOf(4102), u"1001");
    EXPECT_EQ(storedWater(823), u"NEG");
    EXPECT_FALSE(station.Results_Saved);
    EXPECT_EQ(picture(QStringLiteral("img_save")), u"bttn_save_on.jpg");
}

TEST_F(RackSlots, ExitLogOutAndTheExitLabelAllAskFirst)
{
    QSignalSpy exits(windows.get(), &WindowRegistry::exitRequested);
    // Exit asks before it ends the program; staying asks nothing more.
    const auto answerExit = [this](const char *answer) {
        whenModal(QStringLiteral("Form_AlertYesNo"), [this, answer] {
            EXPECT_TRUE(caption(QStringLiteral("lbl_Message")).startsWith(u"Exit the program?"));
            EXPECT_TRUE(touch(QLatin1String(answer)));
        });
    };
    openAndRate(2);
    answerExit("lbl_no");
    EXPECT_TRUE(touch(QStringLiteral("img_Exit")));
    EXPECT_EQ(exits.count(), 0);
    answerExit("lbl_Yes");
    answerQuestion("lbl_Cancel");
    EXPECT_TRUE(touch(QStringLiteral("img_Exit")));
    EXPECT_EQ(exits.count(), 0);
    EXPECT_TRUE(isShown(QStringLiteral("Form_Rack")));
    EXPECT_EQ(holderOf(4102), u"1001");

    answerQuestion("lbl_Yes");
    EXPECT_TRUE(touch(QStringLiteral("img_Login")));
    EXPECT_EQ(storedWater(823), u"NEG");
    EXPECT_EQ(holderOf(4102), QString());
    EXPECT_TRUE(windows->login().isVisible());

    login(QStringLiteral("bench1"));
    openAndRate(8);
    answerExit("lbl_Yes");
    answerQuestion("lbl_no");
    EXPECT_TRUE(touch(QStringLiteral("lbl_exit")));
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(holderOf(4102), QString());
    EXPECT_EQ(storedWater(827), u"<none>");
}

TEST_F(RackSlots, AnotherTechnicianTakingOverSettlesTheWorkOfTheOneWhoLeftFirst)
{
    const int bannerWidth = windows->existingHeader()->findChild<QWidget *>(QStringLiteral("shp_mainPanel"))->width();
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_2")));
    EXPECT_TRUE(touch(QStringLiteral("img_opt_8")));
    EXPECT_TRUE(touch(QStringLiteral("lbl_pic_0")));
    // The question names whose work it is, the rack and when it was done.
    const QString question = QStringLiteral("Mara Ostrova left 1 unsaved rating on SCR-102 at %1. Save it under "
                                            "their name?")
                                 .arg(station.now().toString(QStringLiteral("HH:mm")));
    advance(300);
    windows->login().Timer1_Timer();
    ASSERT_EQ(station.Hibernate_State, u"HIBERNATE");

    // Cancel: nobody takes over, nothing is saved or given back.
    whenModal(QStringLiteral("Form_AlertYesNo"), [this, question] {
        EXPECT_EQ(caption(QStringLiteral("lbl_Message")), question);
        EXPECT_TRUE(touch(QStringLiteral("lbl_Cancel")));
    });
    login(QStringLiteral("bench2"));
    EXPECT_EQ(station.Hibernate_State, u"HIBERNATE");
    EXPECT_EQ(station.employee.Emp_Num(), 1001);
    EXPECT_EQ(holderOf(4102), u"1001");
    EXPECT_FALSE(isShown(QStringLiteral("Form_Header")));

    // Yes: saved and given back under the one who worked, then the rack is
    // taken afresh under the one who took over. The question stands on its
    // dialog over the login screen, with no banner of the one who left.
    whenModal(QStringLiteral("Form_AlertYesNo"), [this, question] {
        EXPECT_EQ(caption(QStringLiteral("lbl_Message")), question);
        EXPECT_FALSE(isShown(QStringLiteral("Form_Header")));
        EXPECT_TRUE(windows->login().isVisible());
        EXPECT_TRUE(touch(QStringLiteral("lbl_Yes")));
    });
    login(QStringLiteral("bench2"));
    // The banner keeps its width.
    EXPECT_EQ(windows->existingHeader()->findChild<QWidget *>(QStringLiteral("shp_mainPanel"))->width(), bannerWidth);
    EXPECT_EQ(storedWater(823), u"NEG");
    EXPECT_EQ(column(QStringLiteral("select emp_num from labrack.dbo.rack_log where rack_id = 4102 "
                                    "and action = 'PUT' order by log_id desc")).value(0),
              u"1001");
    EXPECT_EQ(holderOf(4102), u"1002");
    EXPECT_EQ(station.Hibernate_State, u"ACTIVE");
    EXPECT_EQ(caption(QStringLiteral("lbl_UserDesc")), u"tomas velde");
    EXPECT_EQ(station.Selected_Position, -1);

    // The same technician coming back is asked nothing and keeps the slot.
    openAndRate(4);
    advance(300);
    windows->login().Timer1_Timer();
    login(QStringLiteral("bench2"));
    EXPECT_EQ(station.Selected_Position, 4);
    EXPECT_EQ(holderOf(4102), u"1002");
}

TEST_F(RackSlots, RackHeldByAnotherStationIsReadOnlyAndNeverGivenBack)
{
    const QString held = QStringLiteral(
        "Rack SCR-105 is in use by Tomas Velde at VISUAL since 2024-03-12 09:30. Choose another rack.");
    expectAlert(held);
    findWorkOrder(QStringLiteral("847"));
    ASSERT_EQ(rackShown(), u"SCR-105");
    EXPECT_TRUE(isShown(QStringLiteral("lbl_RackStatus")));

    // Touching a sample says it again and opens nothing.
    expectAlert(held);
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_0")));
    EXPECT_EQ(station.Selected_Position, -1);
    EXPECT_FALSE(saveIconShown());

    // Only FIND is offered after a found sample; all priorities moves on.
    EXPECT_FALSE(isShown(QStringLiteral("bttn_Nav_1")));
    EXPECT_TRUE(touch(QStringLiteral("img_Priority")));
    EXPECT_EQ(rackShown(), u"SCR-102");
    EXPECT_FALSE(isShown(QStringLiteral("lbl_RackStatus")));
    EXPECT_EQ(holderOf(4105), u"1002");
    EXPECT_EQ(column(QStringLiteral("select count(*) from labrack.dbo.rack_log where rack_id = 4105 "
                                    "and emp_num = 1001 and action = 'PUT'")),
              QStringList{QStringLiteral("0")});
}

// A second station on the same database file, with its own windows, started
// once the first one is at work.
class TwoStations : public RackSlots
{
protected:
    void SetUp() override
    {
        RackSlots::SetUp();
        second.db.setConnection_String(labDb.connectionString());
        second.Images_Path = station.Images_Path;
        second.clock = [this] { return now; };
        secondWindows = std::make_unique<WindowRegistry>(second, secondWindow);
        secondWindow.show();
        secondWindows->login().show();
    }
    ~TwoStations() override { secondWindows.reset(); }

    // A touch on the second station's screen.
    ::testing::AssertionResult touchSecond(const QString &name)
    {
        QWidget *widget = secondWindow.findChild<QWidget *>(name);
        if (!widget || !widget->isVisible())
            return ::testing::AssertionFailure() << "no shown control named " << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        return ::testing::AssertionSuccess();
    }

    StationContext second;
    StationWindow secondWindow{true};
    std::unique_ptr<WindowRegistry> secondWindows;
};

TEST_F(TwoStations, TheSecondSeesTheRackHeldByTheFirstAndTakesItOnceItIsGivenBack)
{
    // The server writes its own time after "since".
    const QString held = QStringLiteral("Rack SCR-102 is in use by Mara Ostrova at SPAT since");
    expectAlert(held);
    login(QStringLiteral("bench2"));
    ASSERT_EQ(second.employee.Emp_Num(), 1002);
    EXPECT_EQ(secondWindows->work().Current_Rack.Rack_Desc(), u"SCR-102");
    expectAlert(held);
    EXPECT_TRUE(touchSecond(QStringLiteral("lbl_sample_2")));
    EXPECT_EQ(second.Selected_Position, -1);
    EXPECT_EQ(holderOf(4102), u"1001");

    // The first station moves on.
    QTest::mouseClick(rackScreen().findChild<QWidget *>(QStringLiteral("bttn_Nav_1")), Qt::LeftButton);
    EXPECT_EQ(holderOf(4102), QString());

    whenModal(QStringLiteral("Form_Search"), [this] {
        EXPECT_EQ(listed().value(0), u"SCR-102");
        touchListRow(0);
        EXPECT_TRUE(touch(QStringLiteral("lbl_getRack")));
    });
    EXPECT_TRUE(touchSecond(QStringLiteral("bttn_Nav_2")));
    EXPECT_EQ(holderOf(4102), u"1002");
    EXPECT_TRUE(touchSecond(QStringLiteral("lbl_sample_2")));
    EXPECT_EQ(second.Selected_Position, 2);
}

} // namespace
