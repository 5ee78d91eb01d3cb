// The program and its servers as children, all in a network namespace of the test program's
// own; the steps need the display of the Xvfb run and skip elsewhere.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "end_to_end");
}
