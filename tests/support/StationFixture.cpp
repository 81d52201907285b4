/*
 * Sets up the real station over a fresh lab database file and a clock the test owns, then shows
 * the station window and its login window. Tests drive it like a finger through touch() and
 * typeOnKeyboard(). Dialog handlers are queued on the TouchDriver with whenModal() before the
 * touch that opens the dialog. TearDown() then checks that each queued handler ran and that no
 * other dialog appeared.
 */
#include "StationFixture.h"

#include "shell/Form_Login.h"
#include "shell/Look.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace sd::test {

StationTest::StationTest()
{
    ui::installFontSubstitutes();
    // The database and the clock are set on the station before the window and the registry are
    // built, so both are there from the first use.
    station.db.setConnection_String(labDb.connectionString());
    station.Images_Path = QCoreApplication::applicationDirPath() + QStringLiteral("/images/");
    // The clock reads `now` at each call, so advance() takes effect at the next reading without
    // rebuilding anything.
    station.clock = [this] { return now; };
    window = std::make_unique<StationWindow>(true);
    windows = std::make_unique<WindowRegistry>(station, *window);
    window->show();
    windows->login().show();
}

StationTest::~StationTest()
{
    // This is the reverse of construction: the registry, which was made over the window, goes
    // first.
    windows.reset();
    window.reset();
}

void StationTest::TearDown()
{
    EXPECT_TRUE(driver.allHandled()) << "a dialog the test waited for was never shown";
    EXPECT_EQ(driver.unexpected(), QStringList()) << "dialogs nobody expected";
}

QString StationTest::caption(const QString &name) const
{
    auto *label = control<QLabel>(name);
    return label ? label->text() : QStringLiteral("<not shown>");
}

QString StationTest::holderOf(int rackId)
{
    // The rack id goes into the statement as a number; when no row comes back for it, the
    // placeholder is returned instead of an empty string.
    const QStringList holder =
        column(QStringLiteral("select curr_user from labrack.dbo.racks where rack_id = %1").arg(rackId));
    return holder.isEmpty() ? QStringLiteral("<no rack>") : holder.first();
}

::testing::AssertionResult StationTest::touch(const QString &name)
{
    QWidget *widget = TouchDriver::find(name);
    if (!widget)
        return ::testing::AssertionFailure() << "no shown control named " << name.toStdString();
    if (!widget->isEnabled())
        return ::testing::AssertionFailure() << name.toStdString() << " is disabled";
    // A modal dialog other than the control's own window would take a real finger's touch, so the
    // touch fails here instead of clicking through it.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != widget->window())
        return ::testing::AssertionFailure() << name.toStdString() << " lies behind " << modal->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StationTest::typeOnKeyboard(const QString &text)
{
    QString why;
    if (!driver.typeOnKeyboard(text, &why))
        return ::testing::AssertionFailure() << why.toStdString();
    return ::testing::AssertionSuccess();
}

void StationTest::login(const QString &password)
{
    // The keyboard handler must already be queued when cmd_Login opens Form_KeyInput; then it
    // types the password and touches lbl_Key_52.
    whenModal(QStringLiteral("Form_KeyInput"), [this, password] {
        EXPECT_TRUE(typeOnKeyboard(password));
        EXPECT_TRUE(touch(QStringLiteral("lbl_Key_52")));
    });
    EXPECT_TRUE(touch(QStringLiteral("cmd_Login")));
}

void StationTest::expectMessage(const QString &part)
{
    // This only queues the handler, so the caller's next touch must open the message box, or
    // TearDown() reports it as never shown.
    whenModal(QStringLiteral("MessageBox"), [this, part] {
        const QString text = caption(QStringLiteral("lbl_Message"));
        EXPECT_TRUE(text.contains(part)) << text.toStdString();
        EXPECT_TRUE(touch(QStringLiteral("cmd_OK")));
    });
}

void StationTest::moveDatabase(bool away)
{
    // A file moves only when it is present, so a database without journal files moves cleanly. An
    // ASSERT failure here returns from this method, not from the test.
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString file = labDb.path() + QLatin1String(suffix);
        const QString moved = file + QStringLiteral(".away");
        if (QFile::exists(away ? file : moved)) {
            ASSERT_TRUE(away ? QFile::rename(file, moved) : QFile::rename(moved, file)) << suffix;
        }
    }
}

} // namespace sd::test
