/*
 * Reads a station's settings from an INI file laid over the laboratory's defaults file, with a
 * separate secret file that supplies the database password. value() looks a key up in the
 * station's file first, then in the defaults, then falls back to the caller's value. Each typed
 * getter goes through value() and replaces a malformed or out-of-range value with its built-in
 * default, while problems() repeats the same parsing to tell which values were replaced. The
 * connection string may come from SAMPLEDESK_CONNECTION instead, and gets the secret password
 * appended when it is an ODBC form that names no password of its own.
 */
#include "Settings.h"

#include "CommandLine.h"
#include "ConnectionString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace sd {

namespace {
const QString ConnectionKey = QStringLiteral("database/connection");
const QString BrowserKey = QStringLiteral("documents/browser");
const QString DocumentsHostKey = QStringLiteral("documents/host");
const QString PoolingKey = QStringLiteral("database/pooling");
const QString StationTypeKey = QStringLiteral("station/type");
const QString StationTestGroupKey = QStringLiteral("station/test_group");
const QString LabCodeKey = QStringLiteral("station/lab_code");
const QString PasswordKey = QStringLiteral("database/password");
const QString BatchInstrumentKey = QStringLiteral("batch/instrument");
const QString BatchTestGroupKey = QStringLiteral("batch/test_group");
const QString BatchExportDirKey = QStringLiteral("batch/export_dir");
const QString CameraBackendKey = QStringLiteral("camera/backend");
const QString BottomCameraKey = QStringLiteral("camera/bottom");
const QString ColorCameraKey = QStringLiteral("camera/color");
const QString PicturesShareKey = QStringLiteral("pictures/share");
const QString ScannerGapKey = QStringLiteral("scanner/gap");
const QString ScannerEndKey = QStringLiteral("scanner/end");
constexpr int DefaultScannerGap = 50;
const QString JournalKeepDaysKey = QStringLiteral("journal/keepdays");
constexpr int DefaultJournalKeepDays = 7;
const QString LoginTimeoutKey = QStringLiteral("database/login_timeout");
const QString QueryTimeoutKey = QStringLiteral("database/query_timeout");
constexpr int DefaultLoginTimeout = 15;
constexpr int DefaultQueryTimeout = 60;
constexpr int MaxTimeoutSeconds = 3600;
const QString BalanceBackendKey = QStringLiteral("balance/backend");
const QString BalancePortKey = QStringLiteral("balance/port");
const QString BalanceBaudKey = QStringLiteral("balance/baud");
// balanceBaud() accepts only these rates. Any other value, including the 0 that toInt gives for
// text, falls back to 9600.
const QList<int> BaudRates = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// A settings file is a few hundred bytes; anything this large is not one.
constexpr qint64 MaxFileBytes = 1024 * 1024;

// Whether the INI reader may be given the file: only a regular file of a
// settings file's size (a FIFO or a device would hang the start-up).
bool isReadableSize(const QFileInfo &info)
{
    // A missing file is not a file here; the constructor lets a missing station file through by
    // its own test.
    return info.isFile() && info.size() <= MaxFileBytes;
}

// Whether a file reads as UTF-8 text: the INI reader takes any bytes
// without a complaint and finds nothing in them.
bool isText(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened is not called binary here; fileProblem() catches unreadable
    // files with its own check first.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // Only the first 64 KiB are checked. An invalid UTF-8 sequence or a NUL character in them
    // marks the file as not text.
    const QByteArray bytes = file.read(64 * 1024);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && !text.contains(QChar(0));
}

// Whether the file's database/connection line holds a semicolon outside
// double quotes: the INI reader takes it for the start of a comment and
// silently keeps only what stands before it.
bool connectionCutAtSemicolon(const QString &fileName)
{
    QFile file(fileName);
    // An unreadable file reports no cut. In Text mode, CRLF line ends arrive as LF before
    // trimming.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString section;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Sections are tracked so that both INI spellings of the key are found: connection under
        // [database], or database/connection at the top or under [General].
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines without '=' and comment lines are skipped; the key is what stands before the first
        // '='.
        if (eq < 0 || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        const QString key = line.left(eq).trimmed();
        const bool isConnection = (section == u"database" && key == u"connection")
                                  || ((section.isEmpty() || section == u"General") && key == u"database/connection");
        if (!isConnection)
            continue;
        bool quoted = false;
        // Only the value is scanned, and each double quote toggles quoting. connection=DSN=x;PWD=y
        // returns true at the first ';', while connection="DSN=x;PWD=y" does not.
        for (const QChar c : line.mid(eq + 1)) {
            if (c == u'"')
                quoted = !quoted;
            else if (c == u';' && !quoted)
                return true;
        }
    }
    return false;
}
} // namespace

