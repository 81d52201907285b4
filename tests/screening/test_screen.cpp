/*
 * Tests the Screen record, which holds one sample's ten screening ratings, its three category
 * statuses and copies of the stored values prefixed dflt_. They check how rating codes map to
 * scale indexes and reference pictures, how category statuses and the change flags are derived,
 * and the exact load and save statements sent. Each test builds its record on station.db of
 * FakeStationTest, queues answers in fake.answers and then reads fake.sent. The shown tests
 * consume one queued answer for each statement sent, in the order queued, so answers must be
 * pushed before the load or save they serve.
 */
#include "screening/Screen.h"

#include "station/StationContext.h"
#include "support/FakeStation.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace sd;
using sd::test::FakeAnswer;
using sd::test::FakeDatabase;

namespace {

// A record on a scripted database that records every statement sent.
class ScreenTest : public sd::test::FakeStationTest
{
protected:
    // Every rating of the record, in the order of the save statement.
    static QStringList ratings(const Screen &s)
    {
        // Emulsified water comes before free water, as in the save statement, so in every list
        // compared below index 8 is H2O_Emul and index 9 is H2O_Free.
        return {s.White_Metal(), s.Babbitt(), s.Precipitate(), s.Silt(), s.Debris(),
                s.Dirt(),        s.Appearance(), s.Odor(),     s.H2O_Emul(), s.H2O_Free()};
    }

    // One row with the two columns Save_Screen reads back after an update; passing QVariant() for
    // both gives nulls, which the save reads as empty text.
    static FakeAnswer saveAnswer(const QVariant &labStatus, const QVariant &priority)
    {
        return FakeAnswer::rowsOf({QStringLiteral("LAB_STATUS"), QStringLiteral("SAMPLE_PRIORITY")},
                                  {{labStatus, priority}});
    }

    // The shared record of a test; tests that need a fresh record for each case build a local
    // Screen instead, so one case's ratings do not carry into the next.
    Screen screen{station.db};
};

// Lab 812, run 1, VISUAL rated normal except babbitt VLITE: the water pair is unrated, so both are
// sent as null, status_spat is -1 and completed is 'N', while status_visual is 0.
const QString Example812Save = QStringLiteral(
    "exec lab.dbo.tgrp_Screen_upd @labid = 812, @saveaction = 'UPDATE', @testgroup = 'SCREEN', "
    "@white_metal = 'NONE' , @babbitt = 'VLITE' , @precipitate = 'NONE' , @silt = 'NONE' , @debris = 'NONE' , "
    "@dirt = 'NONE' , @appearance = 'NORML' , @odor = 'NORML' , @h2o_emul = null, @h2o_free = null, "
    "@completed = 'N', @runno = 1, @status_visual = 0, @status_spat = -1, @status_image = 0");

} // namespace

// ---- the record and its scales ----------------------------------------------

TEST_F(ScreenTest, NewRecordIsUnratedUnchangedAndOnlyItsPictureCountsAsDone)
{
    // A fresh record already has this insert code.
    EXPECT_EQ(screen.Insert_Code(), QStringLiteral("Default test package"));
    // All ten ratings start blank.
    for (const QString &rating : ratings(screen))
        EXPECT_TRUE(rating.isEmpty());
    EXPECT_FALSE(screen.isChanged());
    EXPECT_FALSE(screen.Edited());
    EXPECT_FALSE(screen.wasViewed());
    // isEmpty is false on a fresh record, so it does not follow from blank ratings.
    EXPECT_FALSE(screen.isEmpty());
    EXPECT_EQ(screen.Run_no(), 0);
    // VISUAL and SPAT are -1 because their ratings are blank; IMAGE is "0" because the picture
    // status starts at 0, the one value that counts as done.
    EXPECT_EQ(screen.Get_Field_Status(QStringLiteral("VISUAL")), QStringLiteral("-1"));
    EXPECT_EQ(screen.Get_Field_Status(QStringLiteral("SPAT")), QStringLiteral("-1"));
    EXPECT_EQ(screen.Get_Field_Status(QStringLiteral("IMAGE")), QStringLiteral("0"));
    // A blank rating reads as an empty string, not as the first code of its scale.
    EXPECT_EQ(screen.Get_Rating_String(QStringLiteral("ODOR")), QString());
}

// Only the exact upper-case keys listed, plus the spaced water keys and WATER, get their own
// scale; underscore or run-together water spellings, lower case and the empty key all fall back to
// the amount scale.
TEST_F(ScreenTest, RatingStringsComparesTheKeyInItsExactCase)
{
    const struct
    {
        const char *key;
        QString scale;
    } cases[] = {
        {"APPEARANCE", Screen::AppearanceScale},
        {"ODOR", Screen::OdorScale},
        {"H2O FREE", Screen::WaterScale},
        {"H2O EMUL", Screen::WaterScale},
        {"WATER", Screen::WaterScale},
        {"H2O_FREE", Screen::AmountScale},
        {"H2OEMUL", Screen::AmountScale},
        {"odor", Screen::AmountScale},
        {"SILT", Screen::AmountScale},
        {"", Screen::AmountScale},
    };
    for (const auto &c : cases)
        EXPECT_EQ(screen.Rating_Strings(QString::fromLatin1(c.key)), c.scale) << c.key;
    // Seven tilde-separated codes, so ">10%" is index 6 and "0.1%" index 1.
    EXPECT_EQ(Screen::WaterScale, QStringLiteral("NEG~0.1%~0.5%~1.0%~2.0%~5.0%~>10%"));
}

