#include "common/network/networkaccessmanager.h"

#include "common/network/networkreply.h"

#include <QtNetwork/QNetworkAccessManager>

namespace tessarine {

NetworkAccessManager::NetworkAccessManager(QNetworkAccessManager* manager) : m_manager(manager) {}

NetworkReplyPtr NetworkAccessManager::get(const QNetworkRequest& request) {
    return createAndConnectReplyWrapper(m_manager->get(request));
}

NetworkReplyPtr NetworkAccessManager::post(const QNetworkRequest& request, const QByteArray& data) {
    return createAndConnectReplyWrapper(m_manager->post(request, data));
}

NetworkReplyPtr NetworkAccessManager::patch(const QNetworkRequest& request, const QByteArray& data) {
    return createAndConnectReplyWrapper(m_manager->sendCustomRequest(request, "PATCH", data));
}

NetworkReplyPtr NetworkAccessManager::createAndConnectReplyWrapper(QNetworkReply* reply) {
    // Deleted on the event loop, never inside the Qt reply's own finished() emission, which
    // may be where its last holder lets go.
    const NetworkReplyPtr wrapper(new NetworkReply(reply, nullptr), &QObject::deleteLater);
    // The relay keeps the reply alive until it has announced it, once: a single-shot
    // connection drops its reference then, so no reply holds itself forever.
    connect(
        reply, &QNetworkReply::finished, this, [this, wrapper] { Q_EMIT finished(wrapper); },
        static_cast<Qt::ConnectionType>(Qt::AutoConnection | Qt::SingleShotConnection));
    return wrapper;
}

} // namespace tessarine
