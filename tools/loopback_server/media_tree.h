#pragma once
// What of the media folder's tree counts as media: entries whose names do not start with a
// point, and of those only plain files and folders. Links are never followed, so nothing
// described lies outside the media folder, wherever a link points.
#include <string>
#include <vector>

namespace tessarine {

enum class MediaEntryKind { file, folder, ignored };

// By the entry itself, not by what a link leads to; ignored when it is gone or hidden.
MediaEntryKind mediaEntryKind(const std::string& path);

// The names of the folder's files, sorted.
std::vector<std::string> mediaFileNamesIn(const std::string& folder);

// The folder (whatever it is: the caller has judged it) and every folder below it, each
// before the folders inside it.
std::vector<std::string> mediaFoldersFrom(const std::string& folder);

// "a/b/" is below "a", "a/bc" is not; a folder is not below itself.
bool isBelowFolder(const std::string& path, const std::string& folder);

} // namespace tessarine
