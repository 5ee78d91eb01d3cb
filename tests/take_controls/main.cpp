// The take controls run in a network namespace of their own, so that the patch link's fixed
// port belongs to their loopback server alone, with one Qt application on the offscreen
// platform.
#include "support/gui_test_main.h"

#include <clocale>

int main(int argc, char** argv) {
    // Numbers as the tests spell them, whatever the machine's language.
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    std::setlocale(LC_ALL, "C.UTF-8");
    return tessarine::testing::runGuiTests(argc, argv, "take_controls");
}
