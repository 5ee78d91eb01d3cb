#pragma once
// The server's drivers without hardware: the stand-in modules (media formats and decoders, a
// virtual video driver, a null audio driver, the resampler) loaded by name from a folder, and
// one video and one audio driver registered with the running application, as the decode
// pipelines expect of a server process.
#include <string>

namespace tessarine {

class Application;
class AudioDriver;
class SynchronizableClock;

// False (logged) when a module or a driver cannot be had. The audio driver runs: the feeds
// that play on it are pulled in real time.
bool loadStandInDrivers(Application& application, const std::string& moduleDir);

// The registered video driver's clock: the time the decode pipelines schedule by.
SynchronizableClock* videoClock(Application& application);
// The registered audio driver, or null.
AudioDriver* audioDriver(Application& application);

} // namespace tessarine
