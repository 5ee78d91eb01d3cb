// Where an element is on screen, in device pixels of the primary screen: what a test script
// clicks. A menu of the menu bar is its title in the bar, a page of a tab widget its tab, an
// action its entry in a menu, the wrapper of a QML dialog its window. On X11 the window system
// says where each top-level window is.
#include "common/testagent/locatorresolverimpl.h"
#include "common/testagent/locatorresolverimpl_p.h"

#include <QtCore/QDebug>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickRenderControl>
#include <QtQuick/QQuickWindow>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace tessarine {

namespace {

QRectF scaledGlobalRect(QPointF topLeft, QSizeF size, qreal ratio) {
    return QRectF(topLeft * ratio, size * ratio);
}

QWindow* topLevelOf(QWindow* window) {
    while (window && window->parent())
        window = window->parent();
    return window;
}

// The top-level window that shows the object on screen: a QQuickWidget's items are drawn into
// the widget's window, not into the window Qt Quick renders them in.
QWindow* screenWindowOf(const QObject* object) {
    if (!object)
        return nullptr;
    if (object->isWidgetType())
        return static_cast<const QWidget*>(object)->window()->windowHandle();
    if (object->isQuickItemType()) {
        QQuickWindow* window = static_cast<const QQuickItem*>(object)->window();
        if (!window)
            return nullptr;
        if (QWindow* render = QQuickRenderControl::renderWindowFor(window))
            return topLevelOf(render);
        return topLevelOf(window);
    }
    if (object->isWindowType())
        return topLevelOf(static_cast<QWindow*>(const_cast<QObject*>(object)));
    return nullptr;
}

// Where the X server has the window's top-left corner, in its own (device) pixels.
std::optional<QPoint> x11Position(const QWindow* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window->handle())
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!geometry)
        return std::nullopt;
    xcb_translate_coordinates_reply_t* translated = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr);
    std::free(geometry);
    if (!translated)
        return std::nullopt;
    const QPoint position(translated->dst_x, translated->dst_y);
    std::free(translated);
    return position;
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

QPointF LocatorResolverImplPrivate::windowSystemOffset(const QObject* object) const {
    QWindow* window = screenWindowOf(object);
    if (!window)
        return {};
    if (steady)
        if (auto known = steadyWindowOffsets.constFind(window); known != steadyWindowOffsets.cend())
            return *known;
    // Qt's belief about a top-level window is what the window manager last told it; a window
    // it placed, moved or framed without saying so is elsewhere on screen, where a click goes.
    QPointF offset;
    if (const std::optional<QPoint> placed = x11Position(window))
        offset =
            QPointF(*placed) - QPointF(window->mapToGlobal(QPoint(0, 0))) * primaryScreenRatio();
    if (steady)
        steadyWindowOffsets.insert(window, offset);
    return offset;
}

QRectF LocatorResolverImplPrivate::getGlobalRect(const QAccessibleInterface* interface) const {
    const QRect rect = interface->rect();
    QPointF topLeft = rect.topLeft();
    if (auto* item = qobject_cast<QQuickItem*>(interface->object()))
        topLeft = item->mapToGlobal(QPointF(0, 0));
    return scaledGlobalRect(topLeft, QSizeF(rect.width(), rect.height()), primaryScreenRatio())
        .translated(windowSystemOffset(interface->object()));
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
                      tab.width() * ratio, tab.height() * ratio)
                   .translated(windowSystemOffset(tabs));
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
                                 QSizeF(geometry.width(), geometry.height()), primaryScreenRatio())
                    .translated(windowSystemOffset(menu));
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
        rect = scaledGlobalRect(item->mapToGlobal(QPointF(0, 0)), item->size(), ratio)
                   .translated(d->windowSystemOffset(item));
        return true;
    }
    if (object->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(object);
        if (d->resolveGlobalGeometryForMenu(widget, rect) ||
            d->resolveGlobalGeometryForTabs(widget, rect))
            return true;
        rect = scaledGlobalRect(widget->mapToGlobal(QPoint(0, 0)), widget->geometry().size(), ratio)
                   .translated(d->windowSystemOffset(widget));
        return true;
    }
    if (object->isWindowType()) {
        auto* window = static_cast<QWindow*>(object);
        rect = scaledGlobalRect(window->mapToGlobal(QPoint(0, 0)), window->size(), ratio)
                   .translated(d->windowSystemOffset(window));
        return true;
    }
    if (auto* action = qobject_cast<QAction*>(object))
        if (d->resolveGlobalGeometryForAction(action, rect))
            return true;
    // The widget code's wrapper of a QML dialog is where the dialog's window is.
    if (object->inherits("tessarine::QmlDialogWrapper")) {
        QObject* dialog = nullptr;
        if (QMetaObject::invokeMethod(object, "activeDialog", Q_RETURN_ARG(QObject*, dialog)) &&
            dialog && dialog != object)
            return getGlobalRect(dialog, rect);
    }
    // QML popups, dialogs, menus and tool tips are placed by their content item.
    if (auto* content = d->contentItem(object))
        return getGlobalRect(content, rect);
    qWarning() << "Failed to determine global position for object" << object;
    return false;
}

} // namespace tessarine
