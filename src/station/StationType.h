#pragma once

#include <QString>

#include <optional>

namespace sd {

// The record a rack slot holds at a station of a kind.
enum class RecordKind { None, Screen, Weights, PrtCount };

// The work panel that stands beside the rack screen; Batch: the batch
// screen stands in place of the rack screen.
enum class WorkPanelKind { None, Rating, Weight, Count, Batch };

// What a station does, known by its name. The station's own type is read
// once from the setting station/type or --station (parse); the names that
// employees' stations carry are looked up exactly (ofName). Every question
// about a station's kind is answered here: nothing else compares station
// names.
class StationType
{
public:
    // A name no kind carries: the station does none of the work below.
    StationType() = default;

    // The station's type as set: trimmed and upper-cased, one of the kinds
    // a station can be set to today; nullopt for any other text.
    static std::optional<StationType> parse(const QString &text);
    // The kinds a station can be set to, as the refusal of another names
    // them: "SPAT, VISUAL, SCREENING, SCALE, WEIGH, PC, PARTICLE COUNT or BATCH".
    static QString settableNames();
    // The kind an employee's station name names; exact and case-sensitive.
    static StationType ofName(const QString &name);

    // The name as the station shows it and sends it; empty for none.
    QString name() const;

    bool ratesWater() const;
    bool ratesVisual() const;
    bool takesPictures() const;
    bool weighs() const;
    bool countsParticles() const;
    bool buildsBatches() const;

    RecordKind record() const;
    WorkPanelKind panel() const;
    // The test group whose racks the station works: "SCREEN" for the
    // rating kinds, "PrtCount" for the particle-count kind, empty for the
    // others (a weighing station's comes from its settings).
    QString testGroup() const;

    // The rack screen draws a slot's three status icons from its status.
    bool drawsStatusIcons() const;
    // The open slot counts as complete with these categories done.
    bool slotComplete(bool visualDone, bool waterDone, bool picturesDone) const;
    // A saved sample is done at this station once these categories are.
    bool doneOnSave(bool visualComplete, bool waterComplete) const;
    // The queue queries ask for racks still to be weighed.
    bool queuesForWeighing() const;
    // What the station's unsaved work is called in its questions:
    // "ratings", "weights", "counts" or "batch positions".
    QString unsavedWork() const;

    bool operator==(const StationType &other) const = default;

private:
    enum class Name { Other, Spat, Visual, Screening, Screen, Scale, Weigh, Pc, ParticleCount, Batch };
    explicit StationType(Name name)
        : m_name(name)
    {
    }
    Name m_name = Name::Other;
};

} // namespace sd
