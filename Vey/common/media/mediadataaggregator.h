#pragma once
// The one object through which views and models read what they show of a media file besides
// its library data: its metadata record, its thumbnail (or a placeholder by media type), its
// media state and its caveats. It forwards the providers' change signals, keyed by media URL,
// so that a model connects to one object. It does not own the providers: whoever made them
// deletes them, after the aggregator.
#include "common/media/mediadatapointers.h"
#include "common/media/mediadatarefresher.h"
#include "common/vey_export.h"
#include "util/mediastate.h"

#ifndef Q_MOC_RUN
#include "glimvane/media/media_type.h"
#endif

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <unordered_set>

namespace tessarine {

class MediaStateProvider;
class MetadataProvider;
class ThumbnailProvider;

class VEY_EXPORT MediaDataAggregator : public QObject, public MediaDataRefresher {
    Q_OBJECT
public:
    MediaDataAggregator(MetadataProvider* metadata, ThumbnailProvider* thumbnails,
                        MediaStateProvider* states, QObject* parent = nullptr);
    ~MediaDataAggregator() override;

    // The cached record, else null and a request.
    MediaMetadataPtr metadata(const QUrl& mediaUrl);
    // The cached thumbnail, else the placeholder for what is known of the media (and a request
    // for the thumbnail); never null.
    ThumbnailPtr thumbnail(const QUrl& mediaUrl);
    // By the media type of the cached record, without a request; the default one without a
    // record.
    ThumbnailPtr getPlaceholderThumbnail(const QUrl& mediaUrl);
    ThumbnailPtr selectPlaceholderThumbnailForMetadata(std::shared_ptr<MediaMetadata> metadata);
    void refreshData(const QUrl& mediaUrl) override;
    MediaState mediaState(const QUrl& mediaUrl);
    // From the record, which a miss requests: empty until it arrives.
    QSet<MediaCaveat> mediaCaveats(const QUrl& mediaUrl);
    static QSet<MediaCaveat> convertCaveats(const std::unordered_set<MediaCaveat>& caveats);
    QSet<QString> mediaCaveatsDescribed(const QUrl& mediaUrl);
    // One translated sentence per known caveat.
    static QSet<QString> describeCaveats(const std::unordered_set<MediaCaveat>& caveats);
    static MediaState metadataToMediaState(std::shared_ptr<MediaMetadata> metadata);
    void invalidateData(const QUrl& mediaUrl, bool terminateFetch) override;
    void invalidateAllData();

Q_SIGNALS:
    void metadataChanged(QUrl mediaUrl, tessarine::MediaMetadataPtr metadata);
    void thumbnailChanged(QUrl mediaUrl, tessarine::ThumbnailPtr thumbnail);
    void metadataInvalidated(QUrl mediaUrl);
    void thumbnailInvalidated(QUrl mediaUrl);
    void mediaStateChanged(QUrl mediaUrl);

public Q_SLOTS:
    void handleMetadataChanged(QUrl mediaUrl, tessarine::MediaMetadataPtr metadata);
    void handleMetadataInvalidated(QUrl mediaUrl);
    void handlePlayStateChanged(QUrl mediaUrl);
    void handleThumbnailChanged(QUrl mediaUrl, tessarine::ThumbnailPtr thumbnail);
    void handleThumbnailInvalidated(QUrl mediaUrl);

private:
    // The picture, drawn from the resource the first time it is asked for.
    static const ThumbnailPtr& placeholder(ThumbnailPtr& picture, const char* resource);

    MetadataProvider* metadata_;
    ThumbnailProvider* thumbnails_;
    MediaStateProvider* states_;
    // Null until first shown; an image has the default one.
    ThumbnailPtr defaultPlaceholder_;
    ThumbnailPtr audioPlaceholder_;
    ThumbnailPtr videoPlaceholder_;
};

} // namespace tessarine
