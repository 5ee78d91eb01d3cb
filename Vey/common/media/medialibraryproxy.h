#pragma once
// The session's providers of the media library replica: the collections and slots, and the
// playlists and entries that follow the media library client. It owns both.
#include "common/vey_export.h"

#include "glimvane/core/refcounted.h"

#include <memory>

namespace tessarine {

class MediaLibrary;
class MediaLibraryApi;
class MediaLibraryProvider;
class PlaylistProvider;

class VEY_EXPORT MediaLibraryProxy {
public:
    MediaLibraryProxy(const Ref<MediaLibrary>& library, MediaLibraryApi* api);
    ~MediaLibraryProxy();

    MediaLibraryProvider* mediaLibraryProvider() const;
    PlaylistProvider* playlistProvider() const;

private:
    std::unique_ptr<MediaLibraryProvider> mediaLibraryProvider_;
    std::unique_ptr<PlaylistProvider> playlistProvider_;
};

} // namespace tessarine
