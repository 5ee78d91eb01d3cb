#pragma once
// A thread in a network namespace of its own, for the fuzz targets whose peers name ports: the
// connections they make reach nothing of the machine's, and their ports are theirs alone.
#include "fuzz_checks.h"

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "../tests/support/network_namespace.h"

namespace glim_fuzz {

// A thread of its own in a fresh network namespace, kept for the life of the process, that
// runs one job at a time for its callers.
class NamespacedWorker {
public:
    static NamespacedWorker& instance() {
        static NamespacedWorker* worker = new NamespacedWorker;
        return *worker;
    }

    void run(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        job_ = std::move(job);
        changed_.notify_all();
        changed_.wait(lock, [this] { return !job_; });
    }

private:
    NamespacedWorker() {
        std::promise<std::string> ready;
        std::future<std::string> started = ready.get_future();
        thread_ = std::thread([this, &ready] {
            std::string failure;
            if (unshare(CLONE_NEWNET) != 0)
                failure = tessarine::testing::detail::errorText("unshare(CLONE_NEWNET)");
            else if (tessarine::testing::detail::namespaceOf("/proc/thread-self/ns/net") ==
                     tessarine::testing::detail::namespaceOf("/proc/self/ns/net"))
                failure = "the thread stayed in the process's network namespace";
            else
                failure = tessarine::testing::detail::prepareLoopback();
            ready.set_value(failure);
            if (!failure.empty())
                return;
            for (;;) {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return bool(job_); });
                job_();
                job_ = nullptr;
                changed_.notify_all();
            }
        });
        const std::string failure = started.get();
        if (!failure.empty())
            std::fprintf(stderr, "no network namespace of its own: %s\n", failure.c_str());
        GLIM_FUZZ_CHECK(failure.empty());
        thread_.detach();
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
};

} // namespace glim_fuzz
