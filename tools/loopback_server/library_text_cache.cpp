#include "library_text_cache.h"

#include "library_text.h"

#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace tessarine {

namespace {

// Listeners are told in ascending key order: with the lowest key there is, a change drops the
// texts before any other listener (the change streams among them) tells anyone of it, so that
// a client that hears of a change and reads the library again never gets the text from
// before it.
void* const kFirstListener = reinterpret_cast<void*>(1);

// What a path names among the collections: every one of them (the root, "/collections", a
// number that does not parse), one of them, or none (playlists, cue groups).
enum class Named { none, one, all };

Named collectionNamed(const Path& path, long long& number) {
    const PathView view(path);
    if (view.empty())
        return Named::all;
    if (view.at(0)->text != "collections")
        return Named::none;
    if (view.size() < 2 || !view.at(1)->parseIndex(&number))
        return Named::all;
    return Named::one;
}

// Thrown through the print of a text that was given up.
struct PrintStopped {};

// Fewer collections to print than this are printed by the reader alone.
constexpr std::size_t kSharedPrintFrom = 16;

// Prints into texts every collection of library that it does not hold yet, on up to one thread
// a processor: a first print of a 65,025-slot library is a second of one processor's work,
// which a client that connected as the server started waited for before its answer's first
// byte (several seconds on a loaded machine). The collections are only read meanwhile. Gives
// how many were printed.
std::size_t printMissingCollections(const MediaLibrary& library,
                                    std::map<long long, std::string>& texts,
                                    const std::atomic<bool>* stop) {
    struct Missing {
        long long number;
        const MediaCollection* collection;
        std::string text;
    };
    std::vector<Missing> missing;
    for (const auto& [index, collection] : library.collections.getCollections())
        if (!texts.contains(static_cast<long long>(index)))
            missing.push_back({static_cast<long long>(index), &collection, {}});
    if (missing.size() < kSharedPrintFrom)
        return 0;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            for (std::size_t at = next++; at < missing.size(); at = next++) {
                if ((stop && *stop) || stopped) {
                    stopped = true;
                    return;
                }
                missing[at].text = missing[at].collection->toJson().toString(false);
            }
        } catch (...) {
            std::lock_guard lock(failureMutex);
            failure = std::current_exception();
            stopped = true;
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    if (stopped)
        throw PrintStopped{};
    for (Missing& each : missing)
        texts.emplace(each.number, std::move(each.text));
    return missing.size();
}

} // namespace

LibraryTextCache::LibraryTextCache(MediaLibrary& library) : library_(library) {
    // Every change is told with the operations that make it; an empty patch (a pass of the
    // library service that changed nothing) leaves the text as it is.
    library_.addListener(kFirstListener, [this](const Patch& patch) {
        if (!patch.empty())
            forget(patch);
    });
}

void LibraryTextCache::printInBackground() {
    if (!firstPrint_.joinable())
        firstPrint_ = std::thread([this] {
            try {
                textOf({}, &stopping_);
            } catch (const PrintStopped&) {
            }
            printedInBackground_ = true;
        });
}

LibraryTextCache::~LibraryTextCache() {
    // A server stopped right after its start need not wait for a text nobody will read.
    stopping_ = true;
    if (firstPrint_.joinable())
        firstPrint_.join();
    library_.removeListener(kFirstListener);
}

std::shared_ptr<const std::string> LibraryTextCache::text(const std::string& member) {
    return textOf(member, nullptr);
}

LibraryTextCache::Text LibraryTextCache::textOf(const std::string& member,
                                                const std::atomic<bool>* stop) {
    std::unique_lock lock(mutex_);
    if (const auto found = entries_.find(member);
        found != entries_.end() && found->second.generation == generation_) {
        std::shared_future<Text> text = found->second.text;
        lock.unlock();
        try {
            return text.get();
        } catch (const PrintStopped&) {
            // That print was given up (and its entry dropped): this reader prints it.
            return textOf(member, stop);
        }
    }
    // A change told while this prints makes the text stale: it still answers the readers that
    // asked before the change, but it is not kept for later ones.
    std::promise<Text> printed;
    const uint64_t generation = generation_;
    entries_[member] = {generation, printed.get_future().share()};
    lock.unlock();
    try {
        Text text = print(member, generation, stop);
        printed.set_value(text);
        return text;
    } catch (...) {
        printed.set_exception(std::current_exception());
        lock.lock();
        if (const auto found = entries_.find(member);
            found != entries_.end() && found->second.generation == generation)
            entries_.erase(found);
        throw;
    }
}

std::size_t LibraryTextCache::collectionsPrinted() const {
    std::lock_guard lock(mutex_);
    return collectionsPrinted_;
}

LibraryTextCache::Text LibraryTextCache::print(const std::string& member, uint64_t generation,
                                               const std::atomic<bool>* stop) {
    std::shared_ptr<std::string> text;
    std::map<long long, std::string> collections;
    {
        std::lock_guard lock(mutex_);
        std::shared_ptr<std::string>& last = lastTexts_[member];
        // Held by nobody else (no answer reads it any more, no entry keeps it): written again.
        if (last && last.use_count() == 1) {
            text = std::move(last);
        } else {
            text = std::make_shared<std::string>();
            text->reserve(last ? last->capacity() : 0);
        }
        last.reset();
        // Taken out while this prints: texts printed meanwhile by another reader are not lost
        // (they are put back below), and none is read while it is changed.
        collections.swap(collections_);
    }
    std::size_t printedNow = 0;
    {
        // With no collection's text kept (a first print), every collection prints: that takes
        // a second on a large library, so a copy taken in a moment is printed instead, and
        // the library stays free for every other reader and writer (the server's ticks among
        // them) meanwhile.
        std::unique_lock lock(library_.getMutex());
        Ref<MediaLibrary> copy;
        if (collections.empty() && member != "playlists" && member != "cuegroups") {
            copy = library_.copy();
            lock.unlock();
        }
        if (member != "playlists" && member != "cuegroups")
            printedNow += printMissingCollections(copy ? *copy : library_, collections, stop);
        printLibraryText(
            copy ? *copy : library_, member, *text,
            [&](long long number, const MediaCollection& collection) -> const std::string& {
                if (stop && *stop)
                    throw PrintStopped{};
                auto [at, added] = collections.try_emplace(number);
                if (added) {
                    at->second = collection.toJson().toString(false);
                    ++printedNow;
                }
                return at->second;
            });
    }
    std::lock_guard lock(mutex_);
    collectionsPrinted_ += printedNow;
    // A change made while this waited for the library but told only after it printed may
    // have found some collection texts kept from before it: such a text mixes the two states
    // as an answer read at the change's moment may (the change's event follows it either
    // way). Printed under a generation that a change has since ended, none of these
    // collection texts is kept.
    if (generation == generation_)
        collections_.merge(collections);
    lastTexts_[member] = text;
    return text;
}

void LibraryTextCache::forget(const Patch& patch) {
    std::lock_guard lock(mutex_);
    ++generation_;
    entries_.clear();
    for (const PatchOp& op : patch.ops) {
        for (const Path* path : {&op.path, &op.from}) {
            if (path == &op.from && op.op != PatchOpType::move && op.op != PatchOpType::copy)
                continue;
            long long number = 0;
            switch (collectionNamed(*path, number)) {
            case Named::none: break;
            case Named::one: collections_.erase(number); break;
            case Named::all: collections_.clear(); return;
            }
        }
    }
}

} // namespace tessarine
