// The application shell's tests run in a network namespace of their own, so that the server's
// fixed ports (patch link, HTTP) belong to their loopback servers alone, with one Qt
// application on the offscreen platform.
#include "support/gui_test_main.h"

int main(int argc, char** argv) { return tessarine::testing::runGuiTests(argc, argv, "shell"); }
