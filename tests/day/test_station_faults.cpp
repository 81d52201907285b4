// Faults a station meets during a day, on the real windows over a real
// embedded lab database that the test makes unreachable or locks: each is
// answered with one clear message, nothing typed is lost, and the same
// touches work once the fault is gone. Bad input in the password field.

#include "labdb/PasswordHash.h"
#include "rack/Form_Rack.h"
#include "shell/Form_Header.h"
#include "shell/Form_KeyInput.h"
#include "shell/Form_Login.h"
#include "shell/Look.h"
#include "support/StationFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <sqlite3.h>

using namespace sd;

namespace {

class StationFaults : public sd::test::StationTest
{
protected:
    QString rackShown() const { return caption(QStringLiteral("lbl_rackDesc")); }
    bool loggedIn() const { return isShown(QStringLiteral("Form_Header")) && !windows->login().isVisible(); }
};

TEST_F(StationFaults, DatabaseUnreachableAtLoginSaysSoAndTheSameLoginWorksOnceItIsBack)
{
    moveDatabase(true);
    expectMessage(QStringLiteral("cannot be reached"));
    login(QStringLiteral("bench1"));
    EXPECT_TRUE(windows->login().isVisible());
    EXPECT_EQ(windows->existingHeader(), nullptr);
    EXPECT_EQ(station.employee.Emp_Num(), -1);

    moveDatabase(false);
    login(QStringLiteral("bench1"));
    EXPECT_TRUE(loggedIn());
    EXPECT_EQ(rackShown(), u"SCR-102");
    EXPECT_EQ(holderOf(4102), u"1001");
}

TEST_F(StationFaults, DatabaseUnreachableAtTheFirstRackLoadSaysSoOnceAndNextTakesTheRackOnceItIsBack)
{
    // The password is checked, then the database goes away before the
    // rack screen loads the first rack of the queue.
    int connections = 0;
    beforeConnection = [this, &connections] {
        if (++connections == 2)
            moveDatabase(true);
    };
    // Said once: the priority icons are not read while it cannot be reached.
    expectMessage(QStringLiteral("cannot be reached"));
    login(QStringLiteral("bench1"));
    EXPECT_TRUE(loggedIn());
    EXPECT_TRUE(isShown(QStringLiteral("Form_Rack")));
    EXPECT_EQ(rackShown(), QString());
    EXPECT_EQ(station.Selected_Position, -1);
    EXPECT_FALSE(isShown(QStringLiteral("img_Priority")));

    beforeConnection = {};
    moveDatabase(false);
    ASSERT_TRUE(isShown(QStringLiteral("bttn_Nav_1"))) << "nothing to retry with";
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_FALSE(rackShown().isEmpty());
    // The icons come with the rack.
    EXPECT_TRUE(isShown(QStringLiteral("img_Priority")));
    EXPECT_TRUE(isShown(QStringLiteral("img_rush")));
    EXPECT_EQ(column(QStringLiteral("select count(*) from labrack.dbo.racks where curr_user = 1001")),
              QStringList{QStringLiteral("1")});
}

TEST_F(StationFaults, DatabaseLockedLongerThanTheQueryTimeOutSaysSoAndTheRackIsTakenOnceItIsFree)
{
    // Another writer holds the database past the query time-out while the
    // station takes the first rack at the login (reads still go through).
    station.db.setQueryTimeoutSeconds(2);
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(labDb.path()).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
    // One message; the status under the rack says it is read-only.
    expectMessage(QStringLiteral("could not carry out the taking of the rack"));
    login(QStringLiteral("bench1"));
    EXPECT_TRUE(loggedIn());
    EXPECT_EQ(rackShown(), u"SCR-102");
    EXPECT_TRUE(isShown(QStringLiteral("lbl_RackStatus"))) << "shown read-only";
    EXPECT_TRUE(control<QLabel>(QStringLiteral("lbl_RackStatus"))->toolTip().startsWith(u"Rack SCR-102 could not be taken"));
    sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_EQ(holderOf(4102), QString());

    // Free again: the same rack is taken by going there once more.
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_0")));
    EXPECT_EQ(rackShown(), u"SCR-102");
    EXPECT_FALSE(isShown(QStringLiteral("lbl_RackStatus")));
    EXPECT_EQ(column(QStringLiteral("select rack_id from labrack.dbo.racks where curr_user = 1001")),
              QStringList{QStringLiteral("4102")});
}

// The database refuses to give racks back (a trigger stands in for a
// writer that holds it): the rack left stays held for the station, which
// gives it back at the next chance once the database writes again.
class GiveBackRefused : public StationFaults
{
protected:
    void refuseGivingBack(bool refuse)
    {
        sqlite3 *handle = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(labDb.path()).constData(), &handle), SQLITE_OK);
        const char *sql = refuse ? "create trigger refuse_put before update of curr_user on labrack_racks "
                                   "when new.curr_user is null begin select raise(abort, 'database is locked'); end"
                                 : "drop trigger refuse_put";
        EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
        sqlite3_close(handle);
    }
    QStringList heldBy1001()
    {
        return column(QStringLiteral("select rack_id from labrack.dbo.racks where curr_user = 1001 order by rack_id"));
    }
};

