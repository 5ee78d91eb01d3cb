#pragma once
// The private part of the locator resolver, shared by its three source files: names and
// search (locatorresolverimpl.cpp), geometry (elementgeometry.cpp) and list entries
// (listeditems.cpp).
#include "common/testagent/locatorresolverimpl.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>

class QAction;
class QComboBox;
class QQuickItem;
class QQuickWidget;
class QWidget;
class QWindow;

namespace tessarine {

class LocatorResolverImplPrivate {
public:
    using ListItem = LocatorResolver::ListItem;

    explicit LocatorResolverImplPrivate(LocatorResolverImpl* owner) : owner(owner) {}

    // Names and search.
    QString getComponentName(const QObject* object) const;
    QString getName(const QObject* object) const;
    bool isMatchByName(const QString& name, const QObject* object) const;
    // False when the identifier has no name; index is -1 without "[n]".
    bool parseIdentifier(const QString& identifier, QString& name, qint64& index) const;
    QList<QObject*> getChildren(const QObject* object) const;
    QObject* getParent(const QObject* object, const QList<QObject*>& roots) const;
    // The QQuickWidget among the roots and their descendants that shows item as its root.
    QQuickWidget* showingWidget(const QQuickItem* item, const QList<QObject*>& roots) const;
    QList<QObject*> findObjects(const QList<QObject*>& candidates, const QString& identifier,
                                bool recursive) const;
    // The locator of an object under the steady top-level widgets, from its parent's.
    QString steadyLocator(const QObject* object) const;
    // isVisualType, the class names looked at once a class while steady.
    bool isVisual(const QObject* object) const;
    // The object's "contentItem" property, or null.
    QQuickItem* contentItem(const QObject* object) const;

    // Geometry.
    bool resolveGlobalGeometryForMenu(QWidget* widget, QRectF& rect) const;
    bool resolveGlobalGeometryForTabs(const QWidget* widget, QRectF& rect) const;
    bool resolveGlobalGeometryForAction(QAction* action, QRectF& rect) const;
    bool findChildGlobalRect(QWidget* widget, QRectF& rect, const QString& text,
                             QAccessible::Text role) const;
    QRectF getGlobalRect(const QAccessibleInterface* interface) const;
    // What the window system puts the object's top-level window off from where Qt believes it
    // is, in device pixels: a window manager may place or frame a window without telling the
    // program. Zero where the window system cannot be asked.
    QPointF windowSystemOffset(const QObject* object) const;

    // List entries.
    ListItem getCellInformation(const QAccessibleInterface* interface, int index) const;
    bool getComboBoxItems(const QComboBox* comboBox, const QAccessibleInterface* interface,
                          QList<ListItem>& items) const;
    bool getMenuItems(const QObject* menu, const QAccessibleInterface* interface,
                      QList<ListItem>& items) const;
    bool getListItems(const QAccessibleInterface* interface, QList<QList<ListItem>>& rows) const;
    bool getQmlComboBoxItems(const QObject* comboBox, QList<QList<ListItem>>& rows) const;
    bool getQmlPopupMenuItems(const QObject* menu, QList<QList<ListItem>>& rows) const;

    LocatorResolverImpl* owner;
    bool ignoreNamespace = true;
    // The widget last found showing a root item: a whole tree's locators ask for the same few
    // over and over, and a search of every root's descendants is far dearer than a check.
    mutable QHash<const QQuickItem*, QPointer<QQuickWidget>> showingWidgets;
    // While steady: the QQuickWidgets among the descendants of the roots first asked with, by
    // the item each shows, and the top-level widgets.
    bool steady = false;
    mutable bool steadyWidgetsKnown = false;
    mutable QHash<const QQuickItem*, QQuickWidget*> steadyShowingWidgets;
    mutable QList<QObject*> steadyTopLevels;
    // While steady: every object's locator asked for so far (a whole tree asks for each one's
    // parent's just before), component names and "contentItem" property numbers by class.
    mutable QHash<const QObject*, QString> steadyLocators;
    mutable QHash<const QMetaObject*, QString> steadyComponentNames;
    mutable QHash<const QMetaObject*, int> steadyContentItemProperties;
    // While steady: whether a class is a visual one by its name (plain objects, the many
    // non-visual children of a tree, have their class chains read otherwise).
    mutable QHash<const QMetaObject*, bool> steadyVisualClasses;
    // While steady: each top-level window's offset from the window system, asked once.
    mutable QHash<const QWindow*, QPointF> steadyWindowOffsets;
};

// Whether locators reach the object: widgets, quick items, actions, windows, and QML popups,
// dialogs, menus, tool tips and dialog wrappers, which are plain objects.
bool isVisualType(const QObject* object);

// The object's accessible interface freshly made, so that it and its children show the
// object's present state rather than a cached one; null when it has none.
QAccessibleInterface* refreshedAccessibleInterface(QObject* object);

// The device pixel ratio of the primary screen, by which every reported rectangle is scaled.
qreal primaryScreenRatio();

} // namespace tessarine
