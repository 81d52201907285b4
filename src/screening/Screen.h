#pragma once

#include "records/TestRecord.h"

#include "db/Outcome.h"

#include <QString>
#include <QStringList>

#include <array>

namespace sd {

class Database;

// The SCREEN test-group results of one sample bottle on a rack slot: ten
// ratings, each a code of one of four fixed rating scales, their reference
// copies, three completion statuses and the sample's identity. It loads
// itself from and saves itself to the laboratory database.
class Screen : public TestRecord
{
public:
    // The four rating scales, codes separated by "~", index 0 first.
    static const QString AmountScale;
    static const QString AppearanceScale;
    static const QString OdorScale;
    static const QString WaterScale;

    // The ten rating fields, in the order the save statement sends them;
    // their keys, result columns, procedure parameters, scales and
    // reference pictures stand in one table (Screen.cpp). The accessors below read and write them.
    enum Field {
        WhiteMetalField,
        BabbittField,
        PrecipitateField,
        SiltField,
        DebrisField,
        DirtField,
        AppearanceField,
        OdorField,
        H2oEmulField,
        H2oFreeField,
        FieldCount
    };
    // The first six and the next two are the visual ratings, the last two
    // the water ratings.
    static constexpr int VisualFields = 8;

    explicit Screen(Database &db);

    QString Insert_Code() const { return m_insertCode; }
    void setInsert_Code(const QString &value) { m_insertCode = value; }
    QString White_Metal() const { return m_values[WhiteMetalField]; }
    void setWhite_Metal(const QString &value) { m_values[WhiteMetalField] = value; }
    QString Babbitt() const { return m_values[BabbittField]; }
    void setBabbitt(const QString &value) { m_values[BabbittField] = value; }
    QString Precipitate() const { return m_values[PrecipitateField]; }
    void setPrecipitate(const QString &value) { m_values[PrecipitateField] = value; }
    QString Silt() const { return m_values[SiltField]; }
    void setSilt(const QString &value) { m_values[SiltField] = value; }
    QString Debris() const { return m_values[DebrisField]; }
    void setDebris(const QString &value) { m_values[DebrisField] = value; }
    QString Dirt() const { return m_values[DirtField]; }
    void setDirt(const QString &value) { m_values[DirtField] = value; }
    QString Appearance() const { return m_values[AppearanceField]; }
    void setAppearance(const QString &value) { m_values[AppearanceField] = value; }
    QString Odor() const { return m_values[OdorField]; }
    void setOdor(const QString &value) { m_values[OdorField] = value; }
    QString H2O_Free() const { return m_values[H2oFreeField]; }
    void setH2O_Free(const QString &value) { m_values[H2oFreeField] = value; }
    QString H2O_Emul() const { return m_values[H2oEmulField]; }
    void setH2O_Emul(const QString &value) { m_values[H2oEmulField] = value; }

    QString dflt_Appearance() const { return m_reference[AppearanceField]; }
    void setdflt_Appearance(const QString &value) { m_reference[AppearanceField] = value; }
    QString dflt_Babbitt() const { return m_reference[BabbittField]; }
    void setdflt_Babbitt(const QString &value) { m_reference[BabbittField] = value; }
    QString dflt_Debris() const { return m_reference[DebrisField]; }
    void setdflt_Debris(const QString &value) { m_reference[DebrisField] = value; }
    QString dflt_Dirt() const { return m_reference[DirtField]; }
    void setdflt_Dirt(const QString &value) { m_reference[DirtField] = value; }
    QString dflt_H2O_Emul() const { return m_reference[H2oEmulField]; }
    void setdflt_H2O_Emul(const QString &value) { m_reference[H2oEmulField] = value; }
    QString dflt_H2O_Free() const { return m_reference[H2oFreeField]; }
    void setdflt_H2O_Free(const QString &value) { m_reference[H2oFreeField] = value; }
    QString dflt_Odor() const { return m_reference[OdorField]; }
    void setdflt_Odor(const QString &value) { m_reference[OdorField] = value; }
    QString dflt_Silt() const { return m_reference[SiltField]; }
    void setdflt_Silt(const QString &value) { m_reference[SiltField] = value; }
    QString dflt_Precipitate() const { return m_reference[PrecipitateField]; }
    void setdflt_Precipitate(const QString &value) { m_reference[PrecipitateField] = value; }
    QString dflt_White_Metal() const { return m_reference[WhiteMetalField]; }
    void setdflt_White_Metal(const QString &value) { m_reference[WhiteMetalField] = value; }

    bool Edited() const { return m_edited; }
    void setEdited(bool value) override { m_edited = value; }
    QString Test_Action() const { return m_testAction; }
    void setTest_Action(const QString &value) { m_testAction = value; }
    // Lab_Id, Status, Priority, Run_no, Lab_Code and isEmpty: TestRecord.
    bool wasViewed() const override { return m_wasViewed; }
    void setwasViewed(bool value) { m_wasViewed = value; }
    qint16 status_Visual() const override { return m_statusVisual; }
    void setstatus_Visual(qint16 value) { m_statusVisual = value; }
    qint16 status_Spat() const override { return m_statusSpat; }
    void setstatus_Spat(qint16 value) { m_statusSpat = value; }
    qint16 status_Image() const override { return m_statusImage; }
    void setstatus_Image(qint16 value) override { m_statusImage = value; }
    std::optional<Statuses> readStoredStatuses() const override;
    qint16 dflt_status_Image() const { return m_dfltStatusImage; }
    void setdflt_status_Image(qint16 value) { m_dfltStatusImage = value; }
    qint16 dflt_status_Spat() const { return m_dfltStatusSpat; }
    void setdflt_status_Spat(qint16 value) { m_dfltStatusSpat = value; }
    qint16 dflt_status_Visual() const { return m_dfltStatusVisual; }
    void setdflt_status_Visual(qint16 value) { m_dfltStatusVisual = value; }

