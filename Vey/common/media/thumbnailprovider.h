#pragma once
// The cache of media thumbnails, keyed by media URL: answers at once from the cache, and on a
// miss starts a request for the server's JPEG thumbnail and answers null; the picture comes
// later with thumbnailChanged. An answer that is no picture, or announces one larger than
// kMaxEdge, is not kept, so that the next request asks again.
#include "common/media/mediadatapointers.h"
#include "common/vey_export.h"

#include <QtCore/QCache>
#include <QtCore/QObject>
#include <QtCore/QUrl>

namespace tessarine {

class AbstractNetworkAccessManager;
class MediaResourceFetcher;

class VEY_EXPORT ThumbnailProvider : public QObject {
    Q_OBJECT
public:
    // The cache holds pictures up to this many KiB in all, the least recently used going first.
    static constexpr int kCacheKiB = 256 * 1024;
    // A picture whose header announces a wider or higher one is refused before it is decoded: a
    // thumbnail is far smaller, and a small file can announce a picture of gigabytes.
    static constexpr int kMaxEdge = 2048;

    // size is accepted for the callers' sake; it changes no capacity.
    ThumbnailProvider(const QString& host, AbstractNetworkAccessManager* manager, qint64 size,
                      QObject* parent = nullptr);
    ~ThumbnailProvider() override;

    void setConnection(const QString& host, AbstractNetworkAccessManager* manager);
    void setPort(unsigned short port);

    ThumbnailPtr getThumbnail(const QUrl& mediaUrl);
    ThumbnailPtr getThumbnailFromCache(const QUrl& mediaUrl);
    void invalidateThumbnail(const QUrl& mediaUrl, bool terminateFetch);
    void invalidateAll();

public Q_SLOTS:
    void handleDataReceived(QUrl mediaUrl, QByteArray data);

Q_SIGNALS:
    void thumbnailChanged(QUrl mediaUrl, tessarine::ThumbnailPtr metadata);
    void thumbnailInvalidated(QUrl mediaUrl);

private:
    MediaResourceFetcher* fetcher_;
    QCache<QUrl, ThumbnailPtr> cache_;
};

} // namespace tessarine