// Unlike Rating_Strings, Field_Value_Set and Field_Value_Get upper-case the key and accept spaces,
// underscores or nothing between words, and YELLOW_METAL as babbitt.
TEST_F(ScreenTest, EveryKeyOfTheTableSetsItsFieldAtTheIndexOfItsScale)
{
    // Keys are upper-cased before the look-up; each row sets the last code
    // of the field's scale and reads it back through every getter.
    const struct
    {
        const char *key;
        // A pointer to the getter lets one row name which field the key must reach.
        QString (Screen::*field)() const;
        const char *lastCode;
        // The highest valid index: 6 for the seven amount or water codes, 4 for the five
        // appearance codes, 5 for the six odor codes.
        qint16 lastIndex;
    } cases[] = {
        {"WHITE METAL", &Screen::White_Metal, "HEAVY", 6}, {"white_metal", &Screen::White_Metal, "HEAVY", 6},
        {"WhiteMetal", &Screen::White_Metal, "HEAVY", 6},  {"BABBITT", &Screen::Babbitt, "HEAVY", 6},
        {"YELLOW_METAL", &Screen::Babbitt, "HEAVY", 6},    {"yellowmetal", &Screen::Babbitt, "HEAVY", 6},
        {"PRECIPITATE", &Screen::Precipitate, "HEAVY", 6}, {"SILT", &Screen::Silt, "HEAVY", 6},
        {"DEBRIS", &Screen::Debris, "HEAVY", 6},           {"DIRT", &Screen::Dirt, "HEAVY", 6},
        {"APPEARANCE", &Screen::Appearance, "GLYCL", 4},   {"odor", &Screen::Odor, "OTHER", 5},
        {"H2O FREE", &Screen::H2O_Free, ">10%", 6},        {"H2O_FREE", &Screen::H2O_Free, ">10%", 6},
        {"h2ofree", &Screen::H2O_Free, ">10%", 6},         {"H2O EMUL", &Screen::H2O_Emul, ">10%", 6},
        {"H2O_EMUL", &Screen::H2O_Emul, ">10%", 6},        {"H2OEMUL", &Screen::H2O_Emul, ">10%", 6},
    };
    for (const auto &c : cases) {
        // A new record for each row, so the check below that no dflt_ copy was filled sees only
        // this row's call.
        Screen s(station.db);
        const QString key = QString::fromLatin1(c.key);
        s.Field_Value_Set(key, c.lastIndex);
        EXPECT_EQ((s.*c.field)(), QString::fromLatin1(c.lastCode)) << c.key;
        EXPECT_EQ(s.Field_Value_Get(key), c.lastIndex) << c.key;
        // Setting by index differs from the empty reference copy, so the record is changed, yet
        // Edited stays false: only SetValues sets it.
        EXPECT_TRUE(s.isChanged()) << c.key;
        EXPECT_FALSE(s.Edited()) << c.key;
        // Concatenating the four copies gives an empty string only if each of them is still empty.
        EXPECT_EQ(s.dflt_White_Metal() + s.dflt_Babbitt() + s.dflt_H2O_Free() + s.dflt_H2O_Emul(), QString());
    }
}

// referencePictures upper-cases the key like Field_Value_Set, so "babbitt" works, but WHITE_METAL
// and WATER name no list and return nothing.
TEST_F(ScreenTest, EachFieldKeyHasOneReferencePicturePerCodeOfItsScale)
{
    // A picture of each list, with the case of its extension; the other
    // spellings of a key name no list.
    const struct
    {
        const char *key;
        int count;
        int index;
        const char *picture;
    } cases[] = {
        {"WHITE METAL", 7, 1, "BTM_WHITE_METAL_VLITE.jpg"}, {"babbitt", 7, 6, "BTM_BABBITT_HEAVY.jpg"},
        {"PRECIPITATE", 7, 3, "BTM_PRECIP_LTMOD.jpg"},      {"SILT", 7, 0, "BTM_NORMAL.jpg"},
        {"DEBRIS", 7, 0, "none_0.jpg"},                     {"DIRT", 7, 6, "mat_6.jpg"},
        {"APPEARANCE", 5, 4, "BTM_APPEAR_GLYCOL.JPG"},      {"ODOR", 6, 2, "BTM_ODOR_BURNT.JPG"},
        {"H2O EMUL", 7, 1, "BTM_WATER_.1.JPG"},             {"H2O FREE", 7, 6, "BTM_WATER_10.JPG"},
        {"WHITE_METAL", 0, 0, nullptr},                     {"WATER", 0, 0, nullptr},
    };
    for (const auto &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        const QStringList pictures = Screen::referencePictures(key);
        // ASSERT stops the row before at() could read past a shorter list.
        ASSERT_EQ(pictures.size(), c.count) << c.key;
        if (c.count == 0)
            continue;
        // The picture count must equal the code count of the scale, for example 6 pictures for the
        // six odor codes.
        EXPECT_EQ(pictures.size(), screen.Rating_Strings(key.toUpper()).split(u'~').size()) << c.key;
        EXPECT_EQ(pictures.at(c.index), QLatin1String(c.picture)) << c.key;
    }
}

