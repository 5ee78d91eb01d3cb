// The shell's widgets run in one Qt application inside a network namespace of the program's
// own (the loopback server takes the program's fixed ports of 127.0.0.1), with the program's
// fonts and style sheet, one session and the QML manager's engine (the notification pills of
// the status bar are QML).
#include "fonts.h"

#include "common/session/session.h"
#include "common/shell/qmlmanager.h"
#include "loopback/loopback_clients.h"
#include "support/gui_test_main.h"

#include <QtQuick/QQuickWindow>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const auto setUp = [](QApplication& app) {
        tessarine::loadFonts();
        QFile sheet(QStringLiteral(":/style/zvblue.qss"));
        if (!sheet.open(QIODevice::ReadOnly))
            return false;
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
        tessarine::test::registerPlaceholderTypes();
        tessarine::Session::initialize();
        tessarine::QMLManager::instance()->initialize();
        return true;
    };
    const auto tearDown = [] {
        tessarine::QMLManager::instance()->deinitialize();
        delete tessarine::Session::instance();
    };
    return tessarine::testing::runGuiTests(argc, argv, "shell", setUp, tearDown);
}
