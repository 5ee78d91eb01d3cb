// The feed models of the session, the single media and media properties models and the
// selection model, against the loopback server on the program's fixed ports inside the test
// program's own network namespace, with one Qt application on the offscreen platform.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "feed_models");
}
