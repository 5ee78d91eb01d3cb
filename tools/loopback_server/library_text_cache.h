#pragma once
// The compact JSON text of the server's library, or of one of its members, as the read routes
// answer it: printed once, shared by every answer until the library changes. A library of
// 65,025 slots prints to some 60 MB in over a second; printing it for every request made
// each answer wait that long and held the library's mutex against every other reader.
// Each collection's text is kept apart too, so that after a change only the collections the
// change names are printed again: the next answer then costs a copy of the rest.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tessarine {

class MediaLibrary;
class Patch;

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

    // Prints the whole library's text on a thread of its own (once), so that the first reader
    // does not wait for all of it. Not at construction: the print holds the library for a
    // second on a large library, which would hold up the rest of the server's start. The
    // destruction ends that print at its next collection (a reader waiting for it prints
    // the text itself).
    void printInBackground();
    // The background print has ended (the text is kept, or a change since made it stale).
    bool printedInBackground() const { return printedInBackground_; }

    // How many collection texts were printed since construction (each changed collection once
    // per print of a text holding it).
    std::size_t collectionsPrinted() const;

private:
    using Text = std::shared_ptr<const std::string>;
    struct Entry {
        uint64_t generation = 0;
        std::shared_future<Text> text;
    };
    // stop, when given, ends the print at the next collection once set (PrintStopped).
    Text textOf(const std::string& member, const std::atomic<bool>* stop);
    Text print(const std::string& member, uint64_t generation, const std::atomic<bool>* stop);

    void forget(const Patch& patch);

    MediaLibrary& library_;
    mutable std::mutex mutex_;
    // Counts the changes told so far; a text printed before the last one is not kept.
    uint64_t generation_ = 0;
    std::map<std::string, Entry> entries_;
    // Each collection's text by its number, kept while no change names the collection.
    std::map<long long, std::string> collections_;
    std::size_t collectionsPrinted_ = 0;
    // The last text of each member: its room is written again by the next print once no
    // answer holds it any more (fresh pages of a 60 MB text cost more than printing it).
    std::map<std::string, std::shared_ptr<std::string>> lastTexts_;
    std::thread firstPrint_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> printedInBackground_{false};
};

} // namespace tessarine
