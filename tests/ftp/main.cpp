// The FTP engine and client tests run inside one Qt application on the offscreen platform, in
// a network namespace of their own: the servers and peers they start on 127.0.0.1 take ports
// that no test running beside them can take too.
#include "support/gui_test_main.h"

#include <csignal>

int main(int argc, char** argv) {
    // A peer that goes away mid-write must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    return tessarine::testing::runGuiTests(argc, argv, "ftp");
}
