/*
 * Adapts a QTcpSocket to the transport interface, whose calls either wait or complete through a
 * callback. connect and read wait in a local event loop that the socket's signals or a timer end.
 * Transfers go through tryRead and tryWrite, which share one convention: a count, 0 for nothing
 * now, -1 for failure. An asynchronous read that finds nothing is parked in pendingReads_ until
 * readyRead brings bytes or the connection goes down. read and the parked reads draw on the same
 * socket buffer, so whichever runs first takes the bytes.
 */
#include "common/network/qttcpclient.h"

#include "util/logexcerpt.h"

#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>
#include <QtNetwork/QTcpSocket>

#include <cerrno>

namespace tessarine {

namespace {

// The transport interface reports the platform's error numbers.
int errnoOfSocketError(QAbstractSocket::SocketError error) {
    // EIO stands for the errors without a case of their own, UnknownSocketError among them.
    // connect asks for a mapping only when the socket names an error, so a time-out without one
    // does not end up as EIO.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return ECONNREFUSED;
    case QAbstractSocket::RemoteHostClosedError: return ECONNRESET;
    case QAbstractSocket::HostNotFoundError: return EHOSTUNREACH;
    case QAbstractSocket::SocketAccessError: return EACCES;
    case QAbstractSocket::SocketResourceError: return ENOBUFS;
    case QAbstractSocket::SocketTimeoutError: return ETIMEDOUT;
    case QAbstractSocket::NetworkError: return ENETUNREACH;
    case QAbstractSocket::AddressInUseError: return EADDRINUSE;
    case QAbstractSocket::SocketAddressNotAvailableError: return EADDRNOTAVAIL;
    case QAbstractSocket::UnsupportedSocketOperationError: return EOPNOTSUPP;
    default: return EIO;
    }
}

} // namespace

QtTcpClient::QtTcpClient(QObject* parent) : QObject(parent), socket_(new QTcpSocket()) {
    QObject::connect(socket_, &QAbstractSocket::disconnected, this, [this] { failPendingReads(); });
    QObject::connect(socket_, &QAbstractSocket::errorOccurred, this,
                     [this](QAbstractSocket::SocketError) {
                         // An error can be reported while the connection is still up. The parked
                         // reads then stay, and the disconnected signal fails them if the
                         // connection does end.
                         if (socket_->state() != QAbstractSocket::ConnectedState)
                             failPendingReads();
                     });
}

QtTcpClient::~QtTcpClient() {
    // Emptied first, because deleting a connected socket can emit disconnected, and
    // failPendingReads would then run callbacks from a client that is being destroyed.
    pendingReads_.clear();
    // The socket was created without a parent, so nothing else deletes it.
    delete socket_;
}

bool QtTcpClient::connect(const std::string& host, uint16_t port, uint32_t timeoutMs, int* error) {
    // A socket still connected, closing or connecting would refuse a new connection.
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
    QEventLoop loop;
    bool settled = false;
    bool timedOut = false;
    // Serves success, failure and time-out alike. The flag is needed besides quit(), because
    // quitting a loop that has not started yet has no effect.
    auto settle = [&] {
        settled = true;
        loop.quit();
    };
    const auto onConnected = QObject::connect(socket_, &QAbstractSocket::connected, &loop, settle);
    const auto onError = QObject::connect(socket_, &QAbstractSocket::errorOccurred, &loop, settle);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        settle();
    });
    const QString hostText = QString::fromStdString(host);
    socket_->connectToHost(hostText, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // With timeoutMs 0 no timer runs, and the wait ends only on connected or an error.
    if (timeoutMs > 0)
        limit.start(static_cast<int>(timeoutMs));
    // The attempt can fail inside connectToHost. Its signal is then already past, and entering the
    // loop would wait for one that does not come again.
    if (!settled && socket_->state() != QAbstractSocket::ConnectedState)
        loop.exec();
    // Later signals of the socket, also any caused by the abort() below, must not reach settle any
    // more.
    QObject::disconnect(onConnected);
    QObject::disconnect(onError);

    // The state decides, not the signal that ended the wait: a connection that comes up just as
    // the limit passes counts as a success.
    if (isConnected()) {
        lastPeer_ = socket_->peerAddress().toString();
        qDebug() << "Connected to" << hostText << "and port" << port;
        if (error)
            *error = 0;
        return true;
    }
    // Read before abort(), so that dropping the socket cannot change what is reported.
    const QAbstractSocket::SocketError code = socket_->error();
    qWarning() << "Failed to connect to" << hostText << "and port" << port << "- Timeout"
               << timeoutMs << "ms is" << (timedOut ? "triggered" : "running")
               << ", error:" << code;
    // A connection reported as failed must not come up later behind the caller's back.
    socket_->abort();
    // The socket's own error goes before the time-out: a refused connection gives ECONNREFUSED,
    // while a limit that passed without a socket error gives ETIMEDOUT.
    if (error) {
        if (code != QAbstractSocket::UnknownSocketError)
            *error = errnoOfSocketError(code);
        else if (timedOut)
            *error = ETIMEDOUT;
    }
    return false;
}

