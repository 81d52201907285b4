// What the station answers the technician: how many samples a save stored,
// the work order open, the save question on its dialog with keys that say
// what they do, and the notice before the station hibernates.

#include "RackScreenTest.h"

#include "shell/Form_Header.h"
#include "shell/Form_Login.h"

#include <QWindow>

namespace sd::test {

namespace {

// A SPAT station on SCR-102: slot 2 holds 823, slot 4 824.
class Answers : public RackScreenTest
{
protected:
    QString statusShown() { return caption(QStringLiteral("lbl_Status")); }
    // The colour a key's face is drawn in on its dialog, under its top
    // border.
    QColor face(const QString &key)
    {
        QWidget *area = control(key);
        const QPoint inside = area->mapTo(area->window(), QPoint(area->width() / 2, 5));
        return area->window()->grab().toImage().pixelColor(inside);
    }
    void tick()
    {
        windows->login().Timer1_Timer();
        windows->existingHeader()->Timer_Answer();
    }
};

} // namespace

TEST_F(Answers, ASaveSaysHowManySamplesWereSavedForAFewSeconds)
{
    openAndRate(2);
    EXPECT_EQ(caption(QStringLiteral("lbl_ActiveWo")), u"00000823");
    openAndRate(4);
    EXPECT_EQ(caption(QStringLiteral("lbl_ActiveWo")), u"00000824");
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(statusShown(), u"2 samples saved");
    // An empty line does not cut it short; its time over, it goes.
    windows->Set_Status(QString());
    advance(Form_Header::AnswerSeconds - 1);
    tick();
    EXPECT_EQ(statusShown(), u"2 samples saved");
    advance(1);
    tick();
    EXPECT_EQ(statusShown(), u"");

    // Nothing changed since: the save says so.
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(statusShown(), u"nothing to save: every result is saved");
}

TEST_F(Answers, SaveIsLitOnlyWhileTheRackHoldsSomethingUnsaved)
{
    const QString lit = QStringLiteral("bttn_save_on.jpg");
    const QString dimmed = QStringLiteral("bttn_save_idle.jpg");
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_2")));
    EXPECT_EQ(picture(QStringLiteral("img_save")), dimmed) << "opened, nothing rated";
    EXPECT_TRUE(touch(QStringLiteral("img_opt_8")));
    EXPECT_EQ(picture(QStringLiteral("img_save")), dimmed) << "a field looked at";
    EXPECT_TRUE(touch(QStringLiteral("lbl_pic_1")));
    EXPECT_EQ(picture(QStringLiteral("img_save")), lit) << "rated";

    // Saved with the sample still to do (one water field of two rated):
    // nothing is left to save.
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(statusShown(), u"1 sample saved");
    EXPECT_EQ(picture(QStringLiteral("img_save")), dimmed) << "saved";
    const QString stored = storedWater(823);
    // A touch on the dimmed key stores nothing and says so.
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(statusShown(), u"nothing to save: every result is saved");
    EXPECT_EQ(storedWater(823), stored);
    EXPECT_EQ(picture(QStringLiteral("img_save")), dimmed);

    EXPECT_TRUE(touch(QStringLiteral("img_opt_9")));
    EXPECT_EQ(picture(QStringLiteral("img_save")), dimmed) << "the other field looked at";
    EXPECT_TRUE(touch(QStringLiteral("lbl_pic_1")));
    EXPECT_EQ(picture(QStringLiteral("img_save")), lit) << "rated again";
}

TEST_F(Answers, TheSavesAnswerStandsLargeInTheBanner)
{
    // The fixture's screen is the smallest a station is set up on.
    EXPECT_TRUE(touch(QStringLiteral("lbl_sample_2")));
    EXPECT_TRUE(touch(QStringLiteral("img_opt_8")));
    EXPECT_TRUE(touch(QStringLiteral("lbl_pic_1")));

    auto *status = control<QLabel>(QStringLiteral("lbl_Status"));
    const int smallHeight = status->height();
    EXPECT_TRUE(touch(QStringLiteral("img_save")));
    EXPECT_EQ(statusShown(), u"1 sample saved");
    // Large: capitals of 9 screen pixels or more (5 before), the whole answer inside
    // the banner, and back to the status line's size when its time is up.
    const QFontMetrics metrics(status->font());
    EXPECT_GE(metrics.capHeight(), 9);
    const QRect needed = metrics.boundingRect(status->contentsRect(), Qt::TextWordWrap | int(status->alignment()),
                                              status->text());
    EXPECT_TRUE(status->contentsRect().contains(needed)) << needed.width() << "x" << needed.height();
    const QWidget *banner = windows->existingHeader();
    EXPECT_TRUE(banner->rect().contains(QRect(status->mapTo(banner, QPoint(0, 0)), status->size())));
    advance(Form_Header::AnswerSeconds);
    tick();
    EXPECT_EQ(status->height(), smallHeight);
}

TEST_F(Answers, TheSaveQuestionStandsOnItsDialogAndItsKeysSayWhatTheyDo)
{
    openAndRate(2);
    whenModal(QStringLiteral("Form_AlertYesNo"), [this] {
        EXPECT_EQ(windows->existingHeader()->statusLine(), u"save edited results?");
        EXPECT_EQ(caption(QStringLiteral("lbl_Message")), u"SAVE EDITED RESULTS?");
        EXPECT_EQ(caption(QStringLiteral("lbl_Yes")), QStringLiteral("YES \u2013 SAVE"));
        EXPECT_EQ(caption(QStringLiteral("lbl_no")), QStringLiteral("NO \u2013 DISCARD"));
        EXPECT_EQ(caption(QStringLiteral("lbl_Cancel")), QStringLiteral("CANCEL \u2013 STAY"));
        // Saving stands out; discarding looks like staying.
        const QColor accent = ui::color(station.palette.clr_Accent);
        EXPECT_EQ(face(QStringLiteral("lbl_Yes")), accent);
        EXPECT_NE(face(QStringLiteral("lbl_no")), accent);
        EXPECT_EQ(face(QStringLiteral("lbl_no")), face(QStringLiteral("lbl_Cancel")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_Yes")));
    });
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_EQ(storedWater(823), u"NEG");
    // The answer outlasts the navigation's empty status line.
    EXPECT_EQ(statusShown(), u"1 sample saved");
}

TEST_F(Answers, TheLastThirtySecondsBeforeHibernationAreCountedDownAndATouchKeepsWorking)
{
    advance(StationContext::IdleSeconds - Form_Login::WarningSeconds - 1);
    tick();
    EXPECT_FALSE(isShown(QStringLiteral("lbl_IdleWarning")));
    advance(1);
    tick();
    ASSERT_TRUE(isShown(QStringLiteral("lbl_IdleWarning")));
    EXPECT_TRUE(caption(QStringLiteral("lbl_IdleWarning")).contains(u" 30 S")) << caption(QStringLiteral("lbl_IdleWarning")).toStdString();
    advance(10);
    tick();
    EXPECT_TRUE(caption(QStringLiteral("lbl_IdleWarning")).contains(u" 20 S"));

    // A slot lying under the notice: touched there, it opens, and the idle
    // time starts again.
    auto *warning = control(QStringLiteral("lbl_IdleWarning"));
    const QRect notice(warning->mapTo(window.get(), QPoint(0, 0)), warning->size());
    int under = -1;
    for (int k = 0; k < Form_Rack::Slots && under < 0; ++k) {
        QWidget *slot = control(QStringLiteral("lbl_sample_%1").arg(k));
        if (slot && notice.contains(slot->mapTo(window.get(), slot->rect().center())))
            under = k;
    }
    ASSERT_GE(under, 0) << "no slot under the notice";
    QWidget *slot = control(QStringLiteral("lbl_sample_%1").arg(under));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      slot->mapTo(window.get(), slot->rect().center()));
    EXPECT_EQ(station.Selected_Position, under);
    tick();
    EXPECT_FALSE(isShown(QStringLiteral("lbl_IdleWarning")));
    advance(StationContext::IdleSeconds - 1);
    tick();
    EXPECT_EQ(station.Hibernate_State, u"ACTIVE");

    // Left alone to the end: the login screen, without the notice.
    advance(1);
    tick();
    EXPECT_EQ(station.Hibernate_State, u"HIBERNATE");
    EXPECT_FALSE(isShown(QStringLiteral("lbl_IdleWarning")));
}

} // namespace sd::test
