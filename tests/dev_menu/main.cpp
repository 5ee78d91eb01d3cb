// The developer tools' tests, over the main window (see shell/main_window_tests_main.h).
#include "shell/main_window_tests_main.h"

int main(int argc, char** argv) {
    return tessarine::test::runMainWindowTests(argc, argv, "dev_menu");
}
