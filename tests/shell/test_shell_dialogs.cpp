// The on-screen keyboard, the alert and the question, touched as a finger
// would on the real dialogs.

#include "shell/Form_Alert.h"
#include "shell/Form_KeyInput.h"
#include "shell/Look.h"
#include "shell/Scale.h"
#include "shell/TouchArea.h"
#include "support/StationFixture.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {

// Exercises the shell's dialogs through the same fixture: the on-screen keyboard's layout, keys
// and result, the alert's effect on the hibernation state, and the answer codes of the yes/no
// question. The Keyboard fixture finds a key by its Tag rather than its index. Its input helper
// sets up the touches with whenModal before showModal, which blocks until Enter or Cancel closes
// the keyboard, and then returns UserInput. Dialogs adds nothing to the station fixture. The font
// helper and the per-station picture loader need no station windows and use plain TEST.
class Keyboard : public sd::test::StationTest
{
protected:
    Form_KeyInput &keyboard() { return windows->keyInput(); }
    // The keyboard's text field, found by object name; tests move its caret and send physical keys
    // to it.
    QLineEdit *field() { return keyboard().findChild<QLineEdit *>(QStringLiteral("txt_Input")); }
    QString capsCaption() { return keyboard().findChild<QLabel *>(QStringLiteral("lbl_CAPS"))->text(); }
    // Scans all KeyCount keys and returns the object name of the first whose Tag matches, so touch
    // can reach it; an unknown tag gives an empty string.
    QString keyNamed(const QString &tag)
    {
        for (int i = 0; i < Form_KeyInput::KeyCount; ++i) {
            if (keyboard().key(i)->Tag() == tag)
                return keyboard().key(i)->objectName();
        }
        return {};
    }
    // Shows the keyboard, plays `touches` on it, and answers UserInput.
    QString input(const std::function<void()> &touches)
    {
        whenModal(QStringLiteral("Form_KeyInput"), touches);
        // Blocks until the scripted touches close the keyboard.
        keyboard().showModal();
        return keyboard().UserInput();
    }
};

TEST_F(Keyboard, KeysLieAtTheirDesignPositionsWithTheirTags)
{
    // The keyboard's design size in pixels, converted to the station's scale by ui::px.
    ASSERT_EQ(keyboard().size(), ui::px(QSize(900, 560)));
    // A sample of keys from each row: index, tag and design rectangle in twips as left, top, width
    // and height.
    const struct
    {
        int index;
        const char *tag;
        QRect twips;
    } keys[] = {
        {0, "`", {480, 2920, 855, 855}},          {11, "+", {12150, 2920, 855, 855}},
        {12, "Q", {480, 3990, 1365, 855}},        {22, "CMD_DELETE", {11610, 3990, 1365, 855}},
        {34, "'", {12150, 5040, 855, 855}},       {45, "CMD_CAPS", {11640, 6090, 1335, 855}},
        {46, "CMD_CANCEL", {480, 7150, 1935, 855}}, {48, "CMD_SPACE", {3645, 7150, 4035, 855}},
        {52, "CMD_ENTER", {11080, 7150, 1935, 855}},
    };
    for (const auto &k : keys) {
        EXPECT_EQ(keyboard().key(k.index)->Tag(), QLatin1String(k.tag)) << k.index;
        EXPECT_EQ(ui::twipsOf(keyboard().key(k.index)), k.twips) << k.index;
        // Height divided by the scale factor, back in unscaled pixels, must reach 39.5.
        EXPECT_GE(keyboard().key(k.index)->height() / ui::Scale::factor(), 39.5) << "a finger-sized key";
    }
}

