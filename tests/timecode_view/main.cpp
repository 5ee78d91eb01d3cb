// The timecode panel's widget and QML on the session and the program's one QML engine,
// against the loopback server in the program's own network namespace. The locale is fixed,
// as the frame format texts follow it. The types are registered as the program registers them,
// so that the panel meets the scene replica the operator's program builds.
#include "sdktypes.h"
#include "support/gui_test_main.h"
#include "support/session_qml_environment.h"

#include <QtCore/QLocale>

#include <csignal>

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::AddGlobalTestEnvironment(new tessarine::testing::SessionQmlEnvironment(
        {.styled = true, .registerTypes = tessarine::initializeSdkTypes}));
    return tessarine::testing::runGuiTests(argc, argv, "timecode_view");
}
