// The discovery views' tests: the connect dialog, the "Units" drawer and its cards, on the QML
// manager's engine and the session's real connection and server list. The process enters a
// network namespace of its own before any thread starts, so that the loopback server's
// heartbeats and fixed ports stay inside it; then a temporary home, the program's fonts and
// style sheet, the session and the QML manager.
#include "fonts.h"
#include "scene_types.h"
#include "support/network_namespace.h"

#include "common/session/session.h"
#include "common/shell/qmlmanager.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    const std::string failure = tessarine::testing::enterNetworkNamespace();
    if (!failure.empty())
        std::fprintf(stderr, "no network namespace of its own, tests that need one skip: %s\n",
                     failure.c_str());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(variable, home.path().toUtf8() + '/' + variable);
    const QString runtime = home.filePath(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return 2;
    qputenv("HOME", home.path().toUtf8());

    QCoreApplication::setOrganizationName(QStringLiteral("VantorixTests"));
    QCoreApplication::setApplicationName(QStringLiteral("discovery_views"));
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    tessarine::loadFonts();
    QFile sheet(QStringLiteral(":/style/zvblue.qss"));
    if (!sheet.open(QIODevice::ReadOnly))
        return 2;
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    // The scene types, each building placeholders, as in the desktop program: the player
    // lists find the players of their replicas by type.
    tessarine::registerLoopbackPlaceholderTypes();
    tessarine::Session::initialize();
    // Inside the namespace only: the listener joins the heartbeats' multicast group.
    if (failure.empty())
        tessarine::Session::instance()->startHeartbeatListener();
    tessarine::QMLManager::instance()->initialize();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    tessarine::QMLManager::instance()->deinitialize();
    delete tessarine::Session::instance();
    return result;
}
