/*
 * Receives events as JSON text over two connections and passes them through one common path.
 * Websocket messages arrive whole, while stream bytes first go through a parser that cuts them
 * into events; both then reach handleMessage, which builds the typed event, drops the second copy
 * and emits eventReceived. The list of unmatched events is shared by both channels and decides
 * what counts as a copy. Both connections are opened in the constructor, and the ping timer is
 * started and stopped by the websocket's own signals.
 */
#include "common/session/eventclient.h"

#include "common/network/ssestreamparser.h"
#include "util/logexcerpt.h"

#include "glimvane/event/event.h"
#include "glimvane/event/event_factory.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaEnum>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>

#include <nlohmann/json.hpp>

#include <cmath>
#include <deque>

namespace tessarine {

namespace {

// How many events of one channel wait for their copy on the other: enough for a burst that
// one channel delivers well before the other.
constexpr size_t kUnmatchedEventLimit = 512;

// Two envelopes of one event: the same type and body, and the same time stamp, which the two
// channels may print with different digits.
bool sameEvent(const nlohmann::json& a, const nlohmann::json& b) {
    // Values that are not objects have no time stamp to set aside, so they are compared whole.
    if (!a.is_object() || !b.is_object())
        return a == b;
    for (const auto& [key, value] : a.items()) {
        if (key == "timestamp")
            continue;
        const auto other = b.find(key);
        if (other == b.end() || *other != value)
            return false;
    }
    // Catches keys that b alone has: if a has just a type and b a type and a body, the first loop
    // finds no difference.
    for (const auto& [key, value] : b.items())
        if (key != "timestamp" && !a.contains(key))
            return false;
    const auto ta = a.find("timestamp");
    const auto tb = b.find("timestamp");
    // A time stamp on one side only makes them two different events.
    if ((ta == a.end()) != (tb == b.end()))
        return false;
    if (ta == a.end())
        return true;
    // 1700.123456 and 1700.12346 differ by 0.000004 and count as equal; 1700.1234 and 1700.1235
    // differ by 0.0001 and do not.
    if (ta->is_number() && tb->is_number())
        return std::fabs(ta->get<double>() - tb->get<double>()) <= 1e-5;
    return *ta == *tb;
}

QString networkErrorName(QNetworkReply::NetworkError error) {
    // valueToKey returns null for a value outside the enum, which gives an empty name.
    return QString::fromLatin1(
        QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

} // namespace

// Events delivered on one channel whose copy the other has not brought yet.
struct EventClient::Recent {
    struct Item {
        Channel channel;
        nlohmann::json envelope;
    };
    std::deque<Item> unmatched;

    // True when the event is the other channel's copy of one already delivered.
    bool isCopy(const nlohmann::json& envelope, Channel channel) {
        // Equal events of the same channel are not copies: an event sent twice on the websocket is
        // delivered twice, and each of its two stream copies then uses up one item.
        for (auto item = unmatched.begin(); item != unmatched.end(); ++item)
            if (item->channel != channel && sameEvent(item->envelope, envelope)) {
                unmatched.erase(item);
                return true;
            }
        unmatched.push_back({channel, envelope});
        // The 513th item pushes out the oldest, whose copy would then be taken for a new event.
        // With one channel silent the list stays at 512 items at most.
        if (unmatched.size() > kUnmatchedEventLimit)
            unmatched.pop_front();
        return false;
    }
};

// No port is set, so the standard port of the scheme applies.
QUrl EventClient::channelUrl(const QString& scheme, const QString& host, const QString& path) {
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPath(path);
    return url;
}

EventClient::EventClient(const QString& host, QNetworkAccessManager* manager, QObject* parent)
    : QObject(parent), manager_(manager),
      webSocket_(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest)),
      keepaliveTimer_(new QTimer()),
      streamParser_(std::make_unique<SseStreamParser>(kMaxHeldStreamBytes)),
      recent_(std::make_unique<Recent>()) {
    // The socket's signals are connected before open(), so that none is missed.
    connect(keepaliveTimer_, &QTimer::timeout, this, &EventClient::onKeepaliveTimer);
    connect(webSocket_, &QWebSocket::connected, this, &EventClient::onWebSocketConnected);
    connect(webSocket_, &QWebSocket::disconnected, this, &EventClient::onWebSocketClosed);
    connect(webSocket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) { onError(static_cast<int>(error)); });
    connect(webSocket_, &QWebSocket::textMessageReceived, this,
            &EventClient::onTextMessageReceived);
    webSocket_->open(channelUrl(QStringLiteral("ws"), host, QStringLiteral("/api/core/v1/events")));