void QtTcpClient::disconnect() {
    qDebug() << "Disconnecting from" << peerText();
    socket_->disconnectFromHost();
}

bool QtTcpClient::isConnected() const {
    return socket_->state() == QAbstractSocket::ConnectedState;
}

void QtTcpClient::setNoDelay(bool on) {
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, on ? 1 : 0);
}

std::string QtTcpClient::getLocalAddressString() const {
    return socket_->localAddress().toString().toStdString();
}

std::string QtTcpClient::getRemoteAddressString() const {
    return socket_->peerAddress().toString().toStdString();
}

// Only the count is kept for the callback, so data need not outlive this call. The timer is tied
// to the client: if the client is destroyed first, the callback never runs.
void QtTcpClient::writeAsync(const void* data, uint64_t length, Callback callback) {
    const qint64 taken = tryWrite(static_cast<const char*>(data), static_cast<qint64>(length));
    // The socket has copied the bytes; the completion comes from the event loop, as an
    // asynchronous one would, so that a caller that writes again from it does not recurse.
    QTimer::singleShot(0, this, [taken, callback = std::move(callback)] { callback(taken); });
}

void QtTcpClient::readAsync(void* buffer, uint64_t capacity, Callback callback) {
    char* bytes = static_cast<char*>(buffer);
    const qint64 size = static_cast<qint64>(capacity);
    const qint64 now = tryRead(bytes, size);
    // Bytes at hand, or a failure, reach the callback before readAsync returns, so the caller must
    // be ready for it inside its own call.
    if (now != 0) {
        callback(now);
        return;
    }
    // Nothing is buffered yet, so the read is parked, and buffer must stay valid until the
    // callback runs. The handler keeps the key and looks it up again, as the entry may be gone by
    // then.
    const uint64_t key = nextRead_++;
    PendingRead& pending = pendingReads_[key];
    pending.done = std::move(callback);
    pending.connection =
        QObject::connect(socket_, &QIODevice::readyRead, this, [this, bytes, size, key] {
            const auto found = pendingReads_.find(key);
            if (found == pendingReads_.end())
                return;
            const qint64 got = tryRead(bytes, size);
            // Another reader took everything, so this one stays parked. With two reads of 10 bytes
            // parked and 6 bytes arriving, the older gets 6 and the younger waits on.
            if (got == 0)
                return;
            // Taken out of the map and disconnected before the callback runs: the callback may
            // start another read, which changes pendingReads_, and this one must complete only
            // once.
            PendingRead done = std::move(found->second);
            pendingReads_.erase(found);
            QObject::disconnect(done.connection);
            done.done(got);
        });
}

void QtTcpClient::failPendingReads() {
    std::map<uint64_t, PendingRead> pending;
    // The map is emptied before any callback runs, so a read started from a callback lands in the
    // fresh map and is not failed by this loop.
    pending.swap(pendingReads_);
    for (auto& [key, read] : pending)
        QObject::disconnect(read.connection);
    for (auto& [key, read] : pending)
        read.done(-1);
}

// Bytes count as written once the socket has taken them, not once they are sent. The result is the
// whole length or -1, never a partial count; after -1 some of the bytes may already be queued.
int64_t QtTcpClient::write(const void* data, uint64_t length, uint32_t timeoutMs) {
    const char* bytes = static_cast<const char*>(data);
    const qint64 size = static_cast<qint64>(length);
    QElapsedTimer clock;
    clock.start();
    qint64 taken = 0;
    for (;;) {
        const qint64 now = tryWrite(bytes + taken, size - taken);
        if (now < 0) {
            qWarning() << "Failed to write" << size << "bytes to" << peerText();
            return -1;
        }
        taken += now;
        if (taken == size)
            return size;
        // Here timeoutMs 0 allows a single pass, unlike in connect and read, where it means no
        // limit.
        if (timeoutMs == 0 || clock.elapsed() >= timeoutMs) {
            qWarning() << "Timeout occurred while writing" << size << "bytes to" << peerText();
            return -1;
        }
    }
}

