// glim-loopback-server: a media server on 127.0.0.1 made of the SDK's own classes, for tests
// and benchmarks. Prints one "ready ..." line with its ports once it serves; SIGTERM or SIGINT
// saves its state and ends it.
#include "loopback_application.h"
#include "server_options.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    using namespace tessarine;
    std::string error;
    const auto options = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fputs(error.c_str(), stderr);
        return 2;
    }
    // Every thread made from here on leaves the stop signals to the application's wait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    LoopbackApplication application(*options, stopSignals);
    // The frame finds its folders from the executable's real path.
    const char* frameArguments[] = {"/proc/self/exe"};
    application.run(1, frameArguments);
    return application.exitStatus();
}
