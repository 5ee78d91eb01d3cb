#pragma once
// The play state of one medium as the GUI shows it: on a feed, or judged from its metadata.
#include <QtCore/QMetaType>

namespace tessarine {

enum class MediaState {
    ProgramPlay = 0,
    ProgramPause,
    ProgramStop,
    PreviewPlay,
    PreviewPause,
    PreviewStop,
    Playable,
    PlayableWithCaveats,
    NotPlayable,
    UnknownState,
    MediaStateCount
};

} // namespace tessarine
Q_DECLARE_METATYPE(tessarine::MediaState)
