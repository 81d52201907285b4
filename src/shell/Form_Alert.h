#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace sd {

class StationContext;

// A message with one OK key, on the alert picture; the dialog grows with its
// message so that every line of it shows. While it is
// open the station cannot hibernate; closing it in any way makes the
// station active again.
class Form_Alert : public QDialog
{
    Q_OBJECT

public:
    Form_Alert(StationContext &station, QWidget *parent);

    QString Message;

    // Shows Message modally over the owner until OK is touched.
    void showModal();

    void done(int result) override;

private:
    StationContext &m_station;
    QLabel *m_background = nullptr;
    QLabel *lbl_Message = nullptr;
    QLabel *lbl_ok = nullptr;
};

// A question with Yes, No and Cancel keys and a close area. The question
// stands on the dialog (and, where the caller writes it there, on the
// banner's status line); each key says what its answer does. The answer is
// in intInput: 6 Yes, 7 No, 2 Cancel or closed.
class Form_AlertYesNo : public QDialog
{
    Q_OBJECT

public:
    static constexpr qint16 Yes = 6;
    static constexpr qint16 No = 7;
    static constexpr qint16 Cancel = 2;

    // What each answer does, as its key says it, and the one answer whose
    // key stands out: never one that throws work away.
    struct Answers
    {
        QString yes = QStringLiteral("YES");
        QString no = QStringLiteral("NO");
        QString cancel = QStringLiteral("CANCEL");
        qint16 prominent = Yes;
    };
    // The save question's answers.
    static Answers saveAnswers();

    Form_AlertYesNo(StationContext &station, QWidget *parent);

    qint16 intInput = Cancel;

    // Shows the question modally and answers 6, 7 or 2.
    qint16 ask(const QString &question, const Answers &answers);
    // With the plain answers YES, NO, CANCEL, Yes standing out.
    qint16 ask(const QString &question);

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void answer(qint16 value);

    StationContext &m_station;
    QLabel *m_background = nullptr;
    QLabel *lbl_Message = nullptr;
    QLabel *lbl_Yes = nullptr;
    QLabel *lbl_no = nullptr;
    QLabel *lbl_Cancel = nullptr;
};

} // namespace sd
