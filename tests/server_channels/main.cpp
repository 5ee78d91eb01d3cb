// The media library client, the event client, the system proxy and the preview thread against
// the loopback server on the program's fixed ports, inside the test program's own network
// namespace, with one Qt application on the offscreen platform.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "server_channels");
}
