#pragma once
// The process-wide I/O thread pool on which every asynchronous socket completion of the SDK
// runs. Each socket, acceptor and timer takes a strand of its own from it, so the handlers of
// one connection never overlap while different connections may run in parallel. The pool has
// one thread unless the program installs a larger runner before the first socket exists.
#include "glimvane/util/export.h"

#include <memory>
#include <mutex>

namespace tessarine {

struct BoostThreadPoolRunnerPrivate;

class GLIM_EXPORT BoostThreadPoolRunner {
public:
    // Starts all threads at once.
    explicit BoostThreadPoolRunner(unsigned threads);
    // Stops the pool and joins its threads.
    ~BoostThreadPoolRunner();
    BoostThreadPoolRunner(const BoostThreadPoolRunner&) = delete;
    BoostThreadPoolRunner& operator=(const BoostThreadPoolRunner&) = delete;

    unsigned getThreadCount() const;

    // The pool itself; only the library's socket code uses it.
    BoostThreadPoolRunnerPrivate& pool() const { return *d_; }

private:
    std::unique_ptr<BoostThreadPoolRunnerPrivate> d_;
};

class GLIM_EXPORT BoostExecutor {
public:
    // Created on first use with a runner of one thread; lives until process exit.
    static BoostExecutor& instance();
    // Takes ownership of runner and destroys the previous one (stopping its threads). Must run
    // before any socket, acceptor or timer exists: their strands belong to the old pool.
    static void init(BoostThreadPoolRunner* runner);

    // The runner in use; only the library's socket code uses it.
    BoostThreadPoolRunner& runner();

    ~BoostExecutor();

private:
    BoostExecutor();

    std::mutex mutex_;
    std::unique_ptr<BoostThreadPoolRunner> runner_;
};

} // namespace tessarine
