/*
 * Turns a media URL into an HTTP request and reports the answer under the URL the caller gave. The
 * encoded URL is the key that ties a fetch, its termination and its answer together, and
 * requested_ maps it back to the caller's URL. An answer takes its entry out of that map before
 * received or notFound is emitted.
 */
#include "common/media/mediaresourcefetcher.h"

#include "common/media/mediaurltext.h"
#include "common/network/networkresourcecollection.h"

namespace tessarine {

MediaResourceFetcher::MediaResourceFetcher(QString path, QString queryItem, const QString& host,
                                           AbstractNetworkAccessManager* manager, QObject* parent)
    : QObject(parent), path_(std::move(path)), queryItem_(std::move(queryItem)) {
    setConnection(host, manager);
}

MediaResourceFetcher::~MediaResourceFetcher() = default;

void MediaResourceFetcher::setConnection(const QString& host, AbstractNetworkAccessManager* manager) {
    // Disconnecting comes first, so nothing the old collection emits while terminating reaches
    // this object as an answer.
    if (collection_) {
        collection_->disconnect(this);
        collection_->terminateAll();
    }
    requested_.clear();
    host_ = host;
    collection_ = std::make_unique<NetworkResourceCollection>(manager, kRetryLimit, kReplyTimeoutMs);
    connect(collection_.get(), &NetworkResourceCollection::dataReceived, this,
            &MediaResourceFetcher::onDataReceived);
    connect(collection_.get(), &NetworkResourceCollection::dataNotFound, this,
            &MediaResourceFetcher::onDataNotFound);
}

QUrl MediaResourceFetcher::requestUrl(const QUrl& mediaUrl) const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host_, QUrl::DecodedMode);
    url.setPort(port_);
    // DecodedMode takes a "%" in the path literally, not as the start of an escape.
    url.setPath(path_, QUrl::DecodedMode);
    // Everything but the unreserved characters is encoded, "%" of the key's own escapes too.
    const QByteArray value = QUrl::toPercentEncoding(encodeMediaUrl(mediaUrl), QByteArray(), "&");
    // A key holding "a%20b" goes out as "a%2520b", so one decoding of the query gives the key
    // back.
    url.setQuery(queryItem_ + QLatin1Char('=') + QString::fromLatin1(value), QUrl::TolerantMode);
    return url;
}

void MediaResourceFetcher::fetch(const QUrl& mediaUrl) {
    const QString key = encodeMediaUrl(mediaUrl);
    // Recorded before the fetch starts, so even an immediate answer finds it. A second URL with
    // the same key replaces the first.
    requested_.insert(key, mediaUrl);
    collection_->fetch(key, requestUrl(mediaUrl));
}

void MediaResourceFetcher::terminate(const QUrl& mediaUrl) {
    const QString key = encodeMediaUrl(mediaUrl);
    requested_.remove(key);
    collection_->terminateFetch(key);
}

void MediaResourceFetcher::terminateAll() {
    requested_.clear();
    collection_->terminateAll();
}

QUrl MediaResourceFetcher::takeRequested(const QString& key) {
    // take yields an empty URL for an unknown key; the key itself is then read as the URL.
    const QUrl asked = requested_.take(key);
    return asked.isEmpty() ? QUrl(key) : asked;
}

void MediaResourceFetcher::onDataReceived(const QString& key, const QByteArray& data) {
    Q_EMIT received(takeRequested(key), data);
}

void MediaResourceFetcher::onDataNotFound(const QString& key) { Q_EMIT notFound(takeRequested(key)); }

} // namespace tessarine
