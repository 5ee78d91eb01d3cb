// The media metadata and thumbnails of the server's files. The file system probes nothing
// itself: the session's media data aggregator fetches both from the media server by "file://"
// media URL, whose path is the file's path on the server's storage.
#include "common/filesystem/logfilesystem.h"
#include "common/filesystem/serverfilesystem_p.h"
#include "common/media/mediadataaggregator.h"
#include "common/session/session.h"
#include "util/mediautils.h"

#include "glimvane/media/media_metadata.h"

namespace tessarine {

namespace {

QString cacheKeyOf(const QUrl& mediaUrl) {
    return mediaUrl.isEmpty() ? QString() : mediaUrl.toLocalFile();
}

} // namespace

void ServerFileSystemPrivate::followMediaData(bool isConnected) {
    if (aggregator) {
        aggregator->disconnect(this);
        aggregator.clear();
    }
    if (!isConnected)
        return;
    Session* session = Session::instance();
    aggregator = session ? session->mediaDataAggregator() : nullptr;
    if (!aggregator)
        return;
    connect(aggregator, &MediaDataAggregator::mediaStateChanged, this,
            &ServerFileSystemPrivate::onMediaStateChanged);
    connect(aggregator, &MediaDataAggregator::metadataChanged, this,
            &ServerFileSystemPrivate::onMetadataChanged);
    connect(aggregator, &MediaDataAggregator::thumbnailChanged, this,
            &ServerFileSystemPrivate::onThumbnailChanged);
    connect(aggregator, &MediaDataAggregator::metadataInvalidated, this,
            &ServerFileSystemPrivate::onMetadataInvalidated);
    connect(aggregator, &MediaDataAggregator::thumbnailInvalidated, this,
            &ServerFileSystemPrivate::onThumbnailInvalidated);
}

FileSystemFile ServerFileSystemPrivate::fileFromPath(const QString& filePath) const {
    FileSystemFile file;
    file.name = fileNameFromPath(filePath);
    file.sizeBytes = getFileSize(filePath);
    file.directory = directoryFromPath(directoryPartOfPath(filePath));
    return file;
}

bool ServerFileSystemPrivate::requestMediaMetadata(const QString& filePath, FileMetadata& result) {
    // The client tells the link is up before that news reaches this object (queued across
    // threads): a request in between follows the aggregator at once, or the file, asked about
    // only once by the models, would never get its metadata.
    if (!aggregator && owner && owner->isConnectedToServer())
        followMediaData(true);
    if (!aggregator)
        return false;
    const QUrl mediaUrl = QUrl::fromLocalFile(filePath);
    const FileSystemFile file = fileFromPath(filePath);
    qCDebug(LogFilesFileSystemServer)
        << "Requesting metadata for file" << filePath << "->" << mediaUrl.toString();
    if (const MediaMetadataPtr metadata = aggregator->metadata(mediaUrl)) {
        applyMetadata(mediaUrl, *metadata, result);
        result.thumbnail = mediaUrl;
        cacheMetadata(file, result);
        qCDebug(LogFilesFileSystemServer) << "Found metadata for file" << filePath;
        return true;
    }
    // The metadata fetch has started; asking for the picture starts its fetch too. The aggregator
    // always has one at hand (a placeholder until the thumbnail comes), so the file is
    // remembered: a thumbnail change for it is passed on before its metadata arrives.
    aggregator->thumbnail(mediaUrl);
    FileMetadataCache cached;
    getCachedMetadata(filePath, cached);
    cached.metadata.thumbnail = mediaUrl;
    cacheMetadata(file, cached.metadata);
    return false;
}

void ServerFileSystemPrivate::applyMetadata(const QUrl& mediaUrl, const MediaMetadata& metadata,
                                            FileMetadata& result) {
    if (!aggregator)
        qCDebug(LogFilesFileSystemServer)
            << "XXX Using default, Unable to acquire metadata for " << mediaUrl;
    result.isPlayable = metadata.supported;
    result.mediaState = aggregator ? aggregator->mediaState(mediaUrl) : MediaState::NotPlayable;
    // From the record at hand: asking the aggregator would look it up again, and request it
    // anew were it gone from the cache.
    result.mediaCaveats =
        aggregator ? MediaDataAggregator::describeCaveats(metadata.caveats) : QSet<QString>();
    result.mediaType = metadata.type;
    // Truncated toward zero: 12.3456 s is 12345 ms.
    result.durationMs = metadata.duration ? static_cast<quint64>(*metadata.duration * 1000.0) : 0;
    if (!metadata.video.empty())
        result.videoCodec = QString::fromStdString(metadata.video.front().frame.codec);
    else if (metadata.image)
        result.videoCodec = QString::fromStdString(metadata.image->frame.codec);
}

void ServerFileSystemPrivate::cacheMetadata(const FileSystemFile& file,
                                            const FileMetadata& metadata) {
    qCDebug(LogFilesFileSystemServer) << "Caching metadata for file" << file.fullPath()
                                      << "with thumbnail" << metadata.thumbnail.toString();
    metadataCache.insert(file.fullPath(), new FileMetadataCache{file, metadata}, 1);
}

bool ServerFileSystemPrivate::getCachedMetadata(const QString& path,
                                                FileMetadataCache& result) const {
    // Looking an entry up makes it the most recently used.
    const FileMetadataCache* cached = metadataCache.object(path);
    if (!cached)
        return false;
    result = *cached;
    return true;
}

void ServerFileSystemPrivate::onMediaStateChanged(QUrl mediaUrl) {
    FileMetadataCache copy;
    if (!aggregator || !getCachedMetadata(cacheKeyOf(mediaUrl), copy))
        return;
    MediaState state = aggregator->mediaState(mediaUrl);
    // A file the server can play is playable while no player holds it.
    if (state == MediaState::NotPlayable && copy.metadata.isPlayable)
        state = MediaState::Playable;
    copy.metadata.mediaState = state;
    Q_EMIT owner->fileMetadataChanged(copy.file, copy.metadata);
}

void ServerFileSystemPrivate::onMetadataChanged(QUrl mediaUrl, MediaMetadataPtr metadata) {
    if (!metadata || !metadata->container.supported)
        return;
    QString path =
        QUrl(QString::fromStdString(metadata->contentUrl), QUrl::TolerantMode).toLocalFile();
    // A record that names no file of its own belongs to the URL it was fetched for.
    if (path.isEmpty())
        path = cacheKeyOf(mediaUrl);
    if (path.isEmpty())
        return;
    const FileSystemFile file = fileFromPath(path);
    FileMetadata built;
    applyMetadata(mediaUrl, *metadata, built);
    built.thumbnail = mediaUrl;
    cacheMetadata(file, built);
    Q_EMIT owner->fileMetadataChanged(file, built);
}

void ServerFileSystemPrivate::onThumbnailChanged(QUrl mediaUrl, ThumbnailPtr thumbnail) {
    Q_UNUSED(thumbnail)
    const QString key = cacheKeyOf(mediaUrl);
    qCDebug(LogFilesFileSystemServer) << "Thumbnail has changed for" << mediaUrl << "->" << key;
    FileMetadataCache copy;
    if (!getCachedMetadata(key, copy))
        return;
    // Views load the picture by the media URL; the cache already holds what they need.
    copy.metadata.thumbnail = mediaUrl;
    Q_EMIT owner->fileMetadataChanged(copy.file, copy.metadata);
}

void ServerFileSystemPrivate::onMetadataInvalidated(QUrl mediaUrl) {
    qCDebug(LogFilesFileSystemServer) << "Metadata has been invalidated for" << mediaUrl << "->"
                                      << cacheKeyOf(mediaUrl) << "- Reloading it...";
    if (!aggregator)
        return;
    if (const MediaMetadataPtr metadata = aggregator->metadata(mediaUrl))
        onMetadataChanged(mediaUrl, metadata);
}

void ServerFileSystemPrivate::onThumbnailInvalidated(QUrl mediaUrl) {
    qCDebug(LogFilesFileSystemServer) << "Thumbnail has been invalidated for" << mediaUrl << "->"
                                      << cacheKeyOf(mediaUrl) << "- Reloading it...";
    if (!aggregator)
        return;
    if (const ThumbnailPtr picture = aggregator->thumbnail(mediaUrl))
        onThumbnailChanged(mediaUrl, picture);
}

} // namespace tessarine
