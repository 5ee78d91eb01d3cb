// The server-side host's tests run in a network namespace of their own, with one Qt
// application on the offscreen platform.
#include "support/gui_test_main.h"

int main(int argc, char** argv) { return tessarine::testing::runGuiTests(argc, argv, "gui_host"); }
