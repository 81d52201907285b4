// The test screen driven as a technician would: opening a slot, rating by
// reference pictures, the normal-ratings buttons, the status icons, saving,
// and the layout per station type.

#include "rack/RackScreenTest.h"
#include "screening/Form_Test.h"
#include "shell/Look.h"
#include "shell/Scale.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace sd::test {

namespace {

// A SCREENING station on SCR-101, whose slot k holds lab id 801 + k; 806
// (slot 5) has its visual ratings stored, its water ones not.
class TestScreenTest : public RackScreenTest
{
protected:
    void SetUp() override
    {
        // The station type is chosen before the base SetUp runs, so everything that SetUp does
        // sees a SCREENING station.
        station.Station_Type = StationType::ofName(QStringLiteral("SCREENING"));
        RackScreenTest::SetUp();
        // Two touches of the first navigation button bring rack SCR-101 on screen, which the next
        // line checks.
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
        ASSERT_EQ(rackShown(), u"SCR-101");
    }

    // Assumes that a Form_Test exists and dereferences the result without a check.
    Form_Test &testScreen() { return *window->findChild<Form_Test *>(QStringLiteral("Form_Test")); }
    // Field 3 is silt, 6 appearance, 7 odour, 8 free water and 9 emulsified water, as the tests
    // below show.
    QString rating(int field) { return caption(QStringLiteral("lbl_Scrn_Value_%1").arg(field)); }
    // The background of the shape behind a reference picture is the accent colour for the chosen
    // picture and grey (192, 192, 192) for the others.
    QColor mark(int slot)
    {
        return testScreen().findChild<ui::Shape *>(QStringLiteral("shp_pic_%1").arg(slot))->BackColor();
    }
    QString tagOf(const QString &name) { return testScreen().findChild<ui::TouchArea *>(name)->Tag(); }
    // `icon` is the icon's name, such as screen or water, and `k` is the slot on screen counted
    // from 0, so slot 5 holds lab id 806.
    QString rackTag(const QString &icon, int k)
    {
        return rackScreen().findChild<ui::TouchArea *>(QStringLiteral("img_sample_status_%1_%2").arg(icon).arg(k))->Tag();
    }
    // Opens field `field` of the open sample and touches reference picture
    // `slot`.
    void rate(int field, int slot)
    {
        EXPECT_TRUE(touch(QStringLiteral("img_opt_%1").arg(field)));
        EXPECT_TRUE(touch(QStringLiteral("lbl_pic_%1").arg(slot)));
    }
    // Only run 1 is read. The columns text goes into the SQL as it is, so it can be an expression,
    // and each row gives one string.
    QStringList stored(int labId, const char *columns)
    {
        return column(QStringLiteral("select %1 from lab.dbo.testgroup_screen where lab_id = %2 and run_no = 1")
                          .arg(QLatin1String(columns))
                          .arg(labId));
    }
    QColor accent() { return ui::color(station.palette.clr_Accent); }
};

} // namespace

