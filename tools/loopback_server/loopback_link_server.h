#pragma once
// The patch-link server with a record: every connection's transport is wrapped so that each
// line it receives is written to the traffic record before the scene sees it.
#include "glimvane/network/json_server.h"

#include <memory>

namespace tessarine {

class TrafficRecord;

class RecordingJsonServer : public JsonServer {
public:
    explicit RecordingJsonServer(std::shared_ptr<TrafficRecord> record);

    void onConnection(std::shared_ptr<AbstractTcpClient> client) override;

private:
    std::shared_ptr<TrafficRecord> record_;
};

} // namespace tessarine
