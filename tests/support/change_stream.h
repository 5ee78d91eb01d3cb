#pragma once
// Whether a library client's change stream is live on the server.
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace tessarine::testing {

// A running stream request is not enough: a change the server makes before it took the stream
// in never reaches the replica. The server answers only once it has.
inline bool changeStreamAnswered(const QNetworkAccessManager& manager) {
    const auto replies = manager.findChildren<QNetworkReply*>();
    for (const QNetworkReply* reply : replies)
        if (reply->isRunning() && reply->url().path().endsWith(QStringLiteral("/sse")) &&
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            return true;
    return false;
}

} // namespace tessarine::testing
