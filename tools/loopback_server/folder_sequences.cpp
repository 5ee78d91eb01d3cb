#include "folder_sequences.h"

#include "media_tree.h"

#include "glimvane/media/image_sequence.h"

#include <filesystem>

namespace tessarine {

namespace fs = std::filesystem;

std::vector<ImageSequenceInfo> findFolderSequences(const std::string& folder) {
    // Names alone: a "%" or a digit in the folder's path must not take part in the frames' names.
    ImgSeqAnalyzer::Paths names;
    for (const std::string& name : mediaFileNamesIn(folder))
        names.emplace_back(name);
    return ImgSeqAnalyzer().extractSequences(names);
}

std::string sequencePath(const std::string& folder, const ImageSequenceInfo& sequence) {
    return (fs::path(folder) / sequence.format.toString()).string();
}

bool isSequencePath(const std::string& path) {
    return ImageSequenceFormat::fromFormatString(fs::path(path).filename().string()).has_value();
}

} // namespace tessarine
