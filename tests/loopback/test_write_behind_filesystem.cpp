// The show files' write-behind store against a store that records what reaches it and can hold
// a write: callers never wait for the disk, writes of one path coalesce to the latest, and any
// other operation sees every write made before it.
#include "write_behind_filesystem.h"

#include "support/patience.h"

#include "glimvane/filesystem/file_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace tessarine::test {
namespace {

// Keeps files in memory; its replacing writes wait while the gate is closed.
class HeldStore : public Filesystem {
public:
    bool writeAtomically(const std::string& path, const std::string& data) override {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        files_[path] = data;
        written_.emplace_back(path, data);
        return true;
    }
    bool read(const std::string& path, std::string& data) override {
        std::lock_guard lock(mutex_);
        const auto found = files_.find(path);
        if (found == files_.end())
            return false;
        data = found->second;
        return true;
    }
    bool exists(const std::string& path) override {
        std::lock_guard lock(mutex_);
        return files_.count(path) != 0;
    }
    bool write(const std::string&, const std::string&) override { return false; }
    bool rename(const std::string&, const std::string&) override { return false; }
    bool remove(const std::string&) override { return false; }
    bool makeDirectory(const std::string&) override { return true; }
    bool makeDirectories(const std::string&) override { return true; }
    bool copy(const std::string&, const std::string&) override { return false; }
    bool listDirectory(const std::string&, std::vector<FileInfo>&) override { return false; }
    bool chown(const std::string&, const std::string&, bool) override { return false; }
    FileInfo getFileInfo(const std::string&) override { return {}; }

    bool waitForWrites(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(testing::patienceMs(20000)),
                                 [&] { return arrived_ >= count; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    std::vector<std::pair<std::string, std::string>> written() {
        std::lock_guard lock(mutex_);
        return written_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int arrived_ = 0;
    std::map<std::string, std::string> files_;
    std::vector<std::pair<std::string, std::string>> written_;
};

TEST(WriteBehindFilesystem, WritersNeverWaitForTheStoreAndOnlyTheLatestContentIsWritten) {
    Ref<HeldStore> store(new HeldStore);
    Ref<WriteBehindFilesystem> files(new WriteBehindFilesystem(store));
    ASSERT_TRUE(files->writeAtomically("a.json", "a1"));
    // The store holds the first write; the next ones queue behind it.
    ASSERT_TRUE(store->waitForWrites(1));
    auto queued = std::async(std::launch::async, [&] {
        return files->writeAtomically("a.json", "a2") && files->writeAtomically("b.json", "b1") &&
               files->writeAtomically("a.json", "a3");
    });
    // A guard against writers held by the store, not a speed goal.
    ASSERT_EQ(queued.wait_for(std::chrono::milliseconds(testing::patienceMs(20000))),
              std::future_status::ready)
        << "a writer waited for the store";
    EXPECT_TRUE(queued.get());
    store->open();
    // A read comes after every write made before it, without a flush of its own.
    std::string text;
    ASSERT_TRUE(files->read("a.json", text));
    EXPECT_EQ(text, "a3");
    EXPECT_TRUE(files->exists("b.json"));
    const std::vector<std::pair<std::string, std::string>> expected{
        {"a.json", "a1"}, {"a.json", "a3"}, {"b.json", "b1"}};
    EXPECT_EQ(store->written(), expected);
}

TEST(WriteBehindFilesystem, WritesStillPendingReachTheStoreWhenItGoes) {
    Ref<HeldStore> store(new HeldStore);
    store->open();
    {
        Ref<WriteBehindFilesystem> files(new WriteBehindFilesystem(store));
        for (int i = 0; i < 100; ++i)
            files->writeAtomically("file" + std::to_string(i % 7), std::to_string(i));
    }
    for (int i = 93; i < 100; ++i) {
        std::string text;
        ASSERT_TRUE(store->read("file" + std::to_string(i % 7), text)) << i;
        EXPECT_EQ(text, std::to_string(i));
    }
}

} // namespace
} // namespace tessarine::test
