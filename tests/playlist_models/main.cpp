// The playlist model and the playlist editor model against the loopback server on the program's
// fixed ports, inside the test program's own network namespace, with one Qt application on the
// offscreen platform.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "playlist_models");
}
