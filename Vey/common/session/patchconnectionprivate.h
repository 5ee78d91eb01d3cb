#pragma once
// The worker of a PatchConnection: a thread that takes hosts from a queue, resolves and
// connects to one, asks for the whole scene and runs the JSON client's receive loop until the
// link ends. The owner's thread only queues hosts, drops links and reads the state, each under
// a short lock: an attempt in progress is never waited for there, its outcome is dropped once
// a newer request has replaced it.
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "glimvane/core/patch.h"

namespace tessarine {

class AbstractTcpClient;
class JsonClient;
class PatchConnection;

class PatchConnectionPrivate : public QThread {
public:
    PatchConnectionPrivate(PatchConnection* owner, std::shared_ptr<AbstractTcpClient> transport);
    // Stops the worker and waits for it, however long its current attempt takes.
    ~PatchConnectionPrivate() override;

    void connectToServer(QList<QString> hosts);
    void disconnectFromServer();
    QString getConnectedAddress();
    int state() const;
    // -1 until the connection's first reception.
    qint64 msSinceLastReceived() const;
    bool sendPatch(const Patch& patch) const;
    bool sendPatch(const PatchOp& op) const;

    // Operations received but not yet handed to the owner's thread past which the link is
    // dropped: a server that sends faster than the scene takes its changes would otherwise
    // take the program's memory.
    static constexpr std::size_t kMaxBacklogOps = 250000;

private:
    void initialize();
    void run() override;
    // Resolves host and connects to the address it gives, without the lock.
    bool resolveAndConnectClient(const QByteArray& host, QString& address);
    // Drops what the queue and a live link hold; with the lock held.
    void unsafeDisconnect();
    void onClientData();
    static void onClientDataStatic(JsonClient* client, void* user);
    // Adds the operations to the inbox, letting a later value of a property replace an
    // earlier one that nothing else separates from it; with inboxMutex_ held.
    void unsafeCoalesceInto(Patch&& patch);
    // Owner's thread: hands everything received so far on connection link to the owner as one
    // or two signals; nothing when a later connection has been made since it was posted.
    void deliver(uint64_t link);
    // Forgets what the inbox holds; with inboxMutex_ held.
    void unsafeClearInbox();

    PatchConnection* const owner_;
    bool initialized_ = false;
    QMutex mutex_;
    QWaitCondition wake_;
    // Guarded by mutex_.
    QList<QString> hosts_;
    QString connectedAddress_;
    // Counts the owner's requests (connect, disconnect, destruction): an attempt started under
    // an older count is abandoned.
    uint64_t request_ = 0;
    bool stopping_ = false;
    // Worker thread only: the next delivery is the first of its connection.
    bool firstDelivery_ = false;
    std::shared_ptr<JsonClient> client_;
    std::shared_ptr<AbstractTcpClient> transport_;
    // Read without the lock.
    std::atomic<int> state_{0};
    // When the worker last received something on this connection (steady clock, in
    // milliseconds); -1 before the first reception.
    std::atomic<int64_t> lastReceivedMs_{-1};
    // The worker's get and the owner's patches are lines on one socket: one writer at a time.
    mutable std::mutex sendMutex_;

    // What the worker received and the owner's thread has not taken yet. The owner's thread is
    // told once per batch, not once per line, so a burst costs one queued call, and takes the
    // batch whole, without a copy.
    std::mutex inboxMutex_;
    bool hasFirst_ = false;
    Patch first_;
    Patch inbox_;
    // Live operations in inbox_ (the others were overtaken by a later value).
    std::size_t inboxLive_ = 0;
    std::vector<bool> overtaken_;
    // The place in inbox_ of the last value of each property path since the last operation
    // that was not a plain value replace.
    std::unordered_map<std::string, std::size_t> lastValue_;
    bool deliveryPosted_ = false;
    // Counts the connections made: a delivery belongs to the one it was posted for.
    uint64_t link_ = 0;
};

} // namespace tessarine
