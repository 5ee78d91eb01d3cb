#include "glimvane/media/image_sequence.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tessarine {

namespace {

// The probing rule shared by the analyser's searches: frames from 0 up, the first one found
// (0 or 1) starts the run, the first missing one ends it. frameExists is asked once per frame
// name, in ascending order.
template <typename FrameExists>
std::optional<ImageSequenceInfo> probeRun(const ImageSequenceFormat& format,
                                          FrameExists&& frameExists) {
    // Without a frame number every frame has the same name: the run would never end.
    if (format.digits == 0)
        return std::nullopt;
    std::optional<uint32_t> first;
    uint32_t last = ImgSeqAnalyzer::lastProbedFrame;
    for (uint32_t frame = 0; frame <= ImgSeqAnalyzer::lastProbedFrame; ++frame) {
        const bool exists = frameExists(format.toFileName(frame));
        if (!first) {
            if (exists)
                first = frame;
            else if (frame >= 1)
                return std::nullopt;
        } else if (!exists) {
            last = frame - 1;
            break;
        }
    }
    if (last - *first + 1 < ImgSeqAnalyzer::minimumFrames)
        return std::nullopt;
    return ImageSequenceInfo{format, *first, last};
}

struct FilePathHash {
    size_t operator()(const std::filesystem::path& path) const {
        return std::filesystem::hash_value(path);
    }
};

// Removes the first occurrence of each path of gone from files, keeping the order of the rest.
void removeFirstOfEach(ImgSeqAnalyzer::Paths& files,
                       std::unordered_set<std::filesystem::path, FilePathHash>& gone) {
    ImgSeqAnalyzer::Paths kept;
    kept.reserve(files.size());
    for (std::filesystem::path& file : files) {
        if (const auto it = gone.find(file); it != gone.end()) {
            gone.erase(it);
            continue;
        }
        kept.push_back(std::move(file));
    }
    files = std::move(kept);
}

} // namespace

std::optional<ImageSequenceInfo> ImgSeqAnalyzer::findSequence(const ImageSequenceFormat& format,
                                                              const ExistsFunction& exists) const {
    return probeRun(format, [&](const std::string& name) { return exists(name); });
}

std::optional<ImageSequenceInfo> ImgSeqAnalyzer::extractSequence(const ImageSequenceFormat& format,
                                                                 Paths& files) const {
    // Looked up in a set and taken out in one pass: searching and erasing the list frame by
    // frame grows with the square of a folder's size.
    std::unordered_map<std::filesystem::path, size_t, FilePathHash> present;
    present.reserve(files.size());
    for (const std::filesystem::path& file : files)
        ++present[file];
    std::unordered_set<std::filesystem::path, FilePathHash> found;
    auto sequence = probeRun(format, [&](const std::string& name) {
        std::filesystem::path frame(name);
        if (!present.contains(frame))
            return false;
        found.insert(std::move(frame));
        return true;
    });
    if (!found.empty())
        removeFirstOfEach(files, found);
    return sequence;
}

std::vector<ImageSequenceInfo> ImgSeqAnalyzer::extractSequences(Paths& files) const {
    const std::unordered_set<std::filesystem::path, FilePathHash> onEntry(files.begin(),
                                                                          files.end());
    std::unordered_set<std::string> probed;
    const auto frameExists = [&](const std::string& name) {
        return probed.insert(name).second && onEntry.contains(std::filesystem::path(name));
    };
    std::vector<ImageSequenceInfo> sequences;
    // Kept paths are gathered anew rather than erased in place, which would move the rest of
    // the list once per frame.
    Paths kept;
    kept.reserve(files.size());
    for (std::filesystem::path& file : files) {
        const std::string text = file.string();
        if (probed.contains(text))
            continue;
        const auto named = ImageSequenceFormat::fromFileName(text);
        if (named) {
            if (auto sequence = probeRun(named->first, frameExists)) {
                sequences.push_back(std::move(*sequence));
                continue;
            }
        }
        kept.push_back(std::move(file));
    }
    files = std::move(kept);
    return sequences;
}

std::vector<ImageSequenceInfo> ImgSeqAnalyzer::findSequences(const Paths& paths,
                                                             const ListFunction& list) const {
    std::vector<ImageSequenceInfo> sequences;
    std::unordered_set<std::string> listedFolders;
    // The entries of the folders of dropped files, with how often each was listed; a frame
    // taken by a sequence is counted down, as if removed from a list.
    std::unordered_map<std::filesystem::path, size_t, FilePathHash> pool;
    for (const std::filesystem::path& path : paths) {
        const std::filesystem::path folder = path.parent_path();
        if (path.filename().empty()) {
            listedFolders.insert(folder.string());
            Paths entries = list(folder);
            for (ImageSequenceInfo& sequence : extractSequences(entries))
                sequences.push_back(std::move(sequence));
            continue;
        }
        if (listedFolders.insert(folder.string()).second)
            for (const std::filesystem::path& entry : list(folder))
                ++pool[entry];
        const auto named = ImageSequenceFormat::fromFileName(path.string());
        if (!named)
            continue;
        // Named, not bound: clang 14 cannot capture structured bindings.
        const ImageSequenceFormat& format = named->first;
        const uint32_t frame = named->second;
        const bool known = std::any_of(sequences.begin(), sequences.end(), [&](const auto& found) {
            return found.format == format && found.start <= frame && frame <= found.end;
        });
        if (known)
            continue;
        auto sequence = probeRun(format, [&](const std::string& name) {
            const auto entry = pool.find(std::filesystem::path(name));
            if (entry == pool.end() || entry->second == 0)
                return false;
            --entry->second;
            return true;
        });
        if (sequence)
            sequences.push_back(std::move(*sequence));
    }
    return sequences;
}

} // namespace tessarine
