#pragma once
// Runs curl against a local server and returns what it printed: with -i, the status line, the
// header fields and the body.
#include "support/peer_process.h"

#include <string>
#include <vector>

namespace tessarine::testing {

inline std::string curl(uint16_t port, const std::string& path, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv{"curl", "-s", "-i"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("http://127.0.0.1:" + std::to_string(port) + path);
    PeerProcess peer(argv);
    peer.closeInput();
    return peer.readAll();
}

} // namespace tessarine::testing
