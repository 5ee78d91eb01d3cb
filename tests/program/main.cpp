// One Qt application in a network namespace of the test program's own, with one session made
// as the program makes it; the program itself runs as a child process in the same namespace.
#include "sdktypes.h"

#include "common/session/session.h"
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    const auto setUp = [](QApplication&) {
        tessarine::initializeSdkTypes();
        tessarine::Session::initialize();
        return true;
    };
    const auto tearDown = [] {
        delete tessarine::Session::instance();
    };
    return tessarine::testing::runGuiTests(argc, argv, "program", setUp, tearDown);
}
