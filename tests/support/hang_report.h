#pragma once
// A test still running long after any test should have ended is most likely stuck: before the
// test runner kills it (and with it every trace of where it stood), the stacks of all threads
// of this process and of the processes it started (a loopback server, say) go to the standard
// error. It reports only; the test goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace tessarine::testing {

class HangReport : public ::testing::EmptyTestEventListener {
public:
    // Well below the runner's 300 s, well above the longest test on a loaded machine.
    static constexpr std::chrono::seconds kReportAfter{200};

    HangReport() : watch_([this] { watch(); }) {}
    ~HangReport() override {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        watch_.join();
    }

    void OnTestStart(const ::testing::TestInfo& test) override {
        std::lock_guard lock(mutex_);
        name_ = std::string(test.test_suite_name()) + "." + test.name();
        ++serial_;
        changed_.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        name_.clear();
        ++serial_;
        changed_.notify_all();
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!ending_) {
            const unsigned long serial = serial_;
            if (name_.empty()) {
                changed_.wait(lock, [&] { return ending_ || serial_ != serial; });
                continue;
            }
            if (changed_.wait_for(lock, kReportAfter, [&] { return ending_ || serial_ != serial; }))
                continue;
            const std::string name = name_;
            lock.unlock();
            report(name);
            lock.lock();
            changed_.wait(lock, [&] { return ending_ || serial_ != serial; });
        }
    }
    static void report(const std::string& name) {
        std::fprintf(stderr, "\n%s is still running after %lld s; the stacks of its threads and of "
                             "the processes it started follow.\n",
                     name.c_str(), static_cast<long long>(kReportAfter.count()));
        std::fflush(stderr);
        const std::string pid = std::to_string(::getpid());
        // Only numbers are put into the command.
        const std::string command =
            "for p in " + pid + " $(pgrep -P " + pid +
            "); do [ \"$p\" = \"$$\" ] && continue; echo \"== process $p: $(tr '\\0' ' ' < /proc/$p/cmdline)\"; "
            "gdb -p $p -batch -nx -ex 'thread apply all bt' 2>&1 | grep -v '^\\[New LWP'; "
            "done 1>&2";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "(the stacks could not be read)\n");
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string name_;
    unsigned long serial_ = 0;
    bool ending_ = false;
    std::thread watch_;
};

} // namespace tessarine::testing
