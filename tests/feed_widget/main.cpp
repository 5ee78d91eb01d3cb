// The feed panels of two players against the loopback server, in a network namespace of the
// program's own, with one Qt application on the offscreen platform (Xvfb for the pictures).
#include "support/gui_test_main.h"

#include <clocale>

int main(int argc, char** argv) {
    // Texts and numbers as the tests spell them, whatever the machine's language.
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    std::setlocale(LC_ALL, "C.UTF-8");
    return tessarine::testing::runGuiTests(argc, argv, "feed_widget");
}
