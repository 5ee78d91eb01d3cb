#pragma once
// A cue: a time of day on the timecode clock and an action (play a media item, or stop) on a
// player's program feed.
#include "glimvane/core/enum.h"
#include "glimvane/core/enumtraits.h"
#include "glimvane/media/transitiontype.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessarine {

class Json;
class Patch;
class Scene;

// The names are the JSON and variant values.
enum class CueAction : int32_t { none = 0, play = 1, stop = 2 };
enum class CueTriggerState : int32_t { unknown = 0, waiting = 1, triggered = 2 };

template <>
struct EnumNames<CueAction> {
    static constexpr EnumName<CueAction> table[] = {
        {CueAction::none, "none"},
        {CueAction::play, "play"},
        {CueAction::stop, "stop"},
    };
};
template <>
struct EnumNames<CueTriggerState> {
    static constexpr EnumName<CueTriggerState> table[] = {
        {CueTriggerState::unknown, "unknown"},
        {CueTriggerState::waiting, "waiting"},
        {CueTriggerState::triggered, "triggered"},
    };
};
template <>
struct VariantEnumTraits<CueTriggerState> {
    static constexpr CueTriggerState fallback = CueTriggerState::unknown;
    static constexpr const char* message = "Invalid cue trigger state";
};

class GLIM_EXPORT Cue {
public:
    Cue() = default;
    Cue(std::optional<double> timecode, std::string label, CueAction action, std::string mediaUrl);

    // Seconds of the day; a cue without one never fires by time.
    const std::optional<double>& getTimecode() const { return m_timecode; }
    void setTimecode(std::optional<double> seconds) { m_timecode = seconds; }
    const std::string& getLabel() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }
    CueAction getAction() const { return m_action; }
    void setAction(CueAction action) { m_action = action; }
    const std::string& getMediaUrl() const { return m_mediaUrl; }
    void setMediaUrl(std::string url) { m_mediaUrl = std::move(url); }
    TransitionType getTransitionType() const { return m_transitionType; }
    void setTransitionType(TransitionType type) { m_transitionType = type; }
    double getTransitionDuration() const { return m_transitionDuration; }
    // Kept at 0 or above (NaN gives 0).
    void setTransitionDuration(double seconds);
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    CueTriggerState getState() const { return m_state; }
    void setState(CueTriggerState state) { m_state = state; }
    // Not part of the JSON: every cue acts on player 0.
    int32_t getPlayerNumber() const { return m_playerNumber; }

    Json toJson() const;
    // Missing keys keep their values; an unknown action fails the whole cue, which stays as
    // it was.
    bool parseJson(const Json& json);
    // Through the JSON form. False, the cue unchanged, when the patch does not apply or its
    // result does not read as a cue.
    bool patch(const Patch& patch);

    // Performs the cue's action on the program feed of its player in scene: play its media
    // with its transition, or stop. The cue itself is not changed.
    void trigger(Scene* scene) const;

    bool operator==(const Cue&) const = default;

private:
    std::optional<double> m_timecode;
    std::string m_label;
    CueAction m_action = CueAction::none;
    std::string m_mediaUrl;
    TransitionType m_transitionType = TransitionType::crossfade;
    double m_transitionDuration = 0.0;
    bool m_active = true;
    CueTriggerState m_state = CueTriggerState::waiting;
    int32_t m_playerNumber = 0;
};

} // namespace tessarine