Settings::Settings(const QString &file, const QString &defaultsFile, const QString &secretFile)
    : m_fileName(file.isEmpty() ? userFilePath() : file)
    , m_named(!file.isEmpty())
    , m_defaultsFileName(defaultsFile)
{
    const QFileInfo info(m_fileName);
    // The station's file is opened when it is missing too, so that setConnectionString() can write
    // to it. It stays unopened, with m_settings null, only when it exists as something other than
    // a regular file of at most 1 MB.
    if (!info.exists() || isReadableSize(info))
        m_settings = std::make_unique<QSettings>(m_fileName, QSettings::IniFormat);
    const QFileInfo defaults(defaultsFile);
    // The defaults file must also be readable to be opened. The secret file is opened on size
    // alone.
    if (!defaultsFile.isEmpty() && isReadableSize(defaults) && defaults.isReadable())
        m_defaults = std::make_unique<QSettings>(defaultsFile, QSettings::IniFormat);
    if (!secretFile.isEmpty() && isReadableSize(QFileInfo(secretFile)))
        m_secret = std::make_unique<QSettings>(secretFile, QSettings::IniFormat);
}

QString Settings::echoed(const QString &value)
{
    constexpr qsizetype Shown = 40;
    // Values of up to 40 characters are shown whole. A 50-character value shows its first 40 and
    // an ellipsis.
    return value.size() <= Shown ? value : value.left(Shown) + QStringLiteral("…");
}

bool Settings::isCameraBackend(const QString &backend)
{
    return backend == QtCameraBackend || backend == SimulatedCameraBackend;
}

Settings::~Settings() = default;

QString Settings::defaultsFilePath()
{
    const QString dir = programFolder();
    const QString beside = dir + QStringLiteral("/sampledesk.conf");
    // Installed, the defaults lie at the same place relative to the program
    // whatever the prefix (/usr/bin -> /etc/sampledesk).
    const QString installed = QDir::cleanPath(dir + QStringLiteral("/" SAMPLEDESK_BIN_TO_SYSCONF "/sampledesk.conf"));
    // The file beside the program wins when it exists, and is also named when neither exists, so a
    // missing defaults file is looked for beside the program.
    return QFileInfo::exists(beside) || !QFileInfo::exists(installed) ? beside : installed;
}

QString Settings::secretFilePath()
{
    // secret.conf lies in whichever folder defaultsFilePath() chose.
    return QFileInfo(defaultsFilePath()).dir().filePath(QStringLiteral("secret.conf"));
}

QString Settings::userFilePath()
{
    // On Linux the generic configuration location is normally ~/.config, giving
    // ~/.config/sampledesk/sampledesk.conf.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/sampledesk/sampledesk.conf");
}

QString Settings::fileName() const
{
    return m_fileName;
}

QString Settings::defaultsFileName() const
{
    // Empty when the defaults file was not opened, even if a name was given.
    return m_defaults ? m_defaults->fileName() : QString();
}

