#pragma once
// The compact JSON text of the server's library, or of one of its members, as the read routes
// answer it: printed once, shared by every answer until the library changes. A library of
// 65,025 slots prints to some 60 MB in over a second; printing it for every request made
// each answer wait that long and held the library's mutex against every other reader.
// Each collection's text is kept apart too, so that after a change only the collections the
// change names are printed again: the next answer then costs a copy of the rest.
// A text is handed out in pieces while it is being printed, so that an answer can be sent as it
// is printed rather than after the whole (the first print after a start takes seconds on a
// loaded machine).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessarine {

class MediaLibrary;
class Patch;
struct HttpResponse;

class LibraryTextCache {
public:
    using Text = std::shared_ptr<const std::string>;

    // A text being printed, in the pieces it is printed in (each collection's text one of them,
    // shared, not copied); joined, the pieces are the text.
    class Print {
    public:
        enum class State { printing, printed, failed };
        struct Pieces {
            std::vector<Text> pieces;
            State state = State::printing;
        };
        // Calls take once, on this thread or the printer's, with the pieces from the index
        // given on as soon as there is one, or the print has ended (state says how).
        void next(std::size_t from, std::function<void(Pieces)> take);

    private:
        friend class LibraryTextCache;
        void add(Text piece);
        void end(State state);
        void handOut(std::unique_lock<std::mutex>& lock);

        std::mutex mutex_;
        std::vector<Text> pieces_;
        State state_ = State::printing;
        std::vector<std::pair<std::size_t, std::function<void(Pieces)>>> waiting_;
    };

    // What a reader gets: the whole text, or, while it is being printed, its print.
    struct Answer {
        Text text;
        std::shared_ptr<Print> print;
    };

    // Follows the library's changes from construction until destruction.
    explicit LibraryTextCache(MediaLibrary& library);
    ~LibraryTextCache();
    LibraryTextCache(const LibraryTextCache&) = delete;
    LibraryTextCache& operator=(const LibraryTextCache&) = delete;

    // The text of the library or of a member of it (see printLibraryText). Readers that ask
    // while it is being printed wait for that print rather than start their own.
    Text text(const std::string& member);
    // The text when it is printed already; else the print that makes it, while one runs; else
    // nothing, and the reader prints it (text()). Until the whole library's text has been
    // printed once, a reader of it does not wait for that print: it is started here on a thread
    // of the cache's own when it has not been (as printInBackground does), and handed out.
    Answer answer(const std::string& member);

    // Prints the whole library's text on a thread of its own (once), so that the first reader
    // does not wait for all of it. Not at construction: the print holds the library for a
    // second on a large library, which would hold up the rest of the server's start. The
    // destruction ends every print of the cache's own at its next collection (a reader waiting
    // for it prints the text itself; an answer being sent from it is cut short).
    void printInBackground();
    // The background print has ended (the text is kept, or a change since made it stale).
    bool printedInBackground() const { return printedInBackground_; }

    // How many collection texts were printed since construction (each changed collection once
    // per print of a text holding it).
    std::size_t collectionsPrinted() const;

private:
    struct Entry {
        uint64_t generation = 0;
        std::shared_future<Text> text;
        // Until the text is printed.
        std::shared_ptr<Print> print;
    };
    // stop, when given, ends the print at the next collection once set (PrintStopped).
    Text textOf(const std::string& member, const std::atomic<bool>* stop);
    // Under mutex_: an entry for a new print of member, which the caller then runs (printEntry).
    std::shared_ptr<Print> newEntry(const std::string& member, std::promise<Text>& printed,
                                    uint64_t& generation);
    Text printEntry(const std::string& member, uint64_t generation, std::promise<Text>& printed,
                    Print& progress, const std::atomic<bool>* stop);
    // Under mutex_: printInBackground.
    void startFirstPrint();
    Text print(const std::string& member, uint64_t generation, const std::atomic<bool>* stop,
               Print& progress);

    void forget(const Patch& patch);

    MediaLibrary& library_;
    mutable std::mutex mutex_;
    // Counts the changes told so far; a text printed before the last one is not kept.
    uint64_t generation_ = 0;
    std::map<std::string, Entry> entries_;
    // Each collection's text by its number, kept while no change names the collection.
    std::map<long long, Text> collections_;
    std::size_t collectionsPrinted_ = 0;
    // The last text of each member: its room is written again by the next print once no
    // answer holds it any more (fresh pages of a 60 MB text cost more than printing it).
    std::map<std::string, std::shared_ptr<std::string>> lastTexts_;
    std::thread firstPrint_;
    bool printingInBackground_ = false;
    // The whole library's text has been printed once.
    bool printedOnce_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> printedInBackground_{false};
};

// An OK answer of the text of member (see printLibraryText). A text that a print is making (the
// first print of a large library takes seconds after a start) is sent as it is printed, in
// chunks, so that its first bytes leave at once; otherwise the answer carries its length, the
// reader printing the text first when nobody has (a print after a change is short).
void answerWithText(LibraryTextCache& texts, const std::string& member, HttpResponse& response);

} // namespace tessarine
