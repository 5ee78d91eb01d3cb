// The timecode cue list's tests: its QML on the session and the program's one QML engine,
// against the loopback server in the program's own network namespace. The locale is fixed,
// as the frame format texts follow it.
#include "support/gui_test_main.h"
#include "support/session_qml_environment.h"

#include "glimvane/media/media_library_events.h"

#include <QtCore/QLocale>

#include <csignal>

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::AddGlobalTestEnvironment(new tessarine::testing::SessionQmlEnvironment(
        // The server's "cueTrigger" events are read as the desktop program reads them.
        {.styled = true, .afterSession = [] {
             tessarine::registerCueLibraryEvents();
         }}));
    return tessarine::testing::runGuiTests(argc, argv, "timecode_cue_list");
}
