#pragma once
// The cache of media metadata records, keyed by media URL: answers at once from the cache, and
// on a miss starts a request and answers null; the record comes later with metadataChanged.
#include "common/media/mediadatapointers.h"
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

namespace tessarine {

class VEY_EXPORT AbstractMetadataProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual MediaMetadataPtr getMetadata(const QUrl& mediaUrl) = 0;
    virtual MediaMetadataPtr getMetadataFromCache(const QUrl& mediaUrl) = 0;
    virtual void invalidateMetadata(const QUrl& mediaUrl, bool terminateFetch) = 0;
    virtual void invalidateAll() = 0;

Q_SIGNALS:
    void metadataChanged(QUrl mediaUrl, tessarine::MediaMetadataPtr metadata);
    void metadataInvalidated(QUrl mediaUrl);
};

} // namespace tessarine
