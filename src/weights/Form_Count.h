#pragma once

#include "CountWork.h"

#include "rack/WorkPanel.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;

namespace sd {

class MessageDialog;
class RackWork;
class StationContext;
class StationWindows;

namespace ui {
class TouchArea;
} // namespace ui

// The count panel, right of the rack at a particle-count station: the open
// sample's work order, the sample volume and the seven channel counts
// typed on a large digit pad (a field is touched, then typed into), the
// ISO 4406 code of what is typed, the channels whose counts rise, SAVE
// COUNT, REDO and the database's test actions. What is typed and what is
// sent belong to CountWork; the panel shows and asks.
class Form_Count : public QWidget, public WorkPanel
{
    Q_OBJECT

public:
    static constexpr int Fields = CountEntry::Fields;
    // The pad's keys besides the digits.
    static inline const QString KeyPoint = QStringLiteral("Point");
    static inline const QString KeyDelete = QStringLiteral("Del");
    static inline const QString KeyClear = QStringLiteral("Clear");
    static inline const QString KeyNext = QStringLiteral("Next");

    Form_Count(StationContext &station, StationWindows &windows, RackWork &work, QWidget *parent);

    // WorkPanel
    QWidget *widget() override { return this; }
    void Init() override;
    void User_Login() override {}
    bool Rack_Refresh(bool bIsStartUp) override;
    void Rack_OnClick() override;
    void Quick_Hide() override;
    bool Process_Sample(qint16 Index, const QString &sSampleID, const QString &sStatus) override;
    void Quick_Show(qint16 Index) override;
    // Sends every typed count of the rack that is ready; a count that rises
    // is asked about first. Answers how many typed samples were not saved.
    qint16 Save_Results() override;
    bool AllSaved() override;
    qint16 Unsaved_Samples() override;
    void Rack_Restored() override;
    QString Unsaved_Reasons() override;

    // Touch handlers, public so the tour and tests can name them.
    void selectField(int field);
    void padKey(const QString &key);
    void saveCount();
    void redo();
    void testAction(const QString &action);

    CountWork &work() { return m_count; }
    // The field typed into (0 the volume, channel c is c + 1).
    int selectedField() const { return m_field; }
    // The layout's scale: 1 at the design size.
    double designScale() const { return m_scale; }

private:
    void createControls();
    ui::TouchArea *createButton(const QString &name, const QString &caption);
    // Lays the panel out in the room right of the rack, scaled to fit.
    void Resize_Interface();
    void placeActionButtons();
    // The database's test actions as buttons, once it names them.
    void createActionButtons();
    // Every caption, colour and enabled state from the open sample.
    void refresh();
    // Asks in the station's message box, with Yes and Cancel.
    bool ask(const QString &question);
    void showAnswer(const CountWork::Answer &answer);
    // Why a count that rises was not saved.
    QString notConfirmed(int Index) const;
    // Draws the slot afresh on the rack, still highlighted when open.
    void redrawSlot(int Index);
    // The open slot's status, empty when none is open.
    QString openStatus() const;
    // The station's Results_Saved follows what is typed.
    void noteUnsaved();
    // The look of a count field and of the database's answer.
    QString fieldStyle(bool selected, bool rising) const;
    QString answerStyle(bool taken) const;
    int px(double design) const;
    // A place or width across: the design is stretched across the room
    // the window has, its heights and texts at the design's scale.
    int pxAcross(double design) const;
    void setFont(QWidget *control, double points, bool bold);

    StationContext &m_station;
    StationWindows &m_windows;
    RackWork &m_work;
    CountWork m_count;
    double m_scale = 1.0;
    double m_scaleAcross = 1.0;
    // The open slot (-1: none) and the field the pad types into.
    int m_open = -1;
    int m_field = CountEntry::VolumeField;

    QLabel *lbl_WorkOrder = nullptr;
    QLabel *lbl_TestState = nullptr;
    QLabel *lbl_CodeCaption = nullptr;
    QLabel *lbl_Code = nullptr;
    QLabel *lbl_Rising = nullptr;
    std::array<QLabel *, Fields> lbl_FieldName{};
    // lbl_Volume, then lbl_Count_0 to lbl_Count_6.
    std::array<ui::TouchArea *, Fields> lbl_Field{};
    // lbl_Pad_0 to lbl_Pad_9, then the keys above.
    std::array<ui::TouchArea *, 14> lbl_Pad{};
    QLabel *lbl_PadMessage = nullptr;
    QLabel *lbl_Answer = nullptr;
    ui::TouchArea *lbl_SaveCount = nullptr;
    ui::TouchArea *lbl_Redo = nullptr;
    QList<ui::TouchArea *> lbl_Action;
    QPointer<MessageDialog> m_question;
    // Why the last Save_Results left samples unsaved, one line each.
    QStringList m_unsavedWhy;
};

} // namespace sd