TEST_F(GiveBackRefused, NextSaysSoOnceAndTheRackIsGivenBackAtTheNextMove)
{
    login(QStringLiteral("bench1"));
    ASSERT_EQ(rackShown(), u"SCR-102");
    refuseGivingBack(true);
    expectMessage(QStringLiteral("could not carry out the giving back of the rack"));
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_EQ(rackShown(), u"SCR-103");
    EXPECT_EQ(heldBy1001(), (QStringList{QStringLiteral("4102"), QStringLiteral("4103")}));

    refuseGivingBack(false);
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_EQ(heldBy1001().size(), 1) << heldBy1001().join(u' ').toStdString();
    EXPECT_EQ(holderOf(4102), QString());
    EXPECT_EQ(holderOf(4103), QString());
}

TEST_F(GiveBackRefused, LoggingOutGivesBackTheRackLeftBehind)
{
    login(QStringLiteral("bench1"));
    refuseGivingBack(true);
    expectMessage(QStringLiteral("could not carry out the giving back of the rack"));
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    ASSERT_EQ(heldBy1001().size(), 2);

    // Still refused at the log-out: said once, both stay known.
    expectMessage(QStringLiteral("could not carry out the giving back of the rack"));
    EXPECT_TRUE(touch(QStringLiteral("img_Login")));
    EXPECT_EQ(heldBy1001().size(), 2);

    // The next day's first move gives both back.
    refuseGivingBack(false);
    login(QStringLiteral("bench1"));
    EXPECT_TRUE(touch(QStringLiteral("img_Login")));
    EXPECT_EQ(heldBy1001(), QStringList());
}

TEST_F(StationFaults, MissingPicturesShowEmptyAndTheStationWorksThenShowsThemOnceBack)
{
    // A copy of the pictures folder without the login splash, the keyboard
    // and a priority icon; the station starts anew on it.
    QTemporaryDir pictures;
    const QDir shipped(station.Images_Path);
    for (const QString &name : shipped.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), pictures.filePath(name)));
    const QStringList missing = {QStringLiteral("login_splash.jpg"), QStringLiteral("dlg_keyboard.bmp"),
                                 QStringLiteral("bttn_RUSH_off.gif")};
    for (const QString &name : missing)
        ASSERT_TRUE(QFile::remove(pictures.filePath(name))) << name.toStdString();
    windows.reset();
    window.reset();
    station.Images_Path = pictures.path() + u'/';
    window = std::make_unique<StationWindow>(true);
    windows = std::make_unique<WindowRegistry>(station, *window);
    window->show();
    windows->login().show();

    EXPECT_TRUE(control<QLabel>(QStringLiteral("img_Login_"))->pixmap().isNull());
    login(QStringLiteral("bench1"));
    ASSERT_TRUE(loggedIn());
    EXPECT_EQ(rackShown(), u"SCR-102");
    auto *rush = control<QLabel>(QStringLiteral("img_rush"));
    ASSERT_NE(rush, nullptr);
    EXPECT_TRUE(rush->pixmap().isNull());
    EXPECT_TRUE(touch(QStringLiteral("bttn_Nav_1")));
    EXPECT_EQ(rackShown(), u"SCR-103");

    // The folder complete again: the next rack screen shows the icon.
    ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("bttn_RUSH_off.gif")),
                            pictures.filePath(QStringLiteral("bttn_RUSH_off.gif"))));
    EXPECT_TRUE(touch(QStringLiteral("img_Login")));
    login(QStringLiteral("bench1"));
    ASSERT_TRUE(loggedIn());
    EXPECT_FALSE(control<QLabel>(QStringLiteral("img_rush"))->pixmap().isNull());
}

