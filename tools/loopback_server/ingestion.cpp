/*
 * Copies a storage's files on a worker thread: run lists and sorts them, checks and makes the
 * destination, then copies one file after another until one ends the job. The worker alone writes
 * the snapshot, while other threads read copies of it and set stop_, both under mutex_. Stops are
 * noticed between files and between chunks, and wake_ cuts short the wait that holds the read
 * rate. Each way out of the worker records its outcome through finish.
 */
#include "ingestion.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <fnmatch.h>

namespace tessarine {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

int64_t millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

Ingestion::Ingestion(Request request) : request_(std::move(request)), started_(Clock::now()) {
    // Started in the body, when every member is constructed, because run uses them at once.
    thread_ = std::thread([this] { run(); });
}

Ingestion::~Ingestion() {
    {
        std::lock_guard lock(mutex_);
        // A stop already asked for keeps its reason, so a storage that went away is still reported
        // as a failure.
        if (stop_ == Stop::none)
            stop_ = Stop::cancelled;
    }
    wake_.notify_all();
    thread_.join();
}

void Ingestion::cancel() {
    {
        std::lock_guard lock(mutex_);
        if (stop_ == Stop::none)
            stop_ = Stop::cancelled;
    }
    wake_.notify_all();
}

void Ingestion::sourceGone() {
    {
        std::lock_guard lock(mutex_);
        // Replaces an earlier cancellation too, as long as the worker has not acted on it yet.
        stop_ = Stop::sourceGone;
    }
    wake_.notify_all();
}

Ingestion::Snapshot Ingestion::snapshot() const {
    std::lock_guard lock(mutex_);
    Snapshot copy = snapshot_;
    // While the job runs, the time is taken afresh for each caller, so it moves on even when no
    // chunk completes; afterwards it stays as finish set it.
    if (!copy.finished)
        copy.elapsedMs = millisecondsSince(started_);
    return copy;
}

Ingestion::Stop Ingestion::stopRequested() const {
    std::lock_guard lock(mutex_);
    return stop_;
}

void Ingestion::finish(JobResult result, JobError error, std::string reason) {
    std::lock_guard lock(mutex_);
    snapshot_.finished = true;
    snapshot_.result = result;
    snapshot_.error = error;
    snapshot_.reason = std::move(reason);
    snapshot_.elapsedMs = millisecondsSince(started_);
    // Set outright because an empty storage succeeds without any call to setProgress. A job that
    // fails or is cancelled keeps the progress it had reached.
    if (result == JobResult::succeeded) {
        snapshot_.progress = 1.0;
        snapshot_.totalMs = snapshot_.elapsedMs;
    }
}

void Ingestion::setProgress(uint64_t bytesDone, uint64_t totalBytes) {
    std::lock_guard lock(mutex_);
    // Bytes measure the progress; when the listed files are all empty, finished items do instead.
    if (totalBytes > 0)
        snapshot_.progress = static_cast<double>(bytesDone) / static_cast<double>(totalBytes);
    else if (snapshot_.itemsTotal > 0)
        snapshot_.progress = static_cast<double>(snapshot_.itemsFinished) /
                             static_cast<double>(snapshot_.itemsTotal);
    // Files may have grown since they were listed, which takes bytesDone past the total.
    snapshot_.progress = std::min(snapshot_.progress, 1.0);
    const int64_t elapsed = millisecondsSince(started_);
    snapshot_.elapsedMs = elapsed;
    // Assumes the rest goes at the same speed: 2000 ms at a progress of 0.25 gives 8000 ms in all.
    // -1 means that there is no estimate yet.
    snapshot_.totalMs =
        snapshot_.progress > 0.0 ? static_cast<int64_t>(elapsed / snapshot_.progress) : -1;
}

void Ingestion::pace(uint64_t bytesDone) {
    if (request_.bytesPerSecond == 0)
        return;
    // The due time counts from the start of the job, not from the last chunk, so delays are made
    // up later. At 1,000,000 bytes per second, 500,000 bytes are due 0.5 s after the start; a time
    // already past does not wait.
    const auto due =
        started_ +
        std::chrono::nanoseconds(static_cast<int64_t>(
            static_cast<double>(bytesDone) * 1e9 / static_cast<double>(request_.bytesPerSecond)));
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, due, [this] { return stop_ != Stop::none; });
}

