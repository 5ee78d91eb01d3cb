#pragma once
// The framework's network access manager counting the GET requests it sends, for benchmarks
// that report how many requests a workload costs.
#include "common/network/networkaccessmanager.h"

namespace tessarine::bench {

class CountingNetworkManager : public NetworkAccessManager {
public:
    using NetworkAccessManager::NetworkAccessManager;
    NetworkReplyPtr get(const QNetworkRequest& request) override {
        ++sent;
        return NetworkAccessManager::get(request);
    }
    long sent = 0;
};

} // namespace tessarine::bench
