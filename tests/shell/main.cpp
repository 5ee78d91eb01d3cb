// The shell's widgets run in one Qt application inside a network namespace of the program's
// own (the loopback server takes the program's fixed ports of 127.0.0.1), with the program's
// fonts and style sheet, a temporary home for the settings, one session and the QML manager's
// engine (the notification pills of the status bar are QML).
#include "fonts.h"

#include "common/session/session.h"
#include "common/shell/qmlmanager.h"
#include "loopback/loopback_clients.h"
#include "support/network_namespace.h"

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
    QCoreApplication::setApplicationName(QStringLiteral("shell"));
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    tessarine::loadFonts();
    QFile sheet(QStringLiteral(":/style/zvblue.qss"));
    if (!sheet.open(QIODevice::ReadOnly))
        return 2;
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    tessarine::test::registerPlaceholderTypes();
    tessarine::Session::initialize();
    tessarine::QMLManager::instance()->initialize();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    tessarine::QMLManager::instance()->deinitialize();
    delete tessarine::Session::instance();
    return result;
}
