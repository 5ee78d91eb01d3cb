#pragma once
// The compact JSON text of the server's library, or of one of its members, as the read routes
// answer it: printed once, shared by every answer until the library changes. A library of
// 65,025 slots prints to some 60 MB in over a second; printing it for every request made
// each answer wait that long and held the library's mutex against every other reader.
#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tessarine {

class MediaLibrary;

class LibraryTextCache {
public:
    // Follows the library's changes from construction until destruction.
    explicit LibraryTextCache(MediaLibrary& library);
    ~LibraryTextCache();
    LibraryTextCache(const LibraryTextCache&) = delete;
    LibraryTextCache& operator=(const LibraryTextCache&) = delete;

    // The text of the library or of a member of it (see printLibraryText). Readers that ask
    // while it is being printed wait for that print rather than start their own.
    std::shared_ptr<const std::string> text(const std::string& member);

private:
    using Text = std::shared_ptr<const std::string>;
    struct Entry {
        uint64_t generation = 0;
        std::shared_future<Text> text;
    };
    // Under the library's mutex.
    Text print(const std::string& member);

    void dropAll();

    MediaLibrary& library_;
    std::mutex mutex_;
    // Counts the changes told so far; a text printed before the last one is not kept.
    uint64_t generation_ = 0;
    std::map<std::string, Entry> entries_;
    // The size of each member's last text, reserved for the next.
    std::map<std::string, std::size_t> lastSizes_;
};

} // namespace tessarine
