/*
 * Reads a step script into a tree of Step lists, where each "when" step carries its nested block,
 * and plays it on live widgets through a TouchDriver. load clears the steps and hands the lines to
 * parse, which calls itself for each block. play runs the top list. Its when-steps register blocks
 * that the driver runs once their dialog is modal, so run nests and m_depth counts the lists. The
 * first failure sets m_failed, which stops every running list and cancels the open dialogs. answer
 * steps fill m_answers, which the unexpected-dialog handler set in the constructor reads.
 */
#include "ScriptPlayer.h"

#include "station/StationContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace sd {

namespace {

// parse rejects any first word not listed here. runStep treats every command it has not matched
// earlier as "log".
const QStringList Commands = {QStringLiteral("touch"), QStringLiteral("type"),   QStringLiteral("when"),
                              QStringLiteral("end"),   QStringLiteral("answer"), QStringLiteral("wait"),
                              QStringLiteral("expect"), QStringLiteral("sleep"), QStringLiteral("await"),
                              QStringLiteral("signal"), QStringLiteral("log")};

// Accepts only non-negative whole numbers: "250" passes, while "-5" fails on the sign and "1.5" or
// "abc" fail because toInt clears ok.
bool isNumber(const QString &word)
{
    bool ok = false;
    return word.toInt(&ok) >= 0 && ok;
}

// The process's resident memory in kB (Linux), 0 when unknown.
qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // readLine gives an empty array at the end of the file. For "VmRSS:    1234 kB", mid(6) drops
    // the prefix and trimmed drops the leading blanks, so the first word is "1234".
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Milliseconds from an optional word, else the default.
int millisecondsOf(const QStringList &words, int index, int fallback)
{
    // parse has already checked any optional word with isNumber. A missing word gives the
    // fallback, for example 10000 for wait.
    return words.size() > index ? words[index].toInt() : fallback;
}

// The rack the rack screen shows: its description label keeps the whole
// text as its tip while a rack is drawn; empty without a rack screen.
QString rackOnScreen()
{
    // Only the first widget with this name is looked at. When its text is blank, no rack is drawn
    // and the answer is empty.
    for (const QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == u"lbl_rackDesc") {
            const auto *label = qobject_cast<const QLabel *>(widget);
            return label && !label->text().isEmpty() ? label->toolTip().trimmed() : QString();
        }
    }
    return {};
}

} // namespace

ScriptPlayer::ScriptPlayer(StationContext &station, QTextStream &out, QTextStream &err)
    : m_station(station)
    , m_out(out)
    , m_err(err)
    , m_driver(std::make_unique<TouchDriver>())
{
    // A dialog the script did not wait for is reported with its message,
    // then answered as the script said, else cancelled by the driver: the
    // station never waits behind it.
    m_driver->onUnexpected([this](QWidget *dialog) {
        // A dialog without a message label is printed with an empty message.
        const auto *message = dialog->findChild<QLabel *>(QStringLiteral("lbl_Message"));
        print(QStringLiteral("dialog %1: %2").arg(dialog->objectName(), message ? message->text().simplified() : QString()));
        // value gives an empty string when no answer was given, and false then leaves the dialog
        // to the driver.
        const QString control = m_answers.value(dialog->objectName());
        if (control.isEmpty())
            return false;
        // Touched from the dialog's own loop, once the driver's check is over.
        QTimer::singleShot(0, dialog, [this, control] {
            QString why;
            if (!m_driver->touch(control, &why))
                fail(0, why);
        });
        return true;
    });
}

ScriptPlayer::~ScriptPlayer() = default;

bool ScriptPlayer::load(const QString &fileName)
{
    // parse and fail put this name into their messages.
    m_fileName = fileName;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_err << "sampledesk: play: cannot read " << fileName << ": " << file.errorString() << Qt::endl;
        return false;
    }
    // Splitting on '\n' leaves the '\r' of CRLF lines, which parse chops.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    int index = 0;
    // A second load replaces the steps rather than appending to them.
    m_steps.clear();
    return parse(lines, index, m_steps, false);
}

