#include "library_text_cache.h"

#include "library_text.h"

#include "glimvane/core/patch.h"
#include "glimvane/http/http_response.h"
#include "glimvane/media/media_library.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <optional>
#include <string_view>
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

// The collections of a print that the kept texts lack, printed on up to one thread a processor
// (a first print of a 65,025-slot library is a second of one processor's work, which a client
// that connected as the server started waited for). They are printed in the order the text
// takes them, and the text's printer takes each as soon as it is there, printing those nobody
// has taken up yet itself. The collections are only read meanwhile.
class MissingCollections {
public:
    using Text = LibraryTextCache::Text;

    MissingCollections(const MediaLibrary& library, const std::map<long long, Text>& kept,
                       const std::atomic<bool>* stop)
        : stop_(stop) {
        for (const auto& [number, collection] : collectionsInTextOrder(library.collections))
            if (!kept.contains(number)) {
                at_.emplace(number, items_.size());
                items_.push_back({collection, {}, false});
            }
        if (items_.size() < kSharedPrintFrom)
            return;
        const std::size_t helpers =
            std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8) - 1;
        for (std::size_t i = 0; i < helpers; ++i)
            helpers_.emplace_back([this] {
                for (std::size_t at = next_++; at < items_.size(); at = next_++)
                    if (!printItem(at))
                        return;
            });
    }

    ~MissingCollections() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        for (std::thread& helper : helpers_)
            helper.join();
    }

    // The text of a collection that the kept texts lack, once printed; null for another.
    Text take(long long number) {
        const auto found = at_.find(number);
        if (found == at_.end())
            return nullptr;
        const std::size_t wanted = found->second;
        // What nobody has taken up yet, up to the one wanted, is printed here.
        for (std::size_t at = next_; at <= wanted && at < items_.size(); at = next_) {
            if (next_.compare_exchange_strong(at, at + 1) && !printItem(at))
                break;
        }
        std::unique_lock lock(mutex_);
        printed_.wait(lock, [&] { return items_[wanted].done || stopped_; });
        if (failure_)
            std::rethrow_exception(failure_);
        if (!items_[wanted].done)
            throw PrintStopped{};
        return items_[wanted].text;
    }

    std::size_t printed() const {
        std::lock_guard lock(mutex_);
        return printedCount_;
    }

private:
    struct Item {
        const MediaCollection* collection;
        Text text;
        bool done;
    };

    // False once the print is given up.
    bool printItem(std::size_t at) {
        try {
            if ((stop_ && *stop_) || stopped()) {
                stop();
                return false;
            }
            Text text = std::make_shared<const std::string>(
                items_[at].collection->toJson().toString(false));
            std::lock_guard lock(mutex_);
            items_[at].text = std::move(text);
            items_[at].done = true;
            ++printedCount_;
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                if (!failure_)
                    failure_ = std::current_exception();
            }
            stop();
            return false;
        }
        printed_.notify_all();
        return true;
    }
    bool stopped() const {
        std::lock_guard lock(mutex_);
        return stopped_;
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        printed_.notify_all();
    }

    const std::atomic<bool>* stop_;
    std::vector<Item> items_;
    std::map<long long, std::size_t> at_;
    std::atomic<std::size_t> next_{0};
    mutable std::mutex mutex_;
    std::condition_variable printed_;
    bool stopped_ = false;
    std::exception_ptr failure_;
    std::size_t printedCount_ = 0;
    std::vector<std::thread> helpers_;
};

// Writes the text and hands it out in pieces as it goes: the text between the collections as
// one piece, each collection's text as one, shared with the cache.
class PrintSink final : public LibraryTextSink {
public:
    using Text = LibraryTextCache::Text;
    using CollectionPiece = std::function<Text(long long number, const MediaCollection&)>;

    PrintSink(std::string& text, std::size_t collections, CollectionPiece collectionPiece,
              const std::function<void(Text)>& handOut)
        : collectionPiece_(std::move(collectionPiece)), handOut_(handOut),
          appender_(
              text,
              [this](long long, const MediaCollection&) -> const std::string& { return *current_; },
              collections) {}

