// The drag payload of media items, the media grid and table views and the playlist entry
// delegate: real widgets on the offscreen platform (pictures under Xvfb) over the models of a
// session that follows the loopback server on the program's fixed ports, inside the test
// program's own network namespace.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "drag_views");
}