TEST_F(ScreenTest, FieldValueRulesOnTheSpecifiedExamples)
{
    // BURNT is the third odor code, hence index 2.
    screen.setOdor(QStringLiteral("BURNT"));
    EXPECT_EQ(screen.Field_Value_Get(QStringLiteral("odor")), 2);
    EXPECT_EQ(screen.Get_Rating_String(QStringLiteral("ODOR")), QStringLiteral("BURNT"));

    // ">10%" is the last of the seven water codes, index 6.
    screen.setH2O_Free(QStringLiteral(">10%"));
    EXPECT_EQ(screen.Field_Value_Get(QStringLiteral("H2O FREE")), 6);
    EXPECT_EQ(screen.Get_Rating_String(QStringLiteral("H2O FREE")), QStringLiteral(">10%"));
    // Rating_Strings maps "H2O_FREE" to the amount scale: the index found on
    // the water scale is read there.
    EXPECT_EQ(screen.Get_Rating_String(QStringLiteral("H2O_FREE")), QStringLiteral("HEAVY"));

    // A code off the scale reads as index 0 but shows as it is stored.
    screen.setWhite_Metal(QStringLiteral("SHINY"));
    // SHINY is on no scale: the index falls back to 0 and isOnScale is false, while the rating
    // string still returns the stored text.
    EXPECT_EQ(screen.Field_Value_Get(QStringLiteral("WHITE METAL")), 0);
    EXPECT_FALSE(screen.isOnScale(QStringLiteral("WHITE METAL")));
    EXPECT_EQ(screen.Get_Rating_String(QStringLiteral("WHITE METAL")), QStringLiteral("SHINY"));
    // Lower-case "light" misses LIGHT on the scale and so also reads as index 0.
    screen.setWhite_Metal(QStringLiteral("light")); // codes compare case-sensitively
    EXPECT_EQ(screen.Field_Value_Get(QStringLiteral("WHITE METAL")), 0);

    // Index 3 on the amount scale is LTMOD; YELLOW_METAL reaches babbitt.
    screen.Field_Value_Set(QStringLiteral("YELLOW_METAL"), 3);
    EXPECT_EQ(screen.Babbitt(), QStringLiteral("LTMOD"));
    // The run-together water key reaches H2O_Emul; index 1 is "0.1%".
    screen.Field_Value_Set(QStringLiteral("H2OEMUL"), 1);
    EXPECT_EQ(screen.H2O_Emul(), QStringLiteral("0.1%"));
}

TEST_F(ScreenTest, UnknownKeysChangeNothingAndReadAsUnrated)
{
    // Filling the visual ratings first means any field the unknown key wrongly touched would show
    // in the comparison.
    screen.SetValues(QStringLiteral("VISUAL"), true);
    const QStringList before = ratings(screen);
    screen.Field_Value_Set(QStringLiteral("COLOUR"), 2);
    // An unknown key is ignored even with an index off every scale, whereas a known key throws for
    // such an index.
    screen.Field_Value_Set(QStringLiteral("COLOUR"), 99);
    EXPECT_EQ(ratings(screen), before);
    // An unknown key reads as index 0 and as an empty rating string.
    EXPECT_EQ(screen.Field_Value_Get(QStringLiteral("COLOUR")), 0);
    EXPECT_EQ(screen.Get_Rating_String(QStringLiteral("COLOUR")), QString());
}

TEST_F(ScreenTest, IndexOutsideTheScaleIsAnErrorAndChangesNothing)
{
    // A known appearance value, so the record can be checked afterwards for any write.
    screen.setAppearance(QStringLiteral("HAZY"));
    const struct
    {
        const char *key;
        qint16 index;
    } cases[] = {{"APPEARANCE", 5}, {"APPEARANCE", -1}, {"ODOR", 6}, {"SILT", 7}, {"H2O FREE", 7}};
    for (const auto &c : cases) {
        // Each bad index throws std::out_of_range before any field is written.
        EXPECT_THROW(screen.Field_Value_Set(QString::fromLatin1(c.key), c.index), std::out_of_range) << c.key;
    }
    EXPECT_EQ(screen.Appearance(), QStringLiteral("HAZY"));
    // Joining all ten ratings yields only HAZY, so no field received part of a failed call.
    EXPECT_EQ(ratings(screen).join(QString()), QStringLiteral("HAZY"));
}

