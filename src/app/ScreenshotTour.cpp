#include "ScreenshotTour.h"

#include "TouchDriver.h"
#include "WindowRegistry.h"

#include "balance/Balance.h"
#include "rack/RackWork.h"
#include "search/Form_Priority.h"
#include "shell/Form_Login.h"
#include "station/StationContext.h"

#include <QDir>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QPixmap>

namespace sd {

namespace {

class Tour
{
public:
    Tour(StationContext &station, WindowRegistry &windows, const QString &folder)
        : m_station(station)
        , m_windows(windows)
        , m_folder(folder)
    {
    }

    bool run(QString *report);

private:
    void visitRackScreen();
    void visitWeighingStation();
    // Waits until the balance has settled or taken its weight.
    void waitForBalance();
    void visitCountPanel();
    void visitBatchScreen();
    void shot(const QString &name)
    {
        TouchDriver::settle(300);
        // The station window with the dialogs open over it, each drawn by
        // the widgets themselves, so the picture never lags the screen.
        QWidget &station = m_windows.stationWindow();
        QPixmap screen = station.grab();
        QPainter painter(&screen);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != &station && top->isVisible())
                painter.drawPixmap(top->geometry().topLeft() - station.geometry().topLeft(), top->grab());
        }
        painter.end();
        if (!screen.save(QDir(m_folder).filePath(name + QStringLiteral(".png"))))
            fail(QStringLiteral("cannot save %1.png").arg(name));
    }
    void touch(const QString &name)
    {
        QString why;
        if (!m_driver.touch(name, &why))
            fail(why);
    }
    void type(const QString &text)
    {
        QString why;
        if (!m_driver.typeOnKeyboard(text, &why))
            fail(why);
    }
    void fail(const QString &why)
    {
        m_error += (m_error.isEmpty() ? QString() : QStringLiteral("; ")) + why;
    }

    StationContext &m_station;
    WindowRegistry &m_windows;
    QString m_folder;
    TouchDriver m_driver;
    QString m_error;
};