TEST_F(TestScreenTest, StoredRatingsShowOnOpeningAndAPictureRatesTheField)
{
    // Opens slot 5, which holds lab id 806.
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    EXPECT_EQ(rating(3), u"VLITE");
    EXPECT_EQ(rating(6), u"NORML");
    EXPECT_EQ(rating(8), u"");
    // Visual and picture done, water not yet.
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Screen")), u"done");
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Water")), u"ready");
    EXPECT_EQ(picture(QStringLiteral("img_Status_Water")), u"cs_w_ready.jpg");
    EXPECT_EQ(rackTag(QStringLiteral("screen"), 5), u"done");
    EXPECT_EQ(picture(QStringLiteral("img_sample_status_screen_5")), u"cs_s_done.jpg");

    // Odour: six pictures, the stored NORML marked.
    EXPECT_TRUE(touch(QStringLiteral("img_opt_7")));
    EXPECT_TRUE(isShown(QStringLiteral("frame_cat_pics")));
    EXPECT_EQ(picture(QStringLiteral("img_sub_opt_2")), u"BTM_ODOR_BURNT.JPG");
    EXPECT_TRUE(isShown(QStringLiteral("lbl_pic_5")));
    // The odour set has six pictures, so slot 6 is hidden while slots 0 to 5 are shown.
    EXPECT_FALSE(isShown(QStringLiteral("lbl_pic_6")));
    // The stored NORML is the first odour picture, so slot 0 is marked.
    EXPECT_EQ(mark(0), accent());
    EXPECT_EQ(picture(QStringLiteral("img_opt_7")), u"bttn_ScrnField_7_on.jpg");

    EXPECT_TRUE(touch(QStringLiteral("lbl_pic_2")));
    EXPECT_EQ(rating(7), u"BURNT");
    EXPECT_EQ(record(5)->Odor(), u"BURNT");
    EXPECT_EQ(mark(2), accent());
    // Choosing another picture takes the mark off the old one.
    EXPECT_EQ(mark(0), QColor(192, 192, 192));

    // Another field: the first goes off, the new one on; an unrated water
    // field opened is only looked at: no code, no picture marked.
    EXPECT_TRUE(touch(QStringLiteral("img_opt_8")));
    EXPECT_EQ(picture(QStringLiteral("img_opt_7")), u"bttn_ScrnField_7_off.jpg");
    EXPECT_EQ(picture(QStringLiteral("img_opt_8")), u"bttn_ScrnField_8_on.jpg");
    EXPECT_EQ(rating(8), u"");
    EXPECT_EQ(record(5)->H2O_Free(), u"");
    for (int slot = 0; slot < Form_Test::PictureSlots; ++slot)
        EXPECT_NE(mark(slot), accent()) << slot;
    // The water scale shows a seventh picture, and it rates ">10%".
    EXPECT_TRUE(touch(QStringLiteral("lbl_pic_6")));
    EXPECT_EQ(record(5)->H2O_Free(), u">10%");
    EXPECT_EQ(rating(8), u">10%");
}

TEST_F(TestScreenTest, NormalRatingsButtonsSetTheirCategoryAndStatusIconsToggle)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_0")));
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Water")), u"ready");
    // The water button rates both water fields NEG and marks water done, both on the test screen
    // and on the rack icon.
    EXPECT_TRUE(touch(QStringLiteral("img_Spat")));
    EXPECT_EQ(rating(8), u"NEG");
    EXPECT_EQ(rating(9), u"NEG");
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Water")), u"done");
    EXPECT_EQ(rackTag(QStringLiteral("water"), 0), u"done");
    EXPECT_EQ(picture(QStringLiteral("img_sample_status_water_0")), u"cs_w_done.jpg");

    // The visual button rates the first six fields NONE and appearance and odour NORML.
    EXPECT_TRUE(touch(QStringLiteral("img_Visual")));
    for (int field = 0; field < 6; ++field)
        EXPECT_EQ(rating(field), u"NONE") << field;
    EXPECT_EQ(rating(6), u"NORML");
    EXPECT_EQ(rating(7), u"NORML");
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Screen")), u"done");

    // 806 has its visual ratings and picture done: with the water done too
    // the screening station counts it complete, and the border says so.
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    const QColor own = border(5);
    // The water status icon toggles. Its first touch completes 806, and the rack border changes
    // colour; the second touch puts back both the tag and the border.
    EXPECT_TRUE(touch(QStringLiteral("lbl_Status_Water")));
    EXPECT_EQ(rackTag(QStringLiteral("water"), 5), u"done");
    EXPECT_NE(border(5), own);
    EXPECT_TRUE(touch(QStringLiteral("lbl_Status_Water")));
    EXPECT_EQ(rackTag(QStringLiteral("water"), 5), u"ready");
    EXPECT_EQ(border(5), own);
}

TEST_F(TestScreenTest, SavingPutsTheRatingsInTheDatabaseAndClosesADoneSlot)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_0")));
    EXPECT_TRUE(touch(QStringLiteral("img_Visual")));
    // Picture 4 gives silt MODER, and picture 2 on field 9 gives emulsified water 0.5%, as the
    // stored row below shows.
    rate(3, 4);
    rate(9, 2);
    // 806 lacks only its water ratings.
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    EXPECT_TRUE(touch(QStringLiteral("img_Spat")));
    EXPECT_TRUE(touch(QStringLiteral("img_save")));

    // coalesce turns 801's null free-water rating into "-", so an unrated field is visible in the
    // joined text.
    EXPECT_EQ(stored(801, "silt || ' ' || odor || ' ' || h2o_emul || ' ' || coalesce(h2o_free, '-')"),
              QStringList{QStringLiteral("MODER NORML 0.5% -")});
    EXPECT_EQ(stored(806, "silt || ' ' || h2o_free || ' ' || h2o_emul"), QStringList{QStringLiteral("VLITE NEG NEG")});
    // 806 is finished and closes; 801 waits for its picture and water.
    EXPECT_EQ(windows->work().Current_Rack.Pos(6)->Status(), u"DONE");
    EXPECT_EQ(station.Selected_Position, -1);
    EXPECT_EQ(windows->work().Current_Rack.Pos(1)->Status(), u"READY");

    // A fresh station reads the same back.
    StationContext fresh;
    fresh.db.setConnection_String(labDb.connectionString());
    EXPECT_EQ(firstColumn(fresh.db, QStringLiteral("select h2o_free from lab.dbo.testgroup_screen where lab_id = 806")),
              QStringList{QStringLiteral("NEG")});
}

