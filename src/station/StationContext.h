#pragma once

#include "db/Database.h"
#include "labdb/EmbeddedConnection.h"
#include "station/Employee.h"
#include "station/HibernateState.h"
#include "station/MessageBox.h"
#include "station/Palette.h"
#include "station/StationType.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace sd {

class Balance;
class Camera;
class SamplePictures;

// The station's process-wide values, owned by main() and handed to whoever
// needs them. Tests make their own, usually with a fresh embedded lab
// database, and move its clock instead of waiting.
class StationContext
{
public:
    using Clock = std::function<QDateTime()>;

    explicit StationContext(ConnectionFactory factory = makeConnection);
    StationContext(const StationContext &) = delete;
    StationContext &operator=(const StationContext &) = delete;

    MessageBox messageBox;
    Database db;
    Employee employee; // the current employee
    Palette palette;

    QString Current_Test_Group;
    QString Active_Work_Order;

    HibernateState Hibernate_State;
    QDateTime Last_Activity;
    // The open slot of the rack screen (0-based), -1 when none is open.
    int Selected_Position = -1;
    // The work order of the open slot from its first "0" on; the test screen
    // names the sample's picture files with it. Empty when none is open.
    QString Active_Sample_Key;
    // True once no result of the rack on screen is left unsaved; false when
    // the program starts, after a rack was loaded and after a slot opened.
    bool Results_Saved = false;
    // The rack queue's priority code, empty for all priorities; and whether
    // the last look at the queue found racks.
    QString Priority_Filter;
    bool Racks_Found = false;
    // Where the test screen stands, in the rack screen's pixels.
    int Test_Panel_Left = 0;

    // What this station does, as set; SPAT unless set otherwise.
    StationType Station_Type = StationType::ofName(QStringLiteral("SPAT"));
    // The test group a weighing station weighs, as set (station/test_group
    // or --test-group); the rating kinds work SCREEN and ignore it.
    QString Station_Test_Group;
    // A batch station's instrument (batch/instrument) and the folder its
    // sequence files go to (batch/export_dir); its test group, "KF" or
    // "TAN Auto", is Station_Test_Group.
    QString Batch_Instrument;
    QString Batch_Export_Dir;
    // The balance of a weighing or batch station; owned by main() (or the test),
    // null where there is none.
    Balance *balance = nullptr;
    // The cameras of a visual station and the share its bottle pictures are
    // stored on; owned by main() (or the test), null where there are none.
    Camera *camera = nullptr;
    SamplePictures *samplePictures = nullptr;
    // The live camera "swap view" chose: 0 bottom, 1 colour.
    int Camera_View = 0;
    // Something the technician waits for runs (a capture): the station
    // takes no input and does not hibernate meanwhile.
    bool Busy = false;

    // Bottle scans: the scanner's keys come less than Scan_Gap_Ms apart and
    // end with Scan_End_Key ("enter" or "tab").
    int Scan_Gap_Ms = 50;
    QString Scan_End_Key = QStringLiteral("enter");

    // The folder of the station's pictures, with a trailing slash.
    QString Images_Path;
    // How work instructions are opened: the browser's command line (the
    // address is added as its last argument) and the document server.
    QString Browser_Command = QStringLiteral("xdg-open");
    QString Documents_Host;

    // The time as the station sees it; tests replace the clock.
    Clock clock = [] { return QDateTime::currentDateTime(); };
    QDateTime now() const { return clock(); }
    // Seconds the idle check waits before the station hibernates.
    static constexpr int IdleSeconds = 300;
    void recordActivity() { Last_Activity = now(); }

    // Empties the working values of an open rack session.
    void Reset_Work_Globals();
};

} // namespace sd
