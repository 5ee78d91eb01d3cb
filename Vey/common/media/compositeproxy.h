#pragma once
// The session's owner of the providers that combine the media library and the scene: the
// media state provider, the media data aggregator over it and the metadata and thumbnail
// providers, and the now-playing providers of the two feeds. The providers it only uses stay
// with the proxies that made them.
#include "common/vey_export.h"

#include <QtCore/QObject>

#include <memory>

namespace tessarine {

class MediaDataAggregator;
class MediaLibraryProxy;
class MediaStateProvider;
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

private:
    std::unique_ptr<MediaDataAggregator> mediaDataAggregator_;
    std::unique_ptr<MediaStateProvider> mediaStateProvider_;
    std::unique_ptr<SingleMediaProvider> nowPlayingPreview_;
    std::unique_ptr<SingleMediaProvider> nowPlayingProgram_;
};

} // namespace tessarine
