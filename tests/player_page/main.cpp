// The player page runs in a network namespace of its own, so that the patch link's fixed port
// belongs to its loopback server alone, with one Qt application on the offscreen platform
// (Xvfb for the picture).
#include "support/gui_test_main.h"

#include <clocale>

int main(int argc, char** argv) {
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    std::setlocale(LC_ALL, "C.UTF-8");
    return tessarine::testing::runGuiTests(argc, argv, "player_page");
}
