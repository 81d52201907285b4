/*
 * Serves the board over HTTP: three page files from the program's resources and the JSON document
 * at /api/board, all of them GET only and all sent with the same restrictive headers. listen()
 * does one reading as soon as it binds and only then starts the timer, so the first request
 * already finds either data or a reason. refresh() updates the shared state, which each /api/board
 * request turns into JSON at the moment it is asked for.
 */
#include "BoardServer.h"

#include "db/StationLog.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>

namespace sd {

namespace {

// The page's own files, by the path they are asked for.
struct PageFile
{
    const char *path;
    const char *resource;
    const char *mimeType;
};
// Only these paths are routed, so no request can name any other file.
constexpr PageFile PageFiles[] = {
    {"/", ":/board/page/board.html", "text/html; charset=utf-8"},
    {"/board.css", ":/board/page/board.css", "text/css; charset=utf-8"},
    {"/board.js", ":/board/page/board.js", "text/javascript; charset=utf-8"},
};

// Nothing but the board's own files runs in the page, and no other site
// may frame it.
void addSafetyHeaders(QHttpServerResponse &response)
{
    response.setHeader("Content-Security-Policy",
                       "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
                       "frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Referrer-Policy", "no-referrer");
    // no-store makes the browser fetch every document again instead of showing cached data.
    response.setHeader("Cache-Control", "no-store");
}

QByteArray resource(const char *name)
{
    QFile file(QString::fromLatin1(name));
    // A resource that cannot be opened is served as an empty body with its type.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

BoardServer::BoardServer(Database &db, const QString &labCode, int staleMinutes, int refreshSeconds, Clock clock,
                         QObject *parent)
    : QObject(parent)
    , m_data(db, labCode)
    , m_clock(std::move(clock))
    , m_http(std::make_unique<QHttpServer>())
{
    m_state.labCode = labCode;
    m_state.staleMinutes = staleMinutes;
    m_state.refreshSeconds = refreshSeconds;
    // Shown as the error until the first reading finishes.
    m_state.reason = QStringLiteral("The board has not read the laboratory database yet.");
    m_timer.setInterval(refreshSeconds * 1000);
    connect(&m_timer, &QTimer::timeout, this, &BoardServer::refresh);
    addRoutes();
}

BoardServer::~BoardServer() = default;

bool BoardServer::parseListen(const QString &text, QHostAddress *address, quint16 *port)
{
    // The last colon separates the port, so the colons of an IPv6 host stay in the host:
    // "[::1]:8470" gives host "::1" and port 8470. No colon, or an empty host, is refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString host = text.left(colon).trimmed();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool number = false;
    const uint value = text.mid(colon + 1).trimmed().toUInt(&number);
    QHostAddress parsed;
    // Port 0 passes and means any free port.
    if (!number || value > 65535 || !parsed.setAddress(host))
        return false;
    *address = parsed;
    *port = quint16(value);
    return true;
}

quint16 BoardServer::listen(const QHostAddress &address, quint16 port)
{
    const quint16 bound = m_http->listen(address, port);
    if (bound != 0) {
        refresh();
        m_timer.start();
    }
    return bound;
}

void BoardServer::refresh()
{
    QString reason;
    std::optional<BoardSnapshot> snapshot = m_data.read(m_clock(), &reason);
    const bool wasReachable = m_state.reachable;
    m_state.reachable = snapshot.has_value();
    if (snapshot) {
        m_state.last = std::move(snapshot);
        m_state.reason.clear();
    } else {
        m_state.reason = reason;
        // Only a change from reachable to unreachable is logged, so a long outage gives one
        // warning.
        if (wasReachable)
            qCWarning(lcStation, "board: the laboratory database cannot be read");
    }
}

QJsonObject BoardServer::document() const
{
    return BoardData::toJson(m_state, m_clock());
}

void BoardServer::addRoutes()
{
    for (const PageFile &file : PageFiles) {
        // Each request reads its resource again.
        m_http->route(QString::fromLatin1(file.path), QHttpServerRequest::Method::Get, [file] {
            QHttpServerResponse response(QByteArray(file.mimeType), resource(file.resource));
            addSafetyHeaders(response);
            return response;
        });
    }
    // Captures this; the server owns m_http, so the route cannot outlive it.
    m_http->route(QStringLiteral("/api/board"), QHttpServerRequest::Method::Get, [this] {
        QHttpServerResponse response(QByteArrayLiteral("application/json"),
                                     QJsonDocument(document()).toJson(QJsonDocument::Compact));
        addSafetyHeaders(response);
        return response;
    });
}

} // namespace sd
