// Creating and opening the embedded lab database's file.

#include "LabEngine.h"

#include "PasswordHash.h"
#include "ServerErrors.h"
#include "SqlFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>

namespace sd::labdb {

// Runs SQL files of a resource folder in name order.
bool runResourceScripts(sqlite3 *db, const QString &folder, QString *error)
{
    const QDir dir(folder);
    for (const QString &file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(file);
            return false;
        }
        char *message = nullptr;
        if (sqlite3_exec(db, f.readAll().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            *error = QStringLiteral("%1: %2").arg(file, QString::fromUtf8(message));
            sqlite3_free(message);
            return false;
        }
    }
    return true;
}

QList<SchemaUpgrade> schemaUpgrades(const QString &folder)
{
    QList<SchemaUpgrade> upgrades;
    const QDir dir(folder);
    for (const QString &file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        upgrades.append({file.section(u'_', 0, 0).toInt(), dir.filePath(file)});
    return upgrades;
}

int latestSchemaVersion(const QString &folder)
{
    const QList<SchemaUpgrade> upgrades = schemaUpgrades(folder);
    return upgrades.isEmpty() ? 1 : upgrades.last().version;
}

namespace {

// Runs one upgrade script and records its version; false with `error` set
// (when given) when it fails.
bool runUpgrade(sqlite3 *db, const SchemaUpgrade &upgrade, QString *error)
{
    QFile f(upgrade.path);
    char *message = nullptr;
    const bool done = f.open(QIODevice::ReadOnly)
                      && sqlite3_exec(db, f.readAll().constData(), nullptr, nullptr, &message) == SQLITE_OK
                      && sqlite3_exec(db,
                                      QByteArray("update labdb_meta set version = "
                                                 + QByteArray::number(upgrade.version))
                                          .constData(),
                                      nullptr, nullptr, &message)
                             == SQLITE_OK;
    if (!done && error)
        *error = QStringLiteral("%1: %2").arg(QFileInfo(upgrade.path).fileName(), QString::fromUtf8(message));
    sqlite3_free(message);
    return done;
}

} // namespace

bool createEmbeddedSchema(sqlite3 *db, QString *error)
{
    if (!runResourceScripts(db, QStringLiteral(":/labdb/schema"), error))
        return false;
    for (const SchemaUpgrade &upgrade : schemaUpgrades(QStringLiteral(":/labdb/upgrade")))
        if (!runUpgrade(db, upgrade, error))
            return false;
    return true;
}

namespace {

// The rows of a statement's first column as text; false with `problem` set
// when it cannot be read.
bool readColumn(sqlite3 *db, const QByteArray &sql, QStringList *rows, QString *problem)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            rows->append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    if (rc != SQLITE_DONE)
        *problem = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Brings a file made by an earlier version of the program up to date, once,
// under the write lock: the indexes and views that keep the queries quick,
// the login's lookup values. A file that cannot be written stays as it is.
void upgradeSchema(sqlite3 *db)
{
    static const QList<SchemaUpgrade> upgrades = schemaUpgrades(QStringLiteral(":/labdb/upgrade"));
    const auto version = [db] {
        QStringList rows;
        QString problem;
        return readColumn(db, "select version from labdb_meta", &rows, &problem) ? rows.value(0).toInt() : -1;
    };
    const int latest = upgrades.isEmpty() ? 0 : upgrades.last().version;
    if (const int found = version(); found < 0 || found >= latest)
        return;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    const int found = version(); // another process may have done it meanwhile
    bool upgraded = found >= 0;
    for (const SchemaUpgrade &upgrade : upgrades)
        if (upgraded && upgrade.version > found)
            upgraded = runUpgrade(db, upgrade, nullptr);
    sqlite3_exec(db, upgraded ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
}

// Builds a complete database with the schema and the demo data in `path`,
// in WAL mode; the file is closed when it returns.
bool buildDatabase(const QString &path, QString *error)
{
    LabEngine functions; // raise_error reports to it while the scripts run
    sqlite3 *db = nullptr;
    bool built = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr) == SQLITE_OK;
    if (!built) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        registerFunctions(db, &functions);
        built = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
                && createEmbeddedSchema(db, error)
                && runResourceScripts(db, QStringLiteral(":/labdb/demo"), error)
                && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK
                && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!built && error->isEmpty())
            *error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    // Closing the only connection checkpoints the WAL into the file and
    // removes the journal files, so the file can be renamed on its own.
    sqlite3_close_v2(db);
    return built;
}

// What is wrong with a file that SQLite cannot use, in words.
QString fileProblem(int code, const char *message)
{
    switch (code & 0xff) {
    case SQLITE_READONLY:
        return QStringLiteral("The file or its folder cannot be written.");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return QStringLiteral("The file cannot be opened for reading and writing (%1).").arg(QString::fromUtf8(message));
    case SQLITE_FULL:
        return QStringLiteral("The disk is full.");
    case SQLITE_IOERR:
        return QStringLiteral("The disk could not read or write the file; it may be full or failing (%1).")
            .arg(QString::fromUtf8(message));
    case SQLITE_CORRUPT:
        return damagedFileReason(QString::fromUtf8(message));
    case SQLITE_NOTADB:
        return QStringLiteral("The file is damaged or is not a database (%1).").arg(QString::fromUtf8(message));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The file is locked by another program.");
    default:
        return QStringLiteral("It is not a lab database.");
    }
}

// The tables whose size does not grow with the laboratory's work: the
// start-up check reads them whole.
const char *const FixedTables[] = {"labdb_meta",           "peldram_employees",  "lab_priority_codes",
                                   "lab_test_groups",      "lab_test_action_codes", "labrack_instruments",
                                   "sop_documents"};

QByteArray quoted(const QString &name)
{
    return '"' + QString(name).replace(u'"', QLatin1String("\"\"")).toUtf8() + '"';
}

// What can be checked in a time that does not grow with the file: the
// header and the schema (read when the file opens), the small tables the
// station reads at log-in whole with their indexes, and the newest leaf of
// every other table, where a growing file's newest pages are (each read
// costs the depth of its tree, which grows only with the logarithm of the
// file). Empty when nothing was found wrong; damage elsewhere is met, and
// reported the same way, by the statement that reads it
// (LabEngine::noticeDamage), and `sampledesk-labdb check` reads the whole
// file.
QString startUpProblem(sqlite3 *db)
{
    QString problem;
    QByteArray fixed;
    for (const char *table : FixedTables) {
        QStringList answer;
        if (!readColumn(db, QByteArrayLiteral("PRAGMA quick_check(") + table + ')', &answer, &problem))
            return problem;
        if (answer != QStringList{QStringLiteral("ok")})
            return answer.join(u' ');
        fixed += (fixed.isEmpty() ? "'" : ", '") + QByteArray(table) + '\'';
    }
    QStringList tables;
    if (!readColumn(db,
                    "select name from sqlite_schema where type = 'table' and rootpage > 0 "
                    "and name not like 'sqlite!_%' escape '!' and name not in (" + fixed + ")",
                    &tables, &problem))
        return problem;
    QList<QByteArray> probes;
    for (const QString &table : std::as_const(tables))
        probes.append("(select rowid from " + quoted(table) + " order by rowid desc limit 1)");
    QStringList answer;
    if (!probes.isEmpty() && !readColumn(db, "select " + probes.join(", "), &answer, &problem))
        return problem;
    return {};
}

// The files this process has found sound at start-up, and the files a
// statement has found damaged since, with what was found. A damaged file
// is known by its identity and the time it last changed, so a file put in
// its place, or the same file written since (it may have been mended), is
// checked afresh.
QMutex filesMutex;
QSet<QString> checkedFiles;
QHash<QByteArray, QString> damagedFiles;

QByteArray damageKey(const QByteArray &encodedPath)
{
    struct stat info = {};
    if (::stat(encodedPath.constData(), &info) != 0)
        return {};
    return QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino)) + ':'
           + QByteArray::number(qint64(info.st_ctim.tv_sec)) + '.' + QByteArray::number(qint64(info.st_ctim.tv_nsec));
}

