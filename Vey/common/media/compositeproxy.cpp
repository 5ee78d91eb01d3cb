/*
 * Builds five providers from the objects that the library proxy and the scene proxy hand out, and
 * owns them until it is destroyed. The state provider is wired to both feeds and to the library's
 * playlist, media and metadata providers, and the aggregator then takes the state provider as one
 * of its sources. The now-playing providers and the playback controls depend only on the library
 * proxy.
 */
#include "common/media/compositeproxy.h"

#include "common/media/mediadataaggregator.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/mediastateprovider.h"
#include "common/media/metadataprovider.h"
#include "common/media/playlistprovider.h"
#include "common/media/singlemediaprovider.h"
#include "common/media/thumbnailprovider.h"
#include "common/player/playbackcontrolsprovider.h"
#include "common/session/guifeed.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/sceneproxy.h"

namespace tessarine {

// The state provider listens to the metadata provider before the aggregator does, so that
// the aggregator's listeners hear of a new state before the record it came from.
CompositeProxy::CompositeProxy(MediaLibraryProxy* mediaLibraryProxy, const SceneProxy* sceneProxy) {
    // Both proxies are dereferenced without a check, so neither may be null.
    const SceneObjectProvider* scene = sceneProxy->sceneObjectProvider();
    // A QPointer reads as null once its object is destroyed, so data() below passes on either an
    // existing feed or null.
    const QPointer<GUIFeed> previewFeed = scene->previewFeed();
    const QPointer<GUIFeed> programFeed = scene->programFeed();
    mediaStateProvider_ = std::make_unique<MediaStateProvider>(
        previewFeed.data(), programFeed.data(), mediaLibraryProxy->playlistProvider(),
        mediaLibraryProxy->mediaLibraryProvider(), mediaLibraryProxy->metadataProvider());
    // Has to follow the state provider, whose raw pointer it takes; built earlier, it would be
    // given null.
    mediaDataAggregator_ = std::make_unique<MediaDataAggregator>(
        mediaLibraryProxy->metadataProvider(), mediaLibraryProxy->thumbnailProvider(),
        mediaStateProvider_.get());
    // Both are built alike from the same proxy; at this point only the field tells preview from
    // program.
    nowPlayingPreview_ = std::make_unique<SingleMediaProvider>(mediaLibraryProxy);
    nowPlayingProgram_ = std::make_unique<SingleMediaProvider>(mediaLibraryProxy);
    playbackControls_ = std::make_unique<PlaybackControlsProvider>(
        QPointer<AbstractPlaylistProvider>(mediaLibraryProxy->playlistProvider()));
}

// In the reverse order of the fields; the providers of the other proxies are not touched.
CompositeProxy::~CompositeProxy() {
    playbackControls_.reset();
    nowPlayingProgram_.reset();
    nowPlayingPreview_.reset();
    mediaStateProvider_.reset();
    mediaDataAggregator_.reset();
}

// The accessors lend their pointers: ownership stays here, and callers must not delete them.
MediaStateProvider* CompositeProxy::mediaStateProvider() const { return mediaStateProvider_.get(); }

MediaDataAggregator* CompositeProxy::mediaDataAggregator() const {
    return mediaDataAggregator_.get();
}

SingleMediaProvider* CompositeProxy::nowPlayingPreview() const { return nowPlayingPreview_.get(); }

SingleMediaProvider* CompositeProxy::nowPlayingProgram() const { return nowPlayingProgram_.get(); }

PlaybackControlsProvider* CompositeProxy::playbackControls() const {
    return playbackControls_.get();
}

} // namespace tessarine