int64_t QtTcpClient::read(void* buffer, uint64_t capacity, uint32_t timeoutMs) {
    char* bytes = static_cast<char*>(buffer);
    const qint64 size = static_cast<qint64>(capacity);
    const qint64 now = tryRead(bytes, size);
    // Buffered bytes, or a failure, return at once without running any events.
    if (now != 0)
        return now;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Each round has its own loop; the connections name it as receiver and go away with it.
        QEventLoop loop;
        bool timedOut = false;
        QObject::connect(socket_, &QIODevice::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(socket_, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        QObject::connect(socket_, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        if (timeoutMs > 0) {
            // The clock spans all rounds. With a limit of 1000 ms and a wake-up after 300 ms whose
            // bytes another reader took, the next round waits at most 700 ms.
            const qint64 left = qint64(timeoutMs) - clock.elapsed();
            if (left <= 0)
                return -1;
            limit.start(static_cast<int>(left));
        }
        loop.exec();
        if (!isConnected() && socket_->error() != QAbstractSocket::UnknownSocketError) {
            // Bytes that came with the close are still the caller's.
            if (const qint64 last = tryRead(bytes, size); last > 0)
                return last;
            qWarning() << "Failed to read data from" << peerText() << "due error"
                       << socket_->error();
            return -1;
        }
        // Bytes that arrive together with the time-out stay in the socket's buffer for the next
        // read.
        if (timedOut)
            return -1;
        // Another reader (a pending readAsync) may have taken what came: wait on, as the
        // transport interface promises at least one byte.
        if (const qint64 got = tryRead(bytes, size); got != 0)
            return got;
    }
}

bool QtTcpClient::resolve(const std::string& host, std::string& address) {
    const QString name = QString::fromStdString(host);
    QHostAddress literal;
    // A literal address needs no lookup and comes back in Qt's own spelling.
    if (literal.setAddress(name)) {
        address = literal.toString().toStdString();
        return true;
    }
    // Blocks until the lookup ends. When it fails or finds nothing, address is left as it was.
    const QHostInfo info = QHostInfo::fromName(name);
    if (info.error() != QHostInfo::NoError) {
        qWarning() << "Failed to resolve host" << name << "-" << info.errorString();
        return false;
    }
    if (info.addresses().isEmpty())
        return false;
    address = info.addresses().first().toString().toStdString();
    return true;
}

void QtTcpClient::setVerbose(bool on) { verbose_ = on; }

qint64 QtTcpClient::tryRead(char* buffer, qint64 size) {
    // A socket that is not open for reading gives -1 without being asked. A 0 only means that
    // nothing is buffered, and goes unlogged.
    const qint64 got = socket_->isReadable() ? socket_->read(buffer, size) : -1;
    if (verbose_) {
        if (got < 0)
            qDebug() << "Failure when reading bytes from" << peerText();
        else if (got > 0)
            qDebug() << "Read" << logExcerpt(QByteArray(buffer, got)) << "from" << peerText();
    }
    return got;
}

qint64 QtTcpClient::tryWrite(const char* data, qint64 size) {
    const qint64 taken = socket_->isWritable() ? socket_->write(data, size) : -1;
    if (verbose_) {
        if (taken < 0)
            qDebug() << "Failure when writing bytes to" << peerText();
        else if (taken == size)
            qDebug() << "Wrote" << logExcerpt(QByteArray(data, size)) << "to" << peerText();
        else
            qDebug() << "Wrote only partial amout of data (" << taken << "vs." << size << ")"
                     << QByteArray(data, taken) << "to" << peerText();
    }
    return taken;
}

QString QtTcpClient::peerText() const {
    // The socket clears its peer address when it disconnects. lastPeer_ is set by each successful
    // connect and is empty before the first.
    const QHostAddress peer = socket_->peerAddress();
    return peer.isNull() ? lastPeer_ : peer.toString();
}

} // namespace tessarine
