// The FILES tab's tests: the session, the QML manager and the files view on the program's one
// QML engine, with the server side in the program's own network namespace.
#include "fonts.h"
#include "scene_types.h"
#include "support/gui_test_main.h"

#include "common/session/session.h"
#include "common/shell/qmlmanager.h"

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>

#include <csignal>

namespace {

class FilesTabEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        tessarine::loadFonts();
        QFile sheet(QStringLiteral(":/style/zvblue.qss"));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        tessarine::registerLoopbackPlaceholderTypes();
        tessarine::Session::initialize();
        tessarine::QMLManager::instance()->initialize();
    }
    void TearDown() override {
        tessarine::QMLManager::instance()->deinitialize();
        delete tessarine::Session::instance();
    }
};

} // namespace

int main(int argc, char** argv) {
    // A peer that goes away mid-write must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::AddGlobalTestEnvironment(new FilesTabEnvironment);
    return tessarine::testing::runGuiTests(argc, argv, "files_tab");
}