TEST_F(TestScreenTest, AFailedSaveKeepsEveryEditAndALaterSaveStoresThem)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_0")));
    // Picture 3 on free water gives "1.0%", and picture 1 on odour for sample 803 gives AMMON.
    rate(8, 3);
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_2")));
    rate(7, 1);

    // The database file goes away during the save.
    const QString moved = labDb.path() + QStringLiteral(".away");
    // Moving the fixture's database file away makes the save that follows fail.
    ASSERT_TRUE(QFile::rename(labDb.path(), moved));
    // The handler that dismisses the message box is set up before the touch that raises it.
    whenModal(QStringLiteral("MessageBox"), [this] { EXPECT_TRUE(touch(QStringLiteral("cmd_OK"))); });
    expectAlert(QStringLiteral("2 samples could not be saved."));
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(record(0)->H2O_Free(), u"1.0%");
    EXPECT_EQ(record(2)->Odor(), u"AMMON");
    EXPECT_FALSE(station.Results_Saved);
    // After the failure the edits are still in the records, Results_Saved stays false and the save
    // button stays on.
    EXPECT_EQ(picture(QStringLiteral("img_save")), u"bttn_save_on.jpg");

    ASSERT_TRUE(QFile::rename(moved, labDb.path()));
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(stored(801, "h2o_free"), QStringList{QStringLiteral("1.0%")});
    EXPECT_EQ(stored(803, "odor"), QStringList{QStringLiteral("AMMON")});
    EXPECT_TRUE(station.Results_Saved);
}

TEST_F(TestScreenTest, ShowingASampleAgainAfterASaveKeepsNewEdits)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_1")));
    rate(7, 2);
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    // 802 is not finished, so it stays selected after the save and can be rated further.
    ASSERT_EQ(station.Selected_Position, 1); // not finished: still open
    rate(3, 5);
    // The water button shows the sample again: the new silt stays.
    EXPECT_TRUE(touch(QStringLiteral("img_Spat")));
    EXPECT_EQ(record(1)->Silt(), u"MDHVY");
    EXPECT_EQ(rating(3), u"MDHVY");
    EXPECT_EQ(rating(7), u"BURNT");
}

TEST_F(TestScreenTest, AStoredCodeOffTheScaleIsShownAndKeptUntilAPictureIsTouched)
{
    // An old code and one padded to a fixed-width column, as the lab's
    // server may answer them (this database checks its codes: the check is
    // set aside to store them).
    sqlite3 *handle = nullptr;
    // The fixture's database file is opened directly. ignore_check_constraints lets an off-scale
    // odour and a silt code with trailing spaces be written.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(labDb.path()).constData(), &handle), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, "pragma ignore_check_constraints = on; update lab_testgroup_screen set odor = 'MUSTY', silt = 'VLITE  ' where lab_id = 806",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The handle is closed before the screen reads the sample.
    sqlite3_close(handle);
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    EXPECT_EQ(rating(7), u"MUSTY");
    EXPECT_EQ(rating(3), u"VLITE");
    EXPECT_TRUE(touch(QStringLiteral("img_opt_7")));
    // MUSTY matches no odour picture, so none is marked, yet the record keeps the code.
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_NE(mark(slot), accent()) << slot;
    EXPECT_EQ(record(5)->Odor(), u"MUSTY");
    // The padded code was trimmed and is on the scale: marked.
    EXPECT_TRUE(touch(QStringLiteral("img_opt_3")));
    EXPECT_EQ(mark(1), accent());
    EXPECT_TRUE(touch(QStringLiteral("img_opt_7")));
    // Touching a picture replaces the off-scale code with that picture's code, here FREON.
    EXPECT_TRUE(touch(QStringLiteral("lbl_pic_3")));
    EXPECT_EQ(record(5)->Odor(), u"FREON");
}

