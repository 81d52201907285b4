#pragma once

#include "records/TestRecord.h"

#include "db/Outcome.h"

#include <QString>
#include <QVariant>

namespace sd {

class StationContext;

// The weight of one sample bottle for a weighed test group. It validates a
// typed weight, knows whether it changed since it was loaded or saved, and
// writes it into the test group's result table and, for most groups, the
// work-tracking table. It answers the rating calls of the screening record
// with empty results.
class Weights : public TestRecord
{
public:
    explicit Weights(StationContext &station);

    QString Test_Group() const { return m_testGroup; }
    void setTest_Group(const QString &value) { m_testGroup = value; }
    // The weight as created or last saved: the baseline of isChanged.
    QString dflt_Weight() const { return m_dfltWeight; }
    void setdflt_Weight(const QString &value) { m_dfltWeight = value; }
    // The weight being edited; after Save_Weight its SQL literal form.
    QString Weight() const { return m_weight; }
    void setWeight(const QString &value) { m_weight = value; }
    QString Test_Action() const { return m_testAction; }
    void setTest_Action(const QString &value) { m_testAction = value; }

    // How many characters of a weight the database keeps.
    static constexpr int StoredCharacters = 5;

    // What Weight_Assigned makes of a value, without keeping it or showing
    // anything: refused silently (no number), refused with the weight
    // message (not above zero, stored as zero, too long to store), the
    // weight cleared, or the weight text it would keep. `weight` is the
    // number as typed, `stored` what the database would hold of it.
    struct Reading
    {
        enum class Kind { Refused, NotAboveZero, TooSmall, TooLarge, Cleared, Weight };
        Kind kind = Kind::Refused;
        QString weight;
        QString stored;

        bool explained() const { return kind == Kind::NotAboveZero || kind == Kind::TooSmall || kind == Kind::TooLarge; }
    };
    static Reading readWeight(const QVariant &value);
    // Why a weight is refused, as a finished sentence that ends in
    // `outcome` ("nothing was taken"); empty for a weight that is kept or
    // a value that is no number.
    static QString refusal(const Reading &reading, const QString &outcome);
    // The part of a kept weight that reaches the database: rounded half
    // away from zero to what its five characters hold; the text as it is
    // when it is no plain number or does not fit.
    static QString storedText(const QString &weight);
    // What the weight panel shows before `value` is kept when the database
    // will hold less of it ("0.87654 g is stored as 0.877"); empty when
    // the whole weight is stored or `value` is no weight.
    static QString storageNotice(const QVariant &value);
    // The weight as the technician reads it, also after a save has put it
    // in its literal form: " '1.25' " reads 1.25, " null " reads empty.
    QString heldWeight() const;
    // A weight as the balance sends it (a decimal point) in the station's
    // number format, as Weight_Assigned reads it.
    static QString fromBalance(const QString &weight);

    // Validates a typed weight (text, number or null) and keeps it; a zero
    // or negative weight, one stored as zero, or one too long for the five
    // characters that reach the database, is explained in a message box.
    // Only plain decimal notation is a weight (no exponent).
    bool Weight_Assigned(const QVariant &value);
    // Writes a changed weight for the station's current test group: yes
    // when saved. A statement that fails is shown to the technician and
    // gives failed(); the record then stays changed.
    Outcome Save_Weight();
    Outcome saveChanges(qint32, const QString &) override { return Save_Weight(); }
    bool isChanged() const override { return m_weight != m_dfltWeight; }
    void SetValues() { m_weight.clear(); }

    // How the weight being edited was got: HowTaken from the balance,
    // HowTyped on the pad (a cleared weight too); empty when unchanged.
    static inline const QString HowTaken = QStringLiteral("taken");
    static inline const QString HowTyped = QStringLiteral("typed");
    QString howGot() const { return isChanged() ? m_how : QString(); }
    void setHowGot(const QString &how) { m_how = how; }

    // The work journal's view: the weight not saved and how it was got;
    // what the rack said of the sample's test when it was loaded (its
    // status and run), which another station's save of the weight changes.
    Values unsavedChanges() const override;
    Values storedValues() const override;
    bool restoreChanges(const Values &changes, const Values &stored) override;

    // The result table's suffix of a weighed test group (upper-cased
    // name), empty for any other group.
    static QString tableSuffix(const QString &testGroupUpper);
    // Whether a test group, in any letter case, is one that is weighed; and
    // their names as a refusal names them: "KF, TAN MAN, ... or SPECGRAVITY".
    static bool isWeighedGroup(const QString &testGroup);
    static QString weighedGroupNames();

    QString Rating_Strings(const QString &sType) const override;
    QString Get_Rating_String(const QString &sField) const override;
    qint16 Field_Value_Get(const QString &sField) const override;
    void Field_Value_Set(const QString &sField, qint16 iValue) override;

private:
    StationContext &m_station;
    QString m_testGroup;
    QString m_dfltWeight;
    QString m_weight;
    QString m_testAction;
    QString m_how;
    // The literal of a save that did not complete and the weight it came
    // from, so that a retry sends the same literal instead of wrapping it
    // again.
    QString m_pendingLiteral;
    QString m_pendingWeight;
};

} // namespace sd
