/*
 * Accepts link connections, binds each to the scene through a JSON client and, when there is a
 * record, wraps its transport so that incoming lines are recorded on their way to that client. The
 * server keeps only weak references to its clients. The client list, the scene and the closing
 * flag change under one mutex, which decides whether a new connection is registered or turned away
 * while closeConnections() runs.
 */
#include "loopback_link_server.h"

#include "traffic_record.h"

#include "glimvane/network/abstract_tcp_client.h"
#include "glimvane/network/json_client.h"
#include "glimvane/network/json_scene_client.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace tessarine {

namespace {

// Forwards everything to the real transport; the bytes read are cut into lines as the link
// cuts them (at a line feed or an end-of-transmission byte) and recorded.
class RecordingTransport : public AbstractTcpClient {
public:
    RecordingTransport(std::shared_ptr<AbstractTcpClient> inner,
                       std::shared_ptr<TrafficRecord> record)
        : inner_(std::move(inner)), record_(std::move(record)) {}

    bool connect(const std::string& host, uint16_t port, uint32_t timeoutMs, int* error) override {
        return inner_->connect(host, port, timeoutMs, error);
    }
    void disconnect() override { inner_->disconnect(); }
    bool isConnected() const override { return inner_->isConnected(); }
    void setNoDelay(bool on) override { inner_->setNoDelay(on); }
    std::string getLocalAddressString() const override { return inner_->getLocalAddressString(); }
    std::string getRemoteAddressString() const override { return inner_->getRemoteAddressString(); }
    void writeAsync(const void* data, uint64_t length, Callback callback) override {
        inner_->writeAsync(data, length, std::move(callback));
    }
    void readAsync(void* buffer, uint64_t capacity, Callback callback) override {
        // The callback holds this object and the buffer by plain pointer, so both must last until
        // the read ends.
        inner_->readAsync(
            buffer, capacity, [this, buffer, callback = std::move(callback)](int64_t received) {
                // Recorded before the callback runs, since the callback may reuse the buffer for
                // its next read. Zero and negative results carry no bytes and are only passed on.
                if (received > 0)
                    take(static_cast<const char*>(buffer), static_cast<size_t>(received));
                callback(received);
            });
    }
    int64_t write(const void* data, uint64_t length, uint32_t timeoutMs) override {
        return inner_->write(data, length, timeoutMs);
    }
    int64_t read(void* buffer, uint64_t capacity, uint32_t timeoutMs) override {
        const int64_t received = inner_->read(buffer, capacity, timeoutMs);
        if (received > 0)
            take(static_cast<const char*>(buffer), static_cast<size_t>(received));
        return received;
    }
    bool resolve(const std::string& host, std::string& address) override {
        return inner_->resolve(host, address);
    }
    void setVerbose(bool on) override { inner_->setVerbose(on); }

private:
    void take(const char* data, size_t length) {
        // Held across the whole chunk, so the pieces of a line join in the order they are taken.
        std::lock_guard lock(mutex_);
        const char* end = data + length;
        while (data != end) {
            // A line may span reads: "ab\ncd" records "ab" and leaves "cd" pending, and a
            // following "ef\n" then records "cdef". The ending byte itself is not recorded, and
            // two in a row record an empty line.
            const char* stop =
                std::find_if(data, end, [](char byte) { return byte == '\n' || byte == '\x04'; });
            // The link drops a peer whose line grows past its limit; the record keeps no more.
            const size_t room = kLimit > pending_.size() ? kLimit - pending_.size() : 0;
            // Were the limit 10 with 8 bytes pending, 5 more would add only 2. The rest is
            // dropped, and the shortened line is still recorded when its end arrives.
            pending_.append(data, std::min(size_t(stop - data), room));
            if (stop == end)
                break;
            record_->recordLinkLine(pending_);
            pending_.clear();
            data = stop + 1;
        }
    }

    static constexpr size_t kLimit = JsonClient::kMaxLineLength;

    std::shared_ptr<AbstractTcpClient> inner_;
    std::shared_ptr<TrafficRecord> record_;
    std::mutex mutex_;
    std::string pending_;
};

} // namespace

LoopbackLinkServer::LoopbackLinkServer(Scene* scene, std::shared_ptr<TrafficRecord> record)
    : record_(std::move(record)), scene_(scene) {
    setScene(scene);
}

void LoopbackLinkServer::onConnection(std::shared_ptr<AbstractTcpClient> client) {
    std::shared_ptr<AbstractTcpClient> transport =
        record_ ? std::make_shared<RecordingTransport>(std::move(client), record_)
                : std::move(client);
    // Checking closing_ and joining clients_ happen under one lock, so a connection is either in
    // the list closeConnections() takes or is disconnected here.
    std::unique_lock lock(clientsMutex_);
    // A reference of its own, because scene_ may be set to null once the lock is released while
    // the binding below still needs the scene.
    const Ref<Scene> scene = scene_;
    if (!scene || closing_) {
        lock.unlock();
        transport->disconnect();
        return;
    }
    transport->setNoDelay(true);
    auto sceneClient = std::make_shared<JsonSceneClient>(std::move(transport));
    // Connections that went are forgotten as new ones come.
    std::erase_if(clients_,
                  [](const std::weak_ptr<JsonSceneClient>& known) { return known.expired(); });
    // Stored as a weak pointer, so the list keeps no client alive and closeConnections() can tell
    // from its expiry that a client is gone.
    clients_.push_back(sceneClient);
    lock.unlock();
    // Bound before the first read, so that every received patch meets the scene.
    sceneClient->setScene(scene.get());
    sceneClient->doRead();
}

// Stops accepting, takes the list, detaches and disconnects each client, then waits for them to be
// destroyed. False means that some client still existed when patience ran out.
bool LoopbackLinkServer::closeConnections(std::chrono::milliseconds patience) {
    stopAccepting();
    std::vector<std::weak_ptr<JsonSceneClient>> clients;
    {
        std::lock_guard lock(clientsMutex_);
        closing_ = true;
        // Taking the list out lets the lock go before the slow part, so a late onConnection() is
        // refused at once instead of waiting. A second call would find the list empty and not wait
        // for these clients again.
        clients.swap(clients_);
        scene_ = nullptr;
    }
    setScene(nullptr);
    for (const auto& known : clients) {
        // The strong reference must end with each pass: kept longer, it would hold the client
        // alive and the wait below could not succeed.
        if (const std::shared_ptr<JsonSceneClient> client = known.lock()) {
            client->setScene(nullptr);
            client->disconnect();
        }
    }
    // Their last reads and writes end on the I/O threads, which then drop them.
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    // One deadline serves all clients: with 500 ms of patience, a first client that takes 450
    // leaves 50 for the others. The clock is read only while a client still exists, so clients
    // already gone count as success even with no patience left.
    for (const auto& known : clients) {
        while (!known.expired()) {
            if (std::chrono::steady_clock::now() > giveUp) {
                TLOG_WARNING("Link connections still held after {} ms", patience.count());
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

} // namespace tessarine
