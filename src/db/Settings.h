#pragma once

#include <QList>
#include <QStringList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

namespace sd {

// The station's settings, read from one INI file. Every key falls back to
// the defaults file installed beside the program (sampledesk.conf), which
// carries the system's own values; nothing secret is built into the code.
// SAMPLEDESK_CONNECTION, when set, overrides the connection string.
class Settings
{
public:
    // `file` empty: $XDG_CONFIG_HOME/sampledesk/sampledesk.conf. The defaults
    // file is the one beside the program (a build tree), else the installed
    // one under the system's configuration folder.
    // `secretFile`: the station's secret settings (database/password), a
    // file only the station's account may read.
    explicit Settings(const QString &file = {}, const QString &defaultsFile = defaultsFilePath(),
                      const QString &secretFile = secretFilePath());
    ~Settings();

    static QString defaultsFilePath();
    static QString userFilePath();
    // /etc/sampledesk/secret.conf where the program is installed (beside
    // the defaults file), else secret.conf beside the program.
    static QString secretFilePath();

    // The connection string; a connection string of an ODBC data source
    // or driver without a password of its own takes the secret file's
    // database/password as its PWD.
    QString connectionString() const;
    void setConnectionString(const QString &value);
    // Whether the connection string carries a password (PWD or Password).
    bool connectionHasPassword() const;

    // The lab the station serves (station/lab_code): the lab the login, the
    // rack queue and the batches are of. ZLVMIS unless set.
    static inline const QString DefaultLabCode = QStringLiteral("ZLVMIS");
    QString labCode() const;
    // The command that opens a work instruction (the address is added as its
    // last argument) and the document server's host.
    QString browserCommand() const;
    QString documentsHost() const;
    // Whether connections are kept open for the next statement (true unless
    // set to false, no, off or 0; turned off to diagnose connections).
    bool pooling() const;
    // What the station does: "SPAT" (rates the water fields, the default),
    // "VISUAL" (the visual fields and the bottle pictures), "SCREENING"
    // (both), "PC" or "PARTICLE COUNT" (particle counts), "BATCH"
    // (instrument batches), in upper case;
    // StationType::parse checks it.
    QString stationType() const;
    // The test group a weighing station weighs (station/test_group), as
    // set, trimmed; empty when none is set. The weighing station checks it.
    QString stationTestGroup() const;
    // A batch station's instrument (batch/instrument), test group
    // (batch/test_group) and the folder the instrument reads its sequence
    // files from (batch/export_dir); each as set, trimmed, empty when none.
    QString batchInstrument() const;
    QString batchTestGroup() const;
    QString batchExportDir() const;

    // Bottle scans: keys of the barcode scanner come less than this many
    // milliseconds apart (scanner/gap, 50; 5 to 500) and end with this key
    // (scanner/end: "enter", the default, or "tab").
    int scannerGap() const;
    QString scannerEndKey() const;

    // How long the station waits for the laboratory database: to open a
    // connection (database/login_timeout, 15 s) and for any statement
    // (database/query_timeout, 60 s); each 1 to 3600 seconds.
    int loginTimeoutSeconds() const;
    int queryTimeoutSeconds() const;

    // How many days unsaved ratings kept in the station's work journal
    // wait for their technician's next login (journal/keepdays, 7; 1 to
    // 365).
    int journalKeepDays() const;

    // Which cameras the station uses: "qt" (real cameras through Qt
    // Multimedia, the default) or "simulated" (drawn pictures, for stations
    // without cameras). Read trimmed and in lower case; blank is "qt".
    static inline const QString QtCameraBackend = QStringLiteral("qt");
    static inline const QString SimulatedCameraBackend = QStringLiteral("simulated");
    QString cameraBackend() const;
    static bool isCameraBackend(const QString &backend);
    // The devices of the bottom and of the colour camera (a device id or
    // description); empty: the first two cameras found, in that order.
    QString bottomCameraDevice() const;
    QString colorCameraDevice() const;
    // The folder of the bottle pictures (the image share); empty when the
    // station has none configured.
    QString picturesShare() const;

    // The balance of a weighing station: "none" (weights typed on the pad
    // only, the default), "sics" (an MT-SICS balance on balance/port) or
    // "simulated". Read trimmed and in lower case.
    static inline const QString NoBalanceBackend = QStringLiteral("none");
    static inline const QString SicsBalanceBackend = QStringLiteral("sics");
    static inline const QString SimulatedBalanceBackend = QStringLiteral("simulated");
    QString balanceBackend() const;
    // Whether a settings file names the balance back end.
    bool balanceBackendSet() const;
    // The balance's serial device, and its speed (8N1; 9600 unless set to
    // a standard rate).
    QString balancePort() const;
    int balanceBaud() const;

    QString fileName() const;
    QString defaultsFileName() const;

    // What is wrong with the station's file, one sentence each, in words a
    // technician may read (never a password): a file named by --config that
    // is missing or cannot be read (a folder, a FIFO or device, larger than
    // 1 MB), a connection string cut at an unquoted semicolon, and values
    // the station cannot use. The
    // station goes on with the defaults for what is wrong.
    QStringList problems() const;

    // A value as messages quote it: cut after 40 characters.
    static QString echoed(const QString &value);

    // One setting as the station uses it and where the value came from.
    struct InEffect
    {
        QString key;
        QString value;
        QString origin;
    };
    // Every setting the station reads, in effect now, passwords masked.
    QList<InEffect> inEffect() const;

    // The file's value of `key`, else the defaults file's, else `fallback`
    // (the board reads its own section through it).
    QString value(const QString &key, const QString &fallback = {}) const;

private:
    QString originOf(const QString &key) const;
    // The whole seconds set at `key` (`fallback` when unset); nullopt when
    // they are no number from 1 to 3600.
    std::optional<int> seconds(const QString &key, int fallback) const;

    QString m_fileName;
    // None when the file is no regular file of a settings file's size.
    std::unique_ptr<QSettings> m_settings;
    // The file was named by the caller, not the default place.
    bool m_named = false;
    std::unique_ptr<QSettings> m_defaults;
    std::unique_ptr<QSettings> m_secret;
};

// The connection string of the embedded lab database file at `path`.
QString embeddedConnectionString(const QString &path);

} // namespace sd