    void write(std::string_view text) override {
        appender_.write(text);
        between_ += text;
    }
    void writeCollection(long long number, const MediaCollection& collection) override {
        current_ = collectionPiece_(number, collection);
        flush();
        handOut_(current_);
        appender_.writeCollection(number, collection);
    }
    void flush() {
        if (between_.empty())
            return;
        handOut_(std::make_shared<const std::string>(std::move(between_)));
        between_.clear();
    }

private:
    CollectionPiece collectionPiece_;
    const std::function<void(Text)>& handOut_;
    Text current_;
    std::string between_;
    LibraryTextAppender appender_;
};

} // namespace

void LibraryTextCache::Print::next(std::size_t from, std::function<void(Pieces)> take) {
    std::unique_lock lock(mutex_);
    waiting_.emplace_back(from, std::move(take));
    handOut(lock);
}

void LibraryTextCache::Print::add(Text piece) {
    std::unique_lock lock(mutex_);
    pieces_.push_back(std::move(piece));
    handOut(lock);
}

void LibraryTextCache::Print::end(State state) {
    std::unique_lock lock(mutex_);
    state_ = state;
    handOut(lock);
}

void LibraryTextCache::Print::handOut(std::unique_lock<std::mutex>& lock) {
    std::vector<std::pair<std::function<void(Pieces)>, Pieces>> ready;
    for (auto waiting = waiting_.begin(); waiting != waiting_.end();) {
        const std::size_t from = std::min(waiting->first, pieces_.size());
        if (from == pieces_.size() && state_ == State::printing) {
            ++waiting;
            continue;
        }
        Pieces pieces;
        pieces.pieces.assign(pieces_.begin() + static_cast<std::ptrdiff_t>(from), pieces_.end());
        pieces.state = state_;
        ready.emplace_back(std::move(waiting->second), std::move(pieces));
        waiting = waiting_.erase(waiting);
    }
    lock.unlock();
    // Told outside the lock: a reader may ask for the next pieces at once.
    for (auto& [take, pieces] : ready)
        take(std::move(pieces));
}

LibraryTextCache::LibraryTextCache(MediaLibrary& library) : library_(library) {
    // Every change is told with the operations that make it; an empty patch (a pass of the
    // library service that changed nothing) leaves the text as it is.
    library_.addListener(kFirstListener, [this](const Patch& patch) {
        if (!patch.empty())
            forget(patch);
    });
}

void LibraryTextCache::printInBackground() {
    std::lock_guard lock(mutex_);
    startFirstPrint();
}

