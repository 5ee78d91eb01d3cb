/*
 * Fetches resources by name, repeating a request that brings no usable answer until a retry limit
 * is reached. Each name has one context with its URL, current reply, timer and retry count;
 * fetch() creates it, and the reply's signals and the timer look it up again by name. A good
 * answer ends in dataReceived; a 404, an overlong body or the last time-out ends in dataNotFound.
 * Contexts are removed before these signals go out, so a receiver can start the same name again.
 */
#include "common/network/networkresourcecollection.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

namespace tessarine {

NetworkResourceCollection::NetworkResourceCollection(AbstractNetworkAccessManager* manager,
                                                     unsigned int maxRetries, int timeoutMs, QObject* parent)
    : QObject(parent), m_manager(manager), m_timeoutMs(timeoutMs), m_maxRetries(maxRetries) {}

NetworkResourceCollection::~NetworkResourceCollection() {
    // Replies that finish later must not reach a collection that is gone.
    for (const FetchContext& context : std::as_const(m_fetchContexts))
        if (context.reply)
            context.reply->disconnect(this);
}

void NetworkResourceCollection::fetch(const QString& resource, const QUrl& url) {
    if (!m_manager)
        return;
    startFetchProcess(resource, QNetworkRequest(url));
}

void NetworkResourceCollection::startFetchProcess(const QString& resource, const QNetworkRequest& request) {
    // A name already being fetched is left alone, even if the new request has another URL.
    if (getFetchContext(resource))
        return;
    FetchContext* context = createFetchContext(resource);
    context->url = request.url();
    // Started before the request goes out, so that a fetch whose manager returns no reply still
    // runs into the time-out and its retries.
    createAndStartTimeoutTimer(resource);
    context->retryCount = 0;
    sendRequest(context);
}

void NetworkResourceCollection::sendRequest(FetchContext* context) {
    // A previous reply is let go; if it finishes later, it no longer reaches the collection.
    if (context->reply)
        context->reply->disconnect(this);
    // Each attempt builds a plain request from the stored URL; nothing else of the original
    // request is carried over.
    context->reply = m_manager ? m_manager->get(QNetworkRequest(context->url)) : NetworkReplyPtr();
    if (!context->reply)
        return;
    // The slots capture the name, not the context pointer, because the context may be erased
    // before the reply signals again.
    const QString resource = context->resource;
    connect(context->reply.data(), &AbstractNetworkReply::finished, this,
            [this, resource] { onReplyFinished(resource); });
    connect(context->reply.data(), &AbstractNetworkReply::readyRead, this,
            [this, resource] { onReplyData(resource); });
}

void NetworkResourceCollection::onReplyData(const QString& resource) {
    FetchContext* context = getFetchContext(resource);
    // Nothing is read before the reply finishes, so the unread bytes are the whole body so far. A
    // body of exactly kMaxBodyBytes still passes.
    if (!context || !context->reply || context->reply->bytesAvailable() <= kMaxBodyBytes)
        return;
    qWarning() << "Answer for" << resource << "dropped: longer than" << kMaxBodyBytes << "bytes";
    removeFetchContext(resource);
    Q_EMIT dataNotFound(resource);
}

// The returned pointer leads into the container and must not be used once this entry is removed.
NetworkResourceCollection::FetchContext* NetworkResourceCollection::createFetchContext(const QString& resource) {
    FetchContext& context = m_fetchContexts[resource];
    context = FetchContext{};
    context.resource = resource;
    return &context;
}

NetworkResourceCollection::FetchContext* NetworkResourceCollection::getFetchContext(const QString& resource) {
    const auto found = m_fetchContexts.find(resource);
    return found == m_fetchContexts.end() ? nullptr : &found.value();
}

void NetworkResourceCollection::createAndStartTimeoutTimer(const QString& resource) {
    FetchContext* context = getFetchContext(resource);
    context->timer = new QTimer(this);
    context->timer->setSingleShot(true);
    connect(context->timer, &QTimer::timeout, this, [this, resource] { onReplyTimeout(resource); });
    context->timer->start(m_timeoutMs);
}

void NetworkResourceCollection::removeFetchContext(const QString& resource) {
    const auto found = m_fetchContexts.find(resource);
    if (found == m_fetchContexts.end()) {
        qDebug() << "No such fetch ongoing";
        return;
    }
    // The copy keeps the reply and the timer pointer usable after the entry is erased.
    const FetchContext context = found.value();
    m_fetchContexts.erase(found);
    if (context.reply) {
        // Disconnected before abort(), since a Qt reply emits finished() from inside abort() and
        // would call back into the collection.
        context.reply->disconnect();
        context.reply->abort();
    }
    // The timer may be the one whose time-out is running now.
    if (context.timer) {
        context.timer->stop();
        context.timer->deleteLater();
    }
}

// Ends the fetch silently: neither dataReceived nor dataNotFound is emitted, here or in
// terminateAll().
void NetworkResourceCollection::terminateFetch(QString resource) {
    if (m_fetchContexts.contains(resource))
        removeFetchContext(resource);
}

void NetworkResourceCollection::terminateAll() {
    // The names are copied first because each removal changes the container.
    const QStringList resources = m_fetchContexts.keys();
    for (const QString& resource : resources)
        removeFetchContext(resource);
}

void NetworkResourceCollection::onReplyFinished(QString resource) {
    FetchContext* context = getFetchContext(resource);
    if (!context)
        return;
    // This reference keeps the reply alive for the handlers after the context has been removed.
    const NetworkReplyPtr reply = context->reply;
    if (!reply) {
        qWarning() << "Nullptr passed as reply for resource: %s" << resource;
        removeFetchContext(resource);
        return;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without a status counts as 0 and so is not taken as a success.
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError) {
        if (status != 200) {
            qWarning() << "Invalid reply for url" << resource << ":" << status;
            // The context and its running timer stay, so the next time-out decides between a retry
            // and giving up.
            return;
        }
        // The name is free before the signal, so that a receiver may fetch it again.
        const QByteArray data = reply->readAll();
        removeFetchContext(resource);
        handleSuccessfulReply(resource, data);
    } else if (error == QNetworkReply::ContentNotFoundError) {
        removeFetchContext(resource);
        handleNotFound(resource, reply);
    } else {
        // Other errors also leave the context in place; the timer, not the error, brings the next
        // attempt.
        handleFailure(resource, reply);
    }
}

void NetworkResourceCollection::onReplyTimeout(const QString& resource) {
    FetchContext* context = getFetchContext(resource);
    if (!context)
        return;
    // The first request is not counted as a retry: with a limit of 2 and a time-out of 1000 ms,
    // requests go out at about 0, 1000 and 2000 ms, and the fetch ends at 3000 ms.
    if (context->retryCount < m_maxRetries) {
        retryFetch(context);
        return;
    }
    qWarning() << "No reply after requesting data for url: " << resource << " for " << m_maxRetries << "times";
    removeFetchContext(resource);
    // The caller hears of the end of the fetch; otherwise it would wait for it forever.
    Q_EMIT dataNotFound(resource);
}

void NetworkResourceCollection::retryFetch(FetchContext* context) {
    ++context->retryCount;
    // The single-shot timer has run out by now and needs a new start for each attempt.
    context->timer->start(m_timeoutMs);
    sendRequest(context);
}

void NetworkResourceCollection::handleSuccessfulReply(const QString& resource, const QByteArray& data) {
    Q_EMIT dataReceived(resource, data);
}

void NetworkResourceCollection::handleNotFound(const QString& resource, const NetworkReplyPtr&) {
    Q_EMIT dataNotFound(resource);
}

// Does nothing, which leaves a failed fetch to its time-out.
void NetworkResourceCollection::handleFailure(const QString&, const NetworkReplyPtr&) {}

} // namespace tessarine
