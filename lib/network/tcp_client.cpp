#include "glimvane/network/tcp_client.h"

#include "glimvane/util/log.h"
#include "network/resolve_address.h"
#include "network/tcp_client_private.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/defer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <future>
#include <sstream>
#include <type_traits>
#include <utility>

namespace tessarine {

namespace asio = boost::asio;
using boost::system::error_code;
using asio::ip::tcp;

AbstractTcpClient::~AbstractTcpClient() = default;

namespace {

std::string endpointText(const tcp::endpoint& endpoint) {
    std::ostringstream text;
    text << endpoint;
    return text.str();
}

// A completion that the finishing thread runs itself once its current handler is done, instead
// of waking another thread of the pool for it: a change told to fifty peers is fifty writes,
// nearly all finished at once, and fifty thread wake-ups would cost more than the writes.
template <typename Handler>
struct RunOnFinishingThread {
    Handler handler;
    template <typename... Args>
    void operator()(Args&&... args) {
        handler(std::forward<Args>(args)...);
    }
    friend bool asio_handler_is_continuation(RunOnFinishingThread*) { return true; }
};

template <typename Handler>
RunOnFinishingThread<std::decay_t<Handler>> runOnFinishingThread(Handler&& handler) {
    return {std::forward<Handler>(handler)};
}

// Outcome of one operation started on the strand and awaited by a blocking caller.
struct Completion {
    std::promise<std::pair<error_code, std::size_t>> promise;
    bool done = false; // touched on the strand only
};

} // namespace

boost::asio::ip::tcp::socket takeSocket(TcpClient& client) {
    TcpClientPrivate& d = client.socket();
    tcp::socket taken = std::move(d.socket);
    d.socket = tcp::socket(newIoStrand());
    d.open = false;
    return taken;
}

TcpClient::TcpClient() : d_(std::make_unique<TcpClientPrivate>(tcp::socket(newIoStrand()))) {}

TcpClient::TcpClient(std::unique_ptr<TcpClientPrivate> socket) : d_(std::move(socket)) {}

TcpClient::~TcpClient() {
    error_code ignored;
    if (d_->socket.is_open())
        d_->socket.close(ignored);
}

bool TcpClient::connect(const std::string& host, uint16_t port, uint32_t timeoutMs, int* error) {
    const tcp::endpoint endpoint(asio::ip::make_address(host), port);
    // A connection still open (its peer may have closed it long ago) ends first: a connect on
    // it would not make a new one.
    TcpClient::disconnect();
    const auto executor = d_->socket.get_executor();
    runOnStrand(executor, [&] {
        if (!d_->socket.is_open())
            d_->socket.open(endpoint.protocol());
    });

    auto completion = std::make_shared<Completion>();
    auto timedOut = std::make_shared<std::atomic<bool>>(false);
    auto timer = std::make_shared<asio::steady_timer>(executor);
    auto future = completion->promise.get_future();
    asio::post(executor, [this, completion, timedOut, timer, endpoint,
                          timeoutMs] {
        if (timeoutMs != 0) {
            timer->expires_after(std::chrono::milliseconds(timeoutMs));
            timer->async_wait([this, completion, timedOut](const error_code& ec) {
                if (ec || completion->done)
                    return;
                *timedOut = true;
                error_code ignored;
                d_->socket.cancel(ignored);
            });
        }
        d_->socket.async_connect(endpoint, [completion, timer](const error_code& ec) {
            completion->done = true;
            timer->cancel();
            completion->promise.set_value({ec, 0});
        });
    });

    error_code result;
    try {
        result = future.get().first;
    } catch (const std::future_error& e) {
        if (verbose_)
            TLOG_INFO("Could not connect: {}", e.what());
        return false;
    }
    if (result) {
        runOnStrand(executor, [&] {
            error_code ignored;
            d_->socket.close(ignored);
        });
        if (verbose_) {
            if (*timedOut)
                TLOG_WARNING("Timeout reached");
            else
                TLOG_ERROR("Could not connect: {}", result.message());
        }
        if (error)
            *error = result.value();
        return false;
    }
    d_->open = true;
    onConnected();
    if (error)
        *error = 0;
    return true;
}

void TcpClient::disconnect() {
    // One caller wins; a second one finds the socket already given up.
    if (!d_->open.exchange(false))
        return;
    TLOG_INFO("Disconnecting client: {}", getRemoteAddressString());
    runOnStrand(d_->socket.get_executor(), [&] {
        error_code ec;
        d_->socket.shutdown(tcp::socket::shutdown_both, ec);
        if (ec && verbose_)
            TLOG_WARNING("Shutting down socket failed: {}", ec.message());
        d_->socket.close(ec);
        if (ec && verbose_)
            TLOG_WARNING("Closing socket failed: {}", ec.message());
    });
    onDisconnected();
}

bool TcpClient::isConnected() const { return d_->open; }

void TcpClient::setNoDelay(bool on) { d_->socket.set_option(tcp::no_delay(on)); }

std::string TcpClient::getLocalAddressString() const {
    return endpointText(d_->socket.local_endpoint());
}

std::string TcpClient::getRemoteAddressString() const {
    error_code ec;
    const tcp::endpoint endpoint = d_->socket.remote_endpoint(ec);
    return ec ? std::string("<disconnected>") : endpointText(endpoint);
}

void TcpClient::writeAsync(const void* data, uint64_t length, Callback callback) {
    auto self = shared_from_this();
    // Started once the calling handler is done, on its thread: a change told to many peers is
    // queued to each of them under the scene's mutex, and their writes then run without it.
    asio::defer(d_->socket.get_executor(), [self, data, length, callback = std::move(callback)] {
        asio::async_write(
            self->d_->socket, asio::buffer(data, length),
            runOnFinishingThread([self, callback](const error_code& ec, std::size_t written) {
                if (ec) {
                    if (self->verbose_)
                        TLOG_ERROR("Error writing: {}", ec.message());
                    callback(-1);
                } else {
                    callback(static_cast<int64_t>(written));
                }
            }));
    });
}

void TcpClient::readAsync(void* buffer, uint64_t capacity, Callback callback) {
    auto self = shared_from_this();
    asio::dispatch(d_->socket.get_executor(), [self, buffer, capacity,
                                               callback = std::move(callback)] {
        self->d_->socket.async_read_some(
            asio::buffer(buffer, capacity),
            [self, callback](const error_code& ec, std::size_t received) {
                if (ec) {
                    if (self->verbose_)
                        TLOG_WARNING("Failed to read: {}", ec.message());
                    callback(-1);
                } else {
                    callback(static_cast<int64_t>(received));
                }
            });
    });
}

namespace {

// Starts one operation on the strand, waits for it, and on a time-out cancels what is still
// pending on the socket (a read of another thread too) and waits for the cancelled operation to
// end, so the caller's memory is never touched after the call returns.
template <typename Start>
int64_t blockingTransfer(TcpClientPrivate& d, uint32_t timeoutMs, bool verbose, bool writing,
                         Start start) {
    auto completion = std::make_shared<Completion>();
    auto future = completion->promise.get_future();
    const auto executor = d.socket.get_executor();
    asio::post(executor, [&d, completion, start] {
        start(d.socket, [completion](const error_code& ec, std::size_t n) {
            completion->done = true;
            completion->promise.set_value({ec, n});
        });
    });
    try {
        if (timeoutMs != 0 &&
            future.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::timeout) {
            if (verbose)
                TLOG_INFO("{}", writing ? "TCP write timed out" : "TCP read timed out");
            asio::post(executor, [&d, completion] {
                error_code ignored;
                if (!completion->done)
                    d.socket.cancel(ignored);
            });
            future.wait();
            return -1;
        }
        const auto [ec, n] = future.get();
        if (ec) {
            if (verbose)
                TLOG_INFO("Failed to {}: {}", writing ? "write" : "read", ec.message());
            return -1;
        }
        return static_cast<int64_t>(n);
    } catch (const std::future_error& e) {
        if (verbose)
            TLOG_INFO("Failed to {}: {}", writing ? "write" : "read", e.what());
        return -1;
    }
}

} // namespace

int64_t TcpClient::write(const void* data, uint64_t length, uint32_t timeoutMs) {
    return blockingTransfer(*d_, timeoutMs, verbose_, true,
                            [data, length](tcp::socket& socket, auto done) {
                                asio::async_write(socket, asio::buffer(data, length), done);
                            });
}

int64_t TcpClient::read(void* buffer, uint64_t capacity, uint32_t timeoutMs) {
    return blockingTransfer(*d_, timeoutMs, verbose_, false,
                            [buffer, capacity](tcp::socket& socket, auto done) {
                                socket.async_read_some(asio::buffer(buffer, capacity), done);
                            });
}

bool TcpClient::resolve(const std::string& host, std::string& address) {
    asio::io_context context;
    return resolveFirstAddress(context, host, address);
}

void TcpClient::setVerbose(bool on) { verbose_ = on; }

void TcpClient::onConnected() {}

void TcpClient::onDisconnected() {}

} // namespace tessarine