bool checkedBefore(const QString &path)
{
    const QMutexLocker lock(&filesMutex);
    return checkedFiles.contains(QFileInfo(path).canonicalFilePath());
}

void markChecked(const QString &path)
{
    const QMutexLocker lock(&filesMutex);
    checkedFiles.insert(QFileInfo(path).canonicalFilePath());
}

QString knownDamage(const QByteArray &encodedPath)
{
    const QByteArray key = damageKey(encodedPath);
    const QMutexLocker lock(&filesMutex);
    return key.isEmpty() ? QString() : damagedFiles.value(key);
}

// The identity of the file at `path` (device and inode), false when there
// is none. While a connection holds the file open its inode cannot be
// given to another file, so a different identity means another file.
bool fileIdentity(const QByteArray &encodedPath, quint64 *device, quint64 *inode)
{
    struct stat info = {};
    if (::stat(encodedPath.constData(), &info) != 0)
        return false;
    *device = quint64(info.st_dev);
    *inode = quint64(info.st_ino);
    return true;
}

// Removes a database file with the journal files SQLite may keep beside it.
void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

bool LabEngine::create(const QString &path, QString *error)
{
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 already exists").arg(path);
        return false;
    }
    const QFileInfo target(path);
    QDir().mkpath(target.absolutePath());
    // Built under a name of its own beside the target, so that the rename
    // below is atomic; SQLite creates it as it creates any database file.
    const QString building = QStringLiteral("%1/.%2.%3.building")
                                 .arg(target.absolutePath(), target.fileName())
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    QString why;
    if (!buildDatabase(building, &why)) {
        removeDatabaseFiles(building);
        *error = QStringLiteral("cannot create %1: %2").arg(path, why);
        return false;
    }
    // The rename never replaces a file: when another process put its
    // database there meanwhile, that one is kept and this one goes.
    if (QFile::rename(building, path))
        return true;
    removeDatabaseFiles(building);
    if (QFileInfo::exists(path))
        return true;
    *error = QStringLiteral("cannot create %1").arg(path);
    return false;
}

