#pragma once
// One ingestion of a USB storage, on a thread of its own: copies every regular file of the
// storage's folder tree (symbolic links are not followed) into a destination folder, as the
// overwrite mode says for files that are there already. Each file is written aside and moved
// into place in one step, so that the media folder never holds half a file. Progress, counts
// and the outcome are read with snapshot().
#include "glimvane/storage/storage_enums.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessarine {

class Ingestion {
public:
    struct Request {
        // The storage's folder; its absence fails the job as a file system error.
        std::string source;
        std::string destination;
        // Where every file is written before it is moved into place. Each ingestion has its own
        // name prefix there.
        std::string scratch;
        std::string scratchPrefix;
        // Written files must stay inside this folder, whatever links lie on their way.
        std::string confinement;
        IngestionOverwrite overwrite = IngestionOverwrite::overwrite;
        // Shell patterns matched against file names; none (or only empty ones) takes every file.
        std::vector<std::string> filters;
        // Bytes read per second, as a slow stick would; 0 reads as fast as it can.
        uint64_t bytesPerSecond = 0;
    };

    struct Snapshot {
        bool finished = false;
        JobResult result = JobResult::inProgress;
        JobError error = JobError::none;
        double progress = 0.0;
        int64_t itemsFinished = 0;
        int64_t itemsTotal = -1;
        int64_t elapsedMs = 0;
        int64_t totalMs = -1;
        int64_t copied = 0;
        int64_t skipped = 0;
        // Why it failed or stopped; empty otherwise.
        std::string reason;
    };

    explicit Ingestion(Request request);
    // Stops the copy (as a cancellation) and waits for the thread.
    ~Ingestion();

    Ingestion(const Ingestion&) = delete;
    Ingestion& operator=(const Ingestion&) = delete;

    // The operator's request: the job ends cancelled at the next piece of a file.
    void cancel();
    // The storage went away: the job ends failed with an input/output error.
    void sourceGone();
    Snapshot snapshot() const;

private:
    struct File {
        std::string relative;
        uint64_t size = 0;
    };
    enum class Stop { none, cancelled, sourceGone };

    void run();
    bool list(std::vector<File>& files, uint64_t& bytes);
    bool selected(const std::string& name) const;
    // false when the job ended (the snapshot then holds the outcome).
    bool copyFile(const File& file, size_t index, uint64_t& bytesDone, uint64_t totalBytes);
    bool inside(const std::string& path) const;
    Stop stopRequested() const;
    void finish(JobResult result, JobError error, std::string reason);
    void setProgress(uint64_t bytesDone, uint64_t totalBytes);
    // Sleeps until the read rate allows bytesDone, or a stop comes.
    void pace(uint64_t bytesDone);

    const Request request_;
    const std::chrono::steady_clock::time_point started_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Stop stop_ = Stop::none;
    Snapshot snapshot_;
    std::thread thread_;
};

} // namespace tessarine
