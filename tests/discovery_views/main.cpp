// The discovery views' tests: the connect dialog, the "Units" drawer and its cards, on the QML
// manager's engine and the session's real connection and server list, in the program's own
// network namespace (the loopback server's heartbeats and fixed ports stay inside it).
#include "fonts.h"
#include "scene_types.h"
#include "support/gui_test_main.h"

#include "common/session/session.h"
#include "common/shell/qmlmanager.h"

#include <QtCore/QFile>
#include <QtQuick/QQuickWindow>

namespace {

class DiscoveryViewsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        tessarine::loadFonts();
        QFile sheet(QStringLiteral(":/style/zvblue.qss"));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        // The scene types, each building placeholders, as in the desktop program: the player
        // lists find the players of their replicas by type.
        tessarine::registerLoopbackPlaceholderTypes();
        tessarine::Session::initialize();
        // Inside the namespace only: the listener joins the heartbeats' multicast group.
        if (tessarine::testing::processNetworkNamespaceFailure().empty())
            tessarine::Session::instance()->startHeartbeatListener();
        tessarine::QMLManager::instance()->initialize();
    }
    void TearDown() override {
        tessarine::QMLManager::instance()->deinitialize();
        delete tessarine::Session::instance();
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::AddGlobalTestEnvironment(new DiscoveryViewsEnvironment);
    return tessarine::testing::runGuiTests(argc, argv, "discovery_views");
}