QString Settings::fileProblem() const
{
    const QString &file = m_fileName;
    const QFileInfo info(file);
    // The checks run from the most basic to the most particular, and only the first problem found
    // is returned.
    if (info.isDir())
        return QStringLiteral("The settings file %1 cannot be read: it is a folder.").arg(file);
    if (info.exists() && !info.isFile())
        return QStringLiteral("The settings file %1 is not a regular file.").arg(file);
    if (info.exists() && !info.isReadable())
        return QStringLiteral("The settings file %1 cannot be read by this account.").arg(file);
    if (info.exists() && info.size() > MaxFileBytes)
        return QStringLiteral("The settings file %1 is larger than a settings file can be (1 MB).").arg(file);
    // A missing file at the per-user path is no problem: it simply adds nothing to the defaults.
    // Only a file that was named explicitly must exist.
    if (m_named && !info.exists())
        return QStringLiteral("The settings file %1 does not exist.").arg(file);
    // A file that QSettings parses without an error status can still be binary, so the bytes are
    // checked for UTF-8 text as well.
    if (m_settings && (m_settings->status() != QSettings::NoError || !isText(file)))
        return QStringLiteral("The settings file %1 is not a text file of settings.").arg(file);
    // The laboratory's defaults are readable by the station's group only.
    const QFileInfo defaults(m_defaultsFileName);
    if (!m_defaultsFileName.isEmpty() && defaults.exists() && !defaults.isReadable())
        return QStringLiteral("The laboratory's defaults file %1 cannot be read by this account (it is readable "
                              "by the group sampledesk only).")
            .arg(m_defaultsFileName);
    // Here the defaults exist and are readable but were not opened, which the constructor skips
    // for anything but a regular file of at most 1 MB.
    if (!m_defaultsFileName.isEmpty() && defaults.exists() && !m_defaults)
        return QStringLiteral("The laboratory's defaults file %1 is not a regular file of at most 1 MB.")
            .arg(m_defaultsFileName);
    return {};
}

