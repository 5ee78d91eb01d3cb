/*
 * Looks up a canned reply by method and URL, records the request, and completes the reply by
 * emitting signals on the caller's thread of control. The add functions fill one table per method;
 * get, post and patch all pass through answer(), which reads that table. Completion goes through
 * emitFinished() whether it starts in answer() or in a trigger.
 */
#include "common/network/mocknetworkaccessmanager.h"

#include <QtCore/QPointer>

namespace tessarine {

MockNetworkAccessManager::MockNetworkAccessManager(QObject* parent)
    : AbstractNetworkAccessManager(parent) {}

MockNetworkAccessManager::~MockNetworkAccessManager() = default;

NetworkReplyPtr MockNetworkAccessManager::get(const QNetworkRequest& request) {
    return answer(Method::Get, request);
}

NetworkReplyPtr MockNetworkAccessManager::post(const QNetworkRequest& request, const QByteArray&) {
    return answer(Method::Post, request);
}

NetworkReplyPtr MockNetworkAccessManager::patch(const QNetworkRequest& request, const QByteArray&) {
    return answer(Method::Patch, request);
}

NetworkReplyPtr MockNetworkAccessManager::answer(Method method, const QNetworkRequest& request) {
    // The enum value is the array index: Get 0, Post 1, Patch 2. A further method needs a larger
    // array as well.
    MethodTable& table = tables_[std::size_t(method)];
    // Counted and kept before the lookup, so a request for an unregistered URL shows up in
    // callCount() and requests() too, although its caller gets a null reply.
    ++table.calls;
    table.requests.append(request);
    // Bodies of POST and PATCH go to URLs their senders built by hand: looked up as the
    // server would read them back.
    const QUrl key = method == Method::Get
                         ? request.url()
                         : QUrl(request.url().toString(QUrl::FullyEncoded), QUrl::TolerantMode);
    // The registered key was stored as given, so for POST and PATCH it has to equal the re-parsed
    // form built above. Repeated requests for one URL share the same reply object, and its
    // request() then tells of the latest.
    const MockReplyPtr reply = table.replies.value(key);
    if (!reply)
        return {};
    reply->setRequest(&request);
    // The signals fire before the caller holds the reply: a listener already connected to the
    // manager hears them, a connection made on the returned reply comes too late.
    if (reply->finishesOnRequest())
        emitFinished(reply);
    return reply;
}

MockNetworkAccessManager::CannedReply MockNetworkAccessManager::add(Method method, const QUrl& url,
                                                                    MockReplyPtr reply) {
    tables_[std::size_t(method)].replies.insert(url, reply);
    // A trigger kept past the manager would reach a manager that is gone: it then does nothing.
    const QPointer<MockNetworkAccessManager> manager(this);
    // The captured pointer keeps the reply alive, so the trigger still completes it after another
    // reply has taken its place in the table.
    Trigger trigger = [manager, reply] {
        if (manager)
            manager->emitFinished(reply);
    };
    return {reply, std::move(trigger)};
}

MockNetworkAccessManager::CannedReply
MockNetworkAccessManager::addGetReply(const QUrl& url, const QByteArray& body,
                                      QNetworkReply::NetworkError error, bool finishOnRequest) {
    return add(Method::Get, url, MockReplyPtr::create(body, error, finishOnRequest));
}

MockNetworkAccessManager::CannedReply MockNetworkAccessManager::addGetReply(const QUrl& url,
                                                                            MockReplyPtr reply) {
    return add(Method::Get, url, std::move(reply));
}

MockNetworkAccessManager::CannedReply
MockNetworkAccessManager::addPostReply(const QUrl& url, const QByteArray& body,
                                       QNetworkReply::NetworkError error, bool finishOnRequest) {
    return add(Method::Post, url, MockReplyPtr::create(body, error, finishOnRequest));
}

MockNetworkAccessManager::CannedReply MockNetworkAccessManager::addPostReply(const QUrl& url,
                                                                             MockReplyPtr reply) {
    return add(Method::Post, url, std::move(reply));
}

MockNetworkAccessManager::CannedReply
MockNetworkAccessManager::addPatchReply(const QUrl& url, const QByteArray& body,
                                        QNetworkReply::NetworkError error, bool finishOnRequest) {
    return add(Method::Patch, url, MockReplyPtr::create(body, error, finishOnRequest));
}

MockNetworkAccessManager::CannedReply MockNetworkAccessManager::addPatchReply(const QUrl& url,
                                                                              MockReplyPtr reply) {
    return add(Method::Patch, url, std::move(reply));
}

// Taken by value so that the reply outlives both signals, even if a receiver drops its own
// reference. Completion leaves isRunning() as it was.
void MockNetworkAccessManager::emitFinished(MockReplyPtr reply) {
    if (!reply)
        return;
    Q_EMIT finished(reply);
    Q_EMIT reply->finished();
}

int MockNetworkAccessManager::callCount(Method method) const {
    return tables_[std::size_t(method)].calls;
}

QList<QNetworkRequest> MockNetworkAccessManager::requests(Method method) const {
    return tables_[std::size_t(method)].requests;
}

} // namespace tessarine
