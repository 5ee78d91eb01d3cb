#pragma once
// The media modules the server probes and plays its media with, loaded from the folder of
// the built modules.
#include <string>

namespace tessarine {

// Registers the engine's base types when nobody has yet, then loads "stand_in_media". False,
// logged, when it does not load: media are then described as not supported.
bool loadMediaModules(const std::string& moduleFolder);

} // namespace tessarine
