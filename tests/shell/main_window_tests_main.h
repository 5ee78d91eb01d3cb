#pragma once
// main() of a test program over the whole main window: one Qt application inside a network
// namespace of the program's own, with the program's fonts and style sheet, one session and
// the QML manager's engine. The offscreen platform gets a screen of 1920 x 1080, the size of
// the operators' displays, so that the window (at least 1280 x 600) fits on it.
#include "shell/shell_application.h"
#include "support/gui_test_main.h"

#include <QtCore/QTemporaryFile>
#include <QtQuick/QQuickWindow>

namespace tessarine::test {

inline int runMainWindowTests(int argc, char** argv, const char* applicationName) {
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/main_window_screens_XXXXXX.json"));
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        if (!screens.open())
            return 2;
        screens.write(
            R"({"windowFrameMargins": false, "screens": [{"name": "primary", "x": 0, "y": 0, "width": 1920,
                          "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toUtf8());
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    return testing::runGuiTests(argc, argv, applicationName, setUpShellApplication,
                                tearDownShellApplication);
}

} // namespace tessarine::test
