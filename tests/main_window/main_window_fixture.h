#pragma once
// A main window over the test program's session, following its connection provider, on the
// 1920 x 1080 screen; made with a stored size, position and drawer state, shown, and handed to
// the test once its deferred start-up work has run. The loopback server is started by the
// tests that need it.
#include "shell/shell_fixture.h"

#include "common/config/configuration.h"
#include "common/shell/discoverypanel.h"
#include "common/shell/mainmenu.h"
#include "common/shell/mainwindow.h"
#include "common/widgets/zvdialog.h"
#include "common/widgets/zvsplitter.h"
#include "support/patience.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>

#include <memory>
#include <optional>
#include <set>

namespace tessarine::test {

class MainWindowTest : public ShellServerTest {
protected:
    // Nothing stored for the size or the position: the program's defaults.
    struct Stored {
        std::optional<QSize> size = QSize(1800, 900);
        std::optional<QPoint> position = QPoint(40, 30);
        bool drawerOpen = false;
    };

    void TearDown() override {
        window.reset();
        ShellServerTest::TearDown();
    }

    static Configuration* configuration() { return session()->configuration(); }

    void makeWindow(const Stored& stored) {
        if (stored.size)
            configuration()->setValue(MAINWINDOW_SIZE, *stored.size);
        else
            configuration()->resetValue(MAINWINDOW_SIZE);
        if (stored.position)
            configuration()->setValue(MAINWINDOW_POSITION, *stored.position);
        else
            configuration()->resetValue(MAINWINDOW_POSITION);
        configuration()->setValue(DISCOVERY_DRAWER_EXPANDED, stored.drawerOpen);
        window = std::make_unique<MainWindow>();
        // The window's deferred start-up work runs from a 200 ms single shot started in its
        // constructor, or once its pages are built where that is later; one of the same length
        // started after it runs after it.
        bool startedUp = false;
        QTimer::singleShot(200, window.get(), [&] { startedUp = true; });
        window->setConnectionProvider(provider());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The drawer has its scene, and the state stored for it, once it is made.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->discoveryPanel()->rootObject() != nullptr; },
                            tessarine::testing::patienceMs(10000)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return startedUp && window->hasStarted(); },
                                    tessarine::testing::patienceMs(10000)));
    }
    void makeWindow() { makeWindow(Stored{}); }

    ZvSplitter* player() const {
        return qobject_cast<ZvSplitter*>(window->page(MainWindow::PlayerTab));
    }
    DiscoveryPanel* drawer() const { return window->discoveryPanel(); }
    void setDrawerOpen(bool open) const {
        drawer()->rootObject()->setProperty("open", open);
        ASSERT_EQ(drawer()->isExpanded(), open);
    }

    // The main menu's entry of that text; a failure when there is none.
    QAction* menuEntry(const QString& text) const {
        for (QAction* action : window->mainMenu()->actions())
            if (action->text() == text)
                return action;
        ADD_FAILURE() << "no menu entry " << text.toStdString();
        return nullptr;
    }
    // The QML windows (dialogs of their own) shown now.
    static std::set<QQuickWindow*> shownQmlWindows() {
        std::set<QQuickWindow*> shown;
        for (QWindow* top : QGuiApplication::topLevelWindows())
            if (auto* quick = qobject_cast<QQuickWindow*>(top); quick && quick->isVisible())
                shown.insert(quick);
        return shown;
    }
    // The widget dialogs a test opened go before the window.
    static void hideWidgetDialogs() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<ZvDialog*>(widget))
                widget->hide();
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace tessarine::test
