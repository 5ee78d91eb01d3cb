#pragma once
// Helpers of the discovery tests: waiting in the event loop, the process's thread count, a
// steady clock the test moves by hand, heartbeats made in the test, and the Python sender of
// real datagrams to the multicast group (spoofed, odd and flooding ones among them).
#include "support/peer_process.h"
#include "support/thread_count.h"

#include "common/shell/receivedheartbeatmessage.h"
#include "common/shell/serverlistmodel.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <string>

namespace tessarine::test {

// Runs the event loop until done holds; false when the patience (a liveness bound) ran out.
inline bool waitUntil(const std::function<bool()>& done, int patienceMs = 30000) {
    return QTest::qWaitFor(done, tessarine::testing::patienceMs(patienceMs));
}

using testing::threadCount;

// Nanoseconds on a steady clock that moves only when told.
class ManualClock {
public:
    qint64 now = 1'000'000'000'000;
    ServerListModel::Clock clock() {
        return [this] {
            return now;
        };
    }
    void advanceSeconds(double seconds) { now += static_cast<qint64>(seconds * 1e9); }
};

inline ReceivedHeartbeatMessage heartbeatFrom(const std::string& sender, const std::string& id,
                                              const std::string& name,
                                              const std::string& firmware = "1.0.0") {
    ReceivedHeartbeatMessage message;
    message.senderAddress = QByteArray::fromStdString(sender);
    message.heartbeat = HeartbeatMessage(id, name, "TEST", firmware);
    return message;
}

// Sends datagrams through tests/discovery_shell/heartbeat_sender.py (see its requests).
class DatagramSender {
public:
    DatagramSender() : process_({"python3", HEARTBEAT_SENDER}) {}

    // Returns once the datagrams of the request (a JSON object) have left.
    bool send(const std::string& request) {
        ++requests_;
        if (!process_.write(request + "\n"))
            return false;
        const std::string marker = "done " + std::to_string(requests_) + "\n";
        return process_.readUntil(marker).find(marker) != std::string::npos;
    }

private:
    testing::PeerProcess process_;
    int requests_ = 0;
};

} // namespace tessarine::test
