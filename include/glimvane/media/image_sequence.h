#pragma once
// Finding image sequences among files and folders.
#include "glimvane/media/image_sequence_info.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace tessarine {

// Finds image sequences. A run counts as a sequence when it starts at frame 0 or 1 and holds
// at least minimumFrames consecutive frames; it ends at the first missing frame.
class GLIM_EXPORT ImgSeqAnalyzer {
public:
    static constexpr uint32_t minimumFrames = 49;
    // Frames are probed from 0 up to this number at most.
    static constexpr uint32_t lastProbedFrame = 999'999'999;

    using Paths = std::vector<std::filesystem::path>;
    using ExistsFunction = std::function<bool(const std::filesystem::path&)>;
    using ListFunction = std::function<Paths(const std::filesystem::path&)>;

    // Asks exists for each frame in ascending order.
    std::optional<ImageSequenceInfo> findSequence(const ImageSequenceFormat& format,
                                                  const ExistsFunction& exists) const;
    // Frames are the paths of files; every frame found is removed from files, also when the
    // run is too short to count.
    std::optional<ImageSequenceInfo> extractSequence(const ImageSequenceFormat& format,
                                                     Paths& files) const;
    // Every sequence among files, in the order found. Afterwards files holds the paths that
    // neither started a sequence nor were probed as a frame before they were reached.
    std::vector<ImageSequenceInfo> extractSequences(Paths& files) const;
    // paths are files or folders (ending in a separator); list gives the entries of a folder
    // joined with the folder. A file's sequence is searched among its folder's entries, a
    // folder's sequences among its own; a folder given twice yields its sequences twice.
    std::vector<ImageSequenceInfo> findSequences(const Paths& paths, const ListFunction& list) const;
};

} // namespace tessarine
