#pragma once
// Private to the library: strands of the I/O thread pool and the one way blocking callers
// hand work to them.
#include "glimvane/network/boost_executor.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <future>
#include <type_traits>
#include <utility>

namespace tessarine {

struct BoostThreadPoolRunnerPrivate {
    explicit BoostThreadPoolRunnerPrivate(unsigned threads) : pool(threads), threads(threads) {}
    boost::asio::thread_pool pool;
    unsigned threads;
};

using PoolStrand = boost::asio::strand<boost::asio::thread_pool::executor_type>;

// A new strand of the process-wide pool (a new one on every call).
boost::asio::any_io_executor newIoStrand();

// True when the calling thread runs the handlers of executor's strand, or is a thread of any
// pool of the library: blocking there on a completion could wait for itself.
bool onIoThread(const boost::asio::any_io_executor& executor);

// Runs task on the strand of executor and waits for its result (exceptions included). On an I/O
// thread it runs at once instead, which never deadlocks a pool of one thread.
template <typename Task>
auto runOnStrand(const boost::asio::any_io_executor& executor, Task&& task)
    -> std::invoke_result_t<Task&> {
    if (onIoThread(executor))
        return task();
    std::packaged_task<std::invoke_result_t<Task&>()> packaged(std::forward<Task>(task));
    auto result = packaged.get_future();
    boost::asio::post(executor, std::move(packaged));
    return result.get();
}

} // namespace tessarine
