// The toolkit's widget tests run inside one Qt application on the offscreen platform, with the
// program's fonts and style sheet applied and a session whose settings live in a temporary
// home made for the run.
#include "fonts.h"
#include "widget_test_support.h"

#include "common/session/session.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>

namespace {
tessarine::test::CountingStyle* g_countingStyle = nullptr;
}

// The style sheet wraps the application style, so the counting style is kept here.
tessarine::test::CountingStyle* tessarine::test::CountingStyle::instance() { return g_countingStyle; }

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toUtf8() + '/' + variable);
    qputenv("HOME", home.path().toUtf8());

    QCoreApplication::setOrganizationName(QStringLiteral("VantorixTests"));
    QCoreApplication::setApplicationName(QStringLiteral("widgets"));
    QApplication app(argc, argv);
    g_countingStyle =
        new tessarine::test::CountingStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setStyle(g_countingStyle);
    tessarine::loadFonts();
    QFile sheet(QStringLiteral(":/style/zvblue.qss"));
    if (!sheet.open(QIODevice::ReadOnly))
        return 2;
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    tessarine::Session::initialize();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    delete tessarine::Session::instance();
    return result;
}
