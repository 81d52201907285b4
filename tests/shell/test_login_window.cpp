// The login window: logging in, hibernation, takeover, log-out and Exit,
// driven by touches on the real windows over a fresh demo lab database.

#include "shell/Form_Alert.h"
#include "shell/Form_Header.h"
#include "shell/Form_KeyInput.h"
#include "shell/Form_Login.h"
#include "shell/Look.h"
#include "support/StationFixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <sqlite3.h>

using namespace sd;

namespace {

// Drives the login window through the station fixture and checks what each action leaves in the
// station's state. Tests touch controls by object name and answer modal dialogs with whenModal
// callbacks. Each callback is set up before the call that opens its dialog, because that call
// blocks until the dialog is closed. The idle check runs only when a test moves the fixture's
// clock with advance and then calls Timer1_Timer by hand. The tests then read
// station.Hibernate_State, the employee record, the banner and the login window's intInput.
// existingHeader gives nullptr when no banner exists. Hibernation only hides the banner and rack,
// so a later login by the same or another employee reuses the same banner object.
class LoginWindow : public sd::test::StationTest
{
protected:
    Form_Login &loginWindow() { return windows->login(); }
};

TEST_F(LoginWindow, StartsIdleCoveringTheScreenAndNeverHibernatesBeforeALogin)
{
    EXPECT_EQ(station.Hibernate_State, u"IDLE");
    EXPECT_EQ(loginWindow().geometry(), QRect(0, 0, 1024, 768));
    EXPECT_TRUE(isShown(QStringLiteral("cmd_Login")));
    EXPECT_TRUE(isShown(QStringLiteral("cmd_Exit")));
    // An hour passes with nobody logged in, yet the timer tick leaves the state IDLE: only a
    // logged-in session can go idle.
    advance(3600);
    loginWindow().Timer1_Timer();
    EXPECT_EQ(station.Hibernate_State, u"IDLE");
}

TEST_F(LoginWindow, DemoPasswordOpensTheBannerAndForgetsThePassword)
{
    login(QStringLiteral("bench1"));

    // A successful login leaves intInput at -1; the failure tests expect 0 and the confirmed Exit
    // expects 2.
    EXPECT_EQ(loginWindow().intInput, -1);
    EXPECT_FALSE(loginWindow().isVisible());
    EXPECT_EQ(station.Hibernate_State, u"ACTIVE");
    // Login stamps the activity time with the fixture's clock, and the 300-second idle count
    // starts from that time.
    EXPECT_EQ(station.Last_Activity, now);
    EXPECT_EQ(station.employee.Emp_Num(), 1001);
    EXPECT_EQ(caption(QStringLiteral("lbl_Station")), u"SPAT STATION");
    EXPECT_EQ(caption(QStringLiteral("lbl_UserDesc")), u"mara ostrova");
    // SCREEN is the test group that StationType gives a SPAT station.
    EXPECT_EQ(station.Current_Test_Group, u"SCREEN");
    EXPECT_TRUE(isShown(QStringLiteral("Form_Rack")));
    // Neither the employee record nor the keyboard keeps the password.
    EXPECT_TRUE(station.employee.Password().isEmpty());
    EXPECT_TRUE(windows->keyInput().UserInput().isEmpty());
    EXPECT_TRUE(windows->keyInput().findChild<QLineEdit *>(QStringLiteral("txt_Input"))->text().isEmpty());
}

TEST_F(LoginWindow, WrongPasswordShowsTheAlertAndTheLoginWindowStays)
{
    // While the alert is open the state reads IDLE, which keeps hibernation off behind it.
    whenModal(QStringLiteral("Form_Alert"), [this] {
        EXPECT_EQ(caption(QStringLiteral("lbl_Message")), u"Invalid login provided, please try again.");
        EXPECT_EQ(station.Hibernate_State, u"IDLE");
        EXPECT_TRUE(touch(QStringLiteral("lbl_ok")));
    });
    login(QStringLiteral("wrong1"));

    EXPECT_EQ(loginWindow().intInput, 0);
    EXPECT_TRUE(loginWindow().isVisible());
    // A failed first login never builds a banner.
    EXPECT_EQ(windows->existingHeader(), nullptr);
    EXPECT_EQ(station.Hibernate_State, u"IDLE");
}

TEST_F(LoginWindow, BlankOrCancelledPasswordChangesNothing)
{
    // A sentinel value: neither a blank password nor a cancelled keyboard may overwrite intInput.
    loginWindow().intInput = 5;
    login(QStringLiteral("   "));
    // Second case: the keyboard opened by cmd_Login is filled in, then Cancel throws the typing
    // away.
    whenModal(QStringLiteral("Form_KeyInput"), [this] {
        EXPECT_TRUE(typeOnKeyboard(QStringLiteral("bench1")));
        EXPECT_TRUE(touch(QStringLiteral("lbl_Key_46"))); // Cancel
    });
    EXPECT_TRUE(touch(QStringLiteral("cmd_Login")));

    EXPECT_EQ(loginWindow().intInput, 5);
    EXPECT_EQ(station.Hibernate_State, u"IDLE");
    EXPECT_EQ(station.employee.Emp_Num(), -1);
    EXPECT_TRUE(loginWindow().isVisible());
}

TEST_F(LoginWindow, HibernatesAfterThreeHundredIdleSecondsAndNotBefore)
{
    login(QStringLiteral("bench1"));
    // 299 seconds is one short. Adding 1 reaches exactly 300, and that tick does hibernate, so the
    // limit includes 300.
    advance(299);
    loginWindow().Timer1_Timer();
    EXPECT_EQ(station.Hibernate_State, u"ACTIVE");
    EXPECT_TRUE(isShown(QStringLiteral("Form_Header")));

    advance(1);
    loginWindow().Timer1_Timer();
    EXPECT_EQ(station.Hibernate_State, u"HIBERNATE");
    // Hibernating brings the login window back in front of the hidden work windows.
    EXPECT_TRUE(loginWindow().isVisible());
    EXPECT_FALSE(isShown(QStringLiteral("Form_Header")));
    EXPECT_FALSE(isShown(QStringLiteral("Form_Rack")));
    // Hidden, not closed.
    EXPECT_NE(windows->existingHeader(), nullptr);
}

TEST_F(LoginWindow, EveryTouchAtWorkMovesTheIdleClock)
{
    login(QStringLiteral("bench1"));
    advance(200);
    // A touch at 200 s restarts the count. At 400 s only 200 idle seconds have passed; at 500 s
    // the 300 are reached.
    EXPECT_TRUE(touch(QStringLiteral("lbl_rackDesc")));
    advance(200);
    loginWindow().Timer1_Timer();
    EXPECT_EQ(station.Hibernate_State, u"ACTIVE");
    advance(100);
    loginWindow().Timer1_Timer();
    EXPECT_EQ(station.Hibernate_State, u"HIBERNATE");
}

TEST_F(LoginWindow, NoHibernationBehindAnOpenQuestion)
{
    login(QStringLiteral("bench1"));
    // Even 600 idle seconds must not hibernate while the yes/no question is open; answering No
    // returns to the banner.
    whenModal(QStringLiteral("Form_AlertYesNo"), [this] {
        advance(600);
        loginWindow().Timer1_Timer();
        EXPECT_EQ(station.Hibernate_State, u"ACTIVE");
        EXPECT_TRUE(touch(QStringLiteral("lbl_no")));
    });
    // ask blocks until the scripted No above closes the question.
    windows->alertYesNo().ask(QString());
    EXPECT_TRUE(isShown(QStringLiteral("Form_Header")));
}

TEST_F(LoginWindow, SameTechnicianResumesAndAnotherTakesOverWithTheirName)
{
    login(QStringLiteral("bench1"));
    // Kept to prove that resuming and a takeover reuse this same banner object.
    Form_Header *banner = windows->existingHeader();
    // The main panel's rectangle in twips before hibernation, compared again after another
    // employee takes over.
    const QRect panel = ui::twipsOf(control(QStringLiteral("shp_mainPanel")));
    advance(300);
    loginWindow().Timer1_Timer();

    login(QStringLiteral("bench1"));
    EXPECT_EQ(station.Hibernate_State, u"ACTIVE");
    EXPECT_EQ(windows->existingHeader(), banner);
    EXPECT_TRUE(isShown(QStringLiteral("Form_Header")));
    EXPECT_FALSE(loginWindow().isVisible());

    advance(300);
    loginWindow().Timer1_Timer();
    // A different employee's password after hibernation switches the employee to 1002 and relabels
    // the banner.
    login(QStringLiteral("bench2"));
    EXPECT_EQ(windows->existingHeader(), banner);
    EXPECT_EQ(station.employee.Emp_Num(), 1002);
    EXPECT_EQ(caption(QStringLiteral("lbl_UserDesc")), u"tomas velde");
    // The banner keeps the width the work panel gave it.
    EXPECT_EQ(ui::twipsOf(control(QStringLiteral("shp_mainPanel"))), panel);
}

TEST_F(LoginWindow, WrongPasswordDuringHibernationKeepsTheWorkHidden)
{
    login(QStringLiteral("bench1"));
    advance(300);
    loginWindow().Timer1_Timer();
    whenModal(QStringLiteral("Form_Alert"), [this] { EXPECT_TRUE(touch(QStringLiteral("lbl_ok"))); });
    // A failed login while hibernating keeps the state HIBERNATE and resets the employee number to
    // -1.
    login(QStringLiteral("nobody"));

    EXPECT_EQ(station.Hibernate_State, u"HIBERNATE");
    EXPECT_FALSE(isShown(QStringLiteral("Form_Header")));
    EXPECT_EQ(station.employee.Emp_Num(), -1);
}

TEST_F(LoginWindow, NobodyLoggedInNeverHibernatesAfterAFailedLoginOrAnAlert)
{
    whenModal(QStringLiteral("Form_Alert"), [this] { EXPECT_TRUE(touch(QStringLiteral("lbl_ok"))); });
    login(QStringLiteral("nobody"));
    // An alert closed at the login screen leaves the state ACTIVE.
    windows->alert().Message = QStringLiteral("Something to say.");
    whenModal(QStringLiteral("Form_Alert"), [this] { EXPECT_TRUE(touch(QStringLiteral("lbl_ok"))); });
    windows->alert().showModal();
    advance(3600);
    loginWindow().Timer1_Timer();
    // Compared as not HIBERNATE rather than equal to one value, because the closed alert leaves
    // the state ACTIVE with nobody logged in.
    EXPECT_NE(station.Hibernate_State, u"HIBERNATE");
    EXPECT_TRUE(loginWindow().isVisible());
    EXPECT_EQ(windows->existingHeader(), nullptr);

    // A later good login still builds the banner and sets ACTIVE as usual.
    login(QStringLiteral("bench1"));
    EXPECT_TRUE(isShown(QStringLiteral("Form_Header")));
    EXPECT_EQ(caption(QStringLiteral("lbl_Station")), u"SPAT STATION");
    EXPECT_EQ(station.Hibernate_State, u"ACTIVE");
}

TEST_F(LoginWindow, LogOutGivesTheRackBackAndTheNextLoginStartsAfresh)
{
    // The rack screen takes the first rack of the queue at the login.
    login(QStringLiteral("bench1"));
    // ASSERT, because the rest of the test depends on rack 4102 being held by employee 1001.
    ASSERT_EQ(holderOf(4102), u"1001");

    // Logging out releases the rack, returns the state to IDLE, destroys the banner and clears the
    // test group and the current rack.
    EXPECT_TRUE(touch(QStringLiteral("img_Login")));
    EXPECT_EQ(holderOf(4102), QString());
    EXPECT_TRUE(loginWindow().isVisible());
    EXPECT_EQ(station.Hibernate_State, u"IDLE");
    EXPECT_EQ(windows->existingHeader(), nullptr);
    EXPECT_TRUE(station.Current_Test_Group.isEmpty());
    EXPECT_TRUE(windows->work().Current_Rack.Rack_id().isEmpty());

    // The next login takes the same first rack of the queue, now under employee 1003.
    login(QStringLiteral("bench3"));
    EXPECT_EQ(caption(QStringLiteral("lbl_UserDesc")), u"ines kallio");
    EXPECT_EQ(station.Current_Test_Group, u"SCREEN");
    EXPECT_EQ(holderOf(4102), u"1003");
    // Touching the name logs out too.
    EXPECT_TRUE(touch(QStringLiteral("lbl_UserDesc")));
    EXPECT_TRUE(loginWindow().isVisible());
    EXPECT_EQ(holderOf(4102), QString());
}

TEST_F(LoginWindow, ExitClosesTheWorkWindowsAndEndsTheProgram)
{
    // Counts how often the registry asks to end the program.
    QSignalSpy exits(windows.get(), &WindowRegistry::exitRequested);
    login(QStringLiteral("bench1"));
    advance(300);
    loginWindow().Timer1_Timer();

    // Asked first; NO stays.
    whenModal(QStringLiteral("Form_AlertYesNo"), [this] { EXPECT_TRUE(touch(QStringLiteral("lbl_no"))); });
    // Exit can be reached from the hibernation screen; answering No keeps the banner and emits
    // nothing.
    EXPECT_TRUE(touch(QStringLiteral("cmd_Exit")));
    EXPECT_EQ(exits.count(), 0);
    EXPECT_NE(windows->existingHeader(), nullptr);

    whenModal(QStringLiteral("Form_AlertYesNo"), [this] { EXPECT_TRUE(touch(QStringLiteral("lbl_Yes"))); });
    EXPECT_TRUE(touch(QStringLiteral("cmd_Exit")));
    // After Yes, intInput is 2, the banner is gone and exitRequested has fired once.
    EXPECT_EQ(loginWindow().intInput, 2);
    EXPECT_EQ(windows->existingHeader(), nullptr);
    EXPECT_EQ(exits.count(), 1);
}

TEST_F(LoginWindow, UnreachableDatabaseSaysSoWithoutTheConnectionString)
{
    // The DSN cannot resolve and the connection string carries credentials; neither the password
    // nor the DSN name may appear in the message.
    station.db.setConnection_String(QStringLiteral("DSN=SAMPLEDESK_NO_SUCH_DSN;UID=u;PWD=topsecret"));
    whenModal(QStringLiteral("MessageBox"), [this] {
        const QString text = caption(QStringLiteral("lbl_Message"));
        EXPECT_TRUE(text.contains(u"cannot be reached")) << text.toStdString();
        EXPECT_FALSE(text.contains(u"topsecret") || text.contains(u"SAMPLEDESK_NO_SUCH_DSN"));
        EXPECT_TRUE(touch(QStringLiteral("cmd_OK")));
    });
    login(QStringLiteral("bench1"));
    EXPECT_TRUE(loginWindow().isVisible());
    EXPECT_EQ(loginWindow().intInput, 0);
}

TEST_F(LoginWindow, DatabaseThatCannotCheckThePasswordSaysSoOnceAndNoInvalidLoginAlert)
{
    // The employees' table is gone: the check's statement fails.
    sqlite3 *handle = nullptr;
    // The fixture's lab database file is opened directly with SQLite to rename the employee table,
    // so the password check's query fails.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(labDb.path()).constData(), &handle), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, "alter table peldram_employees rename to gone", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);

    // Only the MessageBox gets an answer, so the test expects that one message and no
    // invalid-login Form_Alert.
    whenModal(QStringLiteral("MessageBox"), [this] { EXPECT_TRUE(touch(QStringLiteral("cmd_OK"))); });
    login(QStringLiteral("bench1"));
    EXPECT_EQ(loginWindow().intInput, 0);
    EXPECT_TRUE(loginWindow().isVisible());
}

} // namespace