bool Ingestion::selected(const std::string& name) const {
    // Tells a list of empty patterns, which takes every file, from one whose real patterns all
    // failed to match.
    bool anyFilter = false;
    for (const std::string& filter : request_.filters) {
        if (filter.empty())
            continue;
        anyFilter = true;
        if (fnmatch(filter.c_str(), name.c_str(), 0) == 0)
            return true;
    }
    return !anyFilter;
}

bool Ingestion::inside(const std::string& path) const {
    std::error_code error;
    // Resolves the links on the part of the path that exists and keeps the rest as written, so it
    // also works for files not made yet.
    const fs::path real = fs::weakly_canonical(path, error);
    if (error)
        return false;
    const fs::path root = fs::weakly_canonical(request_.confinement, error);
    if (error)
        return false;
    // Under /media/show, /media/show/a.mov becomes "a.mov" and is inside, while /media/other/a.mov
    // becomes "../other/a.mov" and is not. The folder itself gives "." and counts as inside.
    const fs::path relative = real.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

bool Ingestion::list(std::vector<File>& files, uint64_t& bytes) {
    const fs::path root(request_.source);
    std::error_code error;
    // The storage's folder itself must be a folder, not a link to one elsewhere.
    if (!fs::is_directory(fs::symlink_status(root, error))) {
        finish(JobResult::failed, JobError::fileSystemError, "The storage cannot be read");
        return false;
    }
    fs::recursive_directory_iterator entries(root, fs::directory_options::none, error);
    for (; !error && entries != fs::recursive_directory_iterator(); entries.increment(error)) {
        // Looks at the entry itself, so a link to a file is not regular and is passed over.
        const fs::file_status status = entries->symlink_status(error);
        if (error)
            break;
        if (!fs::is_regular_file(status) || !selected(entries->path().filename().string()))
            continue;
        const uint64_t size = entries->file_size(error);
        if (error)
            break;
        files.push_back({entries->path().lexically_relative(root).string(), size});
        bytes += size;
    }
    if (error) {
        finish(JobResult::failed, JobError::fileSystemError,
               "The storage cannot be read: " + error.message());
        return false;
    }
    // Directory order is unspecified; sorting makes the copy order, and so the file at which a job
    // stops, repeatable.
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.relative < b.relative; });
    return true;
}

void Ingestion::run() {
    std::vector<File> files;
    uint64_t totalBytes = 0;
    if (!list(files, totalBytes))
        return;
    {
        std::lock_guard lock(mutex_);
        snapshot_.itemsTotal = static_cast<int64_t>(files.size());
    }
    // Checked before any folder is made, so that a destination leading elsewhere leaves no folder
    // there.
    if (!inside(request_.destination)) {
        finish(JobResult::failed, JobError::unknownError,
               "The destination leads out of the media folder");
        return;
    }
    std::error_code error;
    fs::create_directories(request_.destination, error);
    if (error || !fs::is_directory(request_.destination)) {
        finish(JobResult::failed, JobError::unknownError, "The destination folder cannot be made");
        return;
    }
    uint64_t bytesDone = 0;
    for (size_t index = 0; index < files.size(); ++index) {
        if (!copyFile(files[index], index, bytesDone, totalBytes))
            return;
    }
    finish(JobResult::succeeded, JobError::none, {});
}

