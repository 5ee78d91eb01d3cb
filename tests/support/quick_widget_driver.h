#pragma once
// Test helper: finds and drives the QML items of a QQuickWidget as a person would, by name,
// with clicks at their centres and drags in small steps; and finds the open widget dialogs.
#include <QtCore/QLineF>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace tessarine::testing {

class QuickWidgetDriver {
public:
    virtual ~QuickWidgetDriver() = default;
    virtual QQuickWidget* quick() const = 0;

    QQuickItem* root() const { return quick() ? quick()->rootObject() : nullptr; }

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
    static QQuickItem* visualSearch(QQuickItem* base, const QString& name) {
        for (QQuickItem* child : base->childItems()) {
            if (child->objectName() == name && child->isVisible())
                return child;
            if (QQuickItem* found = visualSearch(child, name))
                return found;
        }
        return nullptr;
    }
    static QPoint centreOf(QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::mouseClick(quick(), button, modifiers, centreOf(item));
    }
    // A press, moves of 8 pixels and a release: a drag as ZvDraggableMouseArea knows it.
    void drag(QQuickItem* from, QQuickItem* to) const {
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
};

} // namespace tessarine::testing
