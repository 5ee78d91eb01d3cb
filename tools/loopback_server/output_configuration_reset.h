#pragma once
// What the system object's resetOutputConfiguration does on the loopback server: every output
// of the first GPU loses its EDID override and runs its display's preferred mode at the
// automatic link rate, and the first player's mappings take their targets, views and opaque
// black backgrounds as the device came (demoMappings()). Clients see the changes on the link
// like any other.
namespace tessarine {

class Scene;

// Takes the scene's mutex; the outputs reach the video drivers of the running application.
void resetOutputConfiguration(Scene& scene);

} // namespace tessarine
