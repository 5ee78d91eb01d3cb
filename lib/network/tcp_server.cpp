#include "glimvane/network/tcp_server.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/network/tcp_client.h"
#include "glimvane/util/log.h"
#include "network/tcp_client_private.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cerrno>
#include <chrono>

namespace tessarine {

namespace asio = boost::asio;
using boost::system::error_code;
using asio::ip::tcp;

// Shared with the pending accept, which must outlive neither the acceptor nor reach a destroyed
// server: the server detaches itself under the lock when it goes.
struct TcpServerPrivate : std::enable_shared_from_this<TcpServerPrivate> {
    TcpServerPrivate() : acceptor(newIoStrand()), retryTimer(acceptor.get_executor()) {}

    void accept();
    void onAccept(const error_code& error, tcp::socket socket);

    tcp::acceptor acceptor;
    // Waits out a lack of descriptors or memory before the next accept.
    asio::steady_timer retryTimer;
    std::mutex ownerMutex;
    TcpServer* owner = nullptr;
};

namespace {

// Accepting again at once would fail again at once while the process is out of descriptors
// or memory; other errors concern one connection only.
constexpr auto kResourcePause = std::chrono::milliseconds(100);

bool lacksResources(const error_code& error) {
    const int value = error.value();
    return error.category() == boost::system::system_category() &&
           (value == EMFILE || value == ENFILE || value == ENOBUFS || value == ENOMEM);
}

} // namespace

void TcpServerPrivate::accept() {
    acceptor.async_accept(newIoStrand(), [self = shared_from_this()](const error_code& error,
                                                                      tcp::socket socket) {
        self->onAccept(error, std::move(socket));
    });
}

void TcpServerPrivate::onAccept(const error_code& error, tcp::socket socket) {
    if (!acceptor.is_open())
        return; // the server went away and closed its acceptor
    if (error) {
        TLOG_ERROR("Error accepting connection: {}", error.message());
        // A failed accept must not end accepting: every server would stop for good.
        if (lacksResources(error)) {
            retryTimer.expires_after(kResourcePause);
            retryTimer.async_wait([self = shared_from_this()](const error_code& waited) {
                if (!waited && self->acceptor.is_open())
                    self->accept();
            });
        } else {
            accept();
        }
        return;
    }
    auto client = std::make_shared<TcpClient>(std::make_unique<TcpClientPrivate>(std::move(socket)));
    const auto executor = client->socket().socket.get_executor();
    asio::post(executor, [self = shared_from_this(), client = std::move(client)]() mutable {
        std::lock_guard lock(self->ownerMutex);
        if (self->owner)
            self->owner->onConnection(std::move(client));
    });
    accept();
}

TcpServer::TcpServer()
    : mutex_(std::make_unique<std::mutex>()), d_(std::make_shared<TcpServerPrivate>()) {
    d_->owner = this;
}

TcpServer::~TcpServer() { stopAccepting(); }

void TcpServer::stopAccepting() {
    {
        std::lock_guard lock(d_->ownerMutex);
        d_->owner = nullptr;
    }
    // The acceptor closes on its strand; the shared state lives until then.
    asio::dispatch(d_->acceptor.get_executor(), [d = d_] {
        error_code ignored;
        d->retryTimer.cancel();
        d->acceptor.close(ignored);
    });
}

bool TcpServer::listen(uint16_t port) { return listen("0.0.0.0", port); }

bool TcpServer::listen(const std::string& address, uint16_t port) {
    const tcp::endpoint endpoint(asio::ip::make_address(address), port);
    try {
        runOnStrand(d_->acceptor.get_executor(), [&] {
            d_->acceptor.open(endpoint.protocol());
            d_->acceptor.set_option(tcp::acceptor::reuse_address(true));
            d_->acceptor.bind(endpoint);
            d_->acceptor.listen(128);
            d_->accept();
        });
    } catch (const std::exception& e) {
        TLOG_WARNING("Could not open TcpServer: {}", e.what());
        return false;
    }
    TLOG_INFO("Listening on {}:{}", address, port);
    listening_ = true;
    return true;
}

void TcpServer::accept() {
    runOnStrand(d_->acceptor.get_executor(), [&] { d_->accept(); });
}

void TcpServer::onConnection(std::shared_ptr<AbstractTcpClient> client) {
    addConnection(std::move(client));
}

void TcpServer::addConnection(std::shared_ptr<AbstractTcpClient> client) {
    std::vector<std::function<void()>> callbacks;
    {
        std::lock_guard lock(*mutex_);
        pending_.push_back(std::move(client));
        callbacks = callbacks_;
    }
    for (const auto& callback : callbacks)
        callback();
}

std::shared_ptr<AbstractTcpClient> TcpServer::getNextConnection() {
    std::lock_guard lock(*mutex_);
    if (pending_.empty())
        return {};
    auto client = std::move(pending_.front());
    pending_.pop_front();
    return client;
}

void TcpServer::addConnectionCallback(std::function<void()> callback) {
    std::lock_guard lock(*mutex_);
    callbacks_.push_back(std::move(callback));
}

uint16_t TcpServer::getPort() const { return d_->acceptor.local_endpoint().port(); }

void TcpServer::registerType() {
    if (TypeInfo* type = TypeInfo::add("TcpServer", typeid(TcpServer), TypeInfo::get(typeid(Object))))
        type->setFactory(new ObjectFactoryImpl<TcpServer>);
}

} // namespace tessarine