TEST_F(Keyboard, CapsDecidesTheCaseOfLettersButNotOfDigitsAndSigns)
{
    // Without CAPS, Q types q; with CAPS on it types Q. The digit and the sign are the same either
    // way, giving q1@Q1@ plus the space. The first caption reads "CAPS off" and switching back
    // reads "CAPS Off"; both spellings are expected exactly as they are.
    const QString typed = input([this] {
        EXPECT_EQ(capsCaption(), u"CAPS off");
        for (const char *tag : {"Q", "1", "@"})
            EXPECT_TRUE(touch(keyNamed(QLatin1String(tag))));
        EXPECT_TRUE(touch(keyNamed(QStringLiteral("CMD_CAPS"))));
        EXPECT_EQ(capsCaption(), u"CAPS On");
        for (const char *tag : {"Q", "1", "@", "CMD_SPACE"})
            EXPECT_TRUE(touch(keyNamed(QLatin1String(tag))));
        EXPECT_TRUE(touch(keyNamed(QStringLiteral("CMD_CAPS"))));
        EXPECT_EQ(capsCaption(), u"CAPS Off");
        EXPECT_TRUE(touch(keyNamed(QStringLiteral("CMD_ENTER"))));
    });
    EXPECT_EQ(typed, u"q1@Q1@ ");
    EXPECT_TRUE(keyboard().isEntered());
}

TEST_F(Keyboard, DeleteRemovesTheCharacterAfterTheCaretAndNothingAtTheEnd)
{
    const QString typed = input([this] {
        EXPECT_TRUE(typeOnKeyboard(QStringLiteral("abc")));
        // After typing, the caret is at the end, so Delete removes nothing. At position 1 it
        // removes the b after the caret, leaving ac.
        EXPECT_TRUE(touch(keyNamed(QStringLiteral("CMD_DELETE"))));
        EXPECT_EQ(field()->text(), u"abc");
        field()->setCursorPosition(1);
        EXPECT_TRUE(touch(keyNamed(QStringLiteral("CMD_DELETE"))));
        EXPECT_TRUE(touch(keyNamed(QStringLiteral("CMD_ENTER"))));
    });
    EXPECT_EQ(typed, u"ac");
}

TEST_F(Keyboard, CancelEnterAndTheKeyboardsOwnKeys)
{
    // Cancel returns an empty string and leaves isEntered false, even after typing.
    EXPECT_EQ(input([this] {
                  EXPECT_TRUE(typeOnKeyboard(QStringLiteral("typed")));
                  EXPECT_TRUE(touch(keyNamed(QStringLiteral("CMD_CANCEL"))));
              }),
              QString());
    EXPECT_FALSE(keyboard().isEntered());

    // Enter with nothing typed still counts as an entry: the input is empty but isEntered is true.
    EXPECT_EQ(input([this] { EXPECT_TRUE(touch(keyNamed(QStringLiteral("CMD_ENTER")))); }), QString());
    EXPECT_TRUE(keyboard().isEntered());

    // A physical keyboard's Enter enters; Escape cancels; ALT does nothing.
    EXPECT_EQ(input([this] {
                  EXPECT_TRUE(field()->text().isEmpty()) << "the field starts empty on every showing";
                  // ALT is touched first to show that it adds nothing to the typed text.
                  EXPECT_TRUE(touch(keyNamed(QStringLiteral("CMD_ALT"))));
                  QTest::keyClicks(field(), QStringLiteral("x7"));
                  QTest::keyClick(field(), Qt::Key_Return);
              }),
              u"x7");
    EXPECT_TRUE(keyboard().isEntered());
    EXPECT_EQ(input([this] {
                  QTest::keyClicks(field(), QStringLiteral("x7"));
                  QTest::keyClick(field(), Qt::Key_Escape);
              }),
              QString());
    EXPECT_FALSE(keyboard().isEntered());
}

TEST_F(Keyboard, ClosingForgetsTheInputAndTurnsCapsOff)
{
    // After an entry with CAPS on, closeInput clears UserInput and brings back the first
    // lower-case caption.
    input([this] {
        EXPECT_TRUE(touch(keyNamed(QStringLiteral("CMD_CAPS"))));
        EXPECT_TRUE(typeOnKeyboard(QStringLiteral("SECRET")));
        EXPECT_TRUE(touch(keyNamed(QStringLiteral("CMD_ENTER"))));
    });
    EXPECT_EQ(keyboard().UserInput(), u"SECRET");
    keyboard().closeInput();
    EXPECT_TRUE(keyboard().UserInput().isEmpty());
    EXPECT_EQ(capsCaption(), u"CAPS off");
}

