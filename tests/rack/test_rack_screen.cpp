// The rack screen at start-up, its navigation through the queue, the
// search window and the priority icons, driven by touches on the real
// windows over a fresh demo lab database.

#include "RackScreenTest.h"

#include "shell/Form_Header.h"
#include "shell/Scale.h"

#include <QLineEdit>
#include <QLocale>

using namespace sd;
using sd::test::rgb;

namespace {

class RackScreen : public sd::test::RackScreenTest
{
protected:
    // Which of PREV, NEXT and FIND are shown.
    std::array<bool, 3> navigation() const
    {
        return {isShown(QStringLiteral("bttn_Nav_0")), isShown(QStringLiteral("bttn_Nav_1")),
                isShown(QStringLiteral("bttn_Nav_2"))};
    }
};

TEST_F(RackScreen, StartUpShowsTheFirstRackOfTheQueueTakenForTheStation)
{
    EXPECT_EQ(rackShown(), u"SCR-102");
    EXPECT_EQ(holderOf(4102), u"1001");
    EXPECT_EQ(caption(QStringLiteral("lbl_RackDate")),
              QLocale().toString(QDateTime(QDate(2024, 3, 11), QTime(9, 2)), QLocale::ShortFormat));
    const struct
    {
        int slot;
        const char *workOrder; // nullptr: an empty slot, its label hidden
        const char *tag;
        QColor border;
        QColor back;
    } drawn[] = {
        {0, "00000821", "DONE", rgb(187, 187, 187), rgb(44, 61, 77)},
        {1, "00000822", "DONE", rgb(187, 187, 187), rgb(44, 61, 77)}, // PENDING
        {2, "00000823", "READY", rgb(255, 165, 0), rgb(44, 61, 77)},  // CRITICAL
        {3, nullptr, "", rgb(44, 61, 77), rgb(91, 101, 110)},
        {4, "00000824", "READY", rgb(65, 203, 81), rgb(44, 61, 77)},  // NORMAL, first run
        {5, "00000825", "READY", rgb(187, 187, 187), rgb(44, 61, 77)}, // water stored: complete here
        {7, "00000826", "READY", rgb(250, 79, 176), rgb(44, 61, 77)}, // RUSH
        {18, "00000832", "READY", rgb(65, 203, 81), rgb(44, 61, 77)},
        {19, nullptr, "", rgb(44, 61, 77), rgb(91, 101, 110)},
    };
    for (const auto &s : drawn) {
        const QString label = QStringLiteral("lbl_sample_%1").arg(s.slot);
        auto *sample = rackScreen().findChild<ui::TouchArea *>(label);
        EXPECT_EQ(sample->isVisible(), s.workOrder != nullptr) << s.slot;
        if (s.workOrder) {
            EXPECT_EQ(sample->text(), QStringLiteral("\r\n") + QLatin1String(s.workOrder));
        }
        EXPECT_EQ(sample->Tag(), QLatin1String(s.tag)) << s.slot;
        EXPECT_EQ(border(s.slot), s.border) << s.slot;
        EXPECT_EQ(back(s.slot), s.back) << s.slot;
    }
    // A finished sample's texts take its border colour; the slot labels are
    // 10 points for boxes 100 pixels wide, at the station's scale.
    EXPECT_EQ(foreColor(QStringLiteral("lbl_sample_0")), rgb(187, 187, 187));
    EXPECT_EQ(foreColor(QStringLiteral("lbl_sample_2")), rgb(255, 255, 255));
    EXPECT_EQ(rackScreen().findChild<QWidget *>(QStringLiteral("lbl_sample_2"))->font().pixelSize(), ui::px(13.33));
    // At a SPAT station the test screen alone shows the status pictures.
    EXPECT_FALSE(isShown(QStringLiteral("img_sample_status_water_2")));

    // SCR-102 is the first of five racks: no PREV.
    EXPECT_EQ(navigation(), (std::array<bool, 3>{false, true, true}));
    // The queue's codes in the server's order, all off, in the four places.
    const QString icons[] = {QStringLiteral("img_critical"), QStringLiteral("img_urgent"),
                             QStringLiteral("img_rush"), QStringLiteral("img_retest")};
    int left = 0;
    for (const QString &icon : icons) {
        ASSERT_TRUE(isShown(icon)) << icon.toStdString();
        EXPECT_GT(control(icon)->x(), left) << icon.toStdString();
        left = control(icon)->x();
        EXPECT_TRUE(picture(icon).endsWith(u"_off.gif")) << icon.toStdString();
    }
    EXPECT_TRUE(isShown(QStringLiteral("img_Priority")));
    EXPECT_FALSE(isShown(QStringLiteral("img_save")));
    EXPECT_TRUE(isShown(QStringLiteral("img_Exit")));
    EXPECT_EQ(windows->existingHeader()->statusLine(), QString());
}

TEST_F(RackScreen, EveryControlFitsTheScreenBesideTheTestScreenAndIsFingerSized)
{
    const QRect screen(QPoint(0, 0), rackScreen().size());
    const int testScreenLeft = windows->existingWorkPanel() ? control(QStringLiteral("Form_Test"))->x() : 0;
    for (const char *name : {"bttn_Nav_0", "bttn_Nav_1", "bttn_Nav_2", "img_Priority", "img_critical", "img_urgent",
                             "img_rush", "img_retest", "img_Exit", "lbl_sample_19", "shp_rackPanel"}) {
        QWidget *widget = rackScreen().findChild<QWidget *>(QLatin1String(name));
        EXPECT_TRUE(screen.contains(widget->geometry())) << name;
        EXPECT_LE(widget->geometry().right(), testScreenLeft) << name;
        // 40 logical pixels, drawn at the station's scale.
        EXPECT_GE(std::min(widget->width(), widget->height()) / ui::Scale::factor(), 39.5) << name;
    }
    rackScreen().Save_bttn_toggle(true);
    const QRect save = control(QStringLiteral("img_save"))->geometry();
    EXPECT_TRUE(screen.contains(save));
    for (const char *name : {"img_critical", "img_urgent", "img_rush", "img_retest", "img_Priority", "img_Exit"})
        EXPECT_FALSE(save.intersects(control(QLatin1String(name))->geometry())) << name;
}

TEST_F(RackScreen, PrevAndNextStepThroughTheQueueGivingEachRackBack)
{
    const struct
    {
        const char *button;
        const char *rack;
        int rackId;
        std::array<bool, 3> shown;
    } steps[] = {
        {"bttn_Nav_1", "SCR-103", 4103, {true, true, true}},
        {"bttn_Nav_1", "SCR-101", 4101, {true, true, true}},
        {"bttn_Nav_1", "SCR-106", 4106, {true, true, true}},
        {"bttn_Nav_1", "SCR-104", 4104, {true, false, true}}, // the last rack
        {"bttn_Nav_0", "SCR-106", 4106, {true, true, true}},
    };
    for (const auto &step : steps) {
        ASSERT_TRUE(touch(QLatin1String(step.button))) << step.rack;
        EXPECT_EQ(rackShown(), QLatin1String(step.rack));
        EXPECT_EQ(navigation(), step.shown) << step.rack;
        EXPECT_EQ(column(QStringLiteral("select rack_id from labrack.dbo.racks where curr_user = 1001")),
                  QStringList{QString::number(step.rackId)});
    }
    EXPECT_EQ(windows->existingHeader()->statusLine(), QString());
    // URGENT keeps the plain border; a rerun shows yellow.
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    ASSERT_EQ(rackShown(), u"SCR-104");
    EXPECT_EQ(border(1), rgb(249, 254, 101));
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_0")));
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_0")));
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_0")));
    ASSERT_EQ(rackShown(), u"SCR-103");
    EXPECT_EQ(border(0), rgb(44, 61, 77));
}

TEST_F(RackScreen, FullRackShowsTargetWeightsAndAScreeningStationItsStatusPictures)
{
    // Log in again at a station that rates everything.
    EXPECT_TRUE(touch(QStringLiteral("img_Login")));
    station.Station_Type = StationType::ofName(QStringLiteral("SCREENING"));
    login(QStringLiteral("bench1"));
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    ASSERT_EQ(rackShown(), u"SCR-101");
    EXPECT_EQ(caption(QStringLiteral("lbl_Info_1")), u"2.5");
    EXPECT_EQ(caption(QStringLiteral("lbl_Info_0")), QString());
    for (int slot = 0; slot < Form_Rack::Slots; ++slot)
        EXPECT_TRUE(isShown(QStringLiteral("lbl_sample_%1").arg(slot))) << slot;
    // Slot 0 wants bottle pictures, slot 1 does not.
    for (const char *kind : {"screen", "water", "picture"})
        EXPECT_TRUE(isShown(QStringLiteral("img_sample_status_%1_0").arg(QLatin1String(kind)))) << kind;
    EXPECT_FALSE(isShown(QStringLiteral("img_sample_status_picture_1")));
    EXPECT_EQ(picture(QStringLiteral("img_sample_status_water_1")), u"cs_w_ready.jpg");
}

TEST_F(RackScreen, FindListsTheQueueAndRetrievesTheTouchedRack)
{
    whenModal(QStringLiteral("Form_Search"), [this] {
        EXPECT_EQ(listed(), (QStringList{QStringLiteral("SCR-102"), QStringLiteral("SCR-103"),
                                         QStringLiteral("SCR-101"), QStringLiteral("SCR-106"),
                                         QStringLiteral("SCR-104")}));
        touchListRow(2);
        EXPECT_TRUE(touch(QStringLiteral("lbl_getRack")));
    });
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_2")));
    EXPECT_EQ(rackShown(), u"SCR-101");
    EXPECT_EQ(holderOf(4101), u"1001");
    EXPECT_EQ(holderOf(4102), QString());
    EXPECT_EQ(navigation(), (std::array<bool, 3>{true, true, true}));
}

TEST_F(RackScreen, SearchLeftWithoutARackKeepsTheRackAndItsHold)
{
    for (const char *way : {"lbl_exit", "lbl_getRack"}) { // nothing highlighted
        whenModal(QStringLiteral("Form_Search"), [this, way] { EXPECT_TRUE(touch(QLatin1String(way))); });
        EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_2")));
        EXPECT_EQ(rackShown(), u"SCR-102") << way;
        EXPECT_EQ(holderOf(4102), u"1001") << way;
        EXPECT_EQ(column(QStringLiteral("select count(*) from labrack.dbo.rack_log where action = 'PUT'")),
                  QStringList{QStringLiteral("0")});
    }
}

TEST_F(RackScreen, KeyedWorkOrderOfAnotherRackOpensThatRackWithTheSlotSelected)
{
    whenModal(QStringLiteral("Form_Search"), [this] {
        // A number on no rack: the window says so and stays with it.
        expectMessage(QStringLiteral("Work order 00000999 is on no rack of the queue."));
        for (const char *key : {"lbl_no_9", "lbl_no_9", "lbl_no_9", "lbl_Go"})
            EXPECT_TRUE(touch(QLatin1String(key)));
        EXPECT_EQ(control<QLineEdit>(QStringLiteral("txt_wo"))->text(), u"00000999");
        EXPECT_EQ(windows->existingHeader()->statusLine(), QString()) << "nothing is being retrieved";
        for (const char *key : {"lbl_Clear", "lbl_no_8", "lbl_no_1", "lbl_no_2", "lbl_Go"})
            EXPECT_TRUE(touch(QLatin1String(key)));
    });
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_2")));

    EXPECT_EQ(rackShown(), u"SCR-101");
    EXPECT_EQ(holderOf(4101), u"1001");
    EXPECT_EQ(station.Selected_Position, 11);
    EXPECT_EQ(back(11), rgb(255, 255, 255));
    EXPECT_EQ(station.Active_Work_Order, u"00000812");
    EXPECT_EQ(navigation(), (std::array<bool, 3>{false, false, true}));
    // Opened, nothing changed yet: nothing to save.
    EXPECT_EQ(picture(QStringLiteral("img_save")), u"bttn_save_idle.jpg");
    EXPECT_EQ(windows->existingHeader()->statusLine(), QString());
}

// A bottle of the rack on screen keyed in the search window opens its slot
// there: the rack is neither given back nor loaded again.
TEST_F(RackScreen, KeyedWorkOrderOfTheRackOnScreenOpensItsSlot)
{
    findWorkOrder(QStringLiteral("830"));
    EXPECT_EQ(rackShown(), u"SCR-102");
    EXPECT_EQ(station.Selected_Position, 14);
    EXPECT_EQ(station.Active_Work_Order, u"00000830");
    EXPECT_EQ(holderOf(4102), u"1001");
    EXPECT_EQ(column(QStringLiteral("select count(*) from labrack.dbo.rack_log where action = 'PUT'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(windows->existingHeader()->statusLine(), QString());
}

TEST_F(RackScreen, PriorityIconNarrowsTheQueueAndKeepsItsIconOn)
{
    // URGENT is on one rack only: it is taken without showing the search.
    EXPECT_TRUE(touch(QStringLiteral("img_urgent")));
    EXPECT_EQ(rackShown(), u"SCR-103");
    EXPECT_EQ(station.Priority_Filter, u"URGENT");
    EXPECT_EQ(picture(QStringLiteral("img_urgent")), u"bttn_URGENT_on.gif");
    // FIND stays: it finds any bottle, whatever the queue holds.
    EXPECT_EQ(navigation(), (std::array<bool, 3>{false, false, true}));
    // The same icon again stays on.
    EXPECT_TRUE(touch(QStringLiteral("img_urgent")));
    EXPECT_EQ(picture(QStringLiteral("img_urgent")), u"bttn_URGENT_on.gif");

    // RUSH is on three racks: the search window lists them.
    whenModal(QStringLiteral("Form_Search"), [this] {
        EXPECT_EQ(listed(), (QStringList{QStringLiteral("SCR-102"), QStringLiteral("SCR-101"),
                                         QStringLiteral("SCR-106")}));
        touchListRow(2);
        EXPECT_TRUE(touch(QStringLiteral("lbl_getRack")));
    });
    EXPECT_TRUE(touch(QStringLiteral("img_rush")));
    EXPECT_EQ(rackShown(), u"SCR-106");
    EXPECT_EQ(picture(QStringLiteral("img_rush")), u"bttn_RUSH_on.gif");
    EXPECT_EQ(picture(QStringLiteral("img_urgent")), u"bttn_URGENT_off.gif");
    EXPECT_EQ(navigation(), (std::array<bool, 3>{true, false, true}));

    // All priorities: every icon off, and the rack before SCR-106 in the
    // whole queue.
    EXPECT_TRUE(touch(QStringLiteral("img_Priority")));
    EXPECT_TRUE(station.Priority_Filter.isEmpty());
    EXPECT_EQ(picture(QStringLiteral("img_rush")), u"bttn_RUSH_off.gif");
    EXPECT_EQ(rackShown(), u"SCR-101");
}

TEST_F(RackScreen, PriorityWithoutRacksSaysSoAndChangesNothing)
{
    // The URGENT samples were finished elsewhere since the icons were shown.
    column(QStringLiteral("update lab.dbo.samples set priority = 'NORMAL' where lab_id between 833 and 840"));
    whenModal(QStringLiteral("MessageBox"), [this] {
        EXPECT_EQ(caption(QStringLiteral("lbl_Message")), u"No records found!");
        EXPECT_TRUE(touch(QStringLiteral("cmd_OK")));
    });
    EXPECT_TRUE(touch(QStringLiteral("img_urgent")));
    EXPECT_FALSE(station.Racks_Found);
    EXPECT_TRUE(station.Priority_Filter.isEmpty());
    EXPECT_EQ(picture(QStringLiteral("img_urgent")), u"bttn_URGENT_off.gif");
    EXPECT_EQ(rackShown(), u"SCR-102");
}

} // namespace
