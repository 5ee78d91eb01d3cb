/*
 * Feeds a Filewatch with file events from Linux inotify. Callers add and remove paths on their own
 * threads, while one reader thread sleeps in poll, reads the queued events, turns watch
 * descriptors back into paths and passes the results to Filewatch::notify. The map from
 * descriptors to paths is shared between these threads under a mutex. An eventfd wakes the reader
 * when the source is destroyed.
 */
#include "glimvane/filesystem/filewatch_inotify_source.h"

#include "filesystem/path_text.h"
#include "glimvane/filesystem/filewatch.h"
#include "glimvane/util/log.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <boost/filesystem/path.hpp>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarine {

namespace {

// Written files are reported when closed, not at every write.
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

// lstat does not follow symbolic links, so a link counts as something other than a regular file,
// as does a path that has already vanished.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

struct FilewatchInotifySource::State {
    explicit State(Filewatch& watch) : target(watch) {}

    void run();
    void readAvailable();
    void handle(const inotify_event& event);
    void emit(FilewatchEventType type, const std::string& path) { target.notify({type, path}); }

    // Held by reference and used from the reader thread, so the Filewatch must outlive this
    // source.
    Filewatch& target;
    int inotifyFd = -1;
    int stopFd = -1;
    // Guards watched, which callers change while the reader looks paths up. beingWritten needs no
    // lock because only the reader thread touches it.
    std::mutex mutex;
    struct Watched {
        std::string path;
        bool folder = false;
    };
    // Watch descriptor to the path text it was added with.
    std::map<int, Watched> watched;
    // Files created and not yet closed after writing: reported as created once closed.
    std::set<std::string> beingWritten;
    // Stays unstarted when either descriptor could not be opened; the destructor therefore checks
    // joinable first.
    std::thread reader;
};

FilewatchInotifySource::FilewatchInotifySource(Filewatch& target)
    : m_state(std::make_unique<State>(target)) {
    m_state->inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_state->stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_state->inotifyFd < 0 || m_state->stopFd < 0) {
        TLOG_ERROR("Could not watch files: {}", std::strerror(errno));
        return;
    }
    // The raw pointer stays valid because the destructor joins the thread before the state is
    // released.
    m_state->reader = std::thread([state = m_state.get()] { state->run(); });
}

FilewatchInotifySource::~FilewatchInotifySource() {
    if (m_state->reader.joinable()) {
        const uint64_t one = 1;
        // Makes stopFd readable, which ends the reader's endless poll.
        [[maybe_unused]] const ssize_t written = ::write(m_state->stopFd, &one, sizeof one);
        m_state->reader.join();
    }
    // Closed only after the join, so the reader can never use a closed descriptor.
    for (int fd : {m_state->inotifyFd, m_state->stopFd})
        if (fd >= 0)
            ::close(fd);
}

bool FilewatchInotifySource::addPath(const std::string& path) {
    if (m_state->inotifyFd < 0)
        return false;
    const int descriptor = ::inotify_add_watch(m_state->inotifyFd, path.c_str(), kWatchedEvents);
    if (descriptor < 0) {
        TLOG_WARNING("Could not watch {}: {}", path, std::strerror(errno));
        return false;
    }
    struct stat info {};
    const bool folder = ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    std::lock_guard lock(m_state->mutex);
    // inotify returns the same descriptor for a file it already watches, so adding a path again
    // overwrites its entry.
    m_state->watched[descriptor] = {collapseSlashes(path), folder};
    return true;
}

bool FilewatchInotifySource::removePath(const std::string& path) {
    std::lock_guard lock(m_state->mutex);
    // Normalised the same way as in addPath, so spellings that differ only in repeated slashes
    // find the same entry.
    const std::string text = collapseSlashes(path);
    for (const auto& [descriptor, watched] : m_state->watched) {
        if (watched.path != text)
            continue;
        ::inotify_rm_watch(m_state->inotifyFd, descriptor);
        // The loop's iterator is invalid after this, hence the immediate return. The IN_IGNORED
        // event the kernel still sends then finds no entry and is dropped by handle.
        m_state->watched.erase(descriptor);
        return true;
    }
    return false;
}

void FilewatchInotifySource::State::run() {
    pollfd sources[2] = {{stopFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
    for (;;) {
        if (::poll(sources, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            TLOG_ERROR("File watch stopped: {}", std::strerror(errno));
            return;
        }
        // Stop is tested before file events, so a steady stream of them cannot delay shutdown.
        if (sources[0].revents != 0)
            return;
        if (sources[1].revents != 0)
            readAvailable();
    }
}

void FilewatchInotifySource::State::readAvailable() {
    // Events are read in place through a cast pointer, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(inotifyFd, buffer, sizeof buffer);
        // The descriptor is non-blocking: once the queue is empty read returns -1, which sends the
        // reader back to poll.
        if (length <= 0)
            return;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            handle(*event);
            // Records vary in length: the 16-byte header is followed by len bytes of padded name,
            // so a len of 16 moves on by 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

void FilewatchInotifySource::State::handle(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
        TLOG_WARNING("File events were lost: the kernel's queue overflowed");
        return;
    }
    std::string path;
    {
        // Held only for the lookup. The path is copied out so that notify, which takes the
        // Filewatch's own mutex, runs without this one.
        std::lock_guard lock(mutex);
        const auto found = watched.find(event.wd);
        if (found == watched.end())
            return;
        // The kernel has dropped this watch, for example because the file was deleted, so its
        // descriptor is forgotten.
        if (event.mask & IN_IGNORED) {
            watched.erase(found);
            return;
        }
        // A watched folder reports its entries; its own removal follows theirs.
        if (event.len == 0 && found->second.folder)
            return;
        // Joined as the directory listing joins a folder and an entry name.
        path = event.len > 0
                   ? collapseSlashes((boost::filesystem::path(found->second.path) / event.name).string())
                   : found->second.path;
    }
    if (event.mask & IN_CREATE) {
        // A new file's content arrives with its close; anything else is complete at once.
        if (!(event.mask & IN_ISDIR) && isRegularFile(path))
            beingWritten.insert(path);
        else
            emit(FilewatchEventType::FILE_CREATED, path);
    } else if (event.mask & IN_CLOSE_WRITE) {
        // erase tells whether this close ends a creation: the first close of a new file gives
        // FILE_CREATED, and the next one FILE_MODIFIED.
        const bool created = beingWritten.erase(path) > 0;
        emit(created ? FilewatchEventType::FILE_CREATED : FilewatchEventType::FILE_MODIFIED, path);
    } else if (event.mask & (IN_MOVED_FROM | IN_MOVE_SELF)) {
        // The old name is forgotten, so a later file closed under it is not mistaken for the one
        // that moved away.
        beingWritten.erase(path);
        emit(FilewatchEventType::FILE_MOVED_FROM, path);
    } else if (event.mask & IN_MOVED_TO) {
        emit(FilewatchEventType::FILE_MOVED_TO, path);
    } else if (event.mask & (IN_DELETE | IN_DELETE_SELF)) {
        beingWritten.erase(path);
        emit(FilewatchEventType::FILE_REMOVED, path);
    }
}

} // namespace tessarine
