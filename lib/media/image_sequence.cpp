#include "glimvane/media/image_sequence.h"

#include <algorithm>
#include <string>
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

struct PathHash {
    size_t operator()(const std::filesystem::path& path) const {
        return std::filesystem::hash_value(path);
    }
};

} // namespace

std::optional<ImageSequenceInfo> ImgSeqAnalyzer::findSequence(const ImageSequenceFormat& format,
                                                              const ExistsFunction& exists) const {
    return probeRun(format, [&](const std::string& name) { return exists(name); });
}

std::optional<ImageSequenceInfo> ImgSeqAnalyzer::extractSequence(const ImageSequenceFormat& format,
                                                                 Paths& files) const {
    return probeRun(format, [&](const std::string& name) {
        const auto found = std::find(files.begin(), files.end(), std::filesystem::path(name));
        if (found == files.end())
            return false;
        files.erase(found);
        return true;
    });
}

std::vector<ImageSequenceInfo> ImgSeqAnalyzer::extractSequences(Paths& files) const {
    const std::unordered_set<std::filesystem::path, PathHash> onEntry(files.begin(), files.end());
    std::unordered_set<std::string> probed;
    const auto frameExists = [&](const std::string& name) {
        return probed.insert(name).second && onEntry.contains(std::filesystem::path(name));
    };
    std::vector<ImageSequenceInfo> sequences;
    size_t at = 0;
    while (at < files.size()) {
        const std::string text = files[at].string();
        if (probed.contains(text)) {
            files.erase(files.begin() + ptrdiff_t(at));
            continue;
        }
        const auto named = ImageSequenceFormat::fromFileName(text);
        if (!named) {
            ++at;
            continue;
        }
        if (auto sequence = probeRun(named->first, frameExists)) {
            sequences.push_back(std::move(*sequence));
            files.erase(files.begin() + ptrdiff_t(at));
        } else {
            ++at;
        }
    }
    return sequences;
}

std::vector<ImageSequenceInfo> ImgSeqAnalyzer::findSequences(const Paths& paths,
                                                             const ListFunction& list) const {
    std::vector<ImageSequenceInfo> sequences;
    std::unordered_set<std::string> listedFolders;
    Paths pool;
    for (const std::filesystem::path& path : paths) {
        const std::filesystem::path folder = path.parent_path();
        if (path.filename().empty()) {
            listedFolders.insert(folder.string());
            Paths entries = list(folder);
            for (ImageSequenceInfo& sequence : extractSequences(entries))
                sequences.push_back(std::move(sequence));
            continue;
        }
        if (listedFolders.insert(folder.string()).second) {
            Paths entries = list(folder);
            pool.insert(pool.end(), entries.begin(), entries.end());
        }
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
        if (auto sequence = extractSequence(format, pool))
            sequences.push_back(std::move(*sequence));
    }
    return sequences;
}

} // namespace tessarine
