#pragma once
// One entry of a playlist: the media it plays, what happens when it ends and the transition
// into it.
#include "glimvane/core/enum.h"
#include "glimvane/core/enumtraits.h"
#include "glimvane/media/transitiontype.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tessarine {

class Json;
class Patch;

// What the player does when an entry has played; the names are the JSON and variant values.
enum class EndAction : int32_t { next = 0, pause = 1, stop = 2, repeat = 3, goTo = 4 };

template <>
struct EnumNames<EndAction> {
    static constexpr EnumName<EndAction> table[] = {
        {EndAction::next, "next"},
        {EndAction::pause, "pause"},
        {EndAction::stop, "stop"},
        {EndAction::repeat, "repeat"},
        {EndAction::goTo, "goTo"},
    };
};
template <>
struct VariantEnumTraits<EndAction> {
    static constexpr EndAction fallback = EndAction::next;
    static constexpr const char* message = "Invalid end action";
};

// The exact name; any other text logs "Invalid end action: <text>" and gives next.
GLIM_EXPORT EndAction endActionFromString(std::string_view text);

class GLIM_EXPORT PlaylistEntry {
public:
    PlaylistEntry() = default;
    PlaylistEntry(std::string mediaUrl, EndAction endAction, TransitionType transitionType,
                  double transitionDuration);

    const std::string& getMediaUrl() const { return m_mediaUrl; }
    void setMediaUrl(std::string url) { m_mediaUrl = std::move(url); }
    EndAction getEndAction() const { return m_endAction; }
    void setEndAction(EndAction action) { m_endAction = action; }
    TransitionType getTransitionType() const { return m_transitionType; }
    void setTransitionType(TransitionType type) { m_transitionType = type; }
    double getTransitionDuration() const { return m_transitionDuration; }
    // Kept at 0 or above (NaN gives 0).
    void setTransitionDuration(double seconds);

    Json toJson() const;
    // Missing keys keep their values; an unknown transition type fails the whole entry,
    // which then stays as it was.
    bool parseJson(const Json& json);
    // Through the JSON form. False, the entry unchanged, when the patch does not apply or its
    // result does not read as a entry.
    bool patch(const Patch& patch);

    bool operator==(const PlaylistEntry&) const = default;

private:
    std::string m_mediaUrl;
    EndAction m_endAction = EndAction::next;
    TransitionType m_transitionType = TransitionType::crossfade;
    double m_transitionDuration = 0.0;
};

} // namespace tessarine
