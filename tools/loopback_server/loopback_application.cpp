#include "loopback_application.h"

#include "loopback_server.h"
#include "refusing_runner.h"
#include "show_files.h"

#include "glimvane/network/boost_executor.h"

#include <csignal>
#include <cstdio>
#include <ctime>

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
    const timespec tick{0, 20'000'000};
    bool ready = false;
    while (true) {
        // "ready" once a client's first requests are answered at once; meanwhile the scene
        // ticks, so that the link and the heartbeat go on for whoever found the server already.
        if (!ready && server.answersAtOnce()) {
            std::printf("%s\n", server.readyLine().c_str());
            std::fflush(stdout);
            ready = true;
        }
        const int signal = sigtimedwait(&stopSignals_, nullptr, &tick);
        if (signal == SIGTERM || signal == SIGINT)
            break;
        server.tick();
    }
    // A frame under way holds the players that the save reads.
    server.stopDrawing();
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