TEST_F(ScreenTest, SetValuesActsOnOneCategoryAndSetsEdited)
{
    // SPAT fills only the water pair with NEG, sets Edited and makes the SPAT status "0".
    screen.SetValues(QStringLiteral("SPAT"), true);
    EXPECT_EQ(ratings(screen), (QStringList{"", "", "", "", "", "", "", "", "NEG", "NEG"}));
    EXPECT_TRUE(screen.Edited());
    EXPECT_EQ(screen.Get_Field_Status(QStringLiteral("SPAT")), QStringLiteral("0"));

    // VISUAL fills the eight other ratings with their normal codes and leaves the water pair at
    // NEG from the call before.
    screen.SetValues(QStringLiteral("VISUAL"), true);
    EXPECT_EQ(ratings(screen),
              (QStringList{"NONE", "NONE", "NONE", "NONE", "NONE", "NONE", "NORML", "NORML", "NEG", "NEG"}));
    EXPECT_EQ(screen.Get_Field_Status(QStringLiteral("VISUAL")), QStringLiteral("0"));

    // With false the ratings are blanked; any category other than VISUAL or SPAT acts on the water
    // pair, so silt keeps NONE and Edited is cleared.
    screen.SetValues(QStringLiteral("anything else"), false); // the water pair
    EXPECT_EQ(screen.H2O_Free() + screen.H2O_Emul(), QString());
    EXPECT_EQ(screen.Silt(), QStringLiteral("NONE"));
    EXPECT_FALSE(screen.Edited());
    EXPECT_EQ(screen.Get_Field_Status(QStringLiteral("SPAT")), QStringLiteral("-1"));
}

TEST_F(ScreenTest, FieldStatusCountsOnlyTheRatingsAndAnExactlyZeroPicture)
{
    screen.SetValues(QStringLiteral("VISUAL"), true);
    // One blank visual rating is enough to make the VISUAL status -1.
    screen.setDirt(QString());
    // Even with the stored visual status set to 0, the status comes from the ratings alone.
    screen.setstatus_Visual(0); // not consulted
    EXPECT_EQ(screen.Get_Field_Status(QStringLiteral("VISUAL")), QStringLiteral("-1"));
    // Free water rated but emulsified water blank: SPAT stays -1, since it needs both.
    screen.setH2O_Free(QStringLiteral("NEG"));
    EXPECT_EQ(screen.Get_Field_Status(QStringLiteral("SPAT")), QStringLiteral("-1"));
    // Picture status 1 and -1 both read as not done; only exactly 0 is done.
    screen.setstatus_Image(1);
    EXPECT_EQ(screen.Get_Field_Status(QStringLiteral("IMAGE")), QStringLiteral("-1"));
    screen.setstatus_Image(-1);
    EXPECT_EQ(screen.Get_Field_Status(QStringLiteral("IMAGE")), QStringLiteral("-1"));

    // Category keys are compared exactly, not upper-cased: lower case, an unknown name, the empty
    // key and a near spelling all throw std::invalid_argument.
    for (const char *key : {"visual", "WATER", "", "IMAGES"})
        EXPECT_THROW(screen.Get_Field_Status(QString::fromLatin1(key)), std::invalid_argument) << key;
}

// The normal-ratings button's rules: which fields are rated abnormal, and
// normal codes for the rest of the category only.
TEST_F(ScreenTest, NormalRatingsKeepTheFieldsNamedAndTellTheAbnormalOnes)
{
    // Debris HEAVY and free water 0.1% are off their normal codes; odor NORML is normal, so it is
    // not listed.
    screen.setDebris(QStringLiteral("HEAVY"));
    screen.setOdor(QStringLiteral("NORML"));
    screen.setH2O_Free(QStringLiteral("0.1%"));
    // abnormalFields looks only at the named category: debris for VISUAL, free water for SPAT.
    EXPECT_EQ(screen.abnormalFields(QStringLiteral("VISUAL")), QStringList{QStringLiteral("DEBRIS")});
    EXPECT_EQ(screen.abnormalFields(QStringLiteral("SPAT")), QStringList{QStringLiteral("H2O FREE")});
    const struct
    {
        const char *key;
        const char *normal;
    } normals[] = {{"DEBRIS", "NONE"}, {"ODOR", "NORML"}, {"APPEARANCE", "NORML"}, {"H2O FREE", "NEG"}, {"NO SUCH", ""}};
    for (const auto &n : normals)
        EXPECT_EQ(screen.normalCode(QLatin1String(n.key)), QLatin1String(n.normal)) << n.key;

    // DEBRIS is named to be kept, so its HEAVY stays while the other visual fields get normal
    // codes and the water pair is untouched.
    screen.setNormal(QStringLiteral("VISUAL"), {QStringLiteral("DEBRIS")});
    EXPECT_EQ(ratings(screen),
              (QStringList{"NONE", "NONE", "NONE", "NONE", "HEAVY", "NONE", "NORML", "NORML", "", "0.1%"}));
    // With no field named, SPAT overwrites both water ratings, including the abnormal 0.1%.
    screen.setNormal(QStringLiteral("SPAT"));
    EXPECT_EQ(screen.H2O_Free() + screen.H2O_Emul(), QStringLiteral("NEGNEG"));
}

