// Where an element is on screen, in device pixels of the primary screen: what a test script
// clicks. A menu of the menu bar is its title in the bar, a page of a tab widget its tab, an
// action its entry in a menu.
#include "common/testagent/locatorresolverimpl.h"
#include "common/testagent/locatorresolverimpl_p.h"

#include <QtCore/QDebug>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtQuick/QQuickItem>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <cmath>

namespace tessarine {

namespace {

QRectF scaledGlobalRect(QPointF topLeft, QSizeF size, qreal ratio) {
    return QRectF(topLeft * ratio, size * ratio);
}

} // namespace

qreal primaryScreenRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QAccessibleInterface* refreshedAccessibleInterface(QObject* object) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
    if (!interface)
        return nullptr;
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(interface));
    return QAccessible::queryAccessibleInterface(object);
}

QRectF LocatorResolverImplPrivate::getGlobalRect(const QAccessibleInterface* interface) const {
    const QRect rect = interface->rect();
    QPointF topLeft = rect.topLeft();
    if (auto* item = qobject_cast<QQuickItem*>(interface->object()))
        topLeft = item->mapToGlobal(QPointF(0, 0));
    return scaledGlobalRect(topLeft, QSizeF(rect.width(), rect.height()), primaryScreenRatio());
}

bool LocatorResolverImplPrivate::findChildGlobalRect(QWidget* widget, QRectF& rect,
                                                     const QString& text,
                                                     QAccessible::Text role) const {
    QAccessibleInterface* interface = refreshedAccessibleInterface(widget);
    if (!interface)
        return false;
    for (int i = 0; i < interface->childCount(); ++i) {
        const QAccessibleInterface* child = interface->child(i);
        if (child && child->text(role) == text) {
            rect = getGlobalRect(child);
            return true;
        }
    }
    return false;
}

bool LocatorResolverImplPrivate::resolveGlobalGeometryForMenu(QWidget* widget, QRectF& rect) const {
    auto* menu = qobject_cast<QMenu*>(widget);
    auto* bar = menu ? qobject_cast<QMenuBar*>(menu->parent()) : nullptr;
    if (!bar)
        return false;
    return findChildGlobalRect(bar, rect, menu->title(), QAccessible::Name);
}

bool LocatorResolverImplPrivate::resolveGlobalGeometryForTabs(const QWidget* widget,
                                                              QRectF& rect) const {
    const QString name = widget->objectName();
    if (!name.isEmpty() && !name.contains(QLatin1String("tab")))
        return false;
    // Pages of a tab widget are children of its inner stack.
    QObject* stack = widget->parent();
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parent()) : nullptr;
    if (!tabs)
        return false;
    const int page = tabs->indexOf(widget);
    if (page < 0)
        return false;
    QAccessibleInterface* bar = refreshedAccessibleInterface(tabs->tabBar());
    if (!bar)
        return false;
    int tabNumber = 0;
    for (int i = 0; i < bar->childCount(); ++i) {
        const QAccessibleInterface* child = bar->child(i);
        if (!child || child->role() != QAccessible::PageTab)
            continue;
        if (tabNumber++ != page)
            continue;
        const QRect tab = child->rect();
        const qreal ratio = primaryScreenRatio();
        rect = QRectF(std::round(tab.left() * ratio), std::round(tab.top() * ratio),
                      tab.width() * ratio, tab.height() * ratio);
        return true;
    }
    return false;
}

bool LocatorResolverImplPrivate::resolveGlobalGeometryForAction(QAction* action,
                                                                QRectF& rect) const {
    QObject* root = action->parent();
    if (!root)
        return false;
    while (root->isWidgetType() && root->parent())
        root = root->parent();
    for (QMenu* menu : root->findChildren<QMenu*>()) {
        // A menu that is not shown puts its entries nowhere on screen: its last place, or the
        // origin before it was first opened, would send a click elsewhere.
        if (!menu->isVisible() || !menu->actions().contains(action))
            continue;
        if (findChildGlobalRect(menu, rect, action->text(), QAccessible::Name))
            return true;
        const QRect geometry = menu->actionGeometry(action);
        if (geometry.right() >= geometry.left() && geometry.bottom() >= geometry.top()) {
            // In device pixels like every other rectangle, or a click on a scaled screen
            // misses the entry.
            rect =
                scaledGlobalRect(menu->mapToGlobal(geometry.topLeft()),
                                 QSizeF(geometry.width(), geometry.height()), primaryScreenRatio());
            return true;
        }
    }
    return false;
}

bool LocatorResolverImpl::getGlobalRect(QObject* object, QRectF& rect) const {
    if (!object)
        return false;
    const qreal ratio = primaryScreenRatio();
    if (object->isQuickItemType()) {
        auto* item = static_cast<QQuickItem*>(object);
        rect = scaledGlobalRect(item->mapToGlobal(QPointF(0, 0)), item->size(), ratio);
        return true;
    }
    if (object->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(object);
        if (d->resolveGlobalGeometryForMenu(widget, rect) ||
            d->resolveGlobalGeometryForTabs(widget, rect))
            return true;
        rect =
            scaledGlobalRect(widget->mapToGlobal(QPoint(0, 0)), widget->geometry().size(), ratio);
        return true;
    }
    if (object->isWindowType()) {
        auto* window = static_cast<QWindow*>(object);
        rect = scaledGlobalRect(window->mapToGlobal(QPoint(0, 0)), window->size(), ratio);
        return true;
    }
    if (auto* action = qobject_cast<QAction*>(object))
        if (d->resolveGlobalGeometryForAction(action, rect))
            return true;
    // QML popups, dialogs, menus and tool tips are placed by their content item.
    if (auto* content = d->contentItem(object))
        return getGlobalRect(content, rect);
    qWarning() << "Failed to determine global position for object" << object;
    return false;
}

} // namespace tessarine
