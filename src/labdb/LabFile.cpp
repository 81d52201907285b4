// Creating and opening the embedded lab database's file.

#include "LabEngine.h"

#include "SqlFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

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

} // namespace

bool LabEngine::create(const QString &path, QString *error)
{
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 already exists").arg(path);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    LabEngine engine;
    if (sqlite3_open_v2(path.toUtf8().constData(), &engine.m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot create %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(engine.m_db)));
        return false;
    }
    registerFunctions(engine.m_db, &engine);
    sqlite3_exec(engine.m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(engine.m_db, "BEGIN", nullptr, nullptr, nullptr);
    if (!runResourceScripts(engine.m_db, QStringLiteral(":/labdb/schema"), error)
        || !runResourceScripts(engine.m_db, QStringLiteral(":/labdb/demo"), error)) {
        sqlite3_exec(engine.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(engine.m_db);
        engine.m_db = nullptr;
        QFile::remove(path);
        return false;
    }
    sqlite3_exec(engine.m_db, "COMMIT", nullptr, nullptr, nullptr);
    return true;
}

bool LabEngine::open(const QString &path, ProviderMessages &errors)
{
    QString problem;
    if (path.isEmpty() || !QFileInfo(path).isFile())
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

bool LabEngine::openFile(const QString &path, QString *problem)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *problem = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    installHandlers();
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    if (sqlite3_exec(m_db, "select version from labdb_meta", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *problem = QStringLiteral("It is not a lab database.");
        return false;
    }
    return true;
}

} // namespace sd::labdb
