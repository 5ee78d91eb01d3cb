/*
 * Queues atomic writes in memory and passes them to the store behind from a background thread.
 * writeOne() does the work for both that thread and flush(), so a caller that needs the store up
 * to date helps to empty the queue. writing_ is held for a whole store write and is taken before
 * mutex_, which guards only the queue and the stop flag.
 */
#include "write_behind_filesystem.h"

namespace tessarine {

// thread_ is declared last, so the mutexes, the queue and stopping_ exist before writeLoop() uses
// them.
WriteBehindFilesystem::WriteBehindFilesystem(Ref<Filesystem> store)
    : store_(std::move(store)), thread_([this] { writeLoop(); }) {}

WriteBehindFilesystem::~WriteBehindFilesystem() {
    {
        // Set under the mutex, or the thread could miss the wake-up between testing its condition
        // and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    // The loop leaves as soon as it sees stopping_, even with paths still queued; they are written
    // here.
    flush();
}

bool WriteBehindFilesystem::writeAtomically(const std::string& path, const std::string& data) {
    {
        std::lock_guard lock(mutex_);
        // A path already pending keeps its place: queuing A=1, B=2, A=3 writes A=3, then B=2.
        const auto [at, added] = pending_.insert_or_assign(path, data);
        if (added)
            order_.push_back(path);
    }
    changed_.notify_all();
    return true;
}

bool WriteBehindFilesystem::writeOne() {
    std::lock_guard writing(writing_);
    std::string path;
    std::string data;
    {
        // Released before the store is called, so writeAtomically() can queue more during a slow
        // write.
        std::lock_guard lock(mutex_);
        if (order_.empty())
            return false;
        path = std::move(order_.front());
        order_.pop_front();
        // Always found: order_ and pending_ gain and lose a path together under mutex_.
        auto found = pending_.find(path);
        data = std::move(found->second);
        pending_.erase(found);
    }
    // The result is dropped, as the caller has already been told true; a failed write is not
    // queued again.
    store_->writeAtomically(path, data);
    return true;
}

void WriteBehindFilesystem::writeLoop() {
    while (true) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !order_.empty(); });
            if (stopping_)
                return;
        }
        // May find nothing if a flush emptied the queue in between, which just leads back to the
        // wait.
        writeOne();
    }
}

void WriteBehindFilesystem::flush() {
    while (writeOne()) {
    }
    // A write the thread took before this call may still run.
    std::lock_guard writing(writing_);
}

bool WriteBehindFilesystem::read(const std::string& path, std::string& data) {
    flush();
    return store_->read(path, data);
}

bool WriteBehindFilesystem::readPieces(const std::string& path,
                                       const std::function<bool(std::string_view)>& piece) {
    flush();
    return store_->readPieces(path, piece);
}

bool WriteBehindFilesystem::write(const std::string& path, const std::string& data) {
    // Otherwise older queued content would later replace what is written here.
    flush();
    return store_->write(path, data);
}

bool WriteBehindFilesystem::rename(const std::string& from, const std::string& to) {
    flush();
    return store_->rename(from, to);
}

bool WriteBehindFilesystem::remove(const std::string& path) {
    // A write still queued for this path would bring the file back after its removal.
    flush();
    return store_->remove(path);
}

bool WriteBehindFilesystem::exists(const std::string& path) {
    flush();
    return store_->exists(path);
}

bool WriteBehindFilesystem::makeDirectory(const std::string& path) {
    // Goes straight to the store and leaves queued writes pending, as makeDirectories() does.
    return store_->makeDirectory(path);
}

bool WriteBehindFilesystem::makeDirectories(const std::string& path) {
    return store_->makeDirectories(path);
}

bool WriteBehindFilesystem::copy(const std::string& from, const std::string& to) {
    flush();
    return store_->copy(from, to);
}

bool WriteBehindFilesystem::listDirectory(const std::string& path, std::vector<FileInfo>& entries) {
    flush();
    return store_->listDirectory(path, entries);
}

bool WriteBehindFilesystem::chown(const std::string& owner, const std::string& path,
                                  bool recursive) {
    flush();
    return store_->chown(owner, path, recursive);
}

FileInfo WriteBehindFilesystem::getFileInfo(const std::string& path) {
    flush();
    return store_->getFileInfo(path);
}

} // namespace tessarine
