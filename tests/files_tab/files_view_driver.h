#pragma once
// The files view in a main window, and the pointer moves of an operator on it: rows found by
// their object names, real presses, moves in steps of a few pixels and releases.
#include "files_tab_fixture.h"

#include "common/files/filesview.h"

#include <QtCore/QLineF>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

namespace tessarine::test {

class FilesViewDriver {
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
    QQuickWidget* quick() const { return view_->quickWidget(); }
    QQuickItem* root() const { return quick() ? quick()->rootObject() : nullptr; }
    QMainWindow& window() { return window_; }
    FilesView* view() const { return view_; }

    // The first visible item of that name in the visual tree (list rows have no QObject
    // parent), then among the QObject children.
    QQuickItem* item(const QString& name, QQuickItem* within = nullptr) const {
        QQuickItem* base = within ? within : root();
        if (!base)
            return nullptr;
        if (QQuickItem* found = visualSearch(base, name))
            return found;
        for (QQuickItem* found : base->findChildren<QQuickItem*>(name))
            if (found->isVisible())
                return found;
        return nullptr;
    }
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
    static QQuickItem* visualSearch(QQuickItem* base, const QString& name) {
        for (QQuickItem* child : base->childItems()) {
            if (child->objectName() == name && child->isVisible())
                return child;
            if (QQuickItem* found = visualSearch(child, name))
                return found;
        }
        return nullptr;
    }
    QObject* object(const QString& name, QObject* within = nullptr) const {
        return (within ? within : root())->findChild<QObject*>(name);
    }
    QQuickItem* row(const QString& browser, const QString& name) const {
        QQuickItem* list = item(browser);
        return list ? item("fileRow-" + name, list) : nullptr;
    }
    QPoint centreOf(QQuickItem* item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(quick(), button, Qt::NoModifier, centreOf(item));
    }
    // A press, moves of 8 pixels and a release: a drag as ZvDraggableMouseArea knows it.
    void drag(QQuickItem* from, QQuickItem* to) {
        const QPoint start = centreOf(from);
        const QPoint end = centreOf(to);
        QTest::mousePress(quick(), Qt::LeftButton, Qt::NoModifier, start);
        const int steps = std::max(4, static_cast<int>(QLineF(start, end).length() / 8));
        for (int step = 1; step <= steps; ++step) {
            QTest::mouseMove(quick(), start + (end - start) * step / steps);
            QTest::qWait(0);
        }
        QTest::mouseRelease(quick(), Qt::LeftButton, Qt::NoModifier, end);
    }

    // The open dialog of a class (by its meta-object name), or null.
    static QWidget* dialog(const char* className) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->inherits(className))
                return widget;
        return nullptr;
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
