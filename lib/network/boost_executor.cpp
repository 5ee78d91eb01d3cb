/*
 * Owns the process-wide I/O thread pool and hands out strands on it. The pool starts with one
 * thread when the executor is first used, and init() can put another runner in its place; strands
 * made afterwards run on the new pool.
 */
#include "glimvane/network/boost_executor.h"

#include "network/io_strand.h"

namespace tessarine {

// At least one thread, since a pool without threads would never run what is posted to it.
BoostThreadPoolRunner::BoostThreadPoolRunner(unsigned threads)
    : d_(std::make_unique<BoostThreadPoolRunnerPrivate>(threads == 0 ? 1 : threads)) {}

BoostThreadPoolRunner::~BoostThreadPoolRunner() {
    // Stopping first drops handlers that have not started; join() alone would wait for all
    // outstanding work.
    d_->pool.stop();
    d_->pool.join();
}

unsigned BoostThreadPoolRunner::getThreadCount() const { return d_->threads; }

BoostExecutor::BoostExecutor() : runner_(std::make_unique<BoostThreadPoolRunner>(1)) {}

BoostExecutor::~BoostExecutor() = default;

BoostExecutor& BoostExecutor::instance() {
    static BoostExecutor executor;
    return executor;
}

// Takes ownership of runner, which must not be null because runner() dereferences it unchecked.
void BoostExecutor::init(BoostThreadPoolRunner* runner) {
    BoostExecutor& executor = instance();
    std::unique_ptr<BoostThreadPoolRunner> previous;
    {
        std::lock_guard lock(executor.mutex_);
        previous = std::exchange(executor.runner_, std::unique_ptr<BoostThreadPoolRunner>(runner));
    }
    // Destroyed outside the lock: its threads may still ask for strands while they finish.
}

BoostThreadPoolRunner& BoostExecutor::runner() {
    // The lock covers reading the pointer only; the reference returned is good until init()
    // replaces the runner.
    std::lock_guard lock(mutex_);
    return *runner_;
}

boost::asio::any_io_executor newIoStrand() {
    return boost::asio::make_strand(BoostExecutor::instance().runner().pool().pool.get_executor());
}

bool onIoThread(const boost::asio::any_io_executor& executor) {
    // The strand is asked first because it may belong to a pool that init() has since replaced.
    if (const auto* strand = executor.target<PoolStrand>(); strand && strand->running_in_this_thread())
        return true;
    return BoostExecutor::instance().runner().pool().pool.get_executor().running_in_this_thread();
}

} // namespace tessarine
