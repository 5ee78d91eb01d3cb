#pragma once
// A shown main window in developer mode, connected to the loopback server, and what the tests
// of its developer tools reach in it: the developer menu, live inspectors and their popups.
#include "main_window/main_window_fixture.h"

#include "common/devtools/developermenu.h"
#include "common/devtools/inspectorhilighter.h"
#include "common/devtools/inspectorwidget.h"

#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QApplication>

namespace tessarine::test {

class DevToolsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped())
            return;
        styleSheet_ = qApp->styleSheet();
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(makeWindow());
        ASSERT_NO_FATAL_FAILURE(connectServer());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->setDeveloperMode(true);
    }
    void TearDown() override {
        for (InspectorWidget* inspector : inspectors())
            delete inspector;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (qApp->styleSheet() != styleSheet_)
            qApp->setStyleSheet(styleSheet_);
        MainWindowTest::TearDown();
    }

    static QList<InspectorWidget*> inspectors() {
        QList<InspectorWidget*> found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* inspector = qobject_cast<InspectorWidget*>(widget))
                found.append(inspector);
        return found;
    }

    // The one inspector F11 makes.
    InspectorWidget* openInspector() {
        EXPECT_TRUE(inspectors().isEmpty());
        QTest::keyClick(window.get(), Qt::Key_F11);
        const QList<InspectorWidget*> made = inspectors();
        EXPECT_EQ(made.size(), 1);
        return made.value(0);
    }

    static QQuickItem* popupRoot(InspectorWidget* inspector) {
        return inspector->overlay() ? inspector->overlay()->popup()->rootObject() : nullptr;
    }
    static QString popupText(InspectorWidget* inspector, const char* property) {
        QQuickItem* root = popupRoot(inspector);
        return root ? root->property(property).toString() : QString();
    }

    // Puts the pointer on global and has the inspector look there at once.
    static void pointAt(InspectorWidget* inspector, QPoint global) {
        QCursor::setPos(global);
        inspector->updateInspectorInfo();
    }
    static QPoint centreOf(const QWidget* widget) {
        return widget->mapToGlobal(widget->rect().center());
    }

private:
    QString styleSheet_;
};

} // namespace tessarine::test
