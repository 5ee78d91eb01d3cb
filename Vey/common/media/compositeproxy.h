#pragma once
// The session's owner of the providers that combine the media library and the scene: the
// media state provider, the media data aggregator over it and the metadata and thumbnail
// providers, the now-playing providers of the two feeds and the playback controls. The providers it
// only uses stay with the proxies that made them.
#include "common/vey_export.h"

#include <QtCore/QObject>

#include <memory>

namespace tessarine {

class MediaDataAggregator;
class MediaLibraryProxy;
class MediaStateProvider;
class PlaybackControlsProvider;
class SceneProxy;
class SingleMediaProvider;

class VEY_EXPORT CompositeProxy : public QObject {
    Q_OBJECT
public:
    // Both proxies must outlive this one; neither is kept.
    CompositeProxy(MediaLibraryProxy* mediaLibraryProxy, const SceneProxy* sceneProxy);
    ~CompositeProxy() override;

    MediaStateProvider* mediaStateProvider() const;
    MediaDataAggregator* mediaDataAggregator() const;
    SingleMediaProvider* nowPlayingPreview() const;
    SingleMediaProvider* nowPlayingProgram() const;
    PlaybackControlsProvider* playbackControls() const;

private:
    std::unique_ptr<MediaDataAggregator> mediaDataAggregator_;
    std::unique_ptr<MediaStateProvider> mediaStateProvider_;
    std::unique_ptr<SingleMediaProvider> nowPlayingPreview_;
    std::unique_ptr<SingleMediaProvider> nowPlayingProgram_;
    std::unique_ptr<PlaybackControlsProvider> playbackControls_;
};

} // namespace tessarine
