#include "ScreenshotTour.h"

#include "TouchDriver.h"
#include "WindowRegistry.h"

#include "shell/Form_Alert.h"
#include "station/StationContext.h"

#include <QDir>
#include <QApplication>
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

    // Logged in: the banner over the work area.
    m_driver.whenModal(QStringLiteral("Form_KeyInput"), [this] {
        type(QStringLiteral("bench1"));
        touch(QStringLiteral("lbl_Key_52"));
    });
    touch(QStringLiteral("cmd_Login"));
    shot(QStringLiteral("banner"));

    // The question, asked on the status line.
    const QString before = m_windows.Set_Status(QStringLiteral("SAVE EDITED RESULTS?"));
    m_driver.whenModal(QStringLiteral("Form_AlertYesNo"), [this] {
        shot(QStringLiteral("question"));
        touch(QStringLiteral("lbl_Cancel"));
    });
    m_windows.alertYesNo().ask();
    m_windows.Set_Status(before);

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
