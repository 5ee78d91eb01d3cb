#pragma once
// What a fresh loopback server's library holds, so that a client sees slots, playlists and
// cue groups at once.
#include "glimvane/core/refcounted.h"

#include <string>

namespace tessarine {

class MediaLibrary;

// Two collections (clips and stills), two playlists and a cue group; with extraSlots, that
// many more slots in collections numbered up to 255, 255 to a collection (65,025 fill them
// all, the demo collections' numbers included).
Ref<MediaLibrary> makeDemoLibrary(int extraSlots);

} // namespace tessarine
