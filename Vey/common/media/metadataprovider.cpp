/*
 * Serves metadata records from a bounded cache and fetches the missing ones in the background. A
 * miss returns a null pointer at once; when the reply arrives, handleDataReceived parses it,
 * stores it and emits metadataChanged. Dropping a cached record emits metadataInvalidated, upon
 * which listeners may ask again.
 */
#include "common/media/metadataprovider.h"

#include "common/media/mediaresourcefetcher.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_metadata.h"

#include <QtCore/QDebug>

namespace tessarine {

MetadataProvider::MetadataProvider(const QString& host, AbstractNetworkAccessManager* manager, qint64,
                                   QObject* parent)
    : AbstractMetadataProvider(parent),
      fetcher_(new MediaResourceFetcher(QStringLiteral("/api/core/v1/metadata/"),
                                        QStringLiteral("contentUrl"), host, manager, this)),
      cache_(kCacheEntries) {
    connect(fetcher_, &MediaResourceFetcher::received, this, &MetadataProvider::handleDataReceived);
    connect(fetcher_, &MediaResourceFetcher::notFound, this, &MetadataProvider::handleDataNotFound);
}

MetadataProvider::~MetadataProvider() = default;

void MetadataProvider::setConnection(const QString& host, AbstractNetworkAccessManager* manager) {
    // The new connection is set before the cache is emptied, because a listener may answer
    // metadataInvalidated with a new request, which has to go to the new host.
    fetcher_->setConnection(host, manager);
    invalidateAll();
}

void MetadataProvider::setPort(unsigned short port) { fetcher_->setPort(port); }

MediaMetadataPtr MetadataProvider::getMetadata(const QUrl& mediaUrl) {
    if (mediaUrl.isEmpty())
        return {};
    // The cache owns the pointer object and may delete it on a later insert; returning a copy of
    // the shared pointer keeps the record alive for the caller.
    if (const MediaMetadataPtr* cached = cache_.object(mediaUrl))
        return *cached;
    qDebug() << "Requesting metadata for" << mediaUrl;
    fetcher_->fetch(mediaUrl);
    return {};
}

MediaMetadataPtr MetadataProvider::getMetadataFromCache(const QUrl& mediaUrl) {
    const MediaMetadataPtr* cached = cache_.object(mediaUrl);
    return cached ? *cached : MediaMetadataPtr();
}

void MetadataProvider::invalidateMetadata(const QUrl& mediaUrl, bool terminateFetch) {
    if (terminateFetch)
        fetcher_->terminate(mediaUrl);
    // Emits only if a record was cached; stopping a fetch alone is not announced.
    if (cache_.remove(mediaUrl))
        Q_EMIT metadataInvalidated(mediaUrl);
}

void MetadataProvider::invalidateAll() {
    fetcher_->terminateAll();
    // The keys are saved first so that the signals go out after the clearing, when a listener that
    // asks again misses the old records.
    const QList<QUrl> dropped = cache_.keys();
    cache_.clear();
    for (const QUrl& mediaUrl : dropped)
        Q_EMIT metadataInvalidated(mediaUrl);
}

bool MetadataProvider::convertDataToMetadata(QUrl mediaUrl, const QByteArray& data,
                                             std::shared_ptr<MediaMetadata> metadata) {
    const std::string text = QString::fromUtf8(data).toStdString();
    Json json;
    if (!Json::parseString(text, json)) {
        qWarning() << "Error parsing JSON from reply from " << mediaUrl;
        return false;
    }
    if (!metadata->parseJson(json)) {
        qWarning() << "JSON data is invalid for reply from " << mediaUrl;
        return false;
    }
    return true;
}

void MetadataProvider::handleDataReceived(QUrl mediaUrl, QByteArray data) {
    auto metadata = std::make_shared<MediaMetadata>();
    // A reply that is no record would show the media as not playable until the cache is
    // invalidated: it is dropped, and the next request asks again.
    if (!convertDataToMetadata(mediaUrl, data, metadata))
        return;
    // Each record costs 1, so the capacity counts records: at 100, one more pushes out the least
    // recently used.
    cache_.insert(mediaUrl, new MediaMetadataPtr(metadata), 1);
    Q_EMIT metadataChanged(mediaUrl, metadata);
}

void MetadataProvider::handleDataNotFound(QUrl) {}

} // namespace tessarine
