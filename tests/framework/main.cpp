// The framework's tests run inside one Qt application on the offscreen platform. Settings,
// logs and documents go to a temporary home made for the run, never to the real one.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toUtf8() + '/' + variable);
    qputenv("HOME", home.path().toUtf8());

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VantorixTests"));
    QCoreApplication::setApplicationName(QStringLiteral("framework"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
