#pragma once

#include "TouchDriver.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

namespace sd {

class StationContext;

// Plays a technician's steps from a script on the real station windows,
// for tests that run whole station processes (sampledesk-testkit
// --play FILE). One step a line; blank lines and lines starting with # are
// skipped; TEXT is the rest of the line after one blank.
//
//   touch NAME          touches the shown control NAME
//   type TEXT           types TEXT on the on-screen keyboard
//   when DIALOG         the steps up to the matching "end" run inside the
//     ...               modal dialog DIALOG (its objectName) once it shows;
//   end                 write the block before the touch that opens it
//   answer DIALOG NAME  from now on, touches NAME in DIALOG whenever it
//                       shows without a block (a question that may come)
//   wait NAME [MS]      waits until NAME is shown (at most MS, 10000)
//   expect NAME TEXT    the caption of NAME contains TEXT
//   sleep MS            lets the station run for MS milliseconds
//   await FILE [MS]     waits until FILE exists (at most MS, 30000)
//   signal FILE         creates FILE, for another station's await
//   log NAME...         prints "NAME: caption" for each control
//   log slots           prints "slots" and the 20 slot captions ("-" empty)
//   log state           prints "state emp=N rack=DESC readonly=yes|no open=K"
//   log memory          prints "memory N kB M widgets" (resident memory, live widgets)
//
// A dialog without a block is printed as "dialog NAME: message", then
// answered as "answer" says, else cancelled. The first step that fails ends the script: its line and the
// reason go to stderr, open dialogs are cancelled and the program ends
// with 1; a block whose dialog never showed fails the script too.
class ScriptPlayer
{
public:
    ScriptPlayer(StationContext &station, QTextStream &out, QTextStream &err);
    ~ScriptPlayer();

    // Reads and checks the script; false with the reason on stderr.
    bool load(const QString &fileName);
    // Plays every step; 0 when all went through, 1 otherwise.
    int play();

private:
    struct Step
    {
        int line = 0;
        QString command;
        QStringList words;  // after the command
        QString text;       // the rest of the line after the command
        QList<Step> block;  // the steps of "when"
    };

    bool parse(const QStringList &lines, int &index, QList<Step> &steps, bool inBlock);
    void run(const QList<Step> &steps);
    bool runStep(const Step &step, QString *why);
    bool waitFor(const std::function<bool()> &condition, int milliseconds);
    void fail(int line, const QString &why);
    void print(const QString &line);
    QString caption(const QString &name) const;

    StationContext &m_station;
    QTextStream &m_out;
    QTextStream &m_err;
    std::unique_ptr<TouchDriver> m_driver;
    QList<Step> m_steps;
    QHash<QString, QString> m_answers; // dialog -> the control that answers it
    QString m_fileName;
    bool m_failed = false;
    int m_depth = 0; // how many step lists are running, one inside another
};

} // namespace sd