QStringList Settings::problems() const
{
    QStringList found;
    const QString &file = m_fileName;
    if (const QString problem = fileProblem(); !problem.isEmpty())
        found.append(problem);

    // The connection string is never quoted: it carries a password.
    const QString connection = connectionString().trimmed();
    // The semicolon check applies only when the value comes from the file, not from
    // SAMPLEDESK_CONNECTION. When it fires, the empty and malformed checks are skipped, since they
    // would only judge the cut-off value.
    if (m_settings && qEnvironmentVariable("SAMPLEDESK_CONNECTION").isEmpty() && connectionCutAtSemicolon(file))
        found.append(QStringLiteral("The database connection (database/connection) holds a semicolon outside "
                                    "double quotes, where the settings file cuts it off: write the whole value in "
                                    "double quotes, connection=\"DSN=...;UID=...;PWD=...\"."));
    else if (connection.isEmpty())
        found.append(QStringLiteral("No database connection is set (database/connection)."));
    else if (!connection.contains(u'='))
        found.append(QStringLiteral("The database connection (database/connection) is not a connection string."));
    const QString pooling = value(PoolingKey, QStringLiteral("true")).trimmed().toLower();
    static const QStringList yesOrNo = {QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("yes"),
                                        QStringLiteral("no"),   QStringLiteral("on"),    QStringLiteral("off"),
                                        QStringLiteral("1"),    QStringLiteral("0")};
    // pooling() treats only false, no, off and 0 as off, so any value outside this list is
    // reported and pooling stays on.
    if (!yesOrNo.contains(pooling))
        found.append(QStringLiteral("database/pooling is \"%1\", which is neither true nor false: "
                                    "connections are kept open (true).")
                         .arg(echoed(value(PoolingKey))));
    // A command that splits into no words, such as an empty or blank value, cannot launch
    // anything.
    if (QProcess::splitCommand(browserCommand()).isEmpty())
        found.append(QStringLiteral("No browser command is set (documents/browser): work instructions cannot be "
                                    "opened."));
    bool gapNumber = false;
    const int gap = value(ScannerGapKey, QString::number(DefaultScannerGap)).trimmed().toInt(&gapNumber);
    // Same parse and range as scannerGap(), so the report names exactly the values that
    // scannerGap() replaces with 50.
    if (!gapNumber || gap < 5 || gap > 500)
        found.append(QStringLiteral("scanner/gap is \"%1\", which is no number of milliseconds from 5 to 500: "
                                    "scans are told by keys less than %2 ms apart.")
                         .arg(value(ScannerGapKey).left(40))
                         .arg(DefaultScannerGap));
    // seconds() returns nothing in exactly the cases where loginTimeoutSeconds() and
    // queryTimeoutSeconds() fall back. For example, query_timeout=0 is reported here and 60 s is
    // used.
    for (const auto &[key, fallback] : {std::pair{LoginTimeoutKey, DefaultLoginTimeout},
                                        std::pair{QueryTimeoutKey, DefaultQueryTimeout}})
        if (!seconds(key, fallback))
            found.append(QStringLiteral("%1 is \"%2\", which is no number of seconds from 1 to %3: the station "
                                        "waits %4 s.")
                             .arg(key, value(key).left(40))
                             .arg(MaxTimeoutSeconds)
                             .arg(fallback));
    bool daysNumber = false;
    const int days = value(JournalKeepDaysKey, QString::number(DefaultJournalKeepDays)).trimmed().toInt(&daysNumber);
    // Same parse and range as journalKeepDays(), whose fallback is 7 days.
    if (!daysNumber || days < 1 || days > 365)
        found.append(QStringLiteral("journal/keepdays is \"%1\", which is no number of days from 1 to 365: unsaved "
                                    "ratings are kept for %2 days.")
                         .arg(value(JournalKeepDaysKey).left(40))
                         .arg(DefaultJournalKeepDays));
    const QString end = value(ScannerEndKey, QStringLiteral("enter")).trimmed().toLower();
    // Case and surrounding blanks are ignored, as in scannerEndKey(), so " TAB " passes.
    if (end != u"enter" && end != u"tab")
        found.append(QStringLiteral("scanner/end is \"%1\", which is neither enter nor tab: scans end with "
                                    "enter.")
                         .arg(value(ScannerEndKey).left(40)));
    if (documentsHost().trimmed().isEmpty())
        found.append(QStringLiteral("No document server is set (documents/host): work instructions cannot be "
                                    "opened."));
    const QString balance = balanceBackend();
    // balanceBackend() has already lowered the value, so SICS passes. A sics backend without a
    // port is reported by the next branch.
    if (balance != NoBalanceBackend && balance != SicsBalanceBackend && balance != SimulatedBalanceBackend)
        found.append(QStringLiteral("balance/backend is \"%1\", which is none of %2, %3 and %4: weights are "
                                    "entered on the pad only (%2).")
                         .arg(value(BalanceBackendKey).left(40), NoBalanceBackend, SicsBalanceBackend,
                              SimulatedBalanceBackend));
    else if (balance == SicsBalanceBackend && balancePort().isEmpty())
        found.append(QStringLiteral("No balance port is set (balance/port): weights are entered on the pad only."));
    const QString baud = value(BalanceBaudKey).trimmed();
    // An empty value is no problem: balanceBaud() then uses 9600 quietly. A set value is reported
    // when balanceBaud() did not keep it: 4800 passes, while 4000 or abc gives 9600 and is
    // reported.
    if (!baud.isEmpty() && baud.toInt() != balanceBaud())
        found.append(QStringLiteral("balance/baud is \"%1\", which is not a baud rate of a balance: 9600 is used.")
                         .arg(value(BalanceBaudKey).left(40)));
    return found;
}

QString Settings::originOf(const QString &key) const
{
    // The environment variable overrides only the connection string, so only that key is said to
    // come from it.
    if (key == ConnectionKey && !qEnvironmentVariable("SAMPLEDESK_CONNECTION").isEmpty())
        return QStringLiteral("environment SAMPLEDESK_CONNECTION");
    // The station's file wins over the defaults, in the same order in which value() reads them.
    if (m_settings && m_settings->contains(key))
        return m_fileName;
    if (m_defaults && m_defaults->contains(key))
        return m_defaults->fileName();
    return QStringLiteral("built in");
}

