#pragma once
// The loopback server's process frame: the SDK's application, so that the scene's objects
// reach its video driver and its show hooks, running the server until SIGTERM or SIGINT.
#include "glimvane/core/application.h"
#include "server_options.h"

#include <atomic>
#include <csignal>

namespace tessarine {

class LoopbackServer;

class LoopbackApplication : public Application {
public:
    // stopSignals are blocked in every thread; main() waits for them.
    LoopbackApplication(ServerOptions options, const sigset_t& stopSignals);
    ~LoopbackApplication() override;

    // The server's own options are read before the frame starts.
    bool parseArguments(int argc, const char* const* argv) override;
    // Starts the server, prints its "ready" line, ticks it until a stop signal and saves.
    void main() override;
    // The show configuration's requests, carried out on the server's shows.
    void clearShow(const std::string& name) override;
    void revertShow(const std::string& name) override;
    void saveShow(const std::string& name) override;
    // The system object's reset, carried out on the server's outputs and mappings.
    void resetOutputConfiguration() override;
    // 0 when the server ran and saved its state; 1 otherwise.
    int exitStatus() const { return exitStatus_; }

private:
    ServerOptions options_;
    sigset_t stopSignals_;
    // Set while the server runs; the hooks reach it from the link's threads.
    std::atomic<LoopbackServer*> server_{nullptr};
    int exitStatus_ = 1;
};

} // namespace tessarine