bool LabEngine::open(const QString &path, ProviderMessages &errors, bool recheck)
{
    QString problem;
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isDir())
        problem = QStringLiteral("It is a folder, not a database file.");
    else if (path.isEmpty() || !info.isFile())
        problem = QStringLiteral("The file does not exist.");
    else if (openFile(path, recheck, &problem))
        return true;
    errors.append({4060,
                   QStringLiteral("Cannot open database \"%1\" requested by the login. %2")
                       .arg(QFileInfo(path).fileName(), problem),
                   QStringLiteral("08004")});
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    return false;
}

bool LabEngine::committed() const
{
    return m_db && !m_damaged && sqlite3_get_autocommit(m_db);
}

bool LabEngine::sameFile() const
{
    quint64 device = 0, inode = 0;
    return fileIdentity(m_encodedPath, &device, &inode) && device == m_device && inode == m_inode;
}

bool LabEngine::fileIntact() const
{
    // Through the descriptor SQLite holds: opening and closing another
    // descriptor of the file would drop every lock this process holds on it
    // (POSIX locks belong to the process and the file, not the descriptor),
    // and another process could then take the write-ahead log away.
    sqlite3_file *file = nullptr;
    if (!m_db || sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return false;
    // Only bytes that never change while the file is a database are read:
    // the 16-byte mark and the page size. Another process's checkpoint
    // writes the header's page count before the pages it counts, so the
    // count against the size is no sign of damage.
    unsigned char header[18] = {};
    if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK
        || std::memcmp(header, "SQLite format 3", 16) != 0)
        return false;
    const qint64 pageSize = header[16] << 8 | header[17];
    const qint64 size = pageSize == 1 ? 65536 : pageSize;
    sqlite3_int64 fileSize = 0;
    if (size < 512 || (size & (size - 1)) != 0 || file->pMethods->xFileSize(file, &fileSize) != SQLITE_OK)
        return false;
    // SQLite writes the file a whole page at a time: a size between pages
    // is a file cut short by something else.
    return fileSize >= size && fileSize % size == 0;
}