QList<Settings::InEffect> Settings::inEffect() const
{
    // Each entry pairs a key with the value in effect after fallbacks, the place it came from and
    // a description. The connection string is shown through maskConnectionPasswords.
    return {
        {ConnectionKey, maskConnectionPasswords(connectionString()), originOf(ConnectionKey),
         QStringLiteral("the connection string to the laboratory database, in double quotes: an ODBC data source (DSN=...;UID=...) or driver, or the lab engine's own driver, Driver={sampledesk-labdb} with Database=FILE (an embedded file) or Server=HOST;Port=5432;Database=NAME;UID=LOGIN (PostgreSQL). SAMPLEDESK_CONNECTION overrides it")},
        {BrowserKey, browserCommand(), originOf(BrowserKey),
         QStringLiteral("the command that opens a work instruction, split into words without a shell; the address is added as its last argument")},
        {DocumentsHostKey, documentsHost(), originOf(DocumentsHostKey),
         QStringLiteral("the document server whose /DocsOnLine/ folder holds the work instructions")},
        {PoolingKey, pooling() ? QStringLiteral("true") : QStringLiteral("false"), originOf(PoolingKey),
         QStringLiteral("keep a connection open for the next statement (true) or open a fresh one every time (false, for diagnosing connections)")},
        {StationTypeKey, stationType(), originOf(StationTypeKey),
         QStringLiteral("what the station does (see STATION KINDS); --station overrides it")},
        {StationTestGroupKey, stationTestGroup(), originOf(StationTestGroupKey),
         QStringLiteral("the test group a weighing station weighs: KF, TAN MAN, TAN AUTO, TBN or SPECGRAVITY; --test-group overrides it")},
        {LabCodeKey, labCode(), originOf(LabCodeKey),
         QStringLiteral("the lab the station serves: its logins, rack queue and batches")},
        {BatchInstrumentKey, batchInstrument(), originOf(BatchInstrumentKey),
         QStringLiteral("a batch station's instrument id")},
        {BatchTestGroupKey, batchTestGroup(), originOf(BatchTestGroupKey),
         QStringLiteral("a batch station's test group, exactly KF or TAN Auto; --test-group overrides it")},
        {BatchExportDirKey, batchExportDir(), originOf(BatchExportDirKey),
         QStringLiteral("the folder the instrument reads its sequence files from")},
        {CameraBackendKey, cameraBackend(), originOf(CameraBackendKey),
         QStringLiteral("qt (the cameras through Qt Multimedia) or simulated (two drawn cameras)")},
        {BottomCameraKey, bottomCameraDevice(), originOf(BottomCameraKey),
         QStringLiteral("the bottom camera's device id or description; empty: the first camera found")},
        {ColorCameraKey, colorCameraDevice(), originOf(ColorCameraKey),
         QStringLiteral("the colour camera's device id or description; empty: the second camera found")},
        {PicturesShareKey, picturesShare(), originOf(PicturesShareKey),
         QStringLiteral("the folder of the bottle pictures (the mounted picture share); empty: pictures cannot be stored")},
        {ScannerGapKey, QString::number(scannerGap()), originOf(ScannerGapKey),
         QStringLiteral("milliseconds (5 to 500) under which the barcode scanner's keys count as a scan")},
        {ScannerEndKey, scannerEndKey(), originOf(ScannerEndKey),
         QStringLiteral("the key that ends a scan: enter or tab")},
        {BalanceBackendKey, balanceBackend(), originOf(BalanceBackendKey),
         QStringLiteral("a weighing station's balance: none (weights typed on the pad), sics (an MT-SICS balance on balance/port) or simulated")},
        {BalancePortKey, balancePort(), originOf(BalancePortKey),
         QStringLiteral("the balance's serial device, best its path under /dev/serial/by-id/")},
        {BalanceBaudKey, QString::number(balanceBaud()), originOf(BalanceBaudKey),
         QStringLiteral("the serial line's speed, 1200 to 115200 (8 data bits, no parity, 1 stop bit)")},
        {JournalKeepDaysKey, QString::number(journalKeepDays()), originOf(JournalKeepDaysKey),
         QStringLiteral("days (1 to 365) unsaved work kept in the work journal waits for its technician's next login")},
        {LoginTimeoutKey, QString::number(loginTimeoutSeconds()), originOf(LoginTimeoutKey),
         QStringLiteral("seconds (1 to 3600) the station waits for a connection to open")},
        {QueryTimeoutKey, QString::number(queryTimeoutSeconds()), originOf(QueryTimeoutKey),
         QStringLiteral("seconds (1 to 3600) any statement may take")},
    };
}

