// The walk over every page and dialog (see shell/main_window_tests_main.h).
#include "shell/main_window_tests_main.h"

int main(int argc, char** argv) {
    return tessarine::test::runMainWindowTests(argc, argv, "layout");
}
