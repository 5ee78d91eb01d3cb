// The object inspector, the object tree and the developer dialogs; the tests that talk to the
// server side run in a network namespace of their own, with one Qt application on the
// offscreen platform.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "object_tree");
}
