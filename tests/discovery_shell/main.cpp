// The discovery tests run as a whole program in a network namespace of its own: heartbeats to
// the multicast group and the loopback server's fixed ports stay inside it. One session and the
// QML manager's engine serve every test.
#include "support/gui_test_main.h"

#include "scene_types.h"

#include "common/session/session.h"
#include "common/shell/qmlmanager.h"

#include <QtQuick/QQuickWindow>

namespace {

class DiscoveryEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // The scene types, each building placeholders, as in the desktop program.
        tessarine::registerLoopbackPlaceholderTypes();
        tessarine::Session::initialize();
        tessarine::QMLManager::instance()->initialize();
    }
    void TearDown() override {
        tessarine::QMLManager::instance()->deinitialize();
        delete tessarine::Session::instance();
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::AddGlobalTestEnvironment(new DiscoveryEnvironment);
    return tessarine::testing::runGuiTests(argc, argv, "discovery_shell");
}
