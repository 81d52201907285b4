/*
 * Tests StationType's two ways in. parse accepts a typed station kind after trimming and
 * upper-casing it and refuses any other. ofName matches an exact name and answers what that kind
 * of station rates, records and draws, which work panel it uses and which test group it belongs
 * to. The last test checks slotComplete and doneOnSave, which decide from flags when a slot or a
 * sample is finished for each kind.
 */
#include "station/StationType.h"

#include <gtest/gtest.h>

using namespace sd;

// The station's own type: only the kinds built today are accepted, in any
// case and with blanks around; the message names exactly those.
TEST(StationType, ParsesTheKindsBuiltTodayAndRefusesTheRest)
{
    // Each text with its expected parsed name. SCREEN is refused by parse although ofName knows
    // it.
    const struct
    {
        const char *text;
        const char *parsed; // nullptr: refused
    } cases[] = {{"SPAT", "SPAT"},   {" visual ", "VISUAL"}, {"Screening", "SCREENING"}, {"SCREEN", nullptr},
                 {"SCALE", "SCALE"}, {"weigh ", "WEIGH"},     {"pc", "PC"},               {" Particle Count", "PARTICLE COUNT"},
                 {"batch", "BATCH"}, {"ROBOT", nullptr},     {"", nullptr}};
    for (const auto &c : cases) {
        const std::optional<StationType> type = StationType::parse(QLatin1String(c.text));
        ASSERT_EQ(type.has_value(), c.parsed != nullptr) << c.text;
        if (type)
            EXPECT_EQ(type->name(), QLatin1String(c.parsed)) << c.text;
    }
    // settableNames lists the accepted kinds in parse order, joined by commas with a final "or".
    EXPECT_EQ(StationType::settableNames(), QStringLiteral("SPAT, VISUAL, SCREENING, SCALE, WEIGH, PC, PARTICLE COUNT or BATCH"));
}

// What each station name does; names are matched exactly, so a name in
// another case or with blanks does nothing at all.
TEST(StationType, AnswersWhatEachNamedStationDoes)
{
    // Expected answers for each name. An unknown or differently written name answers false
    // everywhere, RecordKind::None and an empty group.
    const struct
    {
        const char *name;
        bool water, visual, pictures, icons;
        RecordKind record;
        const char *group;
    } cases[] = {
        {"SPAT", true, false, false, false, RecordKind::Screen, "SCREEN"},
        {"VISUAL", false, true, true, false, RecordKind::Screen, "SCREEN"},
        {"SCREENING", true, true, true, true, RecordKind::Screen, "SCREEN"},
        {"SCREEN", false, false, false, true, RecordKind::Screen, "SCREEN"},
        {"SCALE", false, false, false, false, RecordKind::Weights, ""},
        {"WEIGH", false, false, false, false, RecordKind::Weights, ""},
        {"PC", false, false, false, false, RecordKind::PrtCount, "PrtCount"},
        {"PARTICLE COUNT", false, false, false, false, RecordKind::PrtCount, "PrtCount"},
        {"spat", false, false, false, false, RecordKind::None, ""},
        {" SPAT ", false, false, false, false, RecordKind::None, ""},
    };
    for (const auto &c : cases) {
        const StationType type = StationType::ofName(QLatin1String(c.name));
        EXPECT_EQ(type.ratesWater(), c.water) << c.name;
        EXPECT_EQ(type.ratesVisual(), c.visual) << c.name;
        EXPECT_EQ(type.takesPictures(), c.pictures) << c.name;
        EXPECT_EQ(type.drawsStatusIcons(), c.icons) << c.name;
        EXPECT_EQ(type.record(), c.record) << c.name;
        EXPECT_EQ(type.testGroup(), QLatin1String(c.group)) << c.name;
        // The work panel follows the record kind: Rating for Screen, Weight for Weights and Count
        // for PrtCount.
        EXPECT_EQ(type.panel() == WorkPanelKind::Rating, c.record == RecordKind::Screen) << c.name;
        EXPECT_EQ(type.panel() == WorkPanelKind::Weight, c.record == RecordKind::Weights) << c.name;
        EXPECT_EQ(type.panel() == WorkPanelKind::Count, c.record == RecordKind::PrtCount) << c.name;
    }
    // Of the two weighing names, only SCALE queues for weighing, though both are checked to weigh
    // or not below.
    EXPECT_TRUE(StationType::ofName(QStringLiteral("SCALE")).queuesForWeighing());
    EXPECT_FALSE(StationType::ofName(QStringLiteral("WEIGH")).queuesForWeighing());
    EXPECT_TRUE(StationType::ofName(QStringLiteral("SCALE")).weighs());
    EXPECT_TRUE(StationType::ofName(QStringLiteral("PC")).countsParticles());
    EXPECT_TRUE(StationType::ofName(QStringLiteral("BATCH")).buildsBatches());
    // BATCH has a panel of its own but no record kind.
    EXPECT_EQ(StationType::ofName(QStringLiteral("BATCH")).panel(), WorkPanelKind::Batch);
    EXPECT_EQ(StationType::ofName(QStringLiteral("BATCH")).record(), RecordKind::None);
}

// When an open slot counts as complete, and when a save finishes a sample.
TEST(StationType, CompletesASlotByTheCategoriesItsKindRates)
{
    const StationType screening = StationType::ofName(QStringLiteral("SCREENING"));
    const StationType visual = StationType::ofName(QStringLiteral("VISUAL"));
    const StationType spat = StationType::ofName(QStringLiteral("SPAT"));
    const StationType screen = StationType::ofName(QStringLiteral("SCREEN"));
    // SCREENING needs all three flags. VISUAL passes with the second false but fails with the
    // third false. SPAT passes on the second alone. SCREEN fails even with all three.
    EXPECT_TRUE(screening.slotComplete(true, true, true));
    EXPECT_FALSE(screening.slotComplete(true, true, false));
    EXPECT_TRUE(visual.slotComplete(true, false, true));
    EXPECT_FALSE(visual.slotComplete(true, true, false));
    EXPECT_TRUE(spat.slotComplete(false, true, false));
    EXPECT_FALSE(screen.slotComplete(true, true, true));

    // SPAT finishes on the second flag and VISUAL on the first; SCREENING is not finished even
    // with both set.
    EXPECT_TRUE(spat.doneOnSave(false, true));
    EXPECT_FALSE(spat.doneOnSave(true, false));
    EXPECT_TRUE(visual.doneOnSave(true, false));
    EXPECT_FALSE(screening.doneOnSave(true, true));
}
