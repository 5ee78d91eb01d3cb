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
#include <cstdint>
#include <memory>
#include <mutex>

namespace tessarine {

class AbstractTcpClient;
class JsonClient;
class Patch;
class PatchConnection;
class PatchOp;

class PatchConnectionPrivate : public QThread {
public:
    PatchConnectionPrivate(PatchConnection* owner, std::shared_ptr<AbstractTcpClient> transport);
    // Stops the worker and waits for it, however long its current attempt takes.
    ~PatchConnectionPrivate() override;

    void connectToServer(QList<QString> hosts);
    void disconnectFromServer();
    QString getConnectedAddress();
    int state() const;
    bool sendPatch(const Patch& patch) const;
    bool sendPatch(const PatchOp& op) const;

private:
    void initialize();
    void run() override;
    // Resolves host and connects to the address it gives, without the lock.
    bool resolveAndConnectClient(const QByteArray& host, QString& address);
    // Drops what the queue and a live link hold; with the lock held.
    void unsafeDisconnect();
    void onClientData();
    static void onClientDataStatic(JsonClient* client, void* user);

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
    // The worker's get and the owner's patches are lines on one socket: one writer at a time.
    mutable std::mutex sendMutex_;
};

} // namespace tessarine