QString Settings::value(const QString &key, const QString &fallback) const
{
    // contains() separates a key written empty in the station's file, which hides the default,
    // from an absent key, which does not.
    if (m_settings && m_settings->contains(key))
        return m_settings->value(key).toString();
    if (m_defaults && m_defaults->contains(key))
        return m_defaults->value(key).toString();
    return fallback;
}

QString Settings::connectionString() const
{
    const QString fromEnvironment = qEnvironmentVariable("SAMPLEDESK_CONNECTION");
    // A non-empty SAMPLEDESK_CONNECTION replaces the file's connection string entirely.
    QString connection = fromEnvironment.isEmpty() ? value(ConnectionKey) : fromEnvironment;
    const QString password = m_secret ? m_secret->value(PasswordKey).toString() : QString();
    // A data source or driver that logs in; the embedded file needs none.
    const QString driver = connectionAttribute(connection, QStringLiteral("Driver"));
    // The embedded file is the sampledesk-labdb driver with no Server attribute. With a Server,
    // the same driver logs in and may receive the secret password.
    const bool embeddedFile = driver.compare(u"sampledesk-labdb", Qt::CaseInsensitive) == 0
                              && connectionAttribute(connection, QStringLiteral("Server")).isNull();
    const bool odbcForm = (!connectionAttribute(connection, QStringLiteral("DSN")).isNull() || !driver.isNull())
                          && !embeddedFile;
    // A password the connection string names, even an empty one, stays.
    const bool ownPassword = !connectionAttribute(connection, QStringLiteral("PWD")).isNull()
                             || !connectionAttribute(connection, QStringLiteral("Password")).isNull();
    // The secret password is added only when there is one, the string is a DSN or Driver form
    // other than the embedded file, and the string names no PWD or Password itself.
    if (password.isEmpty() || !odbcForm || ownPassword)
        return connection;
    // A separator is added only when it is missing: DSN=lab;UID=x and DSN=lab;UID=x; both end up
    // with a single ';' before PWD=.
    if (!connection.trimmed().endsWith(u';'))
        connection += u';';
    return connection + QStringLiteral("PWD=") + bracedValue(password) + u';';
}

bool Settings::connectionHasPassword() const
{
    return hasPasswordAttribute(connectionString());
}

QString Settings::labCode() const
{
    const QString code = value(LabCodeKey).trimmed();
    // A blank lab code gives DefaultLabCode as well, not only an absent one.
    return code.isEmpty() ? DefaultLabCode : code;
}

QString Settings::browserCommand() const
{
    return value(BrowserKey, QStringLiteral("xdg-open"));
}

QString Settings::documentsHost() const
{
    return value(DocumentsHostKey, QStringLiteral("lab-docs"));
}

bool Settings::pooling() const
{
    const QString text = value(PoolingKey, QStringLiteral("true")).trimmed().toLower();
    // Anything but false, no, off or 0 (case and blanks ignored) counts as on, including a
    // misspelt value.
    return !(text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("off")
             || text == QLatin1String("0"));
}

QString Settings::stationType() const
{
    // Upper-cased, so spat and SPAT name the same station type.
    return value(StationTypeKey, QStringLiteral("SPAT")).trimmed().toUpper();
}

QString Settings::stationTestGroup() const
{
    return value(StationTestGroupKey).trimmed();
}

QString Settings::batchInstrument() const
{
    return value(BatchInstrumentKey).trimmed();
}

QString Settings::batchTestGroup() const
{
    return value(BatchTestGroupKey).trimmed();
}

