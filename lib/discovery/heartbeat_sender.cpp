/*
 * Sends a heartbeat at intervals to a multicast group, through one socket per usable IPv4
 * interface address. The worker thread waits out the interval in one-second steps, then
 * sendHeartbeat() lists the addresses, rebuilds the sockets if the list differs from the one
 * stored in message_, and sends the encoded message. mutex_ guards the settings and message_,
 * while stopMutex_ and stopWake_ serve the interruptible wait. The destructor stops and joins the
 * thread before the members it uses go away.
 */
#include "glimvane/discovery/heartbeat_sender.h"

#include "glimvane/core/thread.h"
#include "glimvane/network/multicast_sending_socket_wrapper.h"
#include "glimvane/util/log.h"
#include "glimvane/util/utf8.h"

#include <algorithm>
#include <chrono>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <system_error>

namespace tessarine {

namespace {

constexpr const char* kGroup = "239.255.0.1";
constexpr long long kSecondNs = 1'000'000'000;

} // namespace

IDiscovery::~IDiscovery() = default;

HeartbeatSender::HeartbeatSender(std::unique_ptr<UTF8> utf8, int32_t intervalSeconds, int32_t port,
                                 std::string instanceId, std::string instanceName,
                                 std::string productCode, std::string firmwareVersion)
    : utf8_(std::move(utf8)), waitStep_([this](long long ns) { waitUnlessStopped(ns); }),
      interval_(intervalSeconds), port_(port),
      message_(std::move(instanceId), std::move(instanceName), std::move(productCode),
               std::move(firmwareVersion)) {}

HeartbeatSender::~HeartbeatSender() { threadStop(); }

void HeartbeatSender::threadStart() {
    if (thread_)
        return;
    // thread_ is assigned before start() because threadMain() and waitUnlessStopped() reach the
    // stop flag through it.
    thread_ = std::make_unique<ThreadFunc>([this] { threadMain(); });
    thread_->setName("heartbeat-sender");
    thread_->start();
}

void HeartbeatSender::threadStop() {
    if (!thread_)
        return;
    // The request has to come before the notification: a waiter woken first would find no request
    // and sleep on until its timeout.
    thread_->stop();
    // Taken between the request and the wake-up, so that a wait about to start sees the
    // request rather than missing the wake-up.
    { std::lock_guard lock(stopMutex_); }
    stopWake_.notify_all();
    thread_->join();
    // Reset comes after join(), as the worker dereferences thread_ until it ends. A null thread_
    // also lets threadStart() start again.
    thread_.reset();
}

void HeartbeatSender::waitUnlessStopped(long long ns) {
    std::unique_lock lock(stopMutex_);
    // The predicate filters spurious wake-ups and ends the wait at once if the stop was requested
    // before it began.
    stopWake_.wait_for(lock, std::chrono::nanoseconds(ns),
                       [this] { return thread_->isStopRequested(); });
}

void HeartbeatSender::setPortNumber(int32_t port) {
    std::lock_guard lock(mutex_);
    port_ = port;
    // Clearing the stored addresses is what makes sendHeartbeat() see a change and rebuild its
    // sockets on the new port; the existing sockets keep the port they were built with.
    message_.setAddresses({});
}

void HeartbeatSender::setInterval(int32_t seconds) {
    std::lock_guard lock(mutex_);
    interval_ = seconds;
}

void HeartbeatSender::setWaitStep(std::function<void(long long ns)> waitStep) {
    // Not guarded by mutex_, while the worker calls waitStep_, so set it before threadStart().
    waitStep_ = std::move(waitStep);
}

void HeartbeatSender::setInterfaceNames(std::vector<std::string> names) {
    std::lock_guard lock(mutex_);
    interfaceNames_ = std::move(names);
}

int32_t HeartbeatSender::getInterval() const {
    std::lock_guard lock(mutex_);
    return interval_;
}

std::vector<std::string> HeartbeatSender::getInterfaceAddresses() const {
    std::vector<std::string> addresses;
    std::vector<std::string> names;
    {
        // The names are copied so that the lock is not held during the system calls below.
        std::lock_guard lock(mutex_);
        names = interfaceNames_;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        TLOG_ERROR("Could not list network interfaces: {}",
                   std::error_code(errno, std::system_category()).message());
        return addresses;
    }
    // Both flags must be set: an interface that is up but can't do multicast is skipped, and so is
    // one that is down.
    constexpr unsigned kWanted = IFF_UP | IFF_MULTICAST;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // getifaddrs() may give entries without an address, so the null test has to come before
        // the family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & kWanted) != kWanted)
            continue;
        // An empty name list means no filter.
        if (!names.empty() && std::find(names.begin(), names.end(), entry->ifa_name) == names.end())
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            addresses.emplace_back(text);
    }
    freeifaddrs(list);
    return addresses;
}

void HeartbeatSender::sendHeartbeat() {
    const std::vector<std::string> addresses = getInterfaceAddresses();
    bool changed;
    uint16_t port;
    {
        std::lock_guard lock(mutex_);
        changed = addresses != message_.addresses();
        // Only the low 16 bits are kept, so 70000 would become 4464.
        port = static_cast<uint16_t>(port_ & 0xFFFF);
    }
    if (changed) {
        // sockets_ is used without a lock, so calls to sendHeartbeat() must not overlap.
        sockets_.clear();
        for (const std::string& address : addresses) {
            // A failure is caught per interface, so one that can't be opened does not cost the
            // others their socket.
            try {
                sockets_.push_back(
                    std::make_unique<MulticastSendingSocketWrapper>(kGroup, port, address));
            } catch (const std::system_error& error) {
                TLOG_ERROR("Failed to create multicast socket for interface {}: {}", address,
                           error.what());
            }
        }
        std::lock_guard lock(mutex_);
        message_.setAddresses(addresses);
    }
    std::string payload;
    {
        // The lock covers encoding but not sending, so the setters don't wait for network calls.
        std::lock_guard lock(mutex_);
        try {
            payload = message_.encode(*utf8_);
        } catch (const std::system_error& error) {
            // An empty datagram tells listeners nothing: send none.
            TLOG_ERROR("Failed to create heartbeat payload: {}", error.what());
            return;
        }
    }
    for (const auto& socket : sockets_) {
        try {
            socket->sendData(payload);
        } catch (const std::system_error& error) {
            TLOG_ERROR("Failed to send heartbeat: {}", error.what());
        }
    }
}

void HeartbeatSender::threadMain() {
    while (!thread_->isStopRequested()) {
        // Never faster than once a second: a zero or negative interval would flood the group.
        const int32_t seconds = std::max(getInterval(), kMinimumIntervalSeconds);
        // An interval of 5 makes five steps of 1,000,000,000 ns, with the stop flag tested before
        // each. The wait comes first, so the first heartbeat goes out one interval after the
        // start.
        for (int32_t waited = 0; waited < seconds && !thread_->isStopRequested(); ++waited)
            waitStep_(kSecondNs);
        sendHeartbeat();
    }
}

} // namespace tessarine
