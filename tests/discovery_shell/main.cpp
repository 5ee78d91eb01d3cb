// The discovery tests run as a whole program in a network namespace of its own: heartbeats to
// the multicast group and the loopback server's fixed ports stay inside it. One session and the
// QML manager's engine serve every test.
#include "support/gui_test_main.h"
#include "support/session_qml_environment.h"

int main(int argc, char** argv) {
    ::testing::AddGlobalTestEnvironment(new tessarine::testing::SessionQmlEnvironment);
    return tessarine::testing::runGuiTests(argc, argv, "discovery_shell");
}
