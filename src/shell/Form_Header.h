#pragma once

#include <QDateTime>
#include <QRect>
#include <QWidget>

class QLabel;
class QTimer;

namespace sd {

class StationContext;
class StationWindows;

namespace ui {
class Shape;
class TouchArea;
}

// The banner across the top of the screen while a technician works: the
// station name, the technician's name, the status line, the login picture
// (log-out), the logo and the ISO badge (work instructions).
class Form_Header : public QWidget
{
    Q_OBJECT

public:
    Form_Header(StationContext &station, StationWindows &windows, QWidget *parent);

    // Stretches the panel to `width` twips and moves the ISO badge and the
    // status line to its right end.
    void Resize_Panel(qint16 width);
    // Writes the station caption from the current employee's station.
    void showStation();
    // Writes the technician's name (lower case); the design caption stays
    // when the name is empty.
    void showUser();

    // The status line, and writing it. While an answer shows, the line is
    // what it goes back to afterwards; new text ends the answer, an empty
    // line waits for it.
    QString statusLine() const;
    void setStatusLine(const QString &text);
    // An answer to what the technician did ("3 samples saved") on the
    // status line for AnswerSeconds of the station's clock.
    static constexpr int AnswerSeconds = 5;
    void showAnswer(const QString &text);
    // Once a second while an answer shows: when its time is up, the line
    // shows again what it showed before.
    void Timer_Answer();

    // A warning that stays in the banner until it is cured (the work
    // journal cannot be written); empty takes it away.
    void showWarning(const QString &text);
    QString warning() const;

    // Log-out: the work is left and the login window shown.
    void img_Login_Click();
    // Opens the work instruction of the current test group.
    void img_iso_Click();

private:
    void createControls();
    void startUp();
    // The warning stands between the technician's name and the ISO badge,
    // above the status line, over the logo.
    void placeWarning();
    // The status line drawn large for an answer, or back as designed.
    void showLarge(bool large);
    void endAnswer();

    StationContext &m_station;
    StationWindows &m_windows;
    ui::Shape *shp_mainPanel = nullptr;
    QLabel *lbl_Station = nullptr;
    QLabel *lbl_UserDesc = nullptr;
    QLabel *lbl_Status = nullptr;
    QLabel *lbl_Warning = nullptr;
    ui::TouchArea *img_Login = nullptr;
    QLabel *img_zlv = nullptr;
    ui::TouchArea *img_iso = nullptr;
    QTimer *tmr_Answer = nullptr;
    bool m_answering = false;
    QDateTime m_answerUntil;
    QRect m_statusPlace; // the status line's place, in twips, under an answer
    QString m_underAnswer;
};

} // namespace sd
