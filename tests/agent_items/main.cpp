// The entries of the program's QML lists as the test agent gives them: the program and the
// loopback server in the test program's own network namespace, on the display of an Xvfb run
// with an AT-SPI bus of its own; the steps skip elsewhere.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "agent_items");
}