// What is typed into the password field, by touch keys or by a keyboard.
struct OddPassword
{
    const char *what;
    QString typed;
    bool onTouchKeys;
};

void PrintTo(const OddPassword &password, std::ostream *os)
{
    *os << password.what;
}

class BadPassword : public sd::test::StationTest, public ::testing::WithParamInterface<OddPassword>
{
protected:
    // Types the password and Enter, then expects `after` of the station.
    void loginWith(const OddPassword &p)
    {
        whenModal(QStringLiteral("Form_KeyInput"), [this, p] {
            if (p.onTouchKeys) {
                EXPECT_TRUE(typeOnKeyboard(p.typed));
            } else {
                // A keyboard's keys, whatever their characters.
                for (const QChar c : p.typed) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(control<QLineEdit>(QStringLiteral("txt_Input")), &press);
                }
            }
            EXPECT_EQ(control<QLineEdit>(QStringLiteral("txt_Input"))->text(), p.typed) << "lost on the way in";
            EXPECT_TRUE(touch(QStringLiteral("lbl_Key_52")));
        });
        EXPECT_TRUE(touch(QStringLiteral("cmd_Login")));
    }
    // Read past the engine: a station's own statements may not read the
    // hashes.
    QStringList employees()
    {
        QStringList rows;
        sqlite3 *handle = nullptr;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(labDb.path()).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(handle,
                                  "select emp_num || ' ' || dismissed || ' ' || password_hash from peldram_employees "
                                  "order by emp_num",
                                  -1, &stmt, nullptr)
                   == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                rows.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(handle);
        EXPECT_FALSE(rows.isEmpty());
        return rows;
    }
};

TEST_P(BadPassword, IsRefusedAsAWrongPasswordAndLogsInWhenItIsTheRightOne)
{
    const OddPassword &p = GetParam();
    const QStringList before = employees();
    whenModal(QStringLiteral("Form_Alert"), [this] {
        EXPECT_EQ(caption(QStringLiteral("lbl_Message")), u"Invalid login provided, please try again.");
        EXPECT_TRUE(touch(QStringLiteral("lbl_ok")));
    });
    loginWith(p);
    EXPECT_TRUE(windows->login().isVisible());
    EXPECT_EQ(station.employee.Emp_Num(), -1);
    EXPECT_EQ(employees(), before) << "the database read the password as a statement";

    // The same text as somebody's password: it reaches the database whole.
    // Set beside the station, since a station may not change a password.
    {
        sqlite3 *handle = nullptr;
        sqlite3_stmt *update = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(labDb.path()).constData(), &handle), SQLITE_OK);
        sqlite3_prepare_v2(handle,
                           "update peldram_employees set password_hash = ?, password_lookup = null where emp_num = 1003",
                           -1, &update, nullptr);
        const QByteArray hash = labdb::hashPassword(QString(p.typed));
        sqlite3_bind_text(update, 1, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
        sqlite3_finalize(update);
        sqlite3_close(handle);
    }
    loginWith(p);
    EXPECT_EQ(station.employee.Emp_Num(), 1003);
    EXPECT_EQ(caption(QStringLiteral("lbl_UserDesc")), u"ines kallio");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BadPassword,
    ::testing::Values(OddPassword{"apostrophe", QStringLiteral("it's"), true},
                      OddPassword{"always true", QStringLiteral("' or 1 or '"), true},
                      OddPassword{"comment", QStringLiteral("bench1'--"), true},
                      OddPassword{"dashes", QStringLiteral("--"), true},
                      OddPassword{"long", QString(600, u'k') + QStringLiteral("'--"), false},
                      OddPassword{"non-ASCII", QStringLiteral(u"Ærøskøbing-ßüé€"), false}),
    [](const ::testing::TestParamInfo<OddPassword> &info) {
        return QString::fromLatin1(info.param.what).replace(u' ', u'_').replace(u'-', u'_').toStdString();
    });

} // namespace
