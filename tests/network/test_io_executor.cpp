// The process-wide I/O pool: one thread by default, more after init, one strand per socket.
// Each case runs in a fresh child process, because init may only run before any socket exists.
#include "glimvane/network/boost_executor.h"
#include "glimvane/network/tcp_client.h"
#include "glimvane/network/tcp_server.h"

#include "support/loopback.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <set>
#include <sys/syscall.h>

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackSocket;

// Accepts n connections and keeps them.
struct Peers {
    explicit Peers(int n) {
        for (int i = 0; i < n; ++i) {
            clients.push_back(std::make_shared<TcpClient>());
            if (!clients.back()->connect("127.0.0.1", listener.port(), 2000, nullptr))
                std::exit(10);
            accepted.push_back(listener.accept());
        }
    }
    LoopbackSocket listener = LoopbackSocket::listenOn();
    std::vector<std::shared_ptr<TcpClient>> clients;
    std::vector<LoopbackSocket> accepted;
};

// Starts a read on every client, lets every peer send one byte, and records the thread of each
// completion and how many ran at once. A completion waits (bounded) until `together` of them are
// inside, so a pool that runs them in parallel shows it.
struct Concurrency {
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0, most = 0, done = 0;
    std::set<std::thread::id> threads;
    std::set<pid_t> tids;

    // patience bounds each wait for company; one thread alone never gets any.
    void run(Peers& peers, int together, std::chrono::milliseconds patience = 2s) {
        char buffers[16][4];
        for (size_t i = 0; i < peers.clients.size(); ++i)
            peers.clients[i]->readAsync(buffers[i], 4, [this, together, patience](int64_t) {
                std::unique_lock lock(mutex);
                threads.insert(std::this_thread::get_id());
                tids.insert(static_cast<pid_t>(syscall(SYS_gettid)));
                most = std::max(most, ++inside);
                changed.notify_all();
                // Waits for the peak, not the present count: the first to leave lowers it, and
                // the others must not go back to waiting for company that has already come.
                changed.wait_for(lock, patience, [&] { return most >= together; });
                --inside;
                ++done;
                changed.notify_all();
            });
        for (auto& peer : peers.accepted)
            peer.sendAll("x");
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(tessarine::testing::patienceMs(30000)),
                         [&] { return done == int(peers.clients.size()); });
    }
};

int completionsOfTheDefaultPool() {
        Peers peers(4);
        Concurrency seen;
        seen.run(peers, 2, 100ms);
        return (seen.done == 4 && seen.threads.size() == 1 && seen.most == 1 ? 0 : 1);
}

int completionsAfterInitWithFourThreads() {
        // The default runner exists first; its thread must be gone after init.
        pid_t oldThread = 0;
        {
            Peers one(1);
            Concurrency seen;
            seen.run(one, 1);
            oldThread = *seen.tids.begin();
        }
        BoostExecutor::init(new BoostThreadPoolRunner(4));
        // init joined the thread, but the kernel wakes the joiner a moment before it drops the
        // thread's task entry, so the entry may still be there for a short while.
        const std::string oldTask = "/proc/self/task/" + std::to_string(oldThread);
        if (!testing::eventually([&] { return !std::filesystem::exists(oldTask); }))
            return (2);
        Peers peers(4);
        Concurrency seen;
        // Generous: on a loaded machine the four threads may be slow to be scheduled together.
        seen.run(peers, 4, 20s);
        return (seen.done == 4 && seen.most == 4 && seen.threads.size() == 4 ? 0 : 1);
}

int completionsOfTwoAcceptedConnections() {
        BoostExecutor::init(new BoostThreadPoolRunner(4));
        Ref<TcpServer> server(new TcpServer);
        server->listen("127.0.0.1", 0);
        std::mutex mutex;
        std::vector<std::shared_ptr<AbstractTcpClient>> accepted;
        server->addConnectionCallback([&] {
            std::lock_guard lock(mutex);
            accepted.push_back(server->getNextConnection());
        });
        std::vector<LoopbackSocket> peers;
        for (int i = 0; i < 2; ++i)
            peers.push_back(LoopbackSocket::connectTo(server->getPort()));
        testing::eventually([&] {
            std::lock_guard lock(mutex);
            return accepted.size() == 2;
        });
        std::mutex inMutex;
        std::condition_variable both;
        int inside = 0, most = 0;
        std::promise<void> finished[2];
        char buffers[2][4];
        for (int i = 0; i < 2; ++i)
            accepted[i]->readAsync(buffers[i], 4, [&, i](int64_t) {
                std::unique_lock lock(inMutex);
                most = std::max(most, ++inside);
                both.notify_all();
                both.wait_for(lock, std::chrono::milliseconds(tessarine::testing::patienceMs(2000)),
                              [&] { return inside == 2; });
                finished[i].set_value();
            });
        for (auto& peer : peers)
            peer.sendAll("x");
        finished[0].get_future().wait();
        finished[1].get_future().wait();
        return (most == 2 ? 0 : 1);
}

class IoExecutor : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(IoExecutor, WithoutInitEveryCompletionRunsOnTheOneIoThread) {
    EXPECT_EXIT(std::exit(completionsOfTheDefaultPool()), ::testing::ExitedWithCode(0), "");
}

TEST_F(IoExecutor, AfterInitWithFourThreadsFourSocketsRunAtOnceAndTheOldThreadEnds) {
    EXPECT_EXIT(std::exit(completionsAfterInitWithFourThreads()), ::testing::ExitedWithCode(0), "");
}

// Two clients made one after the other have strands of their own: with four threads their
// completions overlap, which one shared strand would forbid.
TEST_F(IoExecutor, ConnectionsAcceptedByAServerEachHaveTheirOwnStrand) {
    EXPECT_EXIT(std::exit(completionsOfTwoAcceptedConnections()), ::testing::ExitedWithCode(0), "");
}

TEST(BoostThreadPoolRunner, KeepsItsThreadCount) {
    BoostThreadPoolRunner runner(3);
    EXPECT_EQ(runner.getThreadCount(), 3u);
}

} // namespace
} // namespace tessarine