bool ScriptPlayer::parse(const QStringList &lines, int &index, QList<Step> &steps, bool inBlock)
{
    // The caller has already advanced index to the "when" line's number, so a block left open is
    // reported at its "when".
    const int blockLine = index;
    while (index < lines.size()) {
        // lineNumber counts from 1; index now names the next line, and a nested parse continues
        // from there.
        const int lineNumber = ++index;
        QString line = lines[lineNumber - 1];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        // Indentation is for the reader: the step starts at its first word.
        const QString body = line.mid(line.indexOf(trimmed.at(0)));
        Step step;
        step.line = lineNumber;
        step.command = body.section(u' ', 0, 0);
        // text keeps any extra blanks after the first one, while words skips empty parts. "touch
        // lbl_ok" gives text " lbl_ok" and words ["lbl_ok"]. A line with no blank gives an empty
        // text.
        step.text = body.mid(step.command.size() + 1);
        step.words = step.text.split(u' ', Qt::SkipEmptyParts);
        const auto bad = [&](const QString &why) {
            m_err << "sampledesk: play: " << m_fileName << " line " << lineNumber << ": " << why << Qt::endl;
            return false;
        };
        const QString &c = step.command;
        const qsizetype n = step.words.size();
        if (!Commands.contains(c))
            return bad(QStringLiteral("unknown step \"%1\"").arg(c));
        // Inside a block, "end" returns with index past it, so the enclosing list resumes on the
        // next line.
        if (c == u"end") {
            if (!inBlock)
                return bad(QStringLiteral("\"end\" without \"when\""));
            return true;
        }
        if (c == u"answer" && n != 2)
            return bad(QStringLiteral("answer takes a dialog and a control"));
        if ((c == u"touch" || c == u"when" || c == u"signal") && n != 1)
            return bad(QStringLiteral("%1 takes one name").arg(c));
        if (c == u"type" && step.text.isEmpty())
            return bad(QStringLiteral("type takes a text"));
        // "wait lbl_ok 500" passes, while "wait lbl_ok soon" and "wait" fail.
        if ((c == u"wait" || c == u"await") && (n < 1 || n > 2 || (n == 2 && !isNumber(step.words[1]))))
            return bad(QStringLiteral("%1 takes a name and optional milliseconds").arg(c));
        if (c == u"sleep" && (n != 1 || !isNumber(step.words[0])))
            return bad(QStringLiteral("sleep takes milliseconds"));
        if ((c == u"expect" || c == u"log") && n < 1)
            return bad(QStringLiteral("%1 takes a control's name").arg(c));
        // The block is parsed before the "when" step is appended. A failure inside it has already
        // printed its own reason.
        if (c == u"when" && !parse(lines, index, step.block, true))
            return false;
        steps.append(step);
    }
    // The lines ran out before this block's "end".
    if (inBlock) {
        m_err << "sampledesk: play: " << m_fileName << " line " << blockLine << ": \"when\" without \"end\""
              << Qt::endl;
        return false;
    }
    return true;
}

int ScriptPlayer::play()
{
    run(m_steps);
    // Skipped after a failure, so only the first reason is printed.
    if (!m_failed && !m_driver->allHandled())
        fail(0, QStringLiteral("a dialog the script waited for never showed"));
    return m_failed ? 1 : 0;
}

