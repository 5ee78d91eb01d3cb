// glim-loopback-server: a media server on 127.0.0.1 made of the SDK's own classes, for tests
// and benchmarks. Prints one "ready ..." line with its ports once it serves; SIGTERM or SIGINT
// saves its state and ends it.
#include "loopback_server.h"
#include "server_options.h"
#include "stand_in_drivers.h"

#include "glimvane/core/application.h"
#include "glimvane/network/boost_executor.h"
#include "glimvane/util/libglim.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {

using namespace tessarine;

// The server runs as the SDK's application: the decode pipelines find their drivers and the
// media folder through it.
class LoopbackApplication : public Application {
public:
    LoopbackApplication(ServerOptions options, const sigset_t& stopSignals)
        : Application("glim-loopback-server"), options_(std::move(options)), stopSignals_(stopSignals) {}

    void main() override { status = serve(); }

    int status = 1;

private:
    int serve() {
        if (!loadStandInDrivers(*this, options_.moduleDir))
            return 1;
        const std::string mediaDir = options_.dataFolder + "/media";
        std::error_code error;
        std::filesystem::create_directories(mediaDir, error);
        if (error) {
            std::fprintf(stderr, "cannot make %s: %s\n", mediaDir.c_str(), error.message().c_str());
            return 1;
        }
        setMediaDir(mediaDir);
        int result = 0;
        LoopbackServer server(options_, videoClock(*this), audioDriver(*this));
        if (!server.start()) {
            std::fputs("the server could not start (see the log)\n", stderr);
            return 1;
        }
        std::printf("%s\n", server.readyLine().c_str());
        std::fflush(stdout);
        const timespec tick{0, 20'000'000};
        while (true) {
            const int signal = sigtimedwait(&stopSignals_, nullptr, &tick);
            if (signal == SIGTERM || signal == SIGINT)
                break;
            server.tick();
        }
        if (!server.saveState())
            result = 1;
        return result;
    }

    ServerOptions options_;
    sigset_t stopSignals_;
};

} // namespace

int main(int argc, char** argv) {
    using namespace tessarine;
    std::string error;
    auto options = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fputs(error.c_str(), stderr);
        return 2;
    }
    if (options->moduleDir.empty())
        options->moduleDir = GLIM_LOOPBACK_MODULE_DIR;
    // Every thread made from here on leaves the stop signals to the wait in the body.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    init_libglim();
    BoostExecutor::init(new BoostThreadPoolRunner(options->ioThreads));
    LoopbackApplication application(*options, stopSignals);
    // Only the program's name: the application's own option reading knows none of ours.
    const char* const programOnly[] = {argv[0]};
    application.run(1, programOnly);
    return application.status;
}
