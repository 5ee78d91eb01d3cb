// The property models' tests run in a network namespace of their own, so that the patch
// link's fixed port belongs to their loopback servers alone, with one Qt application on the
// offscreen platform.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "property_models");
}
