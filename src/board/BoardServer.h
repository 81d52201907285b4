#pragma once

#include "BoardData.h"

#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QHttpServer;

namespace sd {

// The lab's board over HTTP: the page (its HTML, style and script, shipped
// in the program) and /api/board, the JSON document the page reads. The
// database is read every refresh interval, not per request, so any number
// of viewers cost one reading; a reading that fails keeps the last data
// and says why. It serves GET only and no file outside its own.
class BoardServer : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    BoardServer(Database &db, const QString &labCode, int staleMinutes, int refreshSeconds, Clock clock,
                QObject *parent = nullptr);
    ~BoardServer() override;

    // Listens on `address`:`port` (0: a free port); the port, or 0 when it
    // cannot listen there.
    quint16 listen(const QHostAddress &address, quint16 port);
    // Reads the database now (the timer does this every refresh interval).
    void refresh();

    QJsonObject document() const;
    // What the database access would show a technician: the reason of a
    // reading that failed.
    void noteMessage(const QString &text) { m_data.noteMessage(text); }

    // "HOST:PORT" as board/listen is written; false when it is none.
    static bool parseListen(const QString &text, QHostAddress *address, quint16 *port);

private:
    void addRoutes();

    BoardData m_data;
    BoardData::State m_state;
    Clock m_clock;
    QTimer m_timer;
    std::unique_ptr<QHttpServer> m_http;
};

} // namespace sd