    // The scale text for a key, compared in its exact case: "APPEARANCE",
    // "ODOR", the water keys "H2O FREE", "WATER", "H2O EMUL"; any other key
    // gives the amount scale.
    QString Rating_Strings(const QString &sType) const override;
    // The field's code as display text; empty while the field is not rated.
    QString Get_Rating_String(const QString &sField) const override;
    // The index of the field's code on its scale; 0 when the code is not on
    // it or the key is unknown.
    qint16 Field_Value_Get(const QString &sField) const override;
    // Stores the code at iValue of the field's scale. An unknown key changes
    // nothing; an index outside the scale throws std::out_of_range and
    // changes nothing.
    void Field_Value_Set(const QString &sField, qint16 iValue) override;

    Values unsavedChanges() const override;
    Values storedValues() const override;
    bool restoreChanges(const Values &changes, const Values &stored) override;

    // The reference pictures of a field key (upper-cased), one per code of
    // its scale in scale order; none for another key.
    static QStringList referencePictures(const QString &sField);

    // Whether the field's code is one of its scale's codes.
    bool isOnScale(const QString &sField) const override;

    // Whether any rating, or a category status, differs from its reference
    // copy (the stored values, as loaded or last saved).
    bool isChanged() const override;
    int changedRatings() const override;
    // What the record holds now is what the station opened the sample with
    // (its stored results, and what the station set by itself): changes
    // from here on are the technician's. A load and a save do this too.
    void markOpened() override;
    // Whether a rating or the picture status changed since the sample was
    // opened, loaded or saved: the technician's work not saved yet.
    bool hasEdits() const override;
    // The last load of the stored results failed: the record is not saved
    // until a load succeeds.
    bool loadFailed() const override { return m_loadFailed; }
    // "VISUAL": the eight visual ratings; any other type: the water pair.
    // Sets them to their normal codes (toNormal) or clears them.
    void SetValues(const QString &sType, bool toNormal);
    // Normal codes for the category's fields but those in `keep`.
    void setNormal(const QString &category, const QStringList &keep = {}) override;
    QStringList abnormalFields(const QString &category) const override;
    QString normalCode(const QString &sField) const override;
    bool isRated(const QString &category) const override { return Get_Field_Status(category) == u"0"; }
    // Sets status_Visual or status_Spat to 0 (done) or -1; a status that
    // differs from the stored one is a change, saved in place of the status
    // the ratings give.
    void markCategory(const QString &category, bool done) override;
    // "0" when the category ("VISUAL", "SPAT", "IMAGE") is complete, "-1"
    // when not; any other key throws std::invalid_argument.
    QString Get_Field_Status(const QString &sType) const;

    // Loads the sample's stored SCREEN results (codes trimmed) and marks the
    // record viewed; the statuses loaded become the reference copies. A load
    // that fails leaves the record unviewed and marked as failed.
    void Get_Current_Results() override;
    // Saves a changed record; yes when the database answered with a row,
    // whose status and priority the record then takes over. A statement
    // that fails is shown to the technician and gives failed(); the record
    // stays changed. A caller saving a whole rack stops at such a failure.
    Outcome Save_Screen(qint32 vEmpNum, const QString &Station);
    Outcome saveChanges(qint32 empNum, const QString &station) override { return Save_Screen(empNum, station); }

    // The statements as sent.
    QString currentResultsStatement() const;
    QString saveStatement(qint32 vEmpNum) const;

private:
    // The rating field named by a key (upper-cased) and its scale text;
    // nullptr for a key not in the key table.
    QString *fieldOf(const QString &sField, QString *scale = nullptr);
    const QString *fieldOf(const QString &sField, QString *scale = nullptr) const;
    void takeReferenceCopies();
    // The category status the save sends: the one marked by hand, else
    // what the ratings give.
    QString sentStatus(const QString &category) const;
    void takeStatusCopies();

    Database &m_db;

    QString m_insertCode;
    // The ratings and their reference copies, by Field.
    std::array<QString, FieldCount> m_values;
    std::array<QString, FieldCount> m_reference;
    // The ratings as the database holds them (null as empty), as last
    // loaded or saved: what the work journal measures changes against.
    std::array<QString, FieldCount> m_stored;
    // The ratings and the picture status as the sample was opened.
    std::array<QString, FieldCount> m_opened;
    qint16 m_openedStatusImage = 0;
    qint16 m_openedStatusVisual = 0;
    qint16 m_openedStatusSpat = 0;
    bool m_edited = false;
    QString m_testAction;
    bool m_wasViewed = false;
    bool m_loadFailed = false;
    qint16 m_statusVisual = 0;
    qint16 m_statusSpat = 0;
    qint16 m_statusImage = 0;
    qint16 m_dfltStatusImage = 0;
    qint16 m_dfltStatusSpat = 0;
    qint16 m_dfltStatusVisual = 0;
};

} // namespace sd
