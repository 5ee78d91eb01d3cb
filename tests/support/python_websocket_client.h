#pragma once
// Test helper: Python's websockets package as an independent websocket client on 127.0.0.1.
// It prints "open" once the handshake is done, then every message it receives, one per line,
// and ends after the given number of messages, or earlier after one holding lastHolds (plain
// text without quotes) when that is given.
#include "support/peer_process.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tessarine::testing {

inline std::unique_ptr<PeerProcess> pythonWebSocketClient(uint16_t port, const std::string& path, int messages,
                                                          const std::string& lastHolds = {}) {
    const std::string script = R"(
import asyncio, websockets
async def main():
    async with websockets.connect('ws://127.0.0.1:)" + std::to_string(port) + path + R"(', max_size=None) as ws:
        print('open', flush=True)
        for _ in range()" + std::to_string(messages) + R"():
            message = await ws.recv()
            print(message, flush=True)
            if ')" + lastHolds + R"(' and ')" + lastHolds + R"(' in message:
                break
asyncio.run(main())
)";
    return std::make_unique<PeerProcess>(std::vector<std::string>{"/usr/bin/python3", "-c", script});
}

} // namespace tessarine::testing
