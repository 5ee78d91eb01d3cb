/*
 * Turns an option into its settings key by using the enumerator's value as an index into a fixed
 * table of strings.
 */
#include "common/config/configurationoption.h"

#include <array>

namespace tessarine {

namespace {
// The order must match the enumeration, as only the position ties a key to its option: TEXT_SIZE
// is 5 and takes the sixth string. An option added after DISCOVERY_DRAWER_EXPANDED gets the
// unknown key until this bound is moved too.
constexpr std::array<const char*, DISCOVERY_DRAWER_EXPANDED + 1> kOptionKeys = {
    "CONNECTION_HOST",
    "CONNECTION_NAME",
    "REFRESH_RATE",
    "BIT_DEPTH",
    "PREVIEW_QUALITY",
    "TEXT_SIZE",
    "KEYMAP",
    "DRAGGER_ROUND_TO_STEP_SIZE",
    "TIMECODE_DISPLAY_MODE",
    "TAKE_FROM",
    "TAKE_TRANSITION",
    "TAKE_DURATION",
    "TAKE_PRESET_TOGGLE",
    "SERVER_CREDENTIALS_USERNAME",
    "SERVER_CREDENTIALS_PASSWORD",
    "MAINWINDOW_SIZE",
    "MAINWINDOW_POSITION",
    "PREVIEW_SPLITTER",
    "PROGRAM_SPLITTER",
    "PLAYER_SPLITTER_LAYOUT_3",
    "OUTPUTS_SPLITTER",
    "FILES_SPLITTER",
    "MEDIA_SPLITTER",
    "MEDIATIMECODE_SPLITTER",
    "COLLAPSED_CUE_GROUPS",
    "NETWORK_DISCOVERY_PORT",
    "DISCOVERY_DRAWER_EXPANDED",
};
} // namespace

QString configurationOptionKey(ConfigurationOption option) {
    const int index = static_cast<int>(option);
    if (index < 0 || index >= int(kOptionKeys.size()))
        return QStringLiteral("UNKNOWN_CONFIGURATION_OPTION");
    return QString::fromLatin1(kOptionKeys[size_t(index)]);
}

} // namespace tessarine
