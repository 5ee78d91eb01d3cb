// The discovery views' tests: the connect dialog, the "Units" drawer and its cards, on the QML
// manager's engine and the session's real connection and server list, in the program's own
// network namespace (the loopback server's heartbeats and fixed ports stay inside it).
#include "support/gui_test_main.h"
#include "support/session_qml_environment.h"

int main(int argc, char** argv) {
    tessarine::testing::SessionQmlOptions options;
    options.styled = true;
    options.afterSession = [] {
        // Inside the namespace only: the listener joins the heartbeats' multicast group.
        if (tessarine::testing::processNetworkNamespaceFailure().empty())
            tessarine::Session::instance()->startHeartbeatListener();
    };
    ::testing::AddGlobalTestEnvironment(
        new tessarine::testing::SessionQmlEnvironment(std::move(options)));
    return tessarine::testing::runGuiTests(argc, argv, "discovery_views");
}
