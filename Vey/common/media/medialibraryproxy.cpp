#include "common/media/medialibraryproxy.h"

#include "common/media/medialibraryprovider.h"
#include "common/media/metadataprovider.h"
#include "common/media/playlistprovider.h"
#include "common/media/thumbnailprovider.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/network/abstractnetworkaccessmanager.h"

#undef slots
#include "glimvane/media/media_library.h"

#include <QtCore/QThread>

namespace tessarine {

namespace {
// Accepted by the providers, which keep their own capacities.
constexpr qint64 kCacheSize = 1000;
} // namespace

MediaLibraryProxy::MediaLibraryProxy(const Ref<MediaLibrary>& library, MediaLibraryApi* api,
                                     const QString& host, AbstractNetworkAccessManager* manager)
    : mediaLibraryProvider_(std::make_unique<MediaLibraryProvider>(library)),
      playlistProvider_(
          std::make_unique<PlaylistProvider>(api, library, mediaLibraryProvider_.get())),
      metadataProvider_(std::make_unique<MetadataProvider>(host, manager, kCacheSize)),
      thumbnailProvider_(std::make_unique<ThumbnailProvider>(host, manager, kCacheSize)) {
    if (!api)
        return;
    // The slot objects of a library read are built on the client's reader thread, beside the
    // reading, so that the GUI thread only takes them over.
    QThread* thread = mediaLibraryProvider_->thread();
    api->setReadPreparer([thread](const MediaLibrary& read) {
        return MediaLibraryProvider::prepareSlots(read, thread);
    });
    mediaLibraryProvider_->setPreparedSlotsSource([api] { return api->preparedReplacement(); });
}

// The playlist provider holds the media library provider, so it goes first.
MediaLibraryProxy::~MediaLibraryProxy() {
    thumbnailProvider_.reset();
    metadataProvider_.reset();
    playlistProvider_.reset();
}

MediaLibraryProvider* MediaLibraryProxy::mediaLibraryProvider() const {
    return mediaLibraryProvider_.get();
}

PlaylistProvider* MediaLibraryProxy::playlistProvider() const { return playlistProvider_.get(); }

MetadataProvider* MediaLibraryProxy::metadataProvider() const { return metadataProvider_.get(); }

ThumbnailProvider* MediaLibraryProxy::thumbnailProvider() const { return thumbnailProvider_.get(); }

void MediaLibraryProxy::setConnection(const QString& host,
                                      const QPointer<AbstractNetworkAccessManager>& manager) const {
    metadataProvider_->setConnection(host, manager.data());
    thumbnailProvider_->setConnection(host, manager.data());
}

} // namespace tessarine
