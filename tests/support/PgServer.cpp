#include "PgServer.h"

#include <QFile>
#include <QHash>
#include <QProcess>

namespace sd::test {

namespace {

// The state file is shell assignments; the shell reads it back, so quoting
// stays the shell's business.
QHash<QString, QString> readState(const QString &path)
{
    QHash<QString, QString> values;
    if (!QFile::exists(path))
        return values;
    QProcess shell;
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("set -a && . \"$1\" && env | grep '^SAMPLEDESK_PG_'"),
                 QStringLiteral("state"), path});
    shell.waitForFinished();
    for (const QString &line : QString::fromUtf8(shell.readAllStandardOutput()).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

PgServer load()
{
    PgServer server;
    const QString path = QStringLiteral(SAMPLEDESK_PG_STATE);
    const QHash<QString, QString> state = readState(path);
    if (state.contains(QStringLiteral("SAMPLEDESK_PG_ABSENT"))) {
        server.absent = state.value(QStringLiteral("SAMPLEDESK_PG_ABSENT"));
        return server;
    }
    server.port = state.value(QStringLiteral("SAMPLEDESK_PG_PORT")).toInt();
    if (server.port <= 0) {
        server.absent = QStringLiteral("the test server is not running (%1 does not name it: run the tests "
                                       "through ctest, whose fixture starts it)")
                            .arg(path);
        return server;
    }
    server.host = state.value(QStringLiteral("SAMPLEDESK_PG_HOST"));
    server.socket = state.value(QStringLiteral("SAMPLEDESK_PG_SOCKET"));
    server.user = state.value(QStringLiteral("SAMPLEDESK_PG_USER"));
    return server;
}

} // namespace

QString PgServer::odbcConnectionString(const QString &database, const QString &options) const
{
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=;%5")
        .arg(host, QString::number(port), database, user, options);
}

QString PgServer::libpqConnectionString(const QString &database) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4").arg(host, QString::number(port), database, user);
}

const PgServer &pgServer()
{
    static const PgServer server = load();
    return server;
}

} // namespace sd::test
