#pragma once
// main() of a GUI test program whose tests talk to the server side on the desktop program's
// fixed ports (tests/support/namespaced_servers.h): the process enters a network namespace of
// its own before anything starts a thread, so that the Qt application, its threads and every
// server it starts share 127.0.0.1 with nothing else, and copies of the program run side by
// side. Then, as in the framework's tests: a temporary home for settings and logs, and one Qt
// application on the offscreen platform unless the environment names another.
//
//   int main(int argc, char** argv) { return tessarine::testing::runGuiTests(argc, argv, "name"); }
//
// A program that needs more of the application (fonts, style sheet, session) sets it up in
// setUp, which fails the run by returning false, and releases it in tearDown.
#include "support/hang_report.h"
#include "support/network_namespace.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <functional>

namespace tessarine::testing {

inline int runGuiTests(int argc, char** argv, const char* applicationName,
                       const std::function<bool(QApplication&)>& setUp = {},
                       const std::function<void()>& tearDown = {}) {
    const std::string failure = enterNetworkNamespace();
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
    // Qt wants its runtime folder private; it makes the others itself.
    const QString runtime = home.filePath(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return 2;
    qputenv("HOME", home.path().toUtf8());

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VantorixTests"));
    QCoreApplication::setApplicationName(QString::fromUtf8(applicationName));
    if (setUp && !setUp(app))
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    // Started only now: the namespace is entered before any thread runs.
    ::testing::UnitTest::GetInstance()->listeners().Append(new HangReport);
    const int result = RUN_ALL_TESTS();
    if (tearDown)
        tearDown();
    return result;
}

} // namespace tessarine::testing