// A category marked done or not by its status icon is a change, and the
// save sends the mark in place of what the ratings give.
TEST_F(ScreenTest, AMarkedCategoryStatusIsAChangeAndIsSentAsMarked)
{
    // Stored and current spat status are both -1, and markOpened leaves the record unchanged, so
    // any change seen afterwards comes from the marks.
    screen.setLab_Id(QStringLiteral("812"));
    screen.setRun_no(1);
    screen.setstatus_Spat(-1);
    screen.setdflt_status_Spat(-1);
    screen.markOpened();
    ASSERT_FALSE(screen.isChanged());
    // Marking a category is a change and an edit even though no rating moved.
    screen.markCategory(QStringLiteral("SPAT"), true);
    EXPECT_TRUE(screen.isChanged());
    EXPECT_TRUE(screen.hasEdits());
    screen.SetValues(QStringLiteral("VISUAL"), true);
    screen.markCategory(QStringLiteral("VISUAL"), false);
    // The statement carries the marks: status_visual -1 despite full visual ratings, status_spat 0
    // despite blank water.
    const QString sent = screen.saveStatement(2001);
    EXPECT_TRUE(sent.contains(QStringLiteral("@status_visual = -1, @status_spat = 0,"))) << qPrintable(sent);
    // Marked back as stored: no change left.
    screen.markCategory(QStringLiteral("SPAT"), false);
    screen.markCategory(QStringLiteral("VISUAL"), true);
    screen.SetValues(QStringLiteral("VISUAL"), false);
    EXPECT_FALSE(screen.isChanged());
}

TEST_F(ScreenTest, ChangeIsMeasuredAgainstTheReferenceCopies)
{
    // isChanged compares each field with its dflt_ copy, so setting silt and then clearing it
    // leaves no change.
    screen.setSilt(QStringLiteral("NONE"));
    EXPECT_TRUE(screen.isChanged());
    screen.setSilt(QString());
    EXPECT_FALSE(screen.isChanged());
    // Changing only the reference copy also makes the record differ.
    screen.setdflt_Odor(QStringLiteral("NORML"));
    EXPECT_TRUE(screen.isChanged());
    // The comparison is case-sensitive: "norml" does not match "NORML".
    screen.setOdor(QStringLiteral("norml"));
    EXPECT_TRUE(screen.isChanged());
    screen.setOdor(QStringLiteral("NORML"));
    EXPECT_FALSE(screen.isChanged());
}

// ---- load -------------------------------------------------------------------

TEST_F(ScreenTest, LoadStatementOfTheExample)
{
    // Lab id and lab code are trimmed before they enter the query.
    screen.setLab_Id(QStringLiteral(" 812 "));
    screen.setLab_Code(QStringLiteral("ZLVMIS "));
    EXPECT_EQ(screen.currentResultsStatement(),
              QStringLiteral("exec lab.dbo.tgrp_query @testgroup = 'SCREEN', @labid = 812, @labcode = 'ZLVMIS', "
                             "@status = 'READY', @histories = 'N'"));
    // An apostrophe in the lab code is doubled inside the quoted value.
    screen.setLab_Code(QStringLiteral("O'B"));
    EXPECT_EQ(screen.currentResultsStatement(),
              QStringLiteral("exec lab.dbo.tgrp_query @testgroup = 'SCREEN', @labid = 812, @labcode = 'O''B', "
                             "@status = 'READY', @histories = 'N'"));
}

TEST_F(ScreenTest, LoadReadsTheFirstRowAndKeepsWhatIsNull)
{
    screen.setLab_Id(QStringLiteral("812"));
    screen.setLab_Code(QStringLiteral("ZLVMIS"));
    // Silt is rated in memory while the stored row has it null, to show that a null column leaves
    // the field as it was.
    screen.setSilt(QStringLiteral("HEAVY")); // rated in memory; stored null
    screen.setstatus_Spat(-1);
    // Two rows are answered; only the first is read, so none of the second row's HEAVY or 1 values
    // may appear.
    fake.answers.push_back(FakeAnswer::rowsOf(
        {"APPEARANCE", "BABBITT", "DEBRIS", "DIRT", "H2O_EMUL", "H2O_FREE", "ODOR", "PRECIPITATE", "SILT",
         "WHITE_METAL", "STATUS_IMAGE", "STATUS_VISUAL", "STATUS_SPAT"},
        {{"HAZY", "VLITE", "NONE", "LIGHT", "NEG", "0.5%", "BURNT", "NONE", QVariant(), "MODER", 0, qint64(-1),
          QVariant()},
         {"MILKY", "HEAVY", "HEAVY", "HEAVY", "NEG", "NEG", "NORML", "HEAVY", "NONE", "NONE", 1, 1, 1}}));

    // Sends the query built by currentResultsStatement and fills the fields from the answer.
    screen.Get_Current_Results();

    ASSERT_EQ(fake.sent.size(), 1);
    EXPECT_EQ(fake.sent[0], screen.currentResultsStatement());
    EXPECT_TRUE(screen.wasViewed());
    // Silt keeps HEAVY from memory because its column was null; the other nine come from the first
    // row.
    EXPECT_EQ(ratings(screen), (QStringList{"MODER", "VLITE", "NONE", "HEAVY", "NONE", "LIGHT", "HAZY", "BURNT",
                                            "NEG", "0.5%"}));
    // An int for image and a 64-bit -1 for visual are both read into the 16-bit fields; the null
    // spat status keeps the -1 set before.
    EXPECT_EQ(screen.status_Image(), 0);
    EXPECT_EQ(screen.status_Visual(), -1);
    EXPECT_EQ(screen.status_Spat(), -1);
    // Loaded ratings count as changes: the reference copies are untouched.
    EXPECT_TRUE(screen.isChanged());
    EXPECT_FALSE(screen.Edited());
}

