#pragma once
// What a fresh loopback server's device holds beside its displays, so that a client sees
// players with their feeds and mappings, the timecode sources, a storage and a job at once.
#include <string>

namespace tessarine {

class Scene;

// Call with the scene's mutex held.
void seedDemoScene(Scene& scene, const std::string& serverName);

} // namespace tessarine
