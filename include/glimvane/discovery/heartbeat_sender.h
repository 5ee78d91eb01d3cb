#pragma once
// The server side of discovery: a thread that sends a heartbeat to the multicast group
// 239.255.0.1 on every multicast-capable IPv4 interface (or on the ones named), once per
// interval.
#include "glimvane/discovery/discovery.h"
#include "glimvane/discovery/heartbeat_message.h"
#include "glimvane/util/export.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tessarine {

class ISendingSocketWrapper;
class ThreadFunc;
class UTF8;

class GLIM_EXPORT HeartbeatSender : public IDiscovery {
public:
    // Heartbeats are never sent more often than this, whatever the interval says.
    static constexpr int32_t kMinimumIntervalSeconds = 1;

    HeartbeatSender(std::unique_ptr<UTF8> utf8, int32_t intervalSeconds, int32_t port,
                    std::string instanceId, std::string instanceName, std::string productCode,
                    std::string firmwareVersion);
    // Stops and joins the thread.
    ~HeartbeatSender() override;
    HeartbeatSender(const HeartbeatSender&) = delete;
    HeartbeatSender& operator=(const HeartbeatSender&) = delete;

    // The first heartbeat leaves one interval after the start.
    void threadStart();
    // Wakes the sender from its wait at once, so this returns after one more heartbeat, not
    // after the rest of a second.
    void threadStop();

    // The next heartbeat re-creates the sockets on the new port.
    void setPortNumber(int32_t port) override;
    // A wait in progress keeps its length.
    void setInterval(int32_t seconds) override;
    int32_t getInterval() const;

    // Heartbeats go only to the interfaces of these names ("lo", "eth0"); an empty list, the
    // default, means every one. Taken from the next heartbeat on.
    void setInterfaceNames(std::vector<std::string> names);

    // The IPv4 addresses of the interfaces that are up and can multicast (and are named, when
    // names were given), in system order.
    std::vector<std::string> getInterfaceAddresses() const;
    // One heartbeat on every interface; failures are logged and send nothing.
    void sendHeartbeat();

    // Takes one step of the wait between heartbeats, given its length in nanoseconds: by
    // default a wait of that length that a stop request ends early. Tests count the sender's
    // steps through it. Set before threadStart.
    void setWaitStep(std::function<void(long long ns)> waitStep);

private:
    void threadMain();
    void waitUnlessStopped(long long ns);

    mutable std::mutex mutex_;
    std::unique_ptr<ThreadFunc> thread_;
    std::unique_ptr<UTF8> utf8_;
    std::function<void(long long ns)> waitStep_;
    std::vector<std::unique_ptr<ISendingSocketWrapper>> sockets_;
    int32_t interval_;
    int32_t port_;
    std::vector<std::string> interfaceNames_;
    HeartbeatMessage message_;
    // A server stopping on a signal must not wait out the sender's current second.
    std::mutex stopMutex_;
    std::condition_variable stopWake_;
};

} // namespace tessarine
