#pragma once
// The columns of the session's playlist table that the playlists tab and its rows read, in the
// display role.
namespace tessarine::playlistcolumns {

// The number, ": " and the name.
inline constexpr int kLabel = 1;
// Total running time in seconds.
inline constexpr int kDuration = 2;
inline constexpr int kEntryCount = 3;
inline constexpr int kNumber = 4;
inline constexpr int kName = 5;

} // namespace tessarine::playlistcolumns
