#include "common/media/medialibraryproxy.h"

#include "common/media/medialibraryprovider.h"
#include "common/media/playlistprovider.h"

#undef slots
#include "glimvane/media/media_library.h"

namespace tessarine {

MediaLibraryProxy::MediaLibraryProxy(const Ref<MediaLibrary>& library, MediaLibraryApi* api)
    : mediaLibraryProvider_(std::make_unique<MediaLibraryProvider>(library)),
      playlistProvider_(
          std::make_unique<PlaylistProvider>(api, library, mediaLibraryProvider_.get())) {}

// The playlist provider holds the media library provider, so it goes first.
MediaLibraryProxy::~MediaLibraryProxy() { playlistProvider_.reset(); }

MediaLibraryProvider* MediaLibraryProxy::mediaLibraryProvider() const {
    return mediaLibraryProvider_.get();
}

PlaylistProvider* MediaLibraryProxy::playlistProvider() const { return playlistProvider_.get(); }

} // namespace tessarine
