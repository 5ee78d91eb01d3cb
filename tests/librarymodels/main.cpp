// The item models of the media library, the playlists, the jobs and storages and the QML
// command façades, against the loopback server on the program's fixed ports inside the test
// program's own network namespace, with one Qt application on the offscreen platform.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "librarymodels");
}
