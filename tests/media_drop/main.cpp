// Drops of media onto collection slots against the loopback server and pure-ftpd, in the
// program's own network namespace, with one Qt application.
#include "support/gui_test_main.h"

int main(int argc, char** argv) {
    return tessarine::testing::runGuiTests(argc, argv, "media_drop");
}
