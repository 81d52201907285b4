// What the station shows and saves of a sample's categories is what the
// sample's record holds, and only the technician's own changes are asked
// about before a rack is left.

#include "rack/RackScreenTest.h"
#include "screening/Form_Test.h"

namespace sd::test {

namespace {

// A SCREENING station on the first rack of the queue, SCR-102: slot 0 holds
// 821 (DONE), slot 5 825 (water rated and stored, no picture wanted).
class TrueStatesTest : public RackScreenTest
{
protected:
    void SetUp() override
    {
        station.Station_Type = StationType::ofName(QStringLiteral("SCREENING"));
        RackScreenTest::SetUp();
        ASSERT_EQ(rackShown(), u"SCR-102");
    }

    QString tagOf(const QString &name)
    {
        return window->findChild<ui::TouchArea *>(name)->Tag();
    }
    QString rackTag(const char *icon, int k)
    {
        return tagOf(QStringLiteral("img_sample_status_%1_%2").arg(QLatin1String(icon)).arg(k));
    }
    QString stored(const char *sql) { return column(QLatin1String(sql)).join(u'|'); }
    // 825's stored free water, 0.1 %, is asked about by WATER NORMAL.
    void keepAbnormal(const char *answer = "lbl_no")
    {
        whenModal(QStringLiteral("Form_AlertYesNo"), [this, answer] {
            EXPECT_EQ(caption(QStringLiteral("lbl_Message")), u"H2O FREE is 0.1%. Set it to NEG?");
            EXPECT_TRUE(touch(QLatin1String(answer)));
        });
    }
};

} // namespace

TEST_F(TrueStatesTest, ASampleWithoutAPictureRatedNormalCompletesWhenSaved)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Picture")), u"done");
    EXPECT_TRUE(touch(QStringLiteral("img_Visual")));
    keepAbnormal("lbl_Yes");
    EXPECT_TRUE(touch(QStringLiteral("img_Spat")));
    // Shown again twice by the buttons, the sample keeps every category.
    for (const char *icon : {"screen", "water", "picture"})
        EXPECT_EQ(rackTag(icon, 5), u"done") << icon;
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Picture")), u"done");

    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(stored("select status from lab.dbo.lab_tracking where test_group = 'SCREEN' and lab_id = 825"),
              u"DONE");
    EXPECT_EQ(stored("select status_visual || ' ' || status_spat || ' ' || status_image from "
                     "lab.dbo.testgroup_screen where lab_id = 825"),
              u"0 0 0");
    EXPECT_EQ(windows->work().Current_Rack.Pos(6)->Status(), u"DONE");
    EXPECT_EQ(station.Selected_Position, -1);
    for (const char *icon : {"screen", "water", "picture"})
        EXPECT_EQ(rackTag(icon, 5), u"done") << icon;
}

TEST_F(TrueStatesTest, ShowingASampleAgainKeepsItsCategoryStates)
{
    // 825: water stored done, visual not.
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    ASSERT_EQ(tagOf(QStringLiteral("lbl_Status_Water")), u"done");
    ASSERT_EQ(tagOf(QStringLiteral("lbl_Status_Screen")), u"ready");
    // VISUAL NORMAL shows the sample again: the water stays done, and one
    // touch on its icon makes it ready, on both screens.
    EXPECT_TRUE(touch(QStringLiteral("img_Visual")));
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Water")), u"done");
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Screen")), u"done");
    EXPECT_TRUE(touch(QStringLiteral("lbl_Status_Water")));
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Water")), u"ready");
    EXPECT_EQ(rackTag("water", 5), u"ready");
    EXPECT_EQ(picture(QStringLiteral("img_Status_Water")), u"cs_w_ready.jpg");

    // Opened again from another slot, it shows what it had.
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_7")));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Water")), u"ready");
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Screen")), u"done");
    // A normal-ratings button makes its category done, whatever it showed;
    // the stored 0.1 % is asked about first and kept.
    keepAbnormal();
    EXPECT_TRUE(touch(QStringLiteral("img_Spat")));
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Water")), u"done");
    keepAbnormal();
    EXPECT_TRUE(touch(QStringLiteral("img_Spat")));
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Water")), u"done");
}

TEST_F(TrueStatesTest, OpeningSlotsAsksNothingWhenNothingWasChanged)
{
    // A DONE slot and one with stored ratings, whose picture the station
    // marks done by itself: NEXT leaves without a question.
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_0")));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_EQ(rackShown(), u"SCR-103");

    // A slot reached by FIND: the search window opens with no question
    // first.
    findWorkOrder(QStringLiteral("812"));
    ASSERT_EQ(rackShown(), u"SCR-101");
    ASSERT_EQ(station.Selected_Position, 11);
    const auto findAndLeave = [this] {
        whenModal(QStringLiteral("Form_Search"), [this] { EXPECT_TRUE(touch(QStringLiteral("lbl_exit"))); });
        EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_2")));
    };
    findAndLeave();

    // Saved work, and a slot opened after the save.
    EXPECT_TRUE(touch(QStringLiteral("img_Spat")));
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_12")));
    findAndLeave();
}