    // Without a manager the websocket is the one channel, and streamReply_ stays null.
    if (!manager_)
        return;
    QNetworkRequest request(
        channelUrl(QStringLiteral("http"), host, QStringLiteral("/api/core/dev/events")));
    streamReply_ = manager_->get(request);
    connect(streamReply_, &QNetworkReply::errorOccurred, this,
            [this](QNetworkReply::NetworkError error) { onError(static_cast<int>(error)); });
    connect(streamReply_, &QNetworkReply::readyRead, this, &EventClient::onSseRead);
    // A stream that ended leaves nothing behind for another.
    connect(streamReply_, &QNetworkReply::finished, this, [this] { streamParser_->reset(); });
}

EventClient::~EventClient() {
    // Deleting the socket and the reply can make them emit signals; cutting the connections first
    // keeps those from reaching a half-destroyed client.
    disconnect(webSocket_, nullptr, this, nullptr);
    disconnect(keepaliveTimer_, nullptr, this, nullptr);
    if (streamReply_)
        disconnect(streamReply_, nullptr, this, nullptr);
    delete keepaliveTimer_;
    // The reply is a child of the manager, so the manager must outlive this client.
    delete streamReply_;
    delete webSocket_;
}

void EventClient::setKeepaliveInterval(int milliseconds) {
    keepaliveIntervalMs_ = milliseconds;
    // A running timer restarts with the new period; a stopped one takes it at the next websocket
    // connection.
    if (keepaliveTimer_->isActive())
        keepaliveTimer_->start(milliseconds);
}

void EventClient::onWebSocketConnected() {
    if (!keepaliveTimer_->isActive())
        keepaliveTimer_->start(keepaliveIntervalMs_);
}

void EventClient::onKeepaliveTimer() { webSocket_->ping(QByteArray()); }

void EventClient::onWebSocketClosed() {
    // A closed websocket is pinged no more, whatever ended it.
    keepaliveTimer_->stop();
    const int error = static_cast<int>(webSocket_->error());
    // A refused connection is left out here; the socket's error signal has its own way to onError.
    if (error != QAbstractSocket::ConnectionRefusedError)
        onError(error);
}

void EventClient::onError(int error) const {
    // sender() still names the socket when onWebSocketClosed calls this directly, because that
    // slot is running for the socket's signal.
    const QObject* from = sender();
    if (from == webSocket_)
        qWarning() << "API event error:" << error << "(" << webSocket_->error() << ":"
                   << webSocket_->errorString() << ")";
    else if (from == streamReply_ && streamReply_)
        qWarning() << "DEV API SSE event error:" << error << "("
                   << networkErrorName(streamReply_->error()) << ":" << streamReply_->errorString()
                   << ")";
}

void EventClient::onTextMessageReceived(QString message) {
    handleMessage(message.toUtf8(), Channel::WebSocket);
}

void EventClient::assembleSSEMessage(const QByteArray& chunk) {
    const SseStreamParser::Result result = streamParser_->feed(chunk);
    for (const QByteArray& field : result.otherFields)
        qDebug() << "Unhandled field in SSE stream: " << logExcerpt(field);
    for (const QByteArray& data : result.events)
        handleMessage(data, Channel::Stream);
    // Checked after the events, so those found in the same chunk are still delivered. abort()
    // makes the reply emit finished, which resets the parser.
    if (result.overflowed && streamReply_) {
        qWarning() << "Event stream dropped: more than" << kMaxHeldStreamBytes
                   << "bytes without an event";
        streamReply_->abort();
    }
}

void EventClient::onSseRead() {
    if (streamReply_->error() != QNetworkReply::NoError) {
        qWarning() << "Failed to get SSE events" << networkErrorName(streamReply_->error());
        return;
    }
    // A chunk may end in the middle of an event; the parser keeps the rest for the next one.
    assembleSSEMessage(streamReply_->readAll());
}

void EventClient::handleMessage(const QByteArray& message, Channel channel) {
    qDebug() << "Event message received" << logExcerpt(message);
    std::shared_ptr<Event> event;
    nlohmann::json envelope;
    try {
        // Bad JSON throws, and the handler below catches it together with standard exceptions from
        // the factory.
        envelope = nlohmann::json::parse(message.constData(), message.constData() + message.size());
        event = EventFactory::getInstance().create(envelope);
    } catch (const std::exception& e) {
        qDebug() << "Failed to handle event: " << e.what();
        return;
    }
    if (!event) {
        qDebug() << "ERROR, failed to create an event";
        return;
    }
    // Comes after the event is built, so a message that gives no event leaves no entry. isCopy
    // changes the list, so it must run once per message.
    if (recent_->isCopy(envelope, channel))
        return;
    qDebug() << "Event created" << QString::fromStdString(event->getInstanceType());
    Q_EMIT eventReceived(event);
}

} // namespace tessarine

#include "moc_eventclient.cpp"