// The rack screen's states, from the first rack of the queue (which has
// gaps) with one of its slots opened.
void Tour::visitRackScreen()
{
    shot(QStringLiteral("rack_gaps"));
    touch(QStringLiteral("lbl_sample_2"));
    shot(QStringLiteral("rack_open_slot"));

    // A field of the station's own kind opened on its reference pictures,
    // then rated.
    const StationType type = m_station.employee.stationType();
    const bool water = type.ratesWater() && !type.ratesVisual();
    touch(water ? QStringLiteral("img_opt_8") : QStringLiteral("img_opt_7"));
    shot(QStringLiteral("test_field"));
    touch(QStringLiteral("lbl_pic_2"));
    shot(QStringLiteral("test_rated"));

    // A visual station takes the sample's pictures: the live view, then the
    // two stored pictures beside the ratings.
    if (!water && m_station.camera && TouchDriver::find(QStringLiteral("lbl_Capture"))) {
        touch(QStringLiteral("lbl_Capture"));
        const QDeadlineTimer deadline(10000);
        while (m_station.Busy && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (m_station.Busy)
            fail(QStringLiteral("the pictures were never taken"));
        touch(QStringLiteral("lbl_sample_0"));
        touch(QStringLiteral("lbl_sample_2"));
        shot(QStringLiteral("test_pictures"));
    }

    // Leaving a rack with unsaved ratings asks first, on its dialog and the
    // status line.
    m_driver.whenModal(QStringLiteral("Form_AlertYesNo"), [this] {
        shot(QStringLiteral("question"));
        touch(QStringLiteral("lbl_Cancel"));
    });
    touch(QStringLiteral("bttn_Nav_1"));

    // The search window with a keyed work order, which is on the full rack.
    m_driver.whenModal(QStringLiteral("Form_AlertYesNo"), [this] { touch(QStringLiteral("lbl_no")); });
    m_driver.whenModal(QStringLiteral("Form_Search"), [this] {
        for (const char *key : {"lbl_no_8", "lbl_no_1", "lbl_no_2"})
            touch(QLatin1String(key));
        shot(QStringLiteral("search"));
        touch(QStringLiteral("lbl_Go"));
    });
    touch(QStringLiteral("bttn_Nav_2"));
    shot(QStringLiteral("rack_full"));

    // The sample found rated and saved: the status line says so.
    touch(water ? QStringLiteral("img_opt_8") : QStringLiteral("img_opt_7"));
    touch(QStringLiteral("lbl_pic_1"));
    touch(QStringLiteral("img_save"));
    shot(QStringLiteral("saved"));

    // Left untouched: the last seconds before hibernation are counted down.
    m_station.Last_Activity = m_station.now().addSecs(Form_Login::WarningSeconds - StationContext::IdleSeconds);
    m_windows.login().Timer1_Timer();
    shot(QStringLiteral("idle_warning"));
    m_station.recordActivity();
    m_windows.login().Timer1_Timer();

    // A rack another station holds: an alert, then the rack read-only.
    m_driver.whenModal(QStringLiteral("Form_Search"), [this] {
        for (const char *key : {"lbl_no_8", "lbl_no_4", "lbl_no_7", "lbl_Go"})
            touch(QLatin1String(key));
    });
    m_driver.whenModal(QStringLiteral("Form_Alert"), [this] {
        shot(QStringLiteral("rack_held_alert"));
        touch(QStringLiteral("lbl_ok"));
    });
    touch(QStringLiteral("bttn_Nav_2"));
    shot(QStringLiteral("rack_held"));

    // Exit asks before the program ends; the technician stays.
    m_driver.whenModal(QStringLiteral("Form_AlertYesNo"), [this] {
        shot(QStringLiteral("exit_question"));
        touch(QStringLiteral("lbl_no"));
    });
    touch(QStringLiteral("img_Exit"));
}

void Tour::waitForBalance()
{
    const QDeadlineTimer deadline(10000);
    const auto waiting = [this] {
        const Balance *balance = m_station.balance;
        return balance && balance->isConnected() && (balance->isTaking() || !balance->reading().stable);
    };
    while (waiting() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The weighing station: its rack, the weight panel of an opened slot on the
// settled balance, a weight taken (the next slot opens), and a typed weight
// longer than the database keeps with what will be stored.
void Tour::visitWeighingStation()
{
    shot(QStringLiteral("weigh_rack"));
    int first = -1;
    for (int k = 0; k < Rack::SlotsPerRack && first < 0; ++k) {
        const RackPositions *slot = m_windows.work().Current_Rack.Pos(k + 1);
        if (slot && !slot->Sample_Desc().isEmpty())
            first = k;
    }
    if (first < 0)
        return fail(QStringLiteral("the weighing rack holds no sample"));
    touch(QStringLiteral("lbl_sample_%1").arg(first));
    waitForBalance();
    shot(QStringLiteral("weigh_panel"));
    touch(QStringLiteral("lbl_TakeWeight"));
    waitForBalance();
    shot(QStringLiteral("weigh_taken"));
    for (const char *key : {"lbl_key_0", "lbl_key_point", "lbl_key_8", "lbl_key_7", "lbl_key_6", "lbl_key_5",
                            "lbl_key_4"})
        touch(QLatin1String(key));
    shot(QStringLiteral("weigh_stored_as"));
    touch(QStringLiteral("lbl_Enter"));
    touch(QStringLiteral("img_save"));
    shot(QStringLiteral("weigh_saved"));
}

// The count panel of a particle-count station: a count typed in with its
// code, a count that rises and its question, a sample whose test is done.
void Tour::visitCountPanel()
{
    shot(QStringLiteral("count_rack"));
    const auto pad = [this](const QString &keys) {
        for (QChar key : keys)
            touch(QStringLiteral("lbl_Pad_")
                  + (key == u' ' ? QStringLiteral("Next") : key == u'.' ? QStringLiteral("Point") : QString(key)));
    };
    touch(QStringLiteral("lbl_sample_0"));
    pad(QStringLiteral("10 15230 4120 388 97 12 2 0"));
    touch(QStringLiteral("lbl_Count_3"));
    shot(QStringLiteral("count_typed"));

    touch(QStringLiteral("lbl_sample_1"));
    pad(QStringLiteral("2.5 1000 500 600 100 10 1 0"));
    pad(QStringLiteral("."));
    shot(QStringLiteral("count_rising"));
    m_driver.whenModal(QStringLiteral("MessageBox"), [this] {
        shot(QStringLiteral("count_question"));
        touch(QStringLiteral("cmd_Cancel"));
    });
    touch(QStringLiteral("lbl_SaveCount"));

    touch(QStringLiteral("lbl_sample_5"));
    shot(QStringLiteral("count_done_sample"));
}

// The batch screen of a batch station: the open batch, a rack's sample
// added and weighed, the question before a position is deleted, the save.
void Tour::visitBatchScreen()
{
    shot(QStringLiteral("batch_open"));
    touch(QStringLiteral("lbl_rackSample_00000504"));
    waitForBalance();
    shot(QStringLiteral("batch_added"));
    touch(QStringLiteral("lbl_TakeWeight"));
    waitForBalance();
    touch(QStringLiteral("lbl_rackSample_00000505"));
    waitForBalance();
    shot(QStringLiteral("batch_weighed"));
    touch(QStringLiteral("lbl_position_2"));
    m_driver.whenModal(QStringLiteral("MessageBox"), [this] {
        shot(QStringLiteral("batch_delete_question"));
        touch(QStringLiteral("cmd_Cancel"));
    });
    touch(QStringLiteral("cmd_Delete"));
    m_driver.whenModal(QStringLiteral("MessageBox"), [this] {
        shot(QStringLiteral("batch_saved"));
        touch(QStringLiteral("cmd_OK"));
    });
    touch(QStringLiteral("cmd_Save"));
}

bool Tour::run(QString *report)
{
    QDir().mkpath(m_folder);
    shot(QStringLiteral("login"));

    // The keyboard with a typed password, then cancelled.
    m_driver.whenModal(QStringLiteral("Form_KeyInput"), [this] {
        type(QStringLiteral("bench1"));
        shot(QStringLiteral("keyboard"));
        touch(QStringLiteral("lbl_Key_46"));
    });
    touch(QStringLiteral("cmd_Login"));

    // A wrong password and its alert.
    m_driver.whenModal(QStringLiteral("Form_KeyInput"), [this] {
        type(QStringLiteral("nobody"));
        touch(QStringLiteral("lbl_Key_52"));
    });
    m_driver.whenModal(QStringLiteral("Form_Alert"), [this] {
        shot(QStringLiteral("alert"));
        touch(QStringLiteral("lbl_ok"));
    });
    touch(QStringLiteral("cmd_Login"));

    // Logged in: the banner over the rack screen.
    m_driver.whenModal(QStringLiteral("Form_KeyInput"), [this] {
        type(QStringLiteral("bench1"));
        touch(QStringLiteral("lbl_Key_52"));
    });
    touch(QStringLiteral("cmd_Login"));
    // Without a database there is no rack screen to visit.
    if (TouchDriver::find(QStringLiteral("Form_Batch"))) {
        visitBatchScreen();
    } else if (TouchDriver::find(QStringLiteral("Form_Rack"))) {
        if (m_station.Station_Type.weighs())
            visitWeighingStation();
        else if (m_station.Station_Type.countsParticles())
            visitCountPanel();
        else
            visitRackScreen();
    }

    // The priority dialog, which no screen offers yet.
    m_driver.whenModal(QStringLiteral("Form_Priority"), [this] {
        shot(QStringLiteral("priority"));
        touch(QStringLiteral("lbl_exit"));
    });
    m_windows.priority().showModal();

    // The station's message box.
    m_driver.whenModal(QStringLiteral("MessageBox"), [this] {
        shot(QStringLiteral("message"));
        touch(QStringLiteral("cmd_OK"));
    });
    m_station.messageBox.show(m_station.db.unreachableMessage());

    if (!m_driver.allHandled())
        fail(QStringLiteral("a dialog that was to be shown never came"));
    if (!m_driver.unexpected().isEmpty())
        fail(QStringLiteral("unexpected dialogs: %1").arg(m_driver.unexpected().join(QStringLiteral(", "))));
    if (report)
        *report = m_error;
    return m_error.isEmpty();
}

} // namespace

bool runScreenshotTour(StationContext &station, WindowRegistry &windows, const QString &folder, QString *report)
{
    return Tour(station, windows, folder).run(report);
}

} // namespace sd
