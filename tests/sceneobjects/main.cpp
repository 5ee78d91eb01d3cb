// The scene's Qt objects are tested against loopback servers on the program's fixed ports, in
// a network namespace of the test program's own, with one Qt application on the offscreen
// platform.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "sceneobjects");
}
