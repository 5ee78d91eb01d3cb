#pragma once
// The feed's view of a real playback source: what every feed plays unless the host installs
// another factory.
#include "glimvane/playback/feed_source.h"

#include <memory>

namespace tessarine {

std::unique_ptr<FeedSource> makePlaybackFeedSource(std::shared_ptr<PipelinePool> pool,
                                                   FeedType type);

} // namespace tessarine
