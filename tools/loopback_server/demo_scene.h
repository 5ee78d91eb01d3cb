#pragma once
// What a fresh loopback server's device holds beside its displays, so that a client sees
// players with their feeds and mappings, the timecode sources, a storage and a job at once.
#include <string>
#include <vector>

namespace tessarine {

class Scene;

// Call with the scene's mutex held.
void seedDemoScene(Scene& scene, const std::string& serverName);

// The first player's mappings as the device comes: the first the preview on DP-1, the second
// the program on HDMI-1, each on opaque black.
struct DemoMapping {
    std::string name;
    std::string target;
    std::string view;
};
const std::vector<DemoMapping>& demoMappings();

} // namespace tessarine