// Empty, hex, trailing text, letters, a newline, an exponent, a fraction and a value past the
// largest 32-bit signed integer are all refused as lab ids.
TEST_F(ScreenTest, ALabIdThatIsNoPlainIntegerSendsNothing)
{
    for (const char *labId : {"", "0x1", "812; drop table x", "abc", "812\n", "1e3", "812.7", "2147483648"}) {
        Screen s(station.db);
        s.setLab_Id(QString::fromLatin1(labId));
        // The load sends nothing yet still marks the record viewed.
        s.Get_Current_Results();
        EXPECT_TRUE(s.wasViewed()) << labId;
        s.setSilt(QStringLiteral("NONE"));
        // The save is refused before any statement is built, and the silt change stays pending.
        EXPECT_FALSE(s.Save_Screen(1, QStringLiteral("SPAT"))) << labId;
        EXPECT_TRUE(s.isChanged()) << labId;
    }
    // No case reached the fake database.
    EXPECT_TRUE(fake.sent.isEmpty());
}

TEST_F(ScreenTest, FailedOrEmptyLoadKeepsTheRecord)
{
    screen.setLab_Id(QStringLiteral("812"));
    screen.setOdor(QStringLiteral("AMMON"));
    screen.setstatus_Image(-1);
    // A database failure, then an answer with no rows, then a row whose odor is null and whose
    // status does not fit the field.
    fake.answers.push_back(FakeAnswer::failure({{208, QStringLiteral("Invalid object name"), QString()}}));
    fake.answers.push_back(FakeAnswer::rowsOf({"ODOR", "STATUS_IMAGE"}, {}));
    // A status the 16-bit field cannot hold is left as it was.
    fake.answers.push_back(FakeAnswer::rowsOf({"ODOR", "STATUS_IMAGE"}, {{QVariant(), qint64(70000)}}));
    // A failed load leaves the record unviewed and not to be saved; an
    // answer without a usable row is a load.
    for (const bool failed : {true, false, false}) {
        // Reset before each load so the flag shows what that load did.
        screen.setwasViewed(false);
        screen.Get_Current_Results();
        // Only the failed load leaves the record unviewed and sets loadFailed; the other two count
        // as loads.
        EXPECT_EQ(screen.wasViewed(), !failed);
        EXPECT_EQ(screen.loadFailed(), failed);
        // In all three cases the odor and picture status set before survive.
        EXPECT_EQ(screen.Odor(), QStringLiteral("AMMON"));
        EXPECT_EQ(screen.status_Image(), -1);
    }
    // Each load sent its statement even when the answer was unusable.
    EXPECT_EQ(fake.sent.size(), 3);
}

TEST_F(ScreenTest, ARecordWhoseLoadFailedIsNotSavedOverTheStoredResults)
{
    screen.setLab_Id(QStringLiteral("812"));
    fake.answers.push_back(FakeAnswer::failure({{208, QStringLiteral("Invalid object name"), QString()}}));
    // The failed load marks the record, so the save below is refused.
    screen.Get_Current_Results();
    screen.SetValues(QStringLiteral("SPAT"), true);
    EXPECT_FALSE(screen.Save_Screen(1, QStringLiteral("SPAT")));
    // Only the load statement was sent; the save sent nothing.
    EXPECT_EQ(fake.sent.size(), 1);
}

TEST_F(ScreenTest, LoadedCodesAreTrimmedAndAPictureStatusChangeIsAChange)
{
    screen.setLab_Id(QStringLiteral("812"));
    // First answer: null silt and picture status -1; second answer: silt LIGHT with trailing
    // blanks.
    fake.answers.push_back(FakeAnswer::rowsOf({"SILT", "STATUS_IMAGE"}, {{QVariant(), qint64(-1)}}));
    fake.answers.push_back(FakeAnswer::rowsOf({"SILT", "STATUS_IMAGE"}, {{QStringLiteral("LIGHT  "), qint64(-1)}}));
    screen.Get_Current_Results();
    // isChanged stays false after loading -1, so the loaded picture status is what later changes
    // are measured against.
    EXPECT_FALSE(screen.isChanged());
    // A bottle picture taken, no rating touched: still to be saved.
    screen.setstatus_Image(0);
    // Moving the picture status to 0 alone is a change.
    EXPECT_TRUE(screen.isChanged());

    // Uses the second queued answer: trailing blanks are trimmed, so LIGHT is found on the scale.
    screen.Get_Current_Results();
    EXPECT_EQ(screen.Silt(), QStringLiteral("LIGHT"));
    EXPECT_TRUE(screen.isOnScale(QStringLiteral("SILT")));
}

// ---- save -------------------------------------------------------------------

