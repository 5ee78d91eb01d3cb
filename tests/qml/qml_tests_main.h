#pragma once
// main() of a QML test program: one Qt application with the program's fonts and style sheet, a
// session whose settings live in a temporary home, and the QML manager's one engine. On the
// offscreen platform the scene graph draws in software; under Xvfb it uses OpenGL.
#include "fonts.h"

#include "common/session/session.h"
#include "common/shell/qmlmanager.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>

namespace tessarine::test {

inline int runQmlTests(int argc, char** argv, const char* applicationName) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toUtf8() + '/' + variable);
    qputenv("HOME", home.path().toUtf8());

    QCoreApplication::setOrganizationName(QStringLiteral("VantorixTests"));
    QCoreApplication::setApplicationName(QString::fromUtf8(applicationName));
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    loadFonts();
    QFile sheet(QStringLiteral(":/style/zvblue.qss"));
    if (!sheet.open(QIODevice::ReadOnly))
        return 2;
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    Session::initialize();
    QMLManager::instance()->initialize();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QMLManager::instance()->deinitialize();
    delete Session::instance();
    return result;
}

} // namespace tessarine::test
