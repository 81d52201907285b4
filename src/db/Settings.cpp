#include "Settings.h"

#include "ConnectionString.h"

#include <QCoreApplication>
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
const QString BalanceBackendKey = QStringLiteral("balance/backend");
const QString BalancePortKey = QStringLiteral("balance/port");
const QString BalanceBaudKey = QStringLiteral("balance/baud");
const QList<int> BaudRates = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// A settings file is a few hundred bytes; anything this large is not one.
constexpr qint64 MaxFileBytes = 1024 * 1024;

// Whether the INI reader may be given the file: only a regular file of a
// settings file's size (a FIFO or a device would hang the start-up).
bool isReadableSize(const QFileInfo &info)
{
    return info.isFile() && info.size() <= MaxFileBytes;
}

// Whether a file reads as UTF-8 text: the INI reader takes any bytes
// without a complaint and finds nothing in them.
bool isText(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return true;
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
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString section;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        const QString key = line.left(eq).trimmed();
        const bool isConnection = (section == u"database" && key == u"connection")
                                  || ((section.isEmpty() || section == u"General") && key == u"database/connection");
        if (!isConnection)
            continue;
        bool quoted = false;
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

Settings::Settings(const QString &file, const QString &defaultsFile)
    : m_fileName(file.isEmpty() ? userFilePath() : file)
    , m_named(!file.isEmpty())
{
    const QFileInfo info(m_fileName);
    if (!info.exists() || isReadableSize(info))
        m_settings = std::make_unique<QSettings>(m_fileName, QSettings::IniFormat);
    if (!defaultsFile.isEmpty() && isReadableSize(QFileInfo(defaultsFile)))
        m_defaults = std::make_unique<QSettings>(defaultsFile, QSettings::IniFormat);
}

QString Settings::echoed(const QString &value)
{
    constexpr qsizetype Shown = 40;
    return value.size() <= Shown ? value : value.left(Shown) + QStringLiteral("…");
}

bool Settings::isCameraBackend(const QString &backend)
{
    return backend == QtCameraBackend || backend == SimulatedCameraBackend;
}

Settings::~Settings() = default;

QString Settings::defaultsFilePath()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString beside = dir + QStringLiteral("/sampledesk.conf");
    // Installed, the defaults lie at the same place relative to the program
    // whatever the prefix (/usr/bin -> /etc/sampledesk).
    const QString installed = QDir::cleanPath(dir + QStringLiteral("/" SAMPLEDESK_BIN_TO_SYSCONF "/sampledesk.conf"));
    return QFileInfo::exists(beside) || !QFileInfo::exists(installed) ? beside : installed;
}

QString Settings::userFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/sampledesk/sampledesk.conf");
}

QString Settings::fileName() const
{
    return m_fileName;
}

QString Settings::defaultsFileName() const
{
    return m_defaults ? m_defaults->fileName() : QString();
}

QStringList Settings::problems() const
{
    QStringList found;
    const QString &file = m_fileName;
    const QFileInfo info(file);
    if (info.exists() && (info.isDir() || !info.isReadable()))
        found.append(QStringLiteral("The settings file %1 cannot be read.").arg(file));
    else if (info.exists() && !info.isFile())
        found.append(QStringLiteral("The settings file %1 is not a regular file.").arg(file));
    else if (info.exists() && info.size() > MaxFileBytes)
        found.append(QStringLiteral("The settings file %1 is larger than a settings file can be (1 MB).").arg(file));
    else if (m_named && !info.exists())
        found.append(QStringLiteral("The settings file %1 does not exist.").arg(file));
    else if (m_settings && (m_settings->status() != QSettings::NoError || !isText(file)))
        found.append(QStringLiteral("The settings file %1 is not a text file of settings.").arg(file));

    // The connection string is never quoted: it carries a password.
    const QString connection = connectionString().trimmed();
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
    if (!yesOrNo.contains(pooling))
        found.append(QStringLiteral("database/pooling is \"%1\", which is neither true nor false: "
                                    "connections are kept open (true).")
                         .arg(echoed(value(PoolingKey))));
    if (QProcess::splitCommand(browserCommand()).isEmpty())
        found.append(QStringLiteral("No browser command is set (documents/browser): work instructions cannot be "
                                    "opened."));
    bool gapNumber = false;
    const int gap = value(ScannerGapKey, QString::number(DefaultScannerGap)).trimmed().toInt(&gapNumber);
    if (!gapNumber || gap < 5 || gap > 500)
        found.append(QStringLiteral("scanner/gap is \"%1\", which is no number of milliseconds from 5 to 500: "
                                    "scans are told by keys less than %2 ms apart.")
                         .arg(value(ScannerGapKey).left(40))
                         .arg(DefaultScannerGap));
    bool daysNumber = false;
    const int days = value(JournalKeepDaysKey, QString::number(DefaultJournalKeepDays)).trimmed().toInt(&daysNumber);
    if (!daysNumber || days < 1 || days > 365)
        found.append(QStringLiteral("journal/keepdays is \"%1\", which is no number of days from 1 to 365: unsaved "
                                    "ratings are kept for %2 days.")
                         .arg(value(JournalKeepDaysKey).left(40))
                         .arg(DefaultJournalKeepDays));
    const QString end = value(ScannerEndKey, QStringLiteral("enter")).trimmed().toLower();
    if (end != u"enter" && end != u"tab")
        found.append(QStringLiteral("scanner/end is \"%1\", which is neither enter nor tab: scans end with "
                                    "enter.")
                         .arg(value(ScannerEndKey).left(40)));
    if (documentsHost().trimmed().isEmpty())
        found.append(QStringLiteral("No document server is set (documents/host): work instructions cannot be "
                                    "opened."));
    const QString balance = balanceBackend();
    if (balance != NoBalanceBackend && balance != SicsBalanceBackend && balance != SimulatedBalanceBackend)
        found.append(QStringLiteral("balance/backend is \"%1\", which is none of %2, %3 and %4: weights are "
                                    "entered on the pad only (%2).")
                         .arg(value(BalanceBackendKey).left(40), NoBalanceBackend, SicsBalanceBackend,
                              SimulatedBalanceBackend));
    else if (balance == SicsBalanceBackend && balancePort().isEmpty())
        found.append(QStringLiteral("No balance port is set (balance/port): weights are entered on the pad only."));
    const QString baud = value(BalanceBaudKey).trimmed();
    if (!baud.isEmpty() && baud.toInt() != balanceBaud())
        found.append(QStringLiteral("balance/baud is \"%1\", which is not a baud rate of a balance: 9600 is used.")
                         .arg(value(BalanceBaudKey).left(40)));
    return found;
}