TEST_F(TestScreenTest, ASampleWhoseResultsCouldNotBeReadIsNeitherRatedNorSaved)
{
    const QString moved = labDb.path() + QStringLiteral(".away");
    // The file is moved away only for the opening, so the read fails, and it comes back at once.
    ASSERT_TRUE(QFile::rename(labDb.path(), moved));
    whenModal(QStringLiteral("MessageBox"), [this] { EXPECT_TRUE(touch(QStringLiteral("cmd_OK"))); });
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    ASSERT_TRUE(QFile::rename(moved, labDb.path()));
    EXPECT_TRUE(record(5)->loadFailed());
    // The water button on a record whose load failed rates nothing, and the stored silt is left as
    // it was.
    EXPECT_TRUE(touch(QStringLiteral("img_Spat")));
    EXPECT_EQ(record(5)->H2O_Free(), u"");
    EXPECT_EQ(stored(806, "silt"), QStringList{QStringLiteral("VLITE")});

    // Opened again, it loads.
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    EXPECT_FALSE(record(5)->loadFailed());
    EXPECT_EQ(rating(3), u"VLITE");
}

// A water station's status icons start afresh on every rack shown.
class WaterStationTest : public RackScreenTest
{
};

TEST_F(WaterStationTest, StatusIconsNeverCarryOverToTheNextRack)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_2")));
    EXPECT_TRUE(touch(QStringLiteral("img_Spat")));
    // The icon widget is kept across the rack change; the same object is checked after the next
    // rack is shown.
    auto *water = rackScreen().findChild<ui::TouchArea *>(QStringLiteral("img_sample_status_water_2"));
    ASSERT_EQ(water->Tag(), u"done");
    // The answer lbl_no is set up before the navigation touch that asks the question.
    answerQuestion("lbl_no");
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    ASSERT_EQ(rackShown(), u"SCR-103");
    // The same icon starts again as ready, and shows the ready picture, on the new rack.
    EXPECT_EQ(water->Tag(), u"ready");
    EXPECT_EQ(ui::pictureOf(water), u"cs_w_ready.jpg");
}

// The layout per station type on the 1024 x 768 screen.
struct Layout
{
    const char *type;
    std::vector<const char *> shown;
    std::vector<const char *> hidden;
};

// Each Layout gives the station type and the control names that must be shown and hidden for it.
class TestScreenLayout : public StationTest, public ::testing::WithParamInterface<Layout>
{
};

