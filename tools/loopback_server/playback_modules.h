#pragma once
// What the server's players need beside the displays' video driver: the stand-in modules for
// media (formats and decoders), sound (a null audio driver) and resampling, loaded by name from
// a folder, and a running audio driver registered with the application, as the decode
// pipelines expect of a server process.
#include <string>

namespace tessarine {

class Application;
class AudioDriver;
class SynchronizableClock;

// False (logged) when a module or the audio driver cannot be had. The audio driver runs: the
// feeds that play on it are pulled in real time.
bool loadPlaybackModules(Application& application, const std::string& moduleFolder);

// The registered video driver's clock: the time the decode pipelines schedule by. Null
// without a video driver.
SynchronizableClock* videoClock(Application& application);
// The registered audio driver, or null.
AudioDriver* audioDriver(Application& application);

} // namespace tessarine
