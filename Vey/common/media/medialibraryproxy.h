#pragma once
// The session's providers of the media library replica and of the per-media data: the
// collections and slots, the playlists and entries that follow the media library client, and
// the metadata and thumbnail caches that ask the connected server. It owns all four.
#include "common/vey_export.h"

#include "glimvane/core/refcounted.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

namespace tessarine {

class AbstractNetworkAccessManager;
class MediaLibrary;
class MediaLibraryApi;
class MediaLibraryProvider;
class MetadataProvider;
class PlaylistProvider;
class ThumbnailProvider;

class VEY_EXPORT MediaLibraryProxy {
public:
    // The metadata and thumbnail providers ask host through manager until setConnection.
    MediaLibraryProxy(const Ref<MediaLibrary>& library, MediaLibraryApi* api,
                      const QString& host = QString(),
                      AbstractNetworkAccessManager* manager = nullptr);
    ~MediaLibraryProxy();

    MediaLibraryProvider* mediaLibraryProvider() const;
    PlaylistProvider* playlistProvider() const;
    MetadataProvider* metadataProvider() const;
    ThumbnailProvider* thumbnailProvider() const;

    // Points the metadata and thumbnail providers at another server (a manager that is gone
    // counts as none); both drop what they cached.
    void setConnection(const QString& host,
                       const QPointer<AbstractNetworkAccessManager>& manager) const;

private:
    std::unique_ptr<MediaLibraryProvider> mediaLibraryProvider_;
    std::unique_ptr<PlaylistProvider> playlistProvider_;
    std::unique_ptr<MetadataProvider> metadataProvider_;
    std::unique_ptr<ThumbnailProvider> thumbnailProvider_;
};

} // namespace tessarine
