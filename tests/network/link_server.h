/*
 * Accepts TCP connections and keeps the patches each one receives where a test can wait for them.
 * LinkServer wraps every accepted transport in a RecordingLink and starts its reading; onPatch
 * then stores the text in a LinkRecord shared by the server and its links, and wakes any waiter.
 * With echo on, the link also queues the patch to be sent back. A test normally waits for a total
 * first and then reads the patches of one connection.
 */
#pragma once
// A JSON patch link server for the tests: every accepted connection becomes a server-side
// JsonClient that reads asynchronously and records its patches, in order, per connection.
#include "glimvane/core/refcounted.h"
#include "glimvane/network/json_client.h"
#include "glimvane/network/tcp_server.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessarine::testing {

// Outlives the server: connections still reading when the server goes keep writing here.
struct LinkRecord {
    // Guards both maps and total; the two atomics are used without it.
    std::mutex mutex;
    std::condition_variable arrived;
    std::map<int, std::vector<std::string>> patches; // compact JSON text, per connection
    std::map<int, std::thread::id> threads;
    size_t total = 0;
    std::atomic<int> live{0};
    std::atomic<int> accepted{0};

    // Counts patches over all connections and returns false on timeout. The predicate is tested
    // before waiting, so patches that arrived earlier count.
    bool waitForTotal(size_t count, std::chrono::seconds patience = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, patience, [&] { return total >= count; });
    }
    std::vector<std::string> of(int connection) {
        std::lock_guard lock(mutex);
        // Returns a copy, usable after the lock is released; an unknown connection gets an empty
        // entry.
        return patches[connection];
    }
};

class RecordingLink : public JsonClient {
public:
    RecordingLink(std::shared_ptr<AbstractTcpClient> transport, std::shared_ptr<LinkRecord> record, int id)
        : JsonClient(std::move(transport)), m_record(std::move(record)), m_id(id) {
        ++m_record->live;
    }
    ~RecordingLink() override { --m_record->live; }

    void onPatch(Patch patch) override {
        {
            std::lock_guard lock(m_record->mutex);
            // The text is taken before the echo branch moves the patch away.
            m_record->patches[m_id].push_back(patch.toJson().toString(false));
            m_record->threads[m_id] = std::this_thread::get_id();
            ++m_record->total;
        }
        m_record->arrived.notify_all();
        if (m_echo) {
            {
                std::lock_guard lock(queueMutex_);
                queue_.push_back({std::move(patch), nullptr});
            }
            sendNextPatchAsync();
        }
    }
    void setEcho(bool on) { m_echo = on; }

private:
    std::shared_ptr<LinkRecord> m_record;
    int m_id;
    bool m_echo = false;
};

class LinkServer : public TcpServer {
public:
    explicit LinkServer(bool echo = false) : m_echo(echo) {}
    void onConnection(std::shared_ptr<AbstractTcpClient> client) override {
        // Ids start at 1, in order of acceptance.
        const int id = ++record->accepted;
        auto link = std::make_shared<RecordingLink>(std::move(client), record, id);
        // Must precede doRead, since onPatch may then run on another thread and m_echo is a plain
        // bool.
        link->setEcho(m_echo);
        link->doRead();
    }
    std::shared_ptr<LinkRecord> record = std::make_shared<LinkRecord>();

private:
    bool m_echo;
};

// Listening on 127.0.0.1 and an ephemeral port.
inline Ref<LinkServer> startLinkServer(bool echo = false) {
    Ref<LinkServer> server(new LinkServer(echo));
    server->listen("127.0.0.1", 0);
    return server;
}

} // namespace tessarine::testing
