// Media import: image sequences among dropped files, on the offscreen platform with one Qt
// application.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "media_import");
}
