// The import candidate models and the import dialogs, as the QML tests run (see
// qml/qml_tests_main.h).
#include "qml/qml_tests_main.h"

#include <QtCore/QLocale>

int main(int argc, char** argv) {
    // Durations are typed with a decimal point, whatever the machine's language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return tessarine::test::runQmlTests(argc, argv, "import_dialogs");
}
