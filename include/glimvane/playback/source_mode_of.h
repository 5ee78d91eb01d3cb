#pragma once
// The source mode that playing a media library item implies.
#include "glimvane/media/media_identifiers.h"
#include "glimvane/playback/playbackenums.h"
#include "glimvane/util/export.h"

namespace tessarine {

// Playlists and their entries play as a playlist, collections and their slots as media.
// The identifier's validity is not judged here: callers test it with isValid first and treat
// an invalid one as SourceMode::invalid.
GLIM_EXPORT SourceMode idToSourceMode(const MediaItemIdentifier& id);

} // namespace tessarine
