#pragma once
// What UI test scripts and the developer inspector ask of the running program's object trees:
// the objects a locator path designates, the locator and component name of an object, its
// rectangle on screen and the entries of its lists. Read-only: nothing here changes the UI.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QMap>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace tessarine {

class VEY_EXPORT LocatorResolver {
public:
    // One entry of a list, table, combo box or menu.
    struct ListItem {
        // Child number among a menu's (or a combo box list's) accessible children, or the
        // number of the row the entry belongs to in a list or table.
        int index = 0;
        // Locator of the object behind the entry, or empty.
        QString location;
        // Accessible texts by key: "name", "description", "value", "help", "accelerator",
        // "debugDescription", "userText".
        QMap<QString, QVariant> values;
        // Global rectangle in device pixels.
        QRectF rect;
        bool visible = false;
        bool selected = false;
        bool enabled = false;
    };

    virtual ~LocatorResolver() = default;

    // From the application's roots; empty when nothing matches.
    virtual QList<QObject*> find(const QString& path) const = 0;
    virtual QList<QObject*> find(const QList<QObject*>& roots, const QString& path) const = 0;
    // Empty for an object of a non-visual type.
    virtual QString getLocator(const QObject* object) const = 0;
    virtual QString getLocator(const QObject* object, const QList<QObject*>& roots) const = 0;
    // Global rectangle in device pixels; false (rect untouched) when it cannot be determined.
    virtual bool getGlobalRect(QObject* object, QRectF& rect) const = 0;
    // The entries, row by row; false when the object has none.
    virtual bool getListedItems(QObject* object, QList<QList<ListItem>>& rows) const = 0;
    virtual QString getComponentName(const QObject* object) const = 0;
};

} // namespace tessarine

Q_DECLARE_INTERFACE(tessarine::LocatorResolver, "LocatorResolver")