bool Ingestion::copyFile(const File& file, size_t index, uint64_t& bytesDone, uint64_t totalBytes) {
    // Records the outcome itself when it returns true, so the caller has only to clean up and
    // leave.
    const auto stopped = [this] {
        switch (stopRequested()) {
        case Stop::none: return false;
        case Stop::cancelled:
            finish(JobResult::cancelled, JobError::none, "Cancelled");
            return true;
        case Stop::sourceGone:
            finish(JobResult::failed, JobError::ioError,
                   "The storage was removed during the import");
            return true;
        }
        return false;
    };
    // A skipped file counts with its full size, or the progress would fall short of 1. The inner
    // block frees the mutex before setProgress locks it again. True lets run go on to the next
    // file.
    const auto skip = [&] {
        bytesDone += file.size;
        {
            std::lock_guard lock(mutex_);
            ++snapshot_.skipped;
            ++snapshot_.itemsFinished;
        }
        setProgress(bytesDone, totalBytes);
        return true;
    };
    if (stopped())
        return false;

    const fs::path source = fs::path(request_.source) / file.relative;
    const fs::path target = fs::path(request_.destination) / file.relative;
    // A link inside the media folder must not carry a file out of it.
    if (!inside(target.string())) {
        finish(JobResult::failed, JobError::unknownError,
               file.relative + " would leave the media folder");
        return false;
    }
    std::error_code error;
    // Does not follow a link, so even one that points nowhere counts as a file in the way.
    const fs::file_status existing = fs::symlink_status(target, error);
    if (fs::exists(existing)) {
        if (fs::is_directory(existing)) {
            finish(JobResult::failed, JobError::unknownError,
                   "A folder is in the way of " + file.relative);
            return false;
        }
        switch (request_.overwrite) {
        case IngestionOverwrite::skip: return skip();
        case IngestionOverwrite::overwriteOld: {
            const auto theirs = fs::last_write_time(target, error);
            const auto ours = fs::last_write_time(source, error);
            // Equal times count as up to date.
            if (error || theirs >= ours)
                return skip();
            break;
        }
        // Ends the whole job at the first file found in place; those copied before it stay.
        case IngestionOverwrite::cancel:
            finish(JobResult::cancelled, JobError::none, file.relative + " is there already");
            return false;
        case IngestionOverwrite::overwrite:
        case IngestionOverwrite::invalid: break;
        }
    }
    fs::create_directories(target.parent_path(), error);
    if (error) {
        finish(JobResult::failed, JobError::unknownError,
               "The folder of " + file.relative + " cannot be made");
        return false;
    }

    FileHandle in(std::fopen(source.c_str(), "rb"));
    if (!in) {
        finish(JobResult::failed, JobError::ioError, file.relative + " cannot be read");
        return false;
    }
    // The index keeps files of the same name from different folders apart: prefix "job" and index
    // 3 give "job-3". The scratch folder must exist already and lie on the destination's file
    // system, because rename cannot move a file to another one.
    const fs::path aside =
        fs::path(request_.scratch) / (request_.scratchPrefix + "-" + std::to_string(index));
    FileHandle out(std::fopen(aside.c_str(), "wb"));
    if (!out) {
        finish(JobResult::failed, JobError::unknownError, file.relative + " cannot be written");
        return false;
    }
    const auto abandon = [&](JobResult result, JobError code, std::string reason) {
        out.reset();
        std::error_code ignored;
        fs::remove(aside, ignored);
        // inProgress stands for an outcome that stopped() has already recorded; finishing again
        // would overwrite it.
        if (result != JobResult::inProgress)
            finish(result, code, std::move(reason));
        return false;
    };

    // A limited rate is read in pieces of about a twentieth of a second, so progress and stops
    // stay prompt: 1,000,000 bytes per second gives 50,000. The bounds keep 5,000 per second at
    // 512 instead of 250, and fast rates at 65,536.
    const size_t chunk =
        request_.bytesPerSecond == 0
            ? size_t{1} << 16
            : std::clamp<size_t>(request_.bytesPerSecond / 20, 512, size_t{1} << 16);
    std::vector<char> buffer(chunk);
    while (true) {
        if (stopped())
            return abandon(JobResult::inProgress, JobError::none, {});
        const size_t read = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (read > 0 && std::fwrite(buffer.data(), 1, read, out.get()) != read)
            return abandon(JobResult::failed, JobError::unknownError,
                           file.relative + " cannot be written");
        bytesDone += read;
        setProgress(bytesDone, totalBytes);
        // A short read means the end or an error, and only ferror tells which. A file that fills
        // its last chunk exactly takes one more read, of 0 bytes.
        if (read < buffer.size()) {
            if (std::ferror(in.get()))
                return abandon(JobResult::failed, JobError::ioError,
                               file.relative + " cannot be read");
            break;
        }
        pace(bytesDone);
    }
    // The last bytes may still be in the stream's buffer, and FileCloser drops the result of
    // fclose, so a full disk has to show here, before the rename.
    if (std::fflush(out.get()) != 0)
        return abandon(JobResult::failed, JobError::unknownError,
                       file.relative + " cannot be written");
    out.reset();
    // Kept as the stick has it, so that "overwrite if older" finds it up to date next time.
    const auto modified = fs::last_write_time(source, error);
    // A time that cannot be read or set does not fail the copy, as the rename sets error anew. It
    // is set before the move so that the file appears with its final time.
    if (!error)
        fs::last_write_time(aside, modified, error);
    fs::rename(aside, target, error);
    if (error)
        return abandon(JobResult::failed, JobError::unknownError,
                       file.relative + " cannot be put in place");
    std::lock_guard lock(mutex_);
    ++snapshot_.copied;
    ++snapshot_.itemsFinished;
    return true;
}

} // namespace tessarine
