#include "glimvane/filesystem/filewatch.h"

#include "glimvane/core/thread.h"
#include "glimvane/util/log.h"

#include <chrono>

namespace tessarine {

Filewatch::Filewatch() : m_worker(std::make_unique<ThreadFunc>([this] { threadMain(); })) {
    m_worker->start();
}

Filewatch::~Filewatch() {
    m_worker->stop();
    // Taking each lock before the wake-up closes the gap between a waiter's check of the
    // stop flag and the start of its wait, so no wake-up is lost.
    {
        std::lock_guard workerLock(m_workerMutex);
    }
    m_workerWake.notify_all();
    {
        std::unique_lock lock(m_mutex);
        m_eventSignal.notify_all();
        // Consumers woken here still need the mutex and the queue on their way out.
        m_consumersLeft.wait(lock, [this] { return m_waitingConsumers == 0; });
    }
    m_worker->join();
    m_events.clear();
}

bool Filewatch::addPath(const std::string& path) {
    std::lock_guard lock(m_mutex);
    TLOG_INFO("Watching {}", path);
    return addPathUnlocked(path);
}

bool Filewatch::addPathUnlocked(const std::string&) { return true; }

bool Filewatch::removePath(const std::string& path) {
    std::lock_guard lock(m_mutex);
    TLOG_INFO("Unwatching {}", path);
    return false;
}

bool Filewatch::isWatching(const std::string&) { return false; }

void Filewatch::notify(const FilewatchEvent& event) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(event);
    m_eventSignal.notify_all();
}

bool Filewatch::poll(FilewatchEvent* event, unsigned int timeoutMs) {
    if (m_worker->isStopRequested())
        return false;
    std::unique_lock lock(m_mutex);
    if (m_events.empty()) {
        // Checked again under the lock: destruction wakes waiters only while holding it.
        if (timeoutMs == 0 || m_worker->isStopRequested())
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        ++m_waitingConsumers;
        m_eventSignal.wait_until(lock, deadline);
        --m_waitingConsumers;
        if (m_waitingConsumers == 0 && m_worker->isStopRequested())
            m_consumersLeft.notify_all();
        if (m_events.empty())
            return false;
    }
    FilewatchEvent& oldest = m_events.front();
    event->type = oldest.type;
    event->path = std::move(oldest.path);
    m_events.pop_front();
    return true;
}

void Filewatch::threadMain() {
    std::unique_lock lock(m_workerMutex);
    while (!m_worker->isStopRequested()) {
        readEvents();
        // readEvents has nothing to wait on, so the worker sleeps until it is stopped.
        m_workerWake.wait(lock);
    }
}

void Filewatch::readEvents() {}

std::size_t Filewatch::waitingConsumers() const {
    std::lock_guard lock(m_mutex);
    return m_waitingConsumers;
}

} // namespace tessarine
