/*
 * Runs one clock per internal timecode source and writes its time into the scene as a timecode in
 * the show's format. The play, pause, stop and set methods look up the source, change its clock
 * and tell the result at once; tick() tells every internal source again. Both paths end in tell(),
 * which rereads the format first. Clocks are made on first use, keyed by source id, and share one
 * cached format. The public methods take the scene's mutex, and the private ones rely on it being
 * held.
 */
#include "timecode_generators.h"

#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"
#include "glimvane/object/show_configuration.h"
#include "glimvane/timecode/timecode_source.h"
#include "glimvane/util/log.h"

#include <mutex>
#include <utility>

namespace tessarine {

namespace {

const char* const kSources = "/device/timecodes/sources";
const char* const kShowConfiguration = "/device/showConfiguration";

} // namespace

TimecodeGenerators::TimecodeGenerators(Scene& scene) : scene_(scene) {}

// Callers go through this lookup before they touch generators_, because its operator[] would make
// a clock for an id that is unknown or belongs to another kind of source.
TimecodeSource* TimecodeGenerators::generatorSource(const std::string& id, const char* action) {
    auto* sources = dynamic_cast<ObjectMap*>(scene_.findObject(kSources));
    auto* source = sources ? dynamic_cast<TimecodeSource*>(sources->at(id)) : nullptr;
    if (!source) {
        TLOG_WARNING("Cannot {} timecode source '{}': there is none", action, id);
        return nullptr;
    }
    if (source->getType() != TimecodeSourceType::internal) {
        TLOG_WARNING("Cannot {} timecode source '{}': it is no generator", action, id);
        return nullptr;
    }
    return source;
}

void TimecodeGenerators::playTimecode(const std::string& timecodeSourceId) {
    std::lock_guard lock(*scene_.getMutex());
    if (TimecodeSource* source = generatorSource(timecodeSourceId, "play")) {
        // One clock reading serves both the change and the telling, so no time passes between
        // them: a clock that stood at 10 s is told as exactly 10 s, frame 250 at 25 frames per
        // second.
        const auto now = TimecodeGenerator::Clock::now();
        TimecodeGenerator& generator = generators_[timecodeSourceId];
        generator.play(now);
        tell(*source, generator, now);
    }
}

void TimecodeGenerators::pauseTimecode(const std::string& timecodeSourceId) {
    std::lock_guard lock(*scene_.getMutex());
    if (TimecodeSource* source = generatorSource(timecodeSourceId, "pause")) {
        const auto now = TimecodeGenerator::Clock::now();
        TimecodeGenerator& generator = generators_[timecodeSourceId];
        generator.pause(now);
        tell(*source, generator, now);
    }
}

void TimecodeGenerators::stopTimecode(const std::string& timecodeSourceId) {
    std::lock_guard lock(*scene_.getMutex());
    if (TimecodeSource* source = generatorSource(timecodeSourceId, "stop")) {
        TimecodeGenerator& generator = generators_[timecodeSourceId];
        generator.stop();
        tell(*source, generator, TimecodeGenerator::Clock::now());
    }
}

void TimecodeGenerators::setTimecodeCurrentTime(const std::string& timecodeSourceId,
                                                double currentTime) {
    std::lock_guard lock(*scene_.getMutex());
    if (TimecodeSource* source = generatorSource(timecodeSourceId, "set")) {
        const auto now = TimecodeGenerator::Clock::now();
        TimecodeGenerator& generator = generators_[timecodeSourceId];
        // A refused time leaves the position as it was, so there is nothing new to tell.
        if (!generator.set(currentTime, now)) {
            TLOG_WARNING("Cannot set timecode source '{}' to {}", timecodeSourceId, currentTime);
            return;
        }
        tell(*source, generator, now);
    }
}

void TimecodeGenerators::readFormat() {
    auto* configuration = dynamic_cast<ShowConfiguration*>(scene_.findObject(kShowConfiguration));
    const TimecodeFormat format =
        configuration ? configuration->getTimecodeFormat() : TimecodeFormat::Unknown;
    // format_ starts as Unknown, so without formatRead_ a first look that finds Unknown would pass
    // for no change and toPair would not run.
    if (formatRead_ && format == format_)
        return;
    // Read once per change, so that an unknown format is logged once.
    formatRead_ = true;
    format_ = format;
    // If toPair leaves the pair alone, the rate stays 0, for which timecodeAt gives the invalid
    // timecode.
    std::pair<double, bool> rate{0.0, false};
    toPair(format, rate);
    frameRate_ = rate.first;
    dropFrame_ = rate.second;
}

void TimecodeGenerators::tell(TimecodeSource& source, const TimecodeGenerator& generator,
                              TimecodeGenerator::Clock::time_point now) {
    // The clocks hold seconds, so a new format changes just the reading: 10 s is frame 250 at 25
    // frames per second and frame 300 at 30.
    readFormat();
    // The scene reports the value only when it differs from the one told before.
    source.setTimecode(generator.timecodeAt(now, frameRate_, dropFrame_));
}

void TimecodeGenerators::tick() {
    std::lock_guard lock(*scene_.getMutex());
    auto* sources = dynamic_cast<ObjectMap*>(scene_.findObject(kSources));
    if (!sources)
        return;
    // One instant for the whole pass, so that the time the loop takes does not shift the sources
    // against each other.
    const auto now = TimecodeGenerator::Clock::now();
    for (const auto& [id, object] : sources->items()) {
        auto* source = dynamic_cast<TimecodeSource*>(object);
        if (source && source->getType() == TimecodeSourceType::internal)
            tell(*source, generators_[id], now);
    }
}

} // namespace tessarine