bool LabEngine::openFile(const QString &path, bool recheck, QString *problem)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *problem = fileProblem(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db));
        return false;
    }
    installHandlers();
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    // Reads go through read(), never a memory map: fileIntact() reads a
    // file that may have been cut short, which a map would answer with
    // SIGBUS.
    sqlite3_exec(m_db, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
    if (sqlite3_exec(m_db, "select version from labdb_meta", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *problem = fileProblem(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db));
        return false;
    }
    upgradeSchema(m_db);
    // Taken with the file open, so it is the identity of the file opened.
    m_path = path;
    m_encodedPath = QFile::encodeName(path);
    if (!fileIdentity(m_encodedPath, &m_device, &m_inode)) {
        *problem = QStringLiteral("The file does not exist.");
        return false;
    }
    // A file a statement of this process found damaged stays damaged until
    // it is replaced.
    if (QString damage = knownDamage(m_encodedPath); !damage.isEmpty()) {
        *problem = damage;
        return false;
    }
    if (!checkedBefore(path) || recheck) {
        if (const QString found = startUpProblem(m_db); !found.isEmpty()) {
            // A failed read other than damage (a lock, the disk) says so.
            const int code = sqlite3_extended_errcode(m_db);
            const bool damaged = (code & 0xff) == SQLITE_OK || (code & 0xff) == SQLITE_CORRUPT
                                 || (code & 0xff) == SQLITE_NOTADB;
            *problem = damaged ? damagedFileReason(found) : fileProblem(code, found.toUtf8().constData());
            return false;
        }
        markChecked(path);
    }
    return true;
}

void LabEngine::noticeDamage(const QString &detail)
{
    m_damaged = true;
    const QMutexLocker lock(&filesMutex);
    checkedFiles.remove(QFileInfo(m_path).canonicalFilePath());
    if (const QByteArray key = damageKey(m_encodedPath); !key.isEmpty())
        damagedFiles.insert(key, damagedFileReason(detail));
}

bool LabEngine::setPassword(const QString &path, qint32 empNum, const QString &password, QString *error)
{
    LabEngine engine;
    ProviderMessages errors;
    if (!engine.open(path, errors)) {
        *error = errors.value(0).description;
        return false;
    }
    QStringList salt;
    QString problem;
    // The slow hashes are made before the write lock is taken.
    if (!readColumn(engine.m_db, "select hex(salt) from peldram_login_key", &salt, &problem) || salt.isEmpty()) {
        *error = problem.isEmpty() ? QStringLiteral("the file has no login key") : problem;
        return false;
    }
    const QByteArray hash = hashPassword(password);
    const QByteArray lookup = passwordLookup(password, QByteArray::fromHex(salt.first().toLatin1()));
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(engine.m_db,
                                "update peldram_employees set password_hash = ?, password_lookup = ? where emp_num = ?",
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, lookup.constData(), int(lookup.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 3, empNum);
        rc = hash.isEmpty() || lookup.isEmpty() ? SQLITE_ERROR : sqlite3_step(stmt);
    }
    const int changed = sqlite3_changes(engine.m_db);
    if (rc != SQLITE_DONE)
        *error = fileProblem(sqlite3_extended_errcode(engine.m_db), sqlite3_errmsg(engine.m_db));
    else if (changed == 0)
        *error = QStringLiteral("no employee %1").arg(empNum);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE && changed > 0;
}

QStringList LabEngine::checkWholeFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {QStringLiteral("The file does not exist.")};
    sqlite3 *db = nullptr;
    QStringList problems;
    QString problem;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        problems.append(fileProblem(sqlite3_extended_errcode(db), sqlite3_errmsg(db)));
    } else {
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        if (!readColumn(db, "PRAGMA integrity_check(100)", &problems, &problem))
            problems = QStringList{damagedFileReason(problem)};
        else if (problems == QStringList{QStringLiteral("ok")})
            problems.clear();
    }
    sqlite3_close_v2(db);
    return problems;
}

} // namespace sd::labdb
