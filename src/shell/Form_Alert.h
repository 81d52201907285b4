#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace sd {

class StationContext;

// A message with one OK area, painted on the alert picture. While it is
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
    QLabel *lbl_Message = nullptr;
};

// A question with Yes, No and Cancel areas and a close area; the question
// itself stands on the banner's status line. The answer is in intInput:
// 6 Yes, 7 No, 2 Cancel or closed.
class Form_AlertYesNo : public QDialog
{
    Q_OBJECT

public:
    static constexpr qint16 Yes = 6;
    static constexpr qint16 No = 7;
    static constexpr qint16 Cancel = 2;

    Form_AlertYesNo(StationContext &station, QWidget *parent);

    qint16 intInput = Cancel;

    // Shows the question modally and answers 6, 7 or 2.
    qint16 ask();
    // The same with the question written on the dialog itself, for a
    // question that is not the banner's.
    qint16 ask(const QString &question);

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void answer(qint16 value);

    QLabel *lbl_Message = nullptr;
};

} // namespace sd
