/*
 * Answers questions about a media file by passing them to three providers and repeats the
 * providers' change signals as its own. Where no usable thumbnail is at hand, a placeholder chosen
 * by media type stands in. When a record arrives before the thumbnail, the matching placeholder is
 * announced, so views go from the default picture to the type's picture and then to the real one.
 * The providers have to outlive the aggregator's use of them, since it keeps plain pointers.
 */
#include "common/media/mediadataaggregator.h"

#include "common/media/mediastateprovider.h"
#include "common/media/metadataprovider.h"
#include "common/media/thumbnailprovider.h"

#include "glimvane/media/media_metadata.h"

#include <QtCore/QDebug>
#include <QtGui/QPixmap>

namespace tessarine {

namespace {

const char* const kDefaultPlaceholder = ":/icons/placeholder_image_large.svg";
const char* const kAudioPlaceholder = ":/icons/placeholder_audio_large.svg";
const char* const kVideoPlaceholder = ":/icons/placeholder_video_large.svg";

} // namespace

// The providers keep their owner: making them children here would delete them twice, once
// with the aggregator and once by their owner.
MediaDataAggregator::MediaDataAggregator(MetadataProvider* metadata, ThumbnailProvider* thumbnails,
                                         MediaStateProvider* states, QObject* parent)
    : QObject(parent), metadata_(metadata), thumbnails_(thumbnails), states_(states) {
    // The aggregator is the receiver of these five connections, so Qt cuts them when it is
    // destroyed and the providers can go on emitting.
    connect(metadata_, &MetadataProvider::metadataChanged, this,
            &MediaDataAggregator::handleMetadataChanged);
    connect(metadata_, &MetadataProvider::metadataInvalidated, this,
            &MediaDataAggregator::handleMetadataInvalidated);
    connect(thumbnails_, &ThumbnailProvider::thumbnailChanged, this,
            &MediaDataAggregator::handleThumbnailChanged);
    connect(thumbnails_, &ThumbnailProvider::thumbnailInvalidated, this,
            &MediaDataAggregator::handleThumbnailInvalidated);
    connect(states_, &MediaStateProvider::mediaStateChanged, this,
            &MediaDataAggregator::handlePlayStateChanged);
}

MediaDataAggregator::~MediaDataAggregator() = default;

MediaMetadataPtr MediaDataAggregator::metadata(const QUrl& mediaUrl) {
    return metadata_->getMetadata(mediaUrl);
}

ThumbnailPtr MediaDataAggregator::thumbnail(const QUrl& mediaUrl) {
    const ThumbnailPtr picture = thumbnails_->getThumbnail(mediaUrl);
    // The pointer can be set and still hold an empty pixmap, which would show as nothing, so that
    // case is treated like a miss.
    if (picture && !picture->isNull())
        return picture;
    return getPlaceholderThumbnail(mediaUrl);
}

ThumbnailPtr MediaDataAggregator::getPlaceholderThumbnail(const QUrl& mediaUrl) {
    const MediaMetadataPtr record = metadata_->getMetadataFromCache(mediaUrl);
    return record ? selectPlaceholderThumbnailForMetadata(record)
                  : placeholder(defaultPlaceholder_, kDefaultPlaceholder);
}

// Drawn on first use, not with the session at start-up, when no media is shown yet.
const ThumbnailPtr& MediaDataAggregator::placeholder(ThumbnailPtr& picture, const char* resource) {
    // The picture argument is one of the three placeholder members, so the loaded pixmap stays
    // there and later calls share it. A resource that fails to load leaves a non-null pointer to
    // an empty pixmap: the warning appears once per picture, and callers still get a pointer they
    // can dereference.
    if (!picture) {
        picture = std::make_shared<const QPixmap>(QString::fromLatin1(resource));
        if (picture->isNull())
            qWarning() << "Placeholder picture missing:" << resource;
    }
    return picture;
}

ThumbnailPtr MediaDataAggregator::selectPlaceholderThumbnailForMetadata(
    std::shared_ptr<MediaMetadata> metadata) {
    // A null record counts as unknown and ends at the default picture, so handleMetadataChanged
    // can pass on what it received without a check.
    switch (metadata ? metadata->type : MediaType::unknown) {
    case MediaType::audioFile: return placeholder(audioPlaceholder_, kAudioPlaceholder);
    case MediaType::videoFile:
    case MediaType::imageSequence: return placeholder(videoPlaceholder_, kVideoPlaceholder);
    // An image has the default picture.
    case MediaType::imageFile:
    case MediaType::unknown: break;
    }
    return placeholder(defaultPlaceholder_, kDefaultPlaceholder);
}

void MediaDataAggregator::refreshData(const QUrl& mediaUrl) {
    // The results are dropped because the calls matter for their side effect: a miss makes the
    // provider request the data, and the answer comes later through the change signals.
    metadata_->getMetadata(mediaUrl);
    thumbnails_->getThumbnail(mediaUrl);
}

MediaState MediaDataAggregator::mediaState(const QUrl& mediaUrl) {
    return states_->mediaState(mediaUrl);
}

QSet<MediaCaveat> MediaDataAggregator::mediaCaveats(const QUrl& mediaUrl) {
    // An empty set also comes back while the record is still being fetched, so it does not prove
    // that the media has no caveats. Callers have to read again on metadataChanged.
    const MediaMetadataPtr record = metadata_->getMetadata(mediaUrl);
    return record ? convertCaveats(record->caveats) : QSet<MediaCaveat>();
}

QSet<MediaCaveat>
MediaDataAggregator::convertCaveats(const std::unordered_set<MediaCaveat>& caveats) {
    return QSet<MediaCaveat>(caveats.begin(), caveats.end());
}

QSet<QString> MediaDataAggregator::mediaCaveatsDescribed(const QUrl& mediaUrl) {
    const MediaMetadataPtr record = metadata_->getMetadata(mediaUrl);
    return record ? describeCaveats(record->caveats) : QSet<QString>();
}

QSet<QString> MediaDataAggregator::describeCaveats(const std::unordered_set<MediaCaveat>& caveats) {
    QSet<QString> sentences;
    for (const MediaCaveat caveat : caveats) {
        switch (caveat) {
        case MediaCaveat::unsupportedVideo:
            sentences.insert(QObject::tr("Media contains unsupported video"));
            break;
        case MediaCaveat::unsupportedAudio:
            sentences.insert(QObject::tr("Media contains unsupported audio"));
            break;
        case MediaCaveat::performance:
            sentences.insert(QObject::tr("Media playback requirement is high, and playback "
                                         "performance might not be optimal"));
            break;
        default:
            // A caveat without a sentence is logged and skipped, so the result can be smaller than
            // the input: performance together with a value not listed above gives one sentence.
            qDebug() << "Unknown MediaCaveat, please add description to "
                        "MediaDataAggregator::describeCaveats";
            break;
        }
    }
    return sentences;
}

MediaState MediaDataAggregator::metadataToMediaState(std::shared_ptr<MediaMetadata> metadata) {
    return MediaStateProvider::metadataToMediaState(std::move(metadata));
}

void MediaDataAggregator::invalidateData(const QUrl& mediaUrl, bool terminateFetch) {
    thumbnails_->invalidateThumbnail(mediaUrl, terminateFetch);
    metadata_->invalidateMetadata(mediaUrl, terminateFetch);
}

void MediaDataAggregator::invalidateAllData() {
    thumbnails_->invalidateAll();
    metadata_->invalidateAll();
}

// Views swap the default placeholder for the type's while the real thumbnail is on its way.
void MediaDataAggregator::handleMetadataChanged(QUrl mediaUrl, MediaMetadataPtr metadata) {
    // With a thumbnail in the cache nothing is announced here, or the placeholder would replace
    // the real picture in the views. The choice uses the record that came with the signal, not a
    // second lookup.
    if (!thumbnails_->getThumbnailFromCache(mediaUrl))
        Q_EMIT thumbnailChanged(mediaUrl, selectPlaceholderThumbnailForMetadata(metadata));
    Q_EMIT metadataChanged(mediaUrl, metadata);
}

void MediaDataAggregator::handleMetadataInvalidated(QUrl mediaUrl) {
    Q_EMIT metadataInvalidated(mediaUrl);
}

void MediaDataAggregator::handlePlayStateChanged(QUrl mediaUrl) {
    Q_EMIT mediaStateChanged(mediaUrl);
}

void MediaDataAggregator::handleThumbnailChanged(QUrl mediaUrl, ThumbnailPtr thumbnail) {
    Q_EMIT thumbnailChanged(mediaUrl, thumbnail);
}

void MediaDataAggregator::handleThumbnailInvalidated(QUrl mediaUrl) {
    Q_EMIT thumbnailInvalidated(mediaUrl);
}

} // namespace tessarine
