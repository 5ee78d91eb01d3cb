#pragma once
// The server's events (media metadata added, changed or removed, timecode cues triggered) as
// typed SDK events. The server sends them on two channels, a websocket and a server-sent event
// stream; the client opens both, keeps the websocket alive with pings, and hands every event
// on once, whichever channel brought it first.
#include "common/vey_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QWebSocket;

namespace tessarine {

class Event;
class SseStreamParser;

class VEY_EXPORT EventClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kKeepaliveIntervalMs = 60000;
    // Bytes of the event stream held unparsed before the stream is dropped.
    static constexpr qsizetype kMaxHeldStreamBytes = 1 << 20;

    // Opens both channels to the host (a name, an IPv4 address or an IPv6 literal).
    EventClient(const QString& host, QNetworkAccessManager* manager, QObject* parent = nullptr);
    ~EventClient() override;

    // scheme://host/path, the host set as a host (an IPv6 literal gets its brackets).
    static QUrl channelUrl(const QString& scheme, const QString& host, const QString& path);

    // For tests: a shorter keepalive period, and the websocket, whose pongs show the pings.
    void setKeepaliveInterval(int milliseconds);
    QWebSocket* webSocket() const { return webSocket_; }

    void assembleSSEMessage(const QByteArray& chunk);

Q_SIGNALS:
    void eventReceived(std::shared_ptr<tessarine::Event> event);

private Q_SLOTS:
    void onWebSocketConnected();
    void onWebSocketClosed();
    void onTextMessageReceived(QString message);
    void onKeepaliveTimer();
    void onError(int error) const;
    void onSseRead();

private:
    enum class Channel { WebSocket, Stream };
    struct Recent;

    void handleMessage(const QByteArray& message, Channel channel);

    QNetworkAccessManager* manager_;
    QWebSocket* webSocket_;
    QNetworkReply* streamReply_ = nullptr;
    QTimer* keepaliveTimer_;
    std::unique_ptr<SseStreamParser> streamParser_;
    std::unique_ptr<Recent> recent_;
    int keepaliveIntervalMs_ = kKeepaliveIntervalMs;
};

} // namespace tessarine
