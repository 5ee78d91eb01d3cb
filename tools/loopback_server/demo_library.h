#pragma once
// What a fresh loopback server holds, so that a client sees slots, playlists, cue groups,
// players, storages and jobs at once.
#include "glimvane/core/refcounted.h"

#include <string>

namespace tessarine {

class MediaLibrary;
class Scene;

// Two collections (clips and stills), two playlists and a cue group; with extraSlots, that
// many more slots in collections numbered up to 255, 255 to a collection (65,025 fill them
// all, the demo collections' numbers included).
Ref<MediaLibrary> makeDemoLibrary(int extraSlots);
// Host name, two players, a storage and a job. Call with the scene's mutex held.
void seedDemoScene(Scene& scene, const std::string& hostname);

} // namespace tessarine
