/*
 * Translates the playback enums to text and back. Each enum has one table of value and name, and
 * both directions read that same table, so a name that is written can also be read. The public
 * functions only choose the table and leave the search to the shared lookup helpers. They are
 * overloads, and the enum type among the arguments decides which table is used.
 */
#include "glimvane/playback/playbackenums.h"

#include "core/enumlookup.h"

namespace tessarine {

namespace {

using detail::EnumRow;

// A new enum value needs a row here to take part in either direction. The names are what the
// parsing side is given to match, so renaming one also changes which input texts are recognised.
constexpr EnumRow<SourceMode> kSourceModes[] = {
    {SourceMode::invalid, "invalid"},
    {SourceMode::media, "media"},
    {SourceMode::playlist, "playlist"},
};

constexpr EnumRow<FeedType> kFeedTypes[] = {
    {FeedType::invalid, "invalid"},
    {FeedType::preview, "preview"},
    {FeedType::program, "program"},
};

constexpr EnumRow<AudioPlaybackDevice> kAudioPlaybackDevices[] = {
    {AudioPlaybackDevice::off, "off"},
    {AudioPlaybackDevice::embedded, "embedded"},
    {AudioPlaybackDevice::xlr, "xlr"},
    {AudioPlaybackDevice::dante, "dante"},
};

constexpr EnumRow<SourcePlayState> kSourcePlayStates[] = {
    {SourcePlayState::play, "play"},
    {SourcePlayState::pause, "pause"},
    {SourcePlayState::stop, "stop"},
};

} // namespace

const char* toStr(SourceMode value) { return detail::enumToStr(kSourceModes, value); }
const char* toStr(FeedType value) { return detail::enumToStr(kFeedTypes, value); }
const char* toStr(AudioPlaybackDevice value) {
    return detail::enumToStr(kAudioPlaybackDevices, value);
}
const char* toStr(SourcePlayState value) { return detail::enumToStr(kSourcePlayStates, value); }

// The fallback does double duty: its type selects this overload, since the text alone could not
// tell the enums apart, and its value goes to the lookup together with the message.
SourceMode fromStr(std::string_view text, SourceMode fallback, std::string_view message) {
    return detail::enumFromStr(kSourceModes, text, fallback, message);
}
FeedType fromStr(std::string_view text, FeedType fallback, std::string_view message) {
    return detail::enumFromStr(kFeedTypes, text, fallback, message);
}
AudioPlaybackDevice fromStr(std::string_view text, AudioPlaybackDevice fallback,
                            std::string_view message) {
    return detail::enumFromStr(kAudioPlaybackDevices, text, fallback, message);
}
SourcePlayState fromStr(std::string_view text, SourcePlayState fallback, std::string_view message) {
    return detail::enumFromStr(kSourcePlayStates, text, fallback, message);
}

// This form takes no fallback and reports through its result whether the lookup succeeded.
bool fromStr(std::string_view text, SourceMode& out) {
    return detail::enumFromStr(kSourceModes, text, out);
}
bool fromStr(std::string_view text, FeedType& out) {
    return detail::enumFromStr(kFeedTypes, text, out);
}
bool fromStr(std::string_view text, AudioPlaybackDevice& out) {
    return detail::enumFromStr(kAudioPlaybackDevices, text, out);
}
bool fromStr(std::string_view text, SourcePlayState& out) {
    return detail::enumFromStr(kSourcePlayStates, text, out);
}

} // namespace tessarine
