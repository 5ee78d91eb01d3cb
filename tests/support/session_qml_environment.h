#pragma once
// The one session and QML manager that every test of a namespaced GUI test program shares,
// made before the first test and released after the last:
//
//   ::testing::AddGlobalTestEnvironment(new tessarine::testing::SessionQmlEnvironment(options));
//
// The program links the application's framework and includes tools/loopback_server.
#include "fonts.h"
#include "scene_types.h"

#include "common/session/session.h"
#include "common/shell/qmlmanager.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>

#include <functional>
#include <utility>

namespace tessarine::testing {

struct SessionQmlOptions {
    // The application's fonts and style sheet, as the desktop program draws.
    bool styled = false;
    // Runs once the session is made, before the QML manager.
    std::function<void()> afterSession;
    // Fills the type registry instead of the loopback server's scene types: a test program that
    // links the program's start-up steps gives the program's own registration here.
    std::function<void()> registerTypes;
};

class SessionQmlEnvironment : public ::testing::Environment {
public:
    explicit SessionQmlEnvironment(SessionQmlOptions options = {}) : options_(std::move(options)) {}

    void SetUp() override {
        if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        if (options_.styled) {
            loadFonts();
            QFile sheet(QStringLiteral(":/style/zvblue.qss"));
            ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
            qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        }
        // The scene types, each building placeholders, as in the desktop program: the player
        // lists find the players of their replicas by type.
        if (options_.registerTypes)
            options_.registerTypes();
        else
            registerLoopbackPlaceholderTypes();
        Session::initialize();
        if (options_.afterSession)
            options_.afterSession();
        QMLManager::instance()->initialize();
    }
    void TearDown() override {
        QMLManager::instance()->deinitialize();
        delete Session::instance();
    }

private:
    SessionQmlOptions options_;
};

} // namespace tessarine::testing
