#pragma once
// Which of the player's two feeds a view follows.
#include <QtCore/QMetaType>

namespace tessarine {

enum class PlaybackViewMode { Preview = 1, Program = 2 };

} // namespace tessarine
Q_DECLARE_METATYPE(tessarine::PlaybackViewMode)
