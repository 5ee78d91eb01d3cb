#pragma once
// A queue of file events with a set of watched paths. Nothing here reads the file system:
// events reach the queue only through notify(), and consumers take them with poll().
#include "glimvane/filesystem/filewatch_event.h"
#include "glimvane/util/export.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace tessarine {

class ThreadFunc;

class GLIM_EXPORT Filewatch {
public:
    // Starts the worker thread.
    Filewatch();
    // Stops the worker, wakes every consumer waiting in poll() and waits until those have
    // left, then joins the worker and discards queued events. Calls that begin once
    // destruction has begun are still the caller's fault.
    ~Filewatch();

    Filewatch(const Filewatch&) = delete;
    Filewatch& operator=(const Filewatch&) = delete;

    // Logs "Watching {}"; always true.
    bool addPath(const std::string& path);
    // The part of addPath that runs under the watch lock; always true.
    bool addPathUnlocked(const std::string& path);
    // Logs "Unwatching {}"; always false.
    bool removePath(const std::string& path);
    // Always false: no path is actually watched.
    bool isWatching(const std::string& path);

    // Appends a copy of the event and wakes every waiting consumer.
    void notify(const FilewatchEvent& event);
    // Takes the oldest event, waiting at most timeoutMs for one. A wake-up that brings no
    // event (another consumer took it, or destruction began) returns false early.
    bool poll(FilewatchEvent* event, unsigned int timeoutMs);

    // The worker's loop: until stopped, read pending events.
    void threadMain();
    // Where pending file-system events would be read; there is no source, so it returns.
    void readEvents();

protected:
    // Consumers currently waiting in poll(); lets tests know that one is parked.
    std::size_t waitingConsumers() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_eventSignal;
    std::unique_ptr<ThreadFunc> m_worker;
    std::deque<FilewatchEvent> m_events;

    // Destruction waits on this until no consumer is left inside poll().
    std::size_t m_waitingConsumers = 0;
    std::condition_variable m_consumersLeft;

    // The worker sleeps here between rounds; destruction wakes it.
    std::mutex m_workerMutex;
    std::condition_variable m_workerWake;
};

} // namespace tessarine
