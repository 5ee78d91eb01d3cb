// The shell's widgets run in one Qt application inside a network namespace of the program's
// own (the loopback server takes the program's fixed ports of 127.0.0.1), with the program's
// fonts and style sheet, one session and the QML manager's engine (the notification pills of
// the status bar are QML).
#include "shell_application.h"
#include "support/gui_test_main.h"

#include <QtQuick/QQuickWindow>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return tessarine::testing::runGuiTests(argc, argv, "shell",
                                           tessarine::test::setUpShellApplication,
                                           tessarine::test::tearDownShellApplication);
}
