// In-process tests of the resolver and the agent on the offscreen platform, and the built
// program with its agent as a child, all in a network namespace of the test program's own.
#include "support/gui_test_main.h"

#include <QtQuick/QQuickWindow>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return tessarine::testing::runGuiTests(argc, argv, "test_agent");
}
