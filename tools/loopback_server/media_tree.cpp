/*
 * Walks a folder tree and sorts its entries into files, folders and what is to be ignored. Both
 * listings ask mediaEntryKind about an entry, so they agree on what is skipped, and both sort
 * because directory order is unspecified.
 */
#include "media_tree.h"

#include <algorithm>
#include <filesystem>

namespace tessarine {

namespace fs = std::filesystem;

namespace {

// Looks at the last path component only: ".cache" is hidden, "a.b" is not.
bool isHidden(const fs::path& path) { return path.filename().string().rfind('.', 0) == 0; }

} // namespace

MediaEntryKind mediaEntryKind(const std::string& path) {
    if (isHidden(path))
        return MediaEntryKind::ignored;
    std::error_code error;
    // symlink_status reports a link as a link, which matches neither test below and ends as
    // ignored.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error)
        return MediaEntryKind::ignored;
    if (fs::is_regular_file(status))
        return MediaEntryKind::file;
    if (fs::is_directory(status))
        return MediaEntryKind::folder;
    return MediaEntryKind::ignored;
}

std::vector<std::string> mediaFileNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (mediaEntryKind(entry.path().string()) == MediaEntryKind::file)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> mediaFoldersFrom(const std::string& folder) {
    std::vector<std::string> folders{folder};
    // Breadth first, from a list that grows while it is read: each folder comes before those
    // inside it.
    for (size_t at = 0; at < folders.size(); ++at) {
        std::vector<std::string> inside;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folders[at], error))
            if (mediaEntryKind(entry.path().string()) == MediaEntryKind::folder)
                inside.push_back(entry.path().string());
        std::sort(inside.begin(), inside.end());
        // Appending may reallocate the list, hence the index in the loop. If "a" holds "c" and
        // "b", and "b" holds "d", the result is a, a/b, a/c, a/b/d.
        folders.insert(folders.end(), inside.begin(), inside.end());
    }
    return folders;
}

// Compares text only, without touching the disk. "a/bc" relative to "a/b" is "../bc" and is
// refused for its first component; equal paths give ".".
bool isBelowFolder(const std::string& path, const std::string& folder) {
    const fs::path relative =
        fs::path(path).lexically_normal().lexically_relative(fs::path(folder).lexically_normal());
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

} // namespace tessarine
