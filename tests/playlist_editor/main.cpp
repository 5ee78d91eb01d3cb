// The playlist editor's widgets against the loopback server on the program's fixed ports,
// inside the test program's own network namespace, with one Qt application on the offscreen
// platform. The texts compared are the untranslated ones: the locale is fixed first.
#include "support/gui_test_main.h"

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANGUAGE", "C", 1);
    return tessarine::testing::runGuiTests(argc, argv, "playlist_editor");
}
