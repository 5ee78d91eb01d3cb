#pragma once
// The one Qt application of a benchmark run, on the offscreen platform.
#include <QtCore/QByteArray>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

namespace tessarine::bench {

// Makes the application at the first call and says so; later calls make nothing. Settings go
// to a folder of the run, never to the real home. The application lives until the process
// ends, like the widgets made for the benchmarks: tearing widgets down after main() returns
// would run them after Qt's own exit handlers.
inline bool startOffscreenApplication(const char* name) {
    static QApplication* app = nullptr;
    if (app)
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    static QByteArray program(name);
    static int argc = 1;
    static char* argv[] = {program.data(), nullptr};
    app = new QApplication(argc, argv);
    return true;
}

} // namespace tessarine::bench
