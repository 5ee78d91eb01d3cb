// glim-loopback-server: a media server on 127.0.0.1 made of the SDK's own classes, for tests
// and benchmarks. Prints one "ready ..." line with its ports once it answers what a client asks
// first at once (a large library printed); SIGTERM or SIGINT saves its state and ends it.
#include "loopback_application.h"
#include "server_options.h"

#include <QImageReader>

#include <malloc.h>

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
    // Each whole-scene answer builds and frees some 30 MB of small blocks. Handing the freed
    // top of the heap back to the system after every answer made the next one fault all of
    // it in again (on a virtual machine as long as the save itself), so up to 64 MB stay while
    // the server is busy (once it is quiet, IdleHeapTrim gives back what a burst left).
    // Setting the trim threshold also freezes the mmap threshold: blocks up to 32 MB (the
    // answer's operation list among them) come from the heap, as the adaptive default did.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // Those blocks come from the heap of the I/O thread that answers, and each thread had a
    // heap of its own: the first answer on each thread faulted its 30 MB in afresh (some 8,000
    // pages, a third of a second here). One heap for all threads keeps what any answer used.
    mallopt(M_ARENA_MAX, 1);
    // Qt's image format plugins belong to the thread that loads them, and Qt deletes them at
    // exit, after every other thread has ended. Loaded by the first picture read or written,
    // on an I/O or indexer thread, their deletion wrote to that thread's freed state: listing
    // the formats loads them all here, on the thread that outlives them.
    QImageReader::supportedImageFormats();

    LoopbackApplication application(*options, stopSignals);
    // The frame finds its folders from the executable's real path.
    const char* frameArguments[] = {"/proc/self/exe"};
    application.run(1, frameArguments);
    return application.exitStatus();
}