class Dialogs : public sd::test::StationTest
{
};

TEST_F(Dialogs, AlertHoldsHibernationOffWhileOpenAndActivatesWhenClosed)
{
    HibernateState &state = station.Hibernate_State;
    // The alert is shown from each of the three states. It reads IDLE while open and ACTIVE after
    // OK, whatever the state was before.
    for (const HibernateState::Value before : {HibernateState::Idle, HibernateState::Active, HibernateState::Hibernate}) {
        // The state reached as the station reaches it.
        state.startUp();
        if (before != HibernateState::Idle)
            state.loggedIn();
        if (before == HibernateState::Hibernate) {
            // HIBERNATE is reached only through wentIdle after a login, so that step's result is
            // asserted.
            ASSERT_TRUE(state.wentIdle());
        }
        ASSERT_EQ(state.value(), before);
        windows->alert().Message = QStringLiteral("Rack SCR-101 is held by another station.");
        whenModal(QStringLiteral("Form_Alert"), [this] {
            EXPECT_EQ(station.Hibernate_State, u"IDLE");
            EXPECT_EQ(control<QLabel>(QStringLiteral("lbl_Message"))->text(),
                      u"Rack SCR-101 is held by another station.");
            EXPECT_TRUE(touch(QStringLiteral("lbl_ok")));
        });
        windows->alert().showModal();
        EXPECT_EQ(station.Hibernate_State, u"ACTIVE") << int(before);
    }
    // Escape closes it too.
    whenModal(QStringLiteral("Form_Alert"), [this] { QTest::keyClick(&windows->alert(), Qt::Key_Escape); });
    // startUp resets the state to IDLE; closing the alert with Escape still ends in ACTIVE.
    state.startUp();
    windows->alert().showModal();
    EXPECT_EQ(station.Hibernate_State, u"ACTIVE");
}

TEST_F(Dialogs, QuestionAnswersSixSevenOrTwo)
{
    // Each case answers in one way. The code that ask returns, also kept in intInput, must be 6
    // for yes and 7 for no. The Cancel label, the close box, Alt+O and Escape all give 2.
    const struct
    {
        const char *what;
        std::function<void(sd::test::StationTest *)> answer;
        qint16 expected;
    } cases[] = {
        {"Yes", [](auto *) { QTest::mouseClick(sd::TouchDriver::find("lbl_Yes"), Qt::LeftButton); }, 6},
        {"No", [](auto *) { QTest::mouseClick(sd::TouchDriver::find("lbl_no"), Qt::LeftButton); }, 7},
        {"Cancel", [](auto *) { QTest::mouseClick(sd::TouchDriver::find("lbl_Cancel"), Qt::LeftButton); }, 2},
        {"close", [](auto *) { QTest::mouseClick(sd::TouchDriver::find("lbl_exit"), Qt::LeftButton); }, 2},
        {"Alt+Y", [](auto *) { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Y, Qt::AltModifier); }, 6},
        {"Alt+N", [](auto *) { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_N, Qt::AltModifier); }, 7},
        {"Alt+O", [](auto *) { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_O, Qt::AltModifier); }, 2},
        {"Escape", [](auto *) { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); }, 2},
    };
    for (const auto &c : cases) {
        // The answer lambda runs inside the modal loop that ask starts.
        whenModal(QStringLiteral("Form_AlertYesNo"), [this, &c] { c.answer(this); });
        EXPECT_EQ(windows->alertYesNo().ask(QString()), c.expected) << c.what;
        EXPECT_EQ(windows->alertYesNo().intInput, c.expected) << c.what;
    }
}

