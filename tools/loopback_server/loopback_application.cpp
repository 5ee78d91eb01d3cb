#include "loopback_application.h"

#include "loopback_server.h"
#include "refusing_runner.h"
#include "show_files.h"
#include "stop_signal_watch.h"

#include "glimvane/network/boost_executor.h"

#include <chrono>
#include <cstdio>

namespace tessarine {

LoopbackApplication::LoopbackApplication(ServerOptions options, const sigset_t& stopSignals)
    : Application("loopback"), options_(std::move(options)), stopSignals_(stopSignals) {
    // What the system object's restart would restart; the runner refuses it anyway.
    serviceName = "glim-loopback-server";
}

LoopbackApplication::~LoopbackApplication() = default;

bool LoopbackApplication::parseArguments(int, const char* const*) { return true; }

void LoopbackApplication::main() {
    // Installed before any scene exists, so that no client ever reaches a real command.
    setSystemCommandRunner(std::make_shared<AnnouncingRefusingRunner>());
    BoostExecutor::init(new BoostThreadPoolRunner(options_.ioThreads));
    LoopbackServer server(options_, *this);
    server_ = &server;
    if (!server.start()) {
        server_ = nullptr;
        std::fputs("the server could not start (see the log)\n", stderr);
        return;
    }
    server.startedServing();
    // A stop ends the drawing at once, from the watch's thread: a frame under way holds the
    // players, a client's whole-scene answer waits for them holding the scene, and the tick
    // below waits for the scene, so the loop would see the signal only after the frame.
    StopSignalWatch stop(stopSignals_, [&server] { server.stopDrawing(); });
    bool ready = false;
    while (true) {
        // "ready" once a client's first requests are answered at once; meanwhile the scene
        // ticks, so that the link and the heartbeat go on for whoever found the server already.
        if (!ready && server.answersAtOnce()) {
            std::printf("%s\n", server.readyLine().c_str());
            std::fflush(stdout);
            ready = true;
        }
        if (stop.waitFor(std::chrono::milliseconds(20)))
            break;
        server.tick();
    }
    exitStatus_ = server.saveState() ? 0 : 1;
    server_ = nullptr;
}

void LoopbackApplication::clearShow(const std::string& name) {
    if (LoopbackServer* server = server_.load(); server && server->shows())
        server->shows()->clearShow(name);
}

void LoopbackApplication::revertShow(const std::string& name) {
    if (LoopbackServer* server = server_.load(); server && server->shows())
        server->shows()->revertShow(name);
}

void LoopbackApplication::saveShow(const std::string& name) {
    if (LoopbackServer* server = server_.load(); server && server->shows())
        server->shows()->saveShow(name);
}

void LoopbackApplication::resetOutputConfiguration() {
    if (LoopbackServer* server = server_.load())
        server->resetOutputConfiguration();
}

} // namespace tessarine