TEST_P(TestScreenLayout, PanelsFollowTheStationTypeAndStayOnTheScreen)
{
    // The type is set before login, so the test screen is built for it.
    station.Station_Type = StationType::ofName(QLatin1String(GetParam().type));
    login(QStringLiteral("bench1"));
    auto *test = window->findChild<Form_Test *>(QStringLiteral("Form_Test"));
    ASSERT_NE(test, nullptr);
    for (const char *name : GetParam().shown)
        EXPECT_TRUE(isShown(QLatin1String(name))) << name;
    for (const char *name : GetParam().hidden)
        EXPECT_FALSE(isShown(QLatin1String(name))) << name;

    // The relations between the columns, in logical pixels.
    const auto at = [test](const char *name) { return ui::logicalOf(test->findChild<QWidget *>(QLatin1String(name))); };
    // Offsets are compared in logical pixels, so they hold at any scale; img_opt_4 sits 15 past
    // the width of img_opt_5.
    EXPECT_EQ(at("img_opt_4").x(), at("img_opt_5").width() + 10 + 5);
    EXPECT_EQ(at("img_scrn_opt").x(), 4);
    // x() is in physical pixels, so the expected logical offset goes through ui::px.
    EXPECT_EQ(test->findChild<QWidget *>(QStringLiteral("frame_cat_pics"))->x(), ui::px(4 + at("img_5").width() + 15));
    // The panel's left edge comes from station.Test_Panel_Left, scaled, rounded, then converted
    // with ui::pixels.
    EXPECT_EQ(test->x(), ui::pixels(std::nearbyint(station.Test_Panel_Left * 14.181)));

    // Nothing shown lies off the screen, and every touch target is large
    // enough for a finger.
    const QRect screen(0, 0, 1024, 768);
    for (QWidget *control : test->findChildren<QWidget *>()) {
        // Controls that are hidden or have no name are skipped.
        if (!control->isVisibleTo(test) || control->objectName().isEmpty())
            continue;
        // Each control's rectangle is mapped into window coordinates before it is compared with
        // the 1024 x 768 screen.
        const QRect onScreen(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(screen.contains(onScreen)) << control->objectName().toStdString();
    }
    for (ui::TouchArea *area : test->findChildren<ui::TouchArea *>()) {
        if (area->isVisibleTo(test) && !area->objectName().startsWith(u"lbl_Scrn_Value")) {
            // Sizes are divided by the scale factor to get logical pixels. The value labels are
            // left out of this check.
            EXPECT_GE(std::min(area->width(), area->height()) / ui::Scale::factor(), 39.5)
                << area->objectName().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    StationTypes, TestScreenLayout,
    ::testing::Values(Layout{"SPAT",
                             {"img_opt_8", "img_opt_9", "img_Spat", "img_water_opt", "lbl_Status_Water"},
                             {"img_opt_0", "img_opt_7", "img_scrn_opt", "img_Visual", "img_5", "lbl_Capture",
                              "VideoPortal1", "lbl_Status_Screen", "lbl_Status_Picture"}},
                      Layout{"VISUAL",
                             {"img_opt_0", "img_opt_7", "img_Visual", "img_5", "lbl_Capture", "lbl_SwapView",
                              "lbl_Status_Screen", "lbl_Status_Picture"},
                             {"img_opt_8", "img_opt_9", "img_Spat", "img_water_opt", "lbl_Status_Water"}},
                      Layout{"SCREENING",
                             {"img_opt_0", "img_opt_9", "img_Visual", "img_Spat", "img_5", "img_water_opt",
                              "lbl_Capture", "lbl_Status_Screen", "lbl_Status_Water", "lbl_Status_Picture"},
                             {}}),
    [](const auto &info) { return std::string(info.param.type); });

using SpatLayout = StationTest;
using StationLogTest = StationTest;

// The operational log of a short session names the employee, the rack and
// the counts, and nothing secret or rated.
TEST_F(StationLogTest, TellsWhatHappenedWithoutPasswordsConnectionsOrRatings)
{
    // The handler is a lambda with no captures, so that it converts to QtMessageHandler; it
    // therefore collects into a static list, which is cleared first.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context,
                                                                const QString &message) {
        // Only messages of the station's log category are kept.
        if (QLatin1String(context.category) == u"sampledesk.station")
            lines.append(message);
    });
    login(QStringLiteral("bench1"));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_2")));
    EXPECT_TRUE(touch(QStringLiteral("img_opt_8")));
    EXPECT_TRUE(touch(QStringLiteral("lbl_pic_6")));
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_TRUE(touch(QStringLiteral("img_Login")));
    // The previous handler is put back before the log is checked.
    qInstallMessageHandler(previous);

    const QString log = lines.join(u'\n');
    for (const char *expected : {"login: employee 1001", "rack SCR-102: taken by employee 1001",
                                 "rack SCR-102 saved: 0 sample(s) left unsaved", "rack SCR-102: given back",
                                 "logout: employee 1001"})
        EXPECT_TRUE(log.contains(QLatin1String(expected))) << expected << "\n" << log.toStdString();
    // The password, the database path and the water rating given in this session (">10%") must not
    // appear anywhere in the log.
    for (const QString &secret : {QStringLiteral("bench1"), labDb.path(), QStringLiteral(">10%")})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

TEST_F(SpatLayout, WaterPanelTakesThePlaceOfTheVisualPanel)
{
    station.Station_Type = StationType::ofName(QStringLiteral("SPAT"));
    login(QStringLiteral("bench1"));
    auto *test = window->findChild<Form_Test *>(QStringLiteral("Form_Test"));
    // geometry() is in the parent's coordinates, so the positions of the two panels' controls are
    // compared directly.
    const auto at = [test](const char *name) { return test->findChild<QWidget *>(QLatin1String(name))->geometry(); };
    EXPECT_EQ(at("img_water_opt").y(), at("img_scrn_opt").y());
    EXPECT_EQ(at("img_opt_8").y(), at("img_opt_9").y());
    EXPECT_EQ(at("img_Spat").x(), at("img_Visual").x());
}

} // namespace sd::test
