#pragma once
// A file store in front of another that replaces files later, on a thread of its own: the show
// files save on every change of what they keep, from inside the scene's change delivery, and a
// save that waited for the disk there (its data flushed twice) held the scene, and so every
// link client, for as long. Writes to one path coalesce: only the latest content is written.
// Every other operation first writes what is pending, so that a read sees every write made
// before it. A write that fails is logged by the store behind.
#include "glimvane/core/refcounted.h"
#include "glimvane/filesystem/filesystem.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tessarine {

class WriteBehindFilesystem : public Filesystem {
public:
    explicit WriteBehindFilesystem(Ref<Filesystem> store);
    // Writes what is pending.
    ~WriteBehindFilesystem() override;

    // Queues the content and returns; true.
    bool writeAtomically(const std::string& path, const std::string& data) override;
    // Returns once every write queued before the call is done.
    void flush();

    bool read(const std::string& path, std::string& data) override;
    bool readPieces(const std::string& path,
                    const std::function<bool(std::string_view)>& piece) override;
    bool write(const std::string& path, const std::string& data) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
    bool exists(const std::string& path) override;
    bool makeDirectory(const std::string& path) override;
    bool makeDirectories(const std::string& path) override;
    bool copy(const std::string& from, const std::string& to) override;
    bool listDirectory(const std::string& path, std::vector<FileInfo>& entries) override;
    bool chown(const std::string& owner, const std::string& path, bool recursive) override;
    FileInfo getFileInfo(const std::string& path) override;

private:
    void writeLoop();
    // Writes the oldest pending path's latest content; false when none is pending. Under
    // writing_, so that two writes of one path never cross.
    bool writeOne();

    Ref<Filesystem> store_;
    std::mutex writing_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The paths in the order first queued, and each one's latest content.
    std::deque<std::string> order_;
    std::map<std::string, std::string> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tessarine
