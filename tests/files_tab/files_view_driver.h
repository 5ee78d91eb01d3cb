#pragma once
// The files view in a main window, and the pointer moves of an operator on it: rows found by
// their object names, real presses, moves in steps of a few pixels and releases.
#include "files_tab_fixture.h"

#include "common/files/filesview.h"
#include "support/quick_widget_driver.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

namespace tessarine::test {

class FilesViewDriver : public testing::QuickWidgetDriver {
public:
    FilesViewDriver() {
        window_.resize(1500, 800);
        view_ = new FilesView(&window_);
        window_.setCentralWidget(view_);
        window_.show();
    }
    ~FilesViewDriver() {
        // Dialogs left open by a failed test go with the window.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != &window_ && widget->inherits("tessarine::ZvDialog"))
                widget->close();
    }
    bool ready() {
        return waitFor([&] {
            QQuickItem* root = this->root();
            return root && root->width() > 0 && item("localFilesBrowser") &&
                   item("serverFilesBrowser");
        });
    }
    QQuickWidget* quick() const override { return view_->quickWidget(); }
    QMainWindow& window() { return window_; }
    FilesView* view() const { return view_; }

    // Visible or not, in the visual tree and then among the QObject children.
    static QQuickItem* any(QQuickItem* base, const QString& name) {
        for (QQuickItem* child : base->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = any(child, name))
                return found;
        }
        return base->findChild<QQuickItem*>(name);
    }
    QObject* object(const QString& name, QObject* within = nullptr) const {
        return (within ? within : root())->findChild<QObject*>(name);
    }
    QQuickItem* row(const QString& browser, const QString& name) const {
        QQuickItem* list = item(browser);
        return list ? item("fileRow-" + name, list) : nullptr;
    }
    static bool waitForDialog(const char* className) {
        return waitFor([&] { return dialog(className) != nullptr; });
    }
    static void accept(QWidget* dialog) {
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("acceptButton"));
        ASSERT_TRUE(button);
        button->click();
    }
    static void cancel(QWidget* dialog) {
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        ASSERT_TRUE(button);
        button->click();
    }

private:
    QMainWindow window_;
    FilesView* view_ = nullptr;
};

} // namespace tessarine::test
