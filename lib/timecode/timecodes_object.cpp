/*
 * Owns the "sources" child map of timecode sources and forwards playback commands to an interface
 * supplied from outside. The commands carry a source id that is passed on without being looked up
 * in the map. Until setTimecodeSourceInterface has supplied a live target, they do nothing.
 */
#include "glimvane/timecode/timecodes_object.h"

#include "core/describe_method.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_map.h"
#include "glimvane/timecode/timecode_source.h"

namespace tessarine {

TimecodeSourceInterface::~TimecodeSourceInterface() = default;

TimecodesObject::TimecodesObject() { addChild("sources", new TypedObjectMap<TimecodeSource>); }

TimecodesObject::~TimecodesObject() = default;

void TimecodesObject::playTimecode(const std::string& timecodeSourceId) {
    // Locking holds the target for the length of the call, so it cannot be destroyed midway. An
    // expired or unset target drops the command silently; the other commands work the same way.
    if (const auto target = interface_.lock())
        target->playTimecode(timecodeSourceId);
}

void TimecodesObject::pauseTimecode(const std::string& timecodeSourceId) {
    if (const auto target = interface_.lock())
        target->pauseTimecode(timecodeSourceId);
}

void TimecodesObject::stopTimecode(const std::string& timecodeSourceId) {
    if (const auto target = interface_.lock())
        target->stopTimecode(timecodeSourceId);
}

void TimecodesObject::setTimecodeCurrentTime(const std::string& timecodeSourceId,
                                             double currentTime) {
    if (const auto target = interface_.lock())
        target->setTimecodeCurrentTime(timecodeSourceId, currentTime);
}

// Held weakly, so the caller must keep the target alive. An empty pointer disconnects it.
void TimecodesObject::setTimecodeSourceInterface(
    std::weak_ptr<TimecodeSourceInterface> sourceInterface) {
    interface_ = std::move(sourceInterface);
}

void TimecodesObject::registerType() {
    using T = TimecodesObject;
    TypeInfo* type = TypeInfo::add("TimecodesObject", typeid(T), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    // The name and element type match the child added in the constructor; change both together.
    type->maps.push_back({"sources", typeid(TimecodeSource)});
    type->addMethod("playTimecode", new MethodImpl(&T::playTimecode));
    describeMethod(type, "playTimecode", "Start generating given timecode source", {"timecodeSourceId"});
    type->addMethod("pauseTimecode", new MethodImpl(&T::pauseTimecode));
    describeMethod(type, "pauseTimecode", "Pauses generating given timecode source",
             {"timecodeSourceId"});
    type->addMethod("stopTimecode", new MethodImpl(&T::stopTimecode));
    describeMethod(type, "stopTimecode", "Stops generating given timecode source", {"timecodeSourceId"});
    type->addMethod("setTimecodeCurrentTime", new MethodImpl(&T::setTimecodeCurrentTime));
    describeMethod(type, "setTimecodeCurrentTime", "Sets the current time for given timecode source",
             {"timecodeSourceId", "currentTime"});
}

} // namespace tessarine
