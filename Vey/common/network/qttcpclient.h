#pragma once
// The SDK's transport interface on a QTcpSocket, for code that lives in a Qt event loop: the
// blocking calls (connect, read) wait in a local event loop on the caller's thread, so other
// events of that thread run meanwhile and callers must allow for re-entry; resolve blocks
// without running events. The client, its socket and every caller belong to one thread.
//
// It therefore cannot carry the patch link, whose worker reads on one thread while the GUI
// thread writes: PatchConnection needs a transport that takes one reader and one writer on two
// threads at once (the SDK's TcpClient).
#include "common/vey_export.h"

#include "glimvane/network/abstract_tcp_client.h"

#include <QtCore/QObject>

#include <map>

class QTcpSocket;

namespace tessarine {

class VEY_EXPORT QtTcpClient : public QObject, public AbstractTcpClient {
public:
    explicit QtTcpClient(QObject* parent = nullptr);
    // Reads still pending are not completed.
    ~QtTcpClient() override;

    // error receives the errno value matching the socket's failure (ETIMEDOUT when the time
    // limit passed first). A socket that is not unconnected is dropped first.
    bool connect(const std::string& host, uint16_t port, uint32_t timeoutMs, int* error) override;
    // An orderly close (queued bytes go first); does not wait.
    void disconnect() override;
    bool isConnected() const override;
    void setNoDelay(bool on) override;
    // The IP addresses, without port.
    std::string getLocalAddressString() const override;
    std::string getRemoteAddressString() const override;
    // The socket takes the bytes at once; callback gets the count (or -1) from the event loop.
    void writeAsync(const void* data, uint64_t length, Callback callback) override;
    // Reads now when bytes are buffered, else when they arrive; a socket that fails or closes
    // first completes it with -1.
    void readAsync(void* buffer, uint64_t capacity, Callback callback) override;
    int64_t write(const void* data, uint64_t length, uint32_t timeoutMs) override;
    int64_t read(void* buffer, uint64_t capacity, uint32_t timeoutMs) override;
    bool resolve(const std::string& host, std::string& address) override;
    void setVerbose(bool on) override;

    // Without waiting: the bytes read (0 when none are buffered) or taken, -1 on failure.
    qint64 tryRead(char* buffer, qint64 size);
    qint64 tryWrite(const char* data, qint64 size);

private:
    struct PendingRead {
        QMetaObject::Connection connection;
        Callback done;
    };
    // Completes every pending read, oldest first, with what is still buffered or -1.
    void failPendingReads();
    // The peer's address, also once the socket has let go of it.
    QString peerText() const;

    QTcpSocket* socket_;
    // By registration order: on one readyRead the older reads take their bytes first.
    std::map<uint64_t, PendingRead> pendingReads_;
    uint64_t nextRead_ = 0;
    QString lastPeer_;
    bool verbose_ = false;
};

} // namespace tessarine