void LibraryTextCache::startFirstPrint() {
    if (printingInBackground_)
        return;
    printingInBackground_ = true;
    // Its entry is made here, so that the readers that come next are handed its pieces; a
    // reader that is printing the text already is waited for instead.
    auto printed = std::make_shared<std::promise<Text>>();
    uint64_t generation = 0;
    std::shared_ptr<Print> progress;
    if (const auto found = entries_.find({});
        found == entries_.end() || found->second.generation != generation_)
        progress = newEntry({}, *printed, generation);
    firstPrint_ = std::thread([this, printed, generation, progress] {
        try {
            if (progress)
                printEntry({}, generation, *printed, *progress, &stopping_);
            else
                textOf({}, &stopping_);
        } catch (...) {
            // Given up (the cache goes), or failed: its readers have it from the print, and
            // later ones print the text themselves.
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

LibraryTextCache::Answer LibraryTextCache::answer(const std::string& member) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(member);
    if (found != entries_.end() && found->second.generation == generation_) {
        if (found->second.print)
            return {nullptr, found->second.print};
        // Printed: an entry whose print failed is gone.
        return {found->second.text.get(), nullptr};
    }
    if (!member.empty() || printedOnce_ || printingInBackground_)
        return {};
    startFirstPrint();
    found = entries_.find(member);
    return {nullptr, found->second.print};
}

std::shared_ptr<LibraryTextCache::Print> LibraryTextCache::newEntry(const std::string& member,
                                                                    std::promise<Text>& printed,
                                                                    uint64_t& generation) {
    generation = generation_;
    auto progress = std::make_shared<Print>();
    entries_[member] = {generation, printed.get_future().share(), progress};
    return progress;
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
    uint64_t generation = 0;
    const std::shared_ptr<Print> progress = newEntry(member, printed, generation);
    lock.unlock();
    return printEntry(member, generation, printed, *progress, stop);
}

LibraryTextCache::Text LibraryTextCache::printEntry(const std::string& member, uint64_t generation,
                                                    std::promise<Text>& printed, Print& progress,
                                                    const std::atomic<bool>* stop) {
    // The entry is the print's until it ends; then readers take the whole text.
    const auto settle = [&](bool keep) {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(member);
        if (found == entries_.end() || found->second.generation != generation ||
            found->second.print.get() != &progress)
            return;
        if (keep)
            found->second.print.reset();
        else
            entries_.erase(found);
    };
    try {
        Text text = print(member, generation, stop, progress);
        printed.set_value(text);
        settle(true);
        progress.end(Print::State::printed);
        return text;
    } catch (...) {
        printed.set_exception(std::current_exception());
        settle(false);
        progress.end(Print::State::failed);
        throw;
    }
}

std::size_t LibraryTextCache::collectionsPrinted() const {
    std::lock_guard lock(mutex_);
    return collectionsPrinted_;
}

LibraryTextCache::Text LibraryTextCache::print(const std::string& member, uint64_t generation,
                                               const std::atomic<bool>* stop, Print& progress) {
    std::shared_ptr<std::string> text;
    std::map<long long, Text> collections;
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
        const bool ofCollections = member != "playlists" && member != "cuegroups";
        std::unique_lock lock(library_.getMutex());
        Ref<MediaLibrary> copy;
        if (collections.empty() && ofCollections) {
            copy = library_.copy();
            lock.unlock();
        }
        const MediaLibrary& source = copy ? *copy : library_;
        std::optional<MissingCollections> missing;
        if (ofCollections)
            missing.emplace(source, collections, stop);
        const std::function<void(Text)> handOut = [&progress](Text piece) {
            progress.add(std::move(piece));
        };
        text->clear();
        PrintSink sink(
            *text, source.collections.getCollections().size(),
            [&](long long number, const MediaCollection& collection) -> Text {
                if (stop && *stop)
                    throw PrintStopped{};
                if (const auto found = collections.find(number); found != collections.end())
                    return found->second;
                Text printed = missing ? missing->take(number) : nullptr;
                if (!printed) {
                    printed =
                        std::make_shared<const std::string>(collection.toJson().toString(false));
                    ++printedNow;
                }
                collections.emplace(number, printed);
                return printed;
            },
            handOut);
        printLibraryText(source, member, sink);
        sink.flush();
        if (missing)
            printedNow += missing->printed();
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
    printedOnce_ = printedOnce_ || member.empty();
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

namespace {

// A text that is still being printed, sent as it is printed.
class PrintedBody final : public HttpBodySource, public std::enable_shared_from_this<PrintedBody> {
public:
    explicit PrintedBody(std::shared_ptr<LibraryTextCache::Print> print)
        : print_(std::move(print)) {}
    // Asked for one turn at a time: the next only once the pieces handed out are written.
    void next(std::function<void(Pieces)> take) override {
        print_->next(handedOut_, [self = shared_from_this(),
                                  take = std::move(take)](LibraryTextCache::Print::Pieces printed) {
            using State = LibraryTextCache::Print::State;
            self->handedOut_ += printed.pieces.size();
            Pieces pieces;
            pieces.pieces = std::move(printed.pieces);
            pieces.ended = printed.state == State::printed;
            pieces.failed = printed.state == State::failed;
            take(std::move(pieces));
        });
    }

private:
    std::shared_ptr<LibraryTextCache::Print> print_;
    std::size_t handedOut_ = 0;
};

} // namespace

void answerWithText(LibraryTextCache& texts, const std::string& member, HttpResponse& response) {
    response.status = HttpStatus::OK;
    response.contentType = "application/json";
    LibraryTextCache::Answer answer = texts.answer(member);
    if (answer.print)
        response.bodySource = std::make_shared<PrintedBody>(std::move(answer.print));
    else
        response.sharedBody = answer.text ? std::move(answer.text) : texts.text(member);
}

} // namespace tessarine