TEST_F(ScreenTest, SaveStatementOfTheExample)
{
    screen.setLab_Id(QStringLiteral("812"));
    screen.setRun_no(1);
    screen.SetValues(QStringLiteral("VISUAL"), true);
    screen.setBabbitt(QStringLiteral("VLITE"));
    // The built statement matches the expected text exactly.
    EXPECT_EQ(screen.saveStatement(2001), Example812Save);

    fake.answers.push_back(saveAnswer("READY", "NORMAL"));
    // A SCREENING station sends the same statement as saveStatement built.
    EXPECT_TRUE(screen.Save_Screen(2001, QStringLiteral("SCREENING")));
    ASSERT_EQ(fake.sent.size(), 1);
    EXPECT_EQ(fake.sent[0], Example812Save);
}

TEST_F(ScreenTest, SaveStatementFlagsAndQuoting)
{
    screen.setLab_Id(QStringLiteral("77"));
    // A negative run number is sent as it stands.
    screen.setRun_no(-3);
    screen.SetValues(QStringLiteral("VISUAL"), true);
    screen.SetValues(QStringLiteral("SPAT"), true);
    // Both categories rated give completed 'Y'; the blanks around the free water code are trimmed.
    screen.setH2O_Free(QStringLiteral(" >10% "));
    EXPECT_EQ(screen.saveStatement(5),
              QStringLiteral("exec lab.dbo.tgrp_Screen_upd @labid = 77, @saveaction = 'UPDATE', "
                             "@testgroup = 'SCREEN', @white_metal = 'NONE' , @babbitt = 'NONE' , "
                             "@precipitate = 'NONE' , @silt = 'NONE' , @debris = 'NONE' , @dirt = 'NONE' , "
                             "@appearance = 'NORML' , @odor = 'NORML' , @h2o_emul = 'NEG' , "
                             "@h2o_free = '>10%' , @completed = 'Y', @runno = -3, @status_visual = 0, "
                             "@status_spat = 0, @status_image = 0"));

    // A rating with an apostrophe (never a code of the scales) is doubled;
    // a blank one is null; a missing picture makes the record incomplete.
    screen.setSilt(QStringLiteral("it's"));
    // A rating of only blanks is sent as null.
    screen.setDirt(QStringLiteral("   "));
    // A picture status of -1 turns completed to 'N' although all ratings are filled.
    screen.setstatus_Image(-1);
    EXPECT_EQ(screen.saveStatement(5),
              QStringLiteral("exec lab.dbo.tgrp_Screen_upd @labid = 77, @saveaction = 'UPDATE', "
                             "@testgroup = 'SCREEN', @white_metal = 'NONE' , @babbitt = 'NONE' , "
                             "@precipitate = 'NONE' , @silt = 'it''s' , @debris = 'NONE' , @dirt = null, "
                             "@appearance = 'NORML' , @odor = 'NORML' , @h2o_emul = 'NEG' , "
                             "@h2o_free = '>10%' , @completed = 'N', @runno = -3, @status_visual = 0, "
                             "@status_spat = 0, @status_image = -1"));

    // With a test action set, saveStatement builds a test-action call instead: lab id and action
    // are trimmed and quoted, the apostrophe doubled, and the employee number passed as given.
    screen.setTest_Action(QStringLiteral(" X'1 "));
    screen.setLab_Id(QStringLiteral(" 77 "));
    EXPECT_EQ(screen.saveStatement(-1),
              QStringLiteral("exec lab.dbo.labtrack_testaction @empnum = -1, @labId = '77', "
                             "@testgrp = 'SCREEN', @testAction = 'X''1'"));
}

TEST_F(ScreenTest, AnsweredStatusFollowsTheStationRules)
{
    const struct
    {
        // A READY answer becomes DONE only when the station's own category is complete, SPAT for
        // water and VISUAL for the rest; SCREENING, empty, numeric or lower-case station names
        // keep READY.
        const char *station;
        bool visualDone;
        bool spatDone;
        // PENDING, blanks and all, becomes DONE whatever the station, while HOLD is kept, trimmed.
        const char *answer;
        const char *expected;
    } cases[] = {
        {"SPAT", false, true, "READY", "DONE"},     {"SPAT", true, false, "READY", "READY"},
        {"VISUAL", true, false, "READY", "DONE"},   {"VISUAL", false, true, "READY", "READY"},
        {"SCREENING", true, true, "READY", "READY"}, {"", true, true, "READY", "READY"},
        {"42", false, true, "READY", "READY"},      {"spat", false, true, "READY", "READY"},
        {"SCREENING", false, false, "PENDING", "DONE"}, {"SPAT", false, false, " PENDING ", "DONE"},
        {"VISUAL", false, false, " HOLD ", "HOLD"},
    };
    for (const auto &c : cases) {
        Screen s(station.db);
        s.setLab_Id(QStringLiteral("812"));
        s.setStatus(QStringLiteral("READY"));
        // Ensures the record is changed in every case, so each save actually sends.
        s.setBabbitt(QStringLiteral("HEAVY")); // a change in any case
        if (c.visualDone)
            s.SetValues(QStringLiteral("VISUAL"), true);
        if (c.spatDone)
            s.SetValues(QStringLiteral("SPAT"), true);
        fake.answers.push_back(saveAnswer(QString::fromLatin1(c.answer), QStringLiteral(" RUSH ")));
        EXPECT_TRUE(s.Save_Screen(1, QString::fromLatin1(c.station))) << c.station;
        EXPECT_EQ(s.Status(), QString::fromLatin1(c.expected)) << c.station << " " << c.answer;
        // The priority from the answer is trimmed.
        EXPECT_EQ(s.Priority(), QStringLiteral("RUSH"));
    }
}

