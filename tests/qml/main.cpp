// The QML tests (see qml_tests_main.h).
#include "qml/qml_tests_main.h"

int main(int argc, char** argv) { return tessarine::test::runQmlTests(argc, argv, "qml"); }
