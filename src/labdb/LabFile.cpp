// Creating and opening the embedded lab database's file.

#include "LabEngine.h"

#include "SqlFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <sqlite3.h>
#include <sys/stat.h>

namespace sd::labdb {

namespace {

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
                && runResourceScripts(db, QStringLiteral(":/labdb/schema"), error)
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
    case SQLITE_NOTADB:
        return QStringLiteral("The file is damaged or is not a database (%1).").arg(QString::fromUtf8(message));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The file is locked by another program.");
    default:
        return QStringLiteral("It is not a lab database.");
    }
}

// SQLite's quick check over the whole file: empty when the file is sound,
// otherwise the first problem it found.
QString quickCheckProblem(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    QString problem;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr) != SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(db));
    } else if (sqlite3_step(stmt) != SQLITE_ROW) {
        problem = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        if (answer != QLatin1String("ok"))
            problem = answer;
    }
    sqlite3_finalize(stmt);
    return problem;
}

// The files this process has found sound with the quick check.
QMutex checkedMutex;
QSet<QString> checkedFiles;

bool checkedBefore(const QString &path)
{
    const QMutexLocker lock(&checkedMutex);
    return checkedFiles.contains(QFileInfo(path).canonicalFilePath());
}

void markChecked(const QString &path)
{
    const QMutexLocker lock(&checkedMutex);
    checkedFiles.insert(QFileInfo(path).canonicalFilePath());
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

bool LabEngine::open(const QString &path, ProviderMessages &errors)
{
    QString problem;
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isDir())
        problem = QStringLiteral("It is a folder, not a database file.");
    else if (path.isEmpty() || !info.isFile())
        problem = QStringLiteral("The file does not exist.");
    else if (openFile(path, &problem))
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
    return m_db && sqlite3_get_autocommit(m_db);
}

bool LabEngine::sameFile() const
{
    quint64 device = 0, inode = 0;
    return fileIdentity(m_encodedPath, &device, &inode) && device == m_device && inode == m_inode;
}

bool LabEngine::fileIntact() const
{
    const auto intact = [this] {
        QFile file(QFile::decodeName(m_encodedPath));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray header = file.read(100);
        if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
            return false;
        const auto byte = [&header](int i) { return quint32(quint8(header.at(i))); };
        const quint32 pageSize = byte(16) << 8 | byte(17);
        const quint32 pages = byte(28) << 24 | byte(29) << 16 | byte(30) << 8 | byte(31);
        return file.size() >= qint64(pageSize == 1 ? 65536 : pageSize) * pages;
    };
    if (intact())
        return true;
    // Another station's checkpoint writes the header's new page count
    // before the pages that grow the file: look once more a moment later.
    QThread::msleep(50);
    return intact();
}

bool LabEngine::openFile(const QString &path, QString *problem)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *problem = fileProblem(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db));
        return false;
    }
    installHandlers();
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    if (sqlite3_exec(m_db, "select version from labdb_meta", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *problem = fileProblem(sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db));
        return false;
    }
    // Taken with the file open, so it is the identity of the file opened.
    m_path = path;
    m_encodedPath = QFile::encodeName(path);
    if (!fileIdentity(m_encodedPath, &m_device, &m_inode)) {
        *problem = QStringLiteral("The file does not exist.");
        return false;
    }
    // A damaged page elsewhere in the file would otherwise show only when a
    // statement reaches it.
    if (!checkedBefore(path)) {
        if (const QString damage = quickCheckProblem(m_db); !damage.isEmpty()) {
            *problem = QStringLiteral("The file is damaged (%1).").arg(damage);
            return false;
        }
        markChecked(path);
    }
    return true;
}

} // namespace sd::labdb