TEST_F(ScreenTest, SuccessfulSaveTakesTheReferenceCopiesSoASecondSaveSendsNothing)
{
    screen.setLab_Id(QStringLiteral("812"));
    screen.SetValues(QStringLiteral("SPAT"), true);
    screen.setwasViewed(true);
    screen.setstatus_Image(-1);
    // A reference picture status of 5 differs from -1, so the picture status is part of the
    // change.
    screen.setdflt_status_Image(5);
    fake.answers.push_back(saveAnswer(QVariant(), QVariant()));

    // On success the dflt_ copies take the saved values, and Edited and wasViewed are cleared.
    EXPECT_TRUE(screen.Save_Screen(1, QStringLiteral("SCREENING")));
    EXPECT_FALSE(screen.isChanged());
    EXPECT_FALSE(screen.Edited());
    EXPECT_FALSE(screen.wasViewed());
    EXPECT_EQ(screen.dflt_H2O_Free(), QStringLiteral("NEG"));
    // The reference copy now holds the saved -1, not the earlier 5.
    EXPECT_EQ(screen.dflt_status_Image(), -1); // the picture status as saved
    EXPECT_EQ(screen.Status(), QString()); // a null answer reads as empty text

    screen.setwasViewed(true);
    // Nothing differs from the copies, so the second save returns false, sends nothing and leaves
    // wasViewed as it was set.
    EXPECT_FALSE(screen.Save_Screen(1, QStringLiteral("SCREENING")));
    EXPECT_EQ(fake.sent.size(), 1);
    EXPECT_TRUE(screen.wasViewed());
}

TEST_F(ScreenTest, FailedSaveKeepsTheRecordChangedAndItsStatus)
{
    screen.setLab_Id(QStringLiteral("812"));
    screen.setStatus(QStringLiteral("READY"));
    screen.setPriority(QStringLiteral("NORMAL"));
    screen.SetValues(QStringLiteral("SPAT"), true);
    screen.setwasViewed(true);
    // A database failure, then an answer without rows: both count as failed saves.
    fake.answers.push_back(FakeAnswer::failure({{50000, QStringLiteral("deadlock"), QString()}}));
    fake.answers.push_back(FakeAnswer::rowsOf({"LAB_STATUS", "SAMPLE_PRIORITY"}, {}));

    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(screen.Save_Screen(1, QStringLiteral("SPAT")));
        EXPECT_TRUE(screen.isChanged());
        EXPECT_TRUE(screen.Edited());
        // The record keeps its changes, flags, status and priority after each failure.
        EXPECT_TRUE(screen.wasViewed()); // the unsaved ratings are not reloaded over
        EXPECT_EQ(screen.Status(), QStringLiteral("READY"));
        EXPECT_EQ(screen.Priority(), QStringLiteral("NORMAL"));
    }
    // The next save sends the same results again.
    fake.answers.push_back(saveAnswer("READY", "NORMAL"));
    EXPECT_TRUE(screen.Save_Screen(1, QStringLiteral("SPAT")));
    ASSERT_EQ(fake.sent.size(), 3);
    // The third save sends the same text as the first failed one.
    EXPECT_EQ(fake.sent[0], fake.sent[2]);
    // A SPAT station with both water ratings done turns the READY answer into DONE.
    EXPECT_EQ(screen.Status(), QStringLiteral("DONE"));
}

TEST_F(ScreenTest, SlotsWithoutASampleOrAChangeSendNothing)
{
    // Unchanged: nothing at all changes.
    screen.setLab_Id(QStringLiteral("812"));
    screen.setwasViewed(true);
    // An unchanged record returns false and leaves both flags as they were set.
    screen.setEdited(true);
    EXPECT_FALSE(screen.Save_Screen(1, QStringLiteral("SPAT")));
    EXPECT_TRUE(screen.wasViewed());
    EXPECT_TRUE(screen.Edited());

    // Lab id "0": the record is marked for reloading, its changes stay.
    screen.setLab_Id(QStringLiteral("0"));
    screen.setSilt(QStringLiteral("NONE"));
    // Lab id 0 returns false but clears wasViewed and Edited, while the silt change stays.
    EXPECT_FALSE(screen.Save_Screen(1, QStringLiteral("SPAT")));
    EXPECT_FALSE(screen.wasViewed());
    EXPECT_FALSE(screen.Edited());
    EXPECT_TRUE(screen.isChanged());

    // A lab id that is no number never enters the statement.
    screen.setLab_Id(QStringLiteral("1; delete from lab_samples"));
    // A lab id that is not a number is refused and the change is kept.
    EXPECT_FALSE(screen.Save_Screen(1, QStringLiteral("SPAT")));
    EXPECT_TRUE(screen.isChanged());

    // None of the three attempts sent a statement.
    EXPECT_TRUE(fake.sent.isEmpty());
}