// A normal-ratings button never wipes an abnormal rating unasked: No keeps
// it and sets the rest, Yes sets it too, Cancel changes nothing.
TEST_F(TrueStatesTest, VisualNormalAsksBeforeItOverwritesAnAbnormalRating)
{
    const struct
    {
        int slot;
        const char *answer;
        const char *debris;
        const char *silt;
    } cases[] = {{5, "lbl_no", "HEAVY", "NONE"}, {7, "lbl_Yes", "NONE", "NONE"}, {8, "lbl_Cancel", "HEAVY", ""}};
    for (const auto &c : cases) {
        EXPECT_TRUE(touch(QStringLiteral("lbl_sample_%1").arg(c.slot)));
        EXPECT_TRUE(touch(QStringLiteral("img_opt_4")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_pic_6")));
        whenModal(QStringLiteral("Form_AlertYesNo"), [this, answer = c.answer] {
            EXPECT_EQ(caption(QStringLiteral("lbl_Message")), u"DEBRIS is HEAVY. Set it to NONE?");
            EXPECT_TRUE(touch(QLatin1String(answer)));
        });
        EXPECT_TRUE(touch(QStringLiteral("img_Visual")));
        EXPECT_EQ(record(c.slot)->Debris(), QLatin1String(c.debris)) << c.answer;
        EXPECT_EQ(record(c.slot)->Silt(), QLatin1String(c.silt)) << c.answer;
        EXPECT_EQ(rackTag("screen", c.slot), QLatin1String(*c.silt ? "done" : "ready")) << c.answer;
    }
}

// Opening a field only shows its pictures: nothing is rated, nothing is
// asked at NEXT. Rating the last field of a category makes it done at once.
TEST_F(TrueStatesTest, LookingRatesNothingAndTheLastRatingCompletesItsCategory)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_7")));
    for (const char *field : {"img_opt_3", "img_opt_8", "img_opt_9"})
        EXPECT_TRUE(touch(QLatin1String(field)));
    EXPECT_EQ(record(7)->Silt(), QString());
    EXPECT_EQ(record(7)->H2O_Free(), QString());
    EXPECT_FALSE(record(7)->isChanged());

    EXPECT_TRUE(touch(QStringLiteral("lbl_pic_1")));
    EXPECT_EQ(rackTag("water", 7), u"ready") << "one water field of two";
    EXPECT_TRUE(touch(QStringLiteral("img_opt_8")));
    EXPECT_TRUE(touch(QStringLiteral("lbl_pic_0")));
    EXPECT_EQ(rackTag("water", 7), u"done");
    EXPECT_EQ(tagOf(QStringLiteral("lbl_Status_Water")), u"done");

    // A sample only looked at leaves without a question.
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_8")));
    EXPECT_TRUE(touch(QStringLiteral("img_opt_4")));
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_EQ(rackShown(), u"SCR-103");
}

// Stored statuses show on the rack before a sample is opened, and a
// status icon touched alone is a change that the save stores.
TEST_F(TrueStatesTest, StoredStatesShowUnopenedAndAStatusIconAloneIsSaved)
{
    EXPECT_EQ(rackTag("water", 5), u"done") << "825's water is stored";
    EXPECT_EQ(rackTag("screen", 4), u"done") << "824's visual ratings are stored";
    EXPECT_EQ(rackTag("water", 4), u"ready");
    EXPECT_FALSE(record(5)->wasViewed()) << "read when opened";

    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_7")));
    EXPECT_TRUE(touch(QStringLiteral("lbl_Status_Water")));
    EXPECT_EQ(rackTag("water", 7), u"done");
    EXPECT_TRUE(record(7)->isChanged());
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(stored("select status_spat from lab.dbo.testgroup_screen where lab_id = 826"), u"0");
    EXPECT_EQ(rackTag("water", 7), u"done");
}

// Each change the technician makes is asked about; Cancel stays on the rack.
class TechniciansChangeTest : public TrueStatesTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(TechniciansChangeTest, IsAskedAboutBeforeTheRackIsLeft)
{
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_5")));
    const QString change = QLatin1String(GetParam());
    if (change == u"rating") {
        EXPECT_TRUE(touch(QStringLiteral("img_opt_9")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_pic_3")));
    } else {
        if (change == u"img_Spat")
            keepAbnormal("lbl_Yes");
        EXPECT_TRUE(touch(change));
    }
    answerQuestion("lbl_Cancel");
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_EQ(rackShown(), u"SCR-102");
    EXPECT_EQ(station.Selected_Position, 5);
}

INSTANTIATE_TEST_SUITE_P(Changes, TechniciansChangeTest,
                         ::testing::Values("rating", "img_Visual", "img_Spat", "lbl_Status_Water", "lbl_Status_Screen"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace sd::test