QString Settings::batchExportDir() const
{
    return value(BatchExportDirKey).trimmed();
}

int Settings::scannerGap() const
{
    bool number = false;
    const int gap = value(ScannerGapKey, QString::number(DefaultScannerGap)).trimmed().toInt(&number);
    // An absent key parses the text fallback and gives 50; a value such as 4 or abc also gives 50.
    return number && gap >= 5 && gap <= 500 ? gap : DefaultScannerGap;
}

std::optional<int> Settings::seconds(const QString &key, int fallback) const
{
    bool number = false;
    // The fallback is passed as text, so an absent key parses to the fallback and passes the range
    // check.
    const int seconds = value(key, QString::number(fallback)).trimmed().toInt(&number);
    if (!number || seconds < 1 || seconds > MaxTimeoutSeconds)
        return std::nullopt;
    // 0, negative numbers and anything above 3600 give no value, leaving the fallback to the
    // caller.
    return seconds;
}

int Settings::loginTimeoutSeconds() const
{
    return seconds(LoginTimeoutKey, DefaultLoginTimeout).value_or(DefaultLoginTimeout);
}

int Settings::queryTimeoutSeconds() const
{
    return seconds(QueryTimeoutKey, DefaultQueryTimeout).value_or(DefaultQueryTimeout);
}

int Settings::journalKeepDays() const
{
    bool number = false;
    const int days = value(JournalKeepDaysKey, QString::number(DefaultJournalKeepDays)).trimmed().toInt(&number);
    // Days that are not a number, or lie outside 1 to 365, give 7.
    return number && days >= 1 && days <= 365 ? days : DefaultJournalKeepDays;
}

QString Settings::scannerEndKey() const
{
    const QString end = value(ScannerEndKey, QStringLiteral("enter")).trimmed().toLower();
    // Only tab is kept; anything else, such as return, becomes enter.
    return end == u"tab" ? end : QStringLiteral("enter");
}

QString Settings::cameraBackend() const
{
    const QString backend = value(CameraBackendKey).trimmed().toLower();
    // An empty value selects the Qt backend. Any other value is returned lowered but unchecked,
    // and isCameraBackend() tests it.
    return backend.isEmpty() ? QtCameraBackend : backend;
}

QString Settings::bottomCameraDevice() const
{
    return value(BottomCameraKey).trimmed();
}

QString Settings::colorCameraDevice() const
{
    return value(ColorCameraKey).trimmed();
}

QString Settings::picturesShare() const
{
    return value(PicturesShareKey).trimmed();
}

QString Settings::balanceBackend() const
{
    const QString backend = value(BalanceBackendKey).trimmed().toLower();
    // Lowered and unchecked here; problems() reports a value that is none of the three backends.
    return backend.isEmpty() ? NoBalanceBackend : backend;
}

bool Settings::balanceBackendSet() const
{
    // Tells whether a backend was written at all, since balanceBackend() gives the same none for
    // an absent key as for one set to none.
    return (m_settings && m_settings->contains(BalanceBackendKey))
           || (m_defaults && m_defaults->contains(BalanceBackendKey));
}

QString Settings::balancePort() const
{
    return value(BalancePortKey).trimmed();
}

int Settings::balanceBaud() const
{
    // toInt gives 0 for a non-number, which is not a listed rate, so such a value yields 9600.
    const int baud = value(BalanceBaudKey).trimmed().toInt();
    return BaudRates.contains(baud) ? baud : 9600;
}

void Settings::setConnectionString(const QString &value)
{
    // Written to the station's file only, and dropped when that file was not opened. A set
    // SAMPLEDESK_CONNECTION still wins over the written value.
    if (m_settings)
        m_settings->setValue(ConnectionKey, value);
}

QString embeddedConnectionString(const QString &path)
{
    // Uses the driver name that connectionString() takes as the embedded file: with no Server
    // attribute, no password is appended.
    return QStringLiteral("Driver={sampledesk-labdb};Database=") + bracedValue(QDir::toNativeSeparators(path))
           + u';';
}

} // namespace sd
