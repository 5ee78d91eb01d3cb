// The player page's widgets run in a network namespace of their own, so that the patch link's
// and the preview stream's fixed ports belong to their servers alone, with one Qt application
// on the offscreen platform (Xvfb for the screenshots).
#include "support/gui_test_main.h"

#include <clocale>

int main(int argc, char** argv) {
    // Texts and numbers as the tests spell them, whatever the machine's language.
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    std::setlocale(LC_ALL, "C.UTF-8");
    return tessarine::testing::runGuiTests(argc, argv, "player_widgets");
}
