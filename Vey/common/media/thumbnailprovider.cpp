/*
 * Serves thumbnails from a cache whose cost is counted in KiB, and fills it from the fetcher. A
 * miss in getThumbnail starts a fetch; the bytes come back through handleDataReceived, which
 * checks, decodes and caches them before emitting thumbnailChanged. Invalidation is announced only
 * for pictures that were in the cache.
 */
#include "common/media/thumbnailprovider.h"

#include "common/media/mediaresourcefetcher.h"

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>

#include <algorithm>

namespace tessarine {

ThumbnailProvider::ThumbnailProvider(const QString& host, AbstractNetworkAccessManager* manager,
                                     qint64, QObject* parent)
    : QObject(parent),
      fetcher_(new MediaResourceFetcher(QStringLiteral("/api/core/v1/thumbnails/"),
                                        QStringLiteral("file"), host, manager, this)),
      cache_(kCacheKiB) {
    connect(fetcher_, &MediaResourceFetcher::received, this, &ThumbnailProvider::handleDataReceived);
}

ThumbnailProvider::~ThumbnailProvider() = default;

void ThumbnailProvider::setConnection(const QString& host, AbstractNetworkAccessManager* manager) {
    fetcher_->setConnection(host, manager);
    invalidateAll();
}

void ThumbnailProvider::setPort(unsigned short port) { fetcher_->setPort(port); }

ThumbnailPtr ThumbnailProvider::getThumbnail(const QUrl& mediaUrl) {
    if (mediaUrl.isEmpty())
        return {};
    // The cache owns the pointed-to object and may delete it on a later insert, so the shared
    // pointer is copied out at once.
    if (const ThumbnailPtr* cached = cache_.object(mediaUrl))
        return *cached;
    fetcher_->fetch(mediaUrl);
    return {};
}

ThumbnailPtr ThumbnailProvider::getThumbnailFromCache(const QUrl& mediaUrl) {
    const ThumbnailPtr* cached = cache_.object(mediaUrl);
    return cached ? *cached : ThumbnailPtr();
}

// Without terminateFetch, a request already under way can still deliver and fill the cache again.
void ThumbnailProvider::invalidateThumbnail(const QUrl& mediaUrl, bool terminateFetch) {
    if (terminateFetch)
        fetcher_->terminate(mediaUrl);
    if (cache_.remove(mediaUrl))
        Q_EMIT thumbnailInvalidated(mediaUrl);
}

void ThumbnailProvider::invalidateAll() {
    fetcher_->terminateAll();
    // The keys are saved before the clear and announced after it, so a handler that asks again
    // misses and starts a fetch instead of getting the old picture.
    const QList<QUrl> dropped = cache_.keys();
    cache_.clear();
    for (const QUrl& mediaUrl : dropped)
        Q_EMIT thumbnailInvalidated(mediaUrl);
}

void ThumbnailProvider::handleDataReceived(QUrl mediaUrl, QByteArray data) {
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "JPG");
    // Reads the header without decoding the pixels. An unreadable header gives -1 x -1, which
    // passes the limit and is caught by the null image below.
    const QSize announced = reader.size();
    if (announced.width() > kMaxEdge || announced.height() > kMaxEdge) {
        qWarning() << "Thumbnail refused for" << mediaUrl << ": it announces" << announced.width()
                   << "x" << announced.height() << "pixels, more than" << kMaxEdge << "on a side";
        return;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        // A picture that does not decode is no thumbnail: keeping it would stand in for the
        // placeholder until the cache is invalidated.
        qWarning() << "Thumbnail is no JPEG picture for" << mediaUrl;
        return;
    }
    auto thumbnail = std::make_shared<const QPixmap>(QPixmap::fromImage(image));
    // The cost is the decoded size, not the JPEG's: 320 x 180 at 4 bytes a pixel is 230400 bytes,
    // so 225. The minimum of 1 keeps tiny pictures from counting as free.
    const qsizetype kib = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    // The cache takes ownership of the new ThumbnailPtr and deletes it on eviction; pictures
    // already handed out live on through their own shared pointers.
    cache_.insert(mediaUrl, new ThumbnailPtr(thumbnail), static_cast<int>(kib));
    Q_EMIT thumbnailChanged(mediaUrl, thumbnail);
}

} // namespace tessarine
