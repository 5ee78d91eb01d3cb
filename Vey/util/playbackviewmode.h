#pragma once
// Which of the player's two feeds a view follows.
#include <QtCore/QHashFunctions>
#include <QtCore/QMetaType>

namespace tessarine {

enum class PlaybackViewMode { Preview = 1, Program = 2 };

// Models take the modes they follow as a set.
inline size_t qHash(PlaybackViewMode mode, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(mode), seed);
}

} // namespace tessarine
Q_DECLARE_METATYPE(tessarine::PlaybackViewMode)
