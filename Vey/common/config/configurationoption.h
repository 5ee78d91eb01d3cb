#pragma once
// The client's settings; an option's enumerator name is its key in the settings file.
#include "common/vey_export.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace tessarine {

enum ConfigurationOption {
    CONNECTION_HOST,
    CONNECTION_NAME,
    REFRESH_RATE,
    BIT_DEPTH,
    PREVIEW_QUALITY,
    TEXT_SIZE,
    KEYMAP,
    DRAGGER_ROUND_TO_STEP_SIZE,
    TIMECODE_DISPLAY_MODE,
    TAKE_FROM,
    TAKE_TRANSITION,
    TAKE_DURATION,
    TAKE_PRESET_TOGGLE,
    SERVER_CREDENTIALS_USERNAME,
    SERVER_CREDENTIALS_PASSWORD,
    MAINWINDOW_SIZE,
    MAINWINDOW_POSITION,
    PREVIEW_SPLITTER,
    PROGRAM_SPLITTER,
    PLAYER_SPLITTER_LAYOUT_3,
    OUTPUTS_SPLITTER,
    FILES_SPLITTER,
    MEDIA_SPLITTER,
    MEDIATIMECODE_SPLITTER,
    COLLAPSED_CUE_GROUPS,
    NETWORK_DISCOVERY_PORT,
    DISCOVERY_DRAWER_EXPANDED,
};

// "UNKNOWN_CONFIGURATION_OPTION" for a value outside the enumeration.
VEY_EXPORT QString configurationOptionKey(ConfigurationOption option);

} // namespace tessarine
Q_DECLARE_METATYPE(tessarine::ConfigurationOption)