TEST_F(Dialogs, QuestionIgnoresKeysWithOtherModifiers)
{
    // Alt with Shift, Control alone and a plain Y are all ignored; only the touch on No then
    // closes the question, giving 7.
    whenModal(QStringLiteral("Form_AlertYesNo"), [this] {
        QWidget *dialog = QApplication::activeModalWidget();
        QTest::keyClick(dialog, Qt::Key_Y, Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(dialog, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(dialog, Qt::Key_Y);
        EXPECT_TRUE(dialog->isVisible()) << "no answer yet";
        EXPECT_TRUE(touch(QStringLiteral("lbl_no")));
    });
    EXPECT_EQ(windows->alertYesNo().ask(QString()), 7);
}

TEST(SetFont, SetsEveryStepTheControlSupportsAndSkipsTheCaptionOfATextBox)
{
    // Installed first, so a requested family missing on the machine resolves to its substitute;
    // QFontInfo checks this below.
    sd::ui::installFontSubstitutes();
    QLineEdit box(QStringLiteral("kept"));
    // On a line edit the caption argument is ignored and the text kept, while font, bold, size and
    // text colour still apply.
    sd::ui::Set_Font(&box, QStringLiteral("ignored"), QStringLiteral("Arial"), 12, true, QColor(1, 2, 3));
    EXPECT_EQ(box.text(), u"kept");
    EXPECT_EQ(box.font().family(), u"Arial");
    EXPECT_TRUE(box.font().bold());
    // 12 points at 96 dots per inch is 12 × 96 / 72 = 16 pixels, which ui::px then scales.
    EXPECT_EQ(box.font().pixelSize(), sd::ui::px(16)) << "12 points at 96 dots per inch, at the station's scale";
    EXPECT_EQ(box.palette().color(QPalette::Text), QColor(1, 2, 3));

    QLabel label(QStringLiteral("old"));
    // An empty caption leaves a label's text alone; a non-empty one replaces it.
    sd::ui::Set_Font(&label, QString(), QStringLiteral("Arial Narrow"), 26, false, Qt::white);
    EXPECT_EQ(label.text(), u"old");
    sd::ui::Set_Font(&label, QStringLiteral("new"), QStringLiteral("Arial Narrow"), 26, false, Qt::white);
    EXPECT_EQ(label.text(), u"new");
    // QFontInfo reports the family actually resolved, which is the substitute installed above.
    EXPECT_EQ(QFontInfo(label.font()).family(), u"Liberation Sans Narrow");
}

TEST(StationPicture, EachImagesFolderShowsItsOwnPictureOfAName)
{
    // Two stations whose folders hold different pictures under one name:
    // each shows its own however often it is asked for, in either case of
    // the name.
    QTemporaryDir redFolder, blueFolder;
    // One 4 by 4 solid image per folder, saved under the same file name.
    for (auto [folder, colour] : {std::pair{&redFolder, Qt::red}, std::pair{&blueFolder, Qt::blue}}) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder->filePath(QStringLiteral("pic.png"))));
    }
    StationContext red, blue;
    red.Images_Path = redFolder.path() + u'/';
    blue.Images_Path = blueFolder.path() + u'/';
    // Reads one pixel of the loaded picture to tell which folder it came from.
    const auto colourOf = [](const StationContext &station, const char *name) {
        return sd::ui::stationPicture(station, QLatin1String(name)).toImage().pixel(1, 1);
    };
    // Asked twice, so repeated lookups of one name must not mix up the two stations.
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(colourOf(red, "pic.png"), qRgb(255, 0, 0)) << time;
        EXPECT_EQ(colourOf(blue, "pic.png"), qRgb(0, 0, 255)) << time;
        // The upper-case name still finds the lower-case file.
        EXPECT_EQ(colourOf(red, "PIC.PNG"), qRgb(255, 0, 0)) << time;
        EXPECT_EQ(colourOf(blue, "PIC.PNG"), qRgb(0, 0, 255)) << time;
    }
}

} // namespace
