// The import candidate models and the import dialogs: one Qt application with the program's
// fonts and style sheet, a session whose settings live in a temporary home, and the QML
// manager's one engine. On the offscreen platform the scene graph draws in software; under
// Xvfb it uses OpenGL.
#include "fonts.h"

#include "common/session/session.h"
#include "common/shell/qmlmanager.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toUtf8() + '/' + variable);
    qputenv("HOME", home.path().toUtf8());
    // Durations are typed with a decimal point, whatever the machine's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCoreApplication::setOrganizationName(QStringLiteral("VantorixTests"));
    QCoreApplication::setApplicationName(QStringLiteral("import_dialogs"));
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    tessarine::loadFonts();
    QFile sheet(QStringLiteral(":/style/zvblue.qss"));
    if (!sheet.open(QIODevice::ReadOnly))
        return 2;
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    tessarine::Session::initialize();
    tessarine::QMLManager::instance()->initialize();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    tessarine::QMLManager::instance()->deinitialize();
    delete tessarine::Session::instance();
    return result;
}
