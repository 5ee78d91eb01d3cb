#include "common/shell/discoveryheartbeatlistener.h"

#include "glimvane/discovery/heartbeat_receiver.h"

#include <QtCore/QDebug>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace tessarine {

namespace {

const char* const kGroup = "239.255.0.1";
// Not a heartbeat: receivers drop it unread.
const char kWakeDatagram[] = "WAKE";
// How long stop() waits for a woken receive before it wakes it again.
constexpr unsigned long kStopWaitMs = 200;
constexpr int kStopAttempts = 15;

// Wakes every receive blocked on the port of this host: once to the group, with a time to live
// of 0 so that it never leaves the host, and once to the loopback address.
void wakeReceiversOn(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        qWarning() << "Could not wake the heartbeat receiver:" << strerror(errno);
        return;
    }
    const unsigned char ttl = 0;
    const unsigned char loop = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    for (const char* address : {kGroup, "127.0.0.1"}) {
        ::inet_pton(AF_INET, address, &target.sin_addr);
        ::sendto(fd, kWakeDatagram, sizeof kWakeDatagram - 1, MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&target), sizeof target);
    }
    ::close(fd);
}

std::unique_ptr<HeartbeatReceiver> openReceiver(quint16 port) {
    try {
        return std::make_unique<HeartbeatReceiver>(port);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Could not listen for heartbeats on port" << port << ":"
                             << error.what();
    }
    return nullptr;
}

} // namespace

struct DiscoveryHeartbeatListener::Private {
    std::mutex mutex;
    std::condition_variable idle;
    std::unique_ptr<HeartbeatReceiver> receiver;
    // Written on the GUI thread, carried out on the listener's.
    std::atomic<quint16> port{0};
    std::atomic<quint16> listeningPort{0};
    std::atomic<bool> portPending{false};
    std::atomic<bool> stopping{false};
};

DiscoveryHeartbeatListener::DiscoveryHeartbeatListener(quint16 port)
    : QThread(nullptr), d_(std::make_unique<Private>()) {
    d_->port = port;
    d_->receiver = openReceiver(port);
    if (d_->receiver)
        d_->listeningPort = port;
    qDebug() << "initialized the receiver with port: " << port;
}

DiscoveryHeartbeatListener::~DiscoveryHeartbeatListener() { stop(); }

quint16 DiscoveryHeartbeatListener::port() const { return d_->port; }

quint16 DiscoveryHeartbeatListener::listeningPort() const { return d_->listeningPort; }

void DiscoveryHeartbeatListener::changePort(quint16 port) {
    if (port == d_->port)
        return;
    {
        std::lock_guard lock(d_->mutex);
        d_->port = port;
        d_->portPending = true;
    }
    d_->idle.notify_all();
    if (const quint16 blocked = d_->listeningPort)
        wakeReceiversOn(blocked);
    Q_EMIT portChanged();
    qDebug() << "heartbeat receiver port changed to: " << port;
}

void DiscoveryHeartbeatListener::stop() {
    {
        std::lock_guard lock(d_->mutex);
        d_->stopping = true;
    }
    d_->idle.notify_all();
    if (!isRunning())
        return;
    for (int attempt = 0; attempt < kStopAttempts; ++attempt) {
        if (const quint16 blocked = d_->listeningPort)
            wakeReceiversOn(blocked);
        if (wait(kStopWaitMs))
            return;
    }
    // No wake reached the receive (the host drops datagrams to itself): the thread blocks in a
    // system call and holds nothing of ours but the receiver.
    qWarning() << "The heartbeat listener did not wake; ending it";
    terminate();
    wait();
}

void DiscoveryHeartbeatListener::run() {
    qDebug() << "Heartbeat receiver reader started";
    while (!d_->stopping) {
        if (d_->portPending.exchange(false)) {
            const quint16 port = d_->port;
            if (!d_->receiver) {
                d_->receiver = openReceiver(port);
                d_->listeningPort = d_->receiver ? port : quint16(0);
            } else if (port != d_->listeningPort) {
                try {
                    d_->receiver->changePort(port);
                    d_->listeningPort = port;
                } catch (const std::exception& error) {
                    // The receiver keeps its old socket.
                    qWarning().noquote() << "Could not move the heartbeat receiver to port"
                                         << port << ":" << error.what();
                }
            }
            // A change asked for meanwhile is seen before the next receive: its wake may have
            // gone to the socket just released. The asking side sets the flag before it reads
            // the port to wake, and this side publishes the port before it reads the flag.
            continue;
        }
        if (!d_->receiver) {
            std::unique_lock lock(d_->mutex);
            d_->idle.wait(lock, [this] { return d_->stopping || d_->portPending; });
            continue;
        }
        std::optional<std::pair<std::string, HeartbeatMessage>> received;
        try {
            received = d_->receiver->receiveMessage(0.0);
        } catch (const std::exception& error) {
            qWarning().noquote() << "Heartbeat receiving failed:" << error.what();
            continue;
        }
        if (!received || d_->stopping)
            continue;
        Q_EMIT heartbeatReceived(ReceivedHeartbeatMessage{
            QByteArray::fromStdString(received->first), std::move(received->second)});
    }
}

} // namespace tessarine

#include "moc_discoveryheartbeatlistener.cpp"
