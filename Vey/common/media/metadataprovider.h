#pragma once
// The metadata cache over the server's metadata route. A reply that is no metadata record is
// not kept, so that the next request asks again; a record the server does not have leaves no
// trace either.
#include "common/media/abstractmetadataprovider.h"

#include <QtCore/QByteArray>
#include <QtCore/QCache>

namespace tessarine {

class AbstractNetworkAccessManager;
class MediaResourceFetcher;

class VEY_EXPORT MetadataProvider : public AbstractMetadataProvider {
    Q_OBJECT
public:
    static constexpr int kCacheEntries = 100;

    // size is accepted for the callers' sake; it changes no capacity.
    MetadataProvider(const QString& host, AbstractNetworkAccessManager* manager, qint64 size,
                     QObject* parent = nullptr);
    ~MetadataProvider() override;

    void setConnection(const QString& host, AbstractNetworkAccessManager* manager);
    void setPort(unsigned short port);
    // For measurements: a cache of another size than kCacheEntries.
    void setCacheCapacity(int entries) { cache_.setMaxCost(entries); }

    MediaMetadataPtr getMetadata(const QUrl& mediaUrl) override;
    MediaMetadataPtr getMetadataFromCache(const QUrl& mediaUrl) override;
    void invalidateMetadata(const QUrl& mediaUrl, bool terminateFetch) override;
    void invalidateAll() override;

    // Fills metadata from the reply's JSON; false, with a warning naming mediaUrl, when the body
    // is not JSON or not a metadata record.
    static bool convertDataToMetadata(QUrl mediaUrl, const QByteArray& data,
                                      std::shared_ptr<MediaMetadata> metadata);

public Q_SLOTS:
    void handleDataReceived(QUrl mediaUrl, QByteArray data);
    void handleDataNotFound(QUrl mediaUrl);

private:
    MediaResourceFetcher* fetcher_;
    QCache<QUrl, MediaMetadataPtr> cache_;
};

} // namespace tessarine
