#pragma once
// The image sequences among the files of one media folder, as the SDK's analyser finds them
// (runs of at least 49 numbered frames starting at 0 or 1). Each is one medium beside its
// frames, addressed by the path of its format string: "<folder>/shot_%04d.png".
#include "glimvane/media/image_sequence_info.h"

#include <string>
#include <vector>

namespace tessarine {

// Formats name the frames without their folder.
std::vector<ImageSequenceInfo> findFolderSequences(const std::string& folder);

// The path that the sequence's content URL is made of.
std::string sequencePath(const std::string& folder, const ImageSequenceInfo& sequence);

// Whether the path's last part is a format string ("shot_%04d.png"), as sequence paths are.
bool isSequencePath(const std::string& path);

} // namespace tessarine
