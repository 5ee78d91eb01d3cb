#include "library_text_cache.h"

#include "library_text.h"

#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"

namespace tessarine {

namespace {

// Listeners are told in ascending key order: with the lowest key there is, a change drops the
// texts before any other listener (the change streams among them) tells anyone of it, so that
// a client that hears of a change and reads the library again never gets the text from
// before it.
void* const kFirstListener = reinterpret_cast<void*>(1);

} // namespace

LibraryTextCache::LibraryTextCache(MediaLibrary& library) : library_(library) {
    // Every change is told with the operations that make it; an empty patch (a pass of the
    // library service that changed nothing) leaves the text as it is.
    library_.addListener(kFirstListener, [this](const Patch& patch) {
        if (!patch.empty())
            dropAll();
    });
}

LibraryTextCache::~LibraryTextCache() { library_.removeListener(kFirstListener); }

std::shared_ptr<const std::string> LibraryTextCache::text(const std::string& member) {
    std::unique_lock lock(mutex_);
    if (const auto found = entries_.find(member);
        found != entries_.end() && found->second.generation == generation_) {
        std::shared_future<Text> text = found->second.text;
        lock.unlock();
        return text.get();
    }
    // A change told while this prints makes the text stale: it still answers the readers that
    // asked before the change, but it is not kept for later ones.
    std::promise<Text> printed;
    const uint64_t generation = generation_;
    entries_[member] = {generation, printed.get_future().share()};
    lock.unlock();
    try {
        Text text = print(member);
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

LibraryTextCache::Text LibraryTextCache::print(const std::string& member) {
    std::size_t sizeHint = 0;
    {
        std::lock_guard lock(mutex_);
        sizeHint = lastSizes_[member];
    }
    std::string text;
    {
        std::lock_guard lock(library_.getMutex());
        text = printLibraryText(library_, member, sizeHint);
    }
    std::lock_guard lock(mutex_);
    lastSizes_[member] = text.size();
    return std::make_shared<const std::string>(std::move(text));
}

void LibraryTextCache::dropAll() {
    std::lock_guard lock(mutex_);
    ++generation_;
    entries_.clear();
}

} // namespace tessarine
