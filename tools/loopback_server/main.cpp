// glim-loopback-server: a media server on 127.0.0.1 made of the SDK's own classes, for tests
// and benchmarks. Prints one "ready ..." line with its ports once it serves; SIGTERM or SIGINT
// saves its state and ends it.
#include "loopback_server.h"
#include "server_options.h"

#include "glimvane/network/boost_executor.h"
#include "glimvane/util/libglim.h"

#include <csignal>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    using namespace tessarine;
    std::string error;
    const auto options = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fputs(error.c_str(), stderr);
        return 2;
    }
    // Every thread made from here on leaves the stop signals to the wait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    init_libglim();
    BoostExecutor::init(new BoostThreadPoolRunner(options->ioThreads));
    int status = 0;
    {
        LoopbackServer server(*options);
        if (!server.start()) {
            std::fputs("the server could not start (see the log)\n", stderr);
            return 1;
        }
        std::printf("%s\n", server.readyLine().c_str());
        std::fflush(stdout);
        const timespec tick{0, 20'000'000};
        while (true) {
            const int signal = sigtimedwait(&stopSignals, nullptr, &tick);
            if (signal == SIGTERM || signal == SIGINT)
                break;
            server.tick();
        }
        if (!server.saveState())
            status = 1;
    }
    return status;
}