QString Settings::originOf(const QString &key) const
{
    if (key == ConnectionKey && !qEnvironmentVariable("SAMPLEDESK_CONNECTION").isEmpty())
        return QStringLiteral("environment SAMPLEDESK_CONNECTION");
    if (m_settings && m_settings->contains(key))
        return m_fileName;
    if (m_defaults && m_defaults->contains(key))
        return m_defaults->fileName();
    return QStringLiteral("built in");
}

QList<Settings::InEffect> Settings::inEffect() const
{
    return {
        {ConnectionKey, maskConnectionPasswords(connectionString()), originOf(ConnectionKey)},
        {BrowserKey, browserCommand(), originOf(BrowserKey)},
        {DocumentsHostKey, documentsHost(), originOf(DocumentsHostKey)},
        {PoolingKey, pooling() ? QStringLiteral("true") : QStringLiteral("false"), originOf(PoolingKey)},
        {StationTypeKey, stationType(), originOf(StationTypeKey)},
        {StationTestGroupKey, stationTestGroup(), originOf(StationTestGroupKey)},
        {BatchInstrumentKey, batchInstrument(), originOf(BatchInstrumentKey)},
        {BatchTestGroupKey, batchTestGroup(), originOf(BatchTestGroupKey)},
        {BatchExportDirKey, batchExportDir(), originOf(BatchExportDirKey)},
        {CameraBackendKey, cameraBackend(), originOf(CameraBackendKey)},
        {BottomCameraKey, bottomCameraDevice(), originOf(BottomCameraKey)},
        {ColorCameraKey, colorCameraDevice(), originOf(ColorCameraKey)},
        {PicturesShareKey, picturesShare(), originOf(PicturesShareKey)},
        {ScannerGapKey, QString::number(scannerGap()), originOf(ScannerGapKey)},
        {ScannerEndKey, scannerEndKey(), originOf(ScannerEndKey)},
        {BalanceBackendKey, balanceBackend(), originOf(BalanceBackendKey)},
        {BalancePortKey, balancePort(), originOf(BalancePortKey)},
        {BalanceBaudKey, QString::number(balanceBaud()), originOf(BalanceBaudKey)},
        {JournalKeepDaysKey, QString::number(journalKeepDays()), originOf(JournalKeepDaysKey)},
    };
}

QString Settings::value(const QString &key, const QString &fallback) const
{
    if (m_settings && m_settings->contains(key))
        return m_settings->value(key).toString();
    if (m_defaults && m_defaults->contains(key))
        return m_defaults->value(key).toString();
    return fallback;
}

QString Settings::connectionString() const
{
    const QString fromEnvironment = qEnvironmentVariable("SAMPLEDESK_CONNECTION");
    return fromEnvironment.isEmpty() ? value(ConnectionKey) : fromEnvironment;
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
    return !(text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("off")
             || text == QLatin1String("0"));
}

QString Settings::stationType() const
{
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
    return number && gap >= 5 && gap <= 500 ? gap : DefaultScannerGap;
}

int Settings::journalKeepDays() const
{
    bool number = false;
    const int days = value(JournalKeepDaysKey, QString::number(DefaultJournalKeepDays)).trimmed().toInt(&number);
    return number && days >= 1 && days <= 365 ? days : DefaultJournalKeepDays;
}

QString Settings::scannerEndKey() const
{
    const QString end = value(ScannerEndKey, QStringLiteral("enter")).trimmed().toLower();
    return end == u"tab" ? end : QStringLiteral("enter");
}

QString Settings::cameraBackend() const
{
    const QString backend = value(CameraBackendKey).trimmed().toLower();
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
    return backend.isEmpty() ? NoBalanceBackend : backend;
}

bool Settings::balanceBackendSet() const
{
    return m_settings->contains(BalanceBackendKey) || (m_defaults && m_defaults->contains(BalanceBackendKey));
}

QString Settings::balancePort() const
{
    return value(BalancePortKey).trimmed();
}

int Settings::balanceBaud() const
{
    const int baud = value(BalanceBaudKey).trimmed().toInt();
    return BaudRates.contains(baud) ? baud : 9600;
}

void Settings::setConnectionString(const QString &value)
{
    if (m_settings)
        m_settings->setValue(ConnectionKey, value);
}

QString embeddedConnectionString(const QString &path)
{
    return QStringLiteral("Driver={sampledesk-labdb};Database=") + bracedValue(QDir::toNativeSeparators(path))
           + u';';
}

} // namespace sd
