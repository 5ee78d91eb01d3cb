// The session's server files run in a network namespace of their own, so that the server's
// fixed ports (the patch link, FTP on 21) belong to this program's servers alone.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "session_files");
}
