#include "common/session/patchconnectionprivate.h"

#include "common/session/patchconnection.h"

#include "glimvane/core/patch.h"
#include "glimvane/network/json_client.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace tessarine {

namespace {
constexpr uint16_t kPatchLinkPort = 11060;
constexpr uint32_t kPatchLinkConnectTimeoutMs = 2000;

constexpr int kLinkDisconnected = static_cast<int>(PatchConnectionState::Disconnected);
constexpr int kLinkConnecting = static_cast<int>(PatchConnectionState::Connecting);
constexpr int kLinkConnected = static_cast<int>(PatchConnectionState::Connected);

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

PatchConnectionPrivate::PatchConnectionPrivate(PatchConnection* owner,
                                               std::shared_ptr<AbstractTcpClient> transport)
    : owner_(owner), transport_(std::move(transport)) {
    initialize();
    // The worker starts once control is back in the event loop, so that hosts given right
    // after construction wait in the queue.
    QTimer::singleShot(0, this, [this] { start(); });
}

PatchConnectionPrivate::~PatchConnectionPrivate() {
    requestInterruption();
    {
        QMutexLocker lock(&mutex_);
        stopping_ = true;
        ++request_;
        unsafeDisconnect();
        wake_.wakeAll();
    }
    quit();
    // The worker may be inside a connection attempt (up to the connect limit, plus name
    // resolution); it uses the client and this object until it returns, so it is waited for.
    wait();
}

void PatchConnectionPrivate::initialize() {
    if (initialized_)
        return;
    initialized_ = true;
    client_ =
        transport_ ? std::make_shared<JsonClient>(transport_) : std::make_shared<JsonClient>();
    client_->setRecvCallback(&PatchConnectionPrivate::onClientDataStatic, this);
}

void PatchConnectionPrivate::run() {
    while (!isInterruptionRequested()) {
        QMutexLocker lock(&mutex_);
        if (stopping_)
            return;
        qDebug() << "Patch connection going to wait: " << (hosts_.isEmpty() ? "true" : "false");
        if (hosts_.isEmpty()) {
            wake_.wait(&mutex_);
            continue;
        }
        // A request of the owner (connect, disconnect, destruction) made while the lock is
        // released below gives this pass up: its outcome no longer matters.
        const uint64_t request = request_;
        QString host;
        while (!hosts_.isEmpty()) {
            host = hosts_.first();
            state_ = kLinkConnecting;
            emit owner_->connecting(host);
            lock.unlock();
            QString address;
            const bool connected = resolveAndConnectClient(host.toUtf8(), address);
            lock.relock();
            if (request != request_) {
                // Given up meanwhile: the request that replaced it is served next.
                if (connected) {
                    lock.unlock();
                    client_->disconnect();
                    lock.relock();
                }
                break;
            }
            if (!connected) {
                hosts_.removeFirst();
                continue;
            }
            connectedAddress_ = address;
            state_ = kLinkConnected;
            firstDelivery_ = true;
            lastReceivedMs_ = -1;
            {
                std::lock_guard inboxLock(inboxMutex_);
                hasFirst_ = false;
                first_.clear();
                unsafeClearInbox();
                // A delivery the owner's thread has not run yet was posted before the news of
                // this connection: it must not hand over this connection's scene ahead of that
                // news, so it is left empty-handed and the new data posts one of its own.
                ++link_;
                deliveryPosted_ = false;
            }
            emit owner_->connected();
            lock.unlock();
            sendPatch(PatchOp::get(std::string_view()));
            client_->run();
            // The socket may still count as open when its peer closed it: the next connection
            // must not find it so.
            client_->disconnect();
            lock.relock();
            break;
        }
        connectedAddress_.clear();
        if (request == request_) {
            // A link that ended by itself is not retried with the remaining hosts.
            hosts_.clear();
            state_ = kLinkDisconnected;
        }
        if (!stopping_)
            emit owner_->disconnected(host);
    }
}

bool PatchConnectionPrivate::resolveAndConnectClient(const QByteArray& host, QString& address) {
    std::string resolved;
    if (!client_->resolve(host.toStdString(), resolved)) {
        qWarning() << "Failed to resolve host address" << host << "-> Disconnecting";
        return false;
    }
    address = QString::fromStdString(resolved);
    qInfo() << "Attempting to connect to address: " << address;
    int errorCode = 0;
    const bool connected =
        client_->connect(resolved, kPatchLinkPort, kPatchLinkConnectTimeoutMs, &errorCode);
    if (!connected) {
        const QByteArray quoted = address.toUtf8();
        if (errorCode == ECONNREFUSED || errorCode == EHOSTUNREACH)
            qWarning() << "Connection to '" << quoted << "' refused with [" << errorCode << "].";
        else
            qWarning() << "Connection to '" << quoted << "' failed with [" << errorCode << "].";
    }
    return connected;
}

void PatchConnectionPrivate::unsafeDisconnect() {
    hosts_.clear();
    client_->disconnect();
    state_ = kLinkDisconnected;
}

void PatchConnectionPrivate::connectToServer(QList<QString> hosts) {
    QMutexLocker lock(&mutex_);
    ++request_;
    if (state_ != kLinkDisconnected)
        unsafeDisconnect();
    hosts_ = std::move(hosts);
    wake_.wakeAll();
}

void PatchConnectionPrivate::disconnectFromServer() {
    QMutexLocker lock(&mutex_);
    ++request_;
    unsafeDisconnect();
}

QString PatchConnectionPrivate::getConnectedAddress() {
    QMutexLocker lock(&mutex_);
    return state_ == kLinkConnected ? connectedAddress_ : QString();
}

int PatchConnectionPrivate::state() const { return state_; }

qint64 PatchConnectionPrivate::msSinceLastReceived() const {
    const int64_t last = lastReceivedMs_;
    return last < 0 ? -1 : steadyMs() - last;
}

bool PatchConnectionPrivate::sendPatch(const Patch& patch) const {
    std::lock_guard lock(sendMutex_);
    return client_->sendPatch(patch);
}

bool PatchConnectionPrivate::sendPatch(const PatchOp& op) const {
    std::lock_guard lock(sendMutex_);
    return client_->sendPatch(op);
}

void PatchConnectionPrivate::onClientData() {
    lastReceivedMs_ = steadyMs();
    Patch patch;
    if (!client_->recvAllPatches(patch))
        return;
    const bool isFirst = firstDelivery_;
    firstDelivery_ = false;
    bool post = false;
    bool overflow = false;
    uint64_t link = 0;
    {
        std::lock_guard lock(inboxMutex_);
        link = link_;
        if (isFirst) {
            hasFirst_ = true;
            first_ = std::move(patch);
        } else {
            unsafeCoalesceInto(std::move(patch));
            overflow = inboxLive_ > kMaxBacklogOps;
            if (overflow)
                unsafeClearInbox();
        }
        if (!overflow && !deliveryPosted_) {
            deliveryPosted_ = true;
            post = true;
        }
    }
    if (overflow) {
        qWarning() << "The server sends more changes than the program can apply; more than"
                   << kMaxBacklogOps << "are waiting -> disconnecting";
        {
            QMutexLocker lock(&mutex_);
            if (stopping_)
                return;
            emit owner_->backlogExceeded();
        }
        // Ends the receive loop; the link then reports its end as usual.
        client_->disconnect();
        return;
    }
    if (post) {
        QMutexLocker lock(&mutex_);
        if (!stopping_)
            QMetaObject::invokeMethod(
                owner_, [this, link] { deliver(link); }, Qt::QueuedConnection);
    }
}

void PatchConnectionPrivate::unsafeCoalesceInto(Patch&& patch) {
    inbox_.ops.reserve(
        inbox_.ops.size() + patch.ops.size() > inbox_.ops.capacity()
            ? std::max(inbox_.ops.size() + patch.ops.size(), 2 * inbox_.ops.capacity())
            : inbox_.ops.capacity());
    for (PatchOp& op : patch.ops) {
        const std::size_t index = inbox_.ops.size();
        // Only a plain value set on a property path can stand for an earlier one: an object
        // value may set some members only, and any other operation may change what a path
        // names, so it ends the run in which values replace each other.
        const JsonType type = op.value.type();
        const bool plainValue = op.op == PatchOpType::replace && type != JSON_OBJECT &&
                                type != JSON_ARRAY && op.path.end() - op.path.begin() > 1;
        if (!plainValue) {
            lastValue_.clear();
        } else {
            auto [at, added] = lastValue_.try_emplace(op.path.toString(), index);
            if (!added) {
                overtaken_[at->second] = true;
                --inboxLive_;
                at->second = index;
            }
        }
        inbox_.ops.push_back(std::move(op));
        overtaken_.push_back(false);
        ++inboxLive_;
    }
}

void PatchConnectionPrivate::unsafeClearInbox() {
    inbox_.clear();
    overtaken_.clear();
    lastValue_.clear();
    inboxLive_ = 0;
}

void PatchConnectionPrivate::deliver(uint64_t link) {
    Patch first;
    Patch later;
    bool withFirst = false;
    {
        std::lock_guard lock(inboxMutex_);
        if (link != link_)
            return;
        deliveryPosted_ = false;
        withFirst = hasFirst_;
        hasFirst_ = false;
        first.swap(first_);
        if (inboxLive_ == inbox_.ops.size()) {
            later.swap(inbox_);
        } else {
            later.reserve(inboxLive_);
            for (std::size_t i = 0; i < inbox_.ops.size(); ++i)
                if (!overtaken_[i])
                    later.ops.push_back(std::move(inbox_.ops[i]));
        }
        unsafeClearInbox();
    }
    // Emitted on the owner's thread: receivers there take the batches by reference.
    if (withFirst)
        emit owner_->patchReceived(true, std::move(first));
    if (!later.empty())
        emit owner_->patchReceived(false, std::move(later));
}

void PatchConnectionPrivate::onClientDataStatic(JsonClient*, void* user) {
    static_cast<PatchConnectionPrivate*>(user)->onClientData();
}

} // namespace tessarine
