#pragma once
// The server's internal timecode generators: every timecode source of type "internal" runs
// on a clock of its own, which the scene's timecode methods play, pause, stop and set, and
// tells its timecode at the show's timecode format at every tick. Other sources (the LTC
// input) are no generators: the methods leave them alone.
#include "timecode_generator.h"

#include "glimvane/timecode/timecode_enums.h"
#include "glimvane/timecode/timecodes_object.h"

#include <map>
#include <string>

namespace tessarine {

class Scene;
class TimecodeSource;

class TimecodeGenerators : public TimecodeSourceInterface {
public:
    // The scene outlives the generators' registration with its timecodes object.
    explicit TimecodeGenerators(Scene& scene);

    void playTimecode(const std::string& timecodeSourceId) override;
    void pauseTimecode(const std::string& timecodeSourceId) override;
    void stopTimecode(const std::string& timecodeSourceId) override;
    void setTimecodeCurrentTime(const std::string& timecodeSourceId, double currentTime) override;

    // Tells each generator's timecode now; takes the scene's mutex.
    void tick();

private:
    // The generator source of that id, logged when there is none; under the scene's mutex.
    TimecodeSource* generatorSource(const std::string& id, const char* action);
    // Under the scene's mutex.
    void tell(TimecodeSource& source, const TimecodeGenerator& generator,
              TimecodeGenerator::Clock::time_point now);
    void readFormat();

    Scene& scene_;
    // Under the scene's mutex.
    std::map<std::string, TimecodeGenerator> generators_;
    TimecodeFormat format_ = TimecodeFormat::Unknown;
    double frameRate_ = 0.0;
    bool dropFrame_ = false;
    bool formatRead_ = false;
};

} // namespace tessarine