void ScriptPlayer::run(const QList<Step> &steps)
{
    // The script runs inside one event of the main loop, where windows
    // closed with deleteLater would wait for its end: between the steps of
    // the script itself (not of a dialog's block, whose caller is still
    // running) they are deleted as the station's own loop would.
    const bool topLevel = m_depth++ == 0;
    for (const Step &step : steps) {
        // Checked before each step, so a failure inside a block also stops the outer lists once
        // they resume.
        if (m_failed)
            break;
        QString why;
        if (!runStep(step, &why))
            fail(step.line, why);
        if (topLevel)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    --m_depth;
}

bool ScriptPlayer::runStep(const Step &step, QString *why)
{
    const QString &c = step.command;
    const QStringList &w = step.words;
    // parse guarantees the word counts that the branches below index into.
    if (c == u"touch")
        return m_driver->touch(w[0], why);
    if (c == u"type")
        return m_driver->typeOnKeyboard(step.text, why);
    if (c == u"when") {
        // The lambda holds its own copy of the block and runs it when the driver finds the dialog
        // modal.
        const QList<Step> block = step.block;
        m_driver->whenModal(w[0], [this, block] { run(block); });
        return true;
    }
    if (c == u"answer") {
        // A later answer for the same dialog replaces the earlier one.
        m_answers.insert(w[0], w[1]);
        return true;
    }
    if (c == u"wait") {
        if (waitFor([&] { return TouchDriver::find(w[0]) != nullptr; }, millisecondsOf(w, 1, 10000)))
            return true;
        *why = QStringLiteral("%1 was not shown in time").arg(w[0]);
        return false;
    }
    if (c == u"expect") {
        // "expect lbl_status Saved ok" gives the expected text "Saved ok", which the caption must
        // contain. With no text, the caption must be empty.
        const qsizetype blank = step.text.indexOf(u' ');
        const QString expected = blank < 0 ? QString() : step.text.mid(blank + 1);
        const QString shown = caption(w[0]);
        if (expected.isEmpty() ? shown.isEmpty() : shown.contains(expected))
            return true;
        *why = QStringLiteral("%1 shows \"%2\", not \"%3\"").arg(w[0], shown, expected);
        return false;
    }
    if (c == u"sleep") {
        // parse has checked that the word is a non-negative number.
        TouchDriver::settle(w[0].toInt());
        return true;
    }
    if (c == u"await") {
        if (waitFor([&] { return QFile::exists(w[0]); }, millisecondsOf(w, 1, 30000)))
            return true;
        *why = QStringLiteral("%1 did not appear in time").arg(w[0]);
        return false;
    }
    if (c == u"signal") {
        // Opening for writing creates an empty file. QFile closes it when it goes out of scope.
        QFile file(w[0]);
        if (file.open(QIODevice::WriteOnly))
            return true;
        *why = QStringLiteral("cannot create %1: %2").arg(w[0], file.errorString());
        return false;
    }
    // log
    if (w[0] == u"memory") {
        print(QStringLiteral("memory %1 kB %2 widgets").arg(residentKilobytes()).arg(QApplication::allWidgets().size()));
    } else if (w[0] == u"slots") {
        QStringList captions;
        // The slots are always numbered 0 to 19, whatever the rack holds.
        for (int k = 0; k < 20; ++k) {
            const QString name = QStringLiteral("lbl_sample_%1").arg(k);
            // A missing control and an empty caption both print "-".
            const QString shown = TouchDriver::find(name) ? caption(name) : QString();
            captions.append(shown.isEmpty() ? QStringLiteral("-") : shown);
        }
        print(QStringLiteral("slots ") + captions.join(u' '));
    } else if (w[0] == u"state") {
        const QString rack = rackOnScreen();
        // readonly is "yes" whenever a control named lbl_RackStatus is shown.
        print(QStringLiteral("state emp=%1 rack=%2 readonly=%3 open=%4")
                  .arg(m_station.employee.Emp_Num())
                  .arg(rack.isEmpty() ? QStringLiteral("-") : rack,
                       TouchDriver::find(QStringLiteral("lbl_RackStatus")) ? QStringLiteral("yes") : QStringLiteral("no"))
                  .arg(m_station.Selected_Position));
    } else {
        // Any other words are control names; a control that is not shown prints an empty caption.
        for (const QString &name : w)
            print(name + QStringLiteral(": ") + caption(name));
    }
    return true;
}

// The condition is checked before the deadline, so a condition that already holds passes even with
// 0 milliseconds. Between checks, settle lets the station run for 20 ms.
bool ScriptPlayer::waitFor(const std::function<bool()> &condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        TouchDriver::settle(20);
    }
    return true;
}

void ScriptPlayer::fail(int line, const QString &why)
{
    // Set first, so every running list stops at its next step.
    m_failed = true;
    m_err << "sampledesk: play: " << m_fileName;
    if (line > 0)
        m_err << " line " << line;
    m_err << ": " << why << Qt::endl;
    // Every dialog open now is cancelled, so the touches that opened them
    // return and the script ends.
    for (QWidget *modal = QApplication::activeModalWidget(); modal; modal = QApplication::activeModalWidget()) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        // A modal widget that is not a QDialog cannot be rejected. Stopping here keeps the loop
        // from repeating forever on it.
        if (!dialog)
            break;
        dialog->reject();
        // Hidden when reject leaves it shown, so that activeModalWidget moves on to the next
        // dialog.
        if (dialog->isVisible())
            dialog->hide();
    }
}

void ScriptPlayer::print(const QString &line)
{
    m_out << line << Qt::endl;
}

QString ScriptPlayer::caption(const QString &name) const
{
    QWidget *widget = TouchDriver::find(name);
    QString text;
    // Widgets of other types, and names that find nothing, give an empty caption.
    if (auto *label = qobject_cast<QLabel *>(widget))
        text = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        text = button->text();
    else if (auto *field = qobject_cast<QLineEdit *>(widget))
        text = field->text();
    // One line per step in the output.
    return text.simplified();
}

} // namespace sd
