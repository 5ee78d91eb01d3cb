#pragma once
// The locator resolver over the live QObject, QWidget and QQuickItem trees of the program.
//
// A locator is a path of segments: "//name" picks among the current candidates, "/name" among
// the candidates and all their descendants. A name starting with a lower-case letter is an
// objectName, any other a component name (class name without namespace, QML type name), "*"
// matches everything; "name[n]" keeps the n-th match only. Example: //mainWindow//QFrame//ok.
#include "common/testagent/locatorresolver.h"
#include "common/vey_export.h"

#include <QtCore/QObject>

namespace tessarine {

class LocatorResolverImplPrivate;

class VEY_EXPORT LocatorResolverImpl : public QObject, public LocatorResolver {
    Q_OBJECT
    Q_INTERFACES(tessarine::LocatorResolver)
    Q_PROPERTY(bool ignoreNamespace READ ignoreNamespace WRITE setIgnoreNamespace NOTIFY
                   ignoreNamespaceChanged)
public:
    explicit LocatorResolverImpl(QObject* parent = nullptr);
    ~LocatorResolverImpl() override;

    bool ignoreNamespace() const;
    void setIgnoreNamespace(bool ignore);

    QList<QObject*> find(const QString& path) const override;
    QList<QObject*> find(const QList<QObject*>& roots, const QString& path) const override;
    QString getLocator(const QObject* object) const override;
    // While steady, the tree is taken as unchanging and what locators find out about it is
    // kept: one answer of the whole tree asks the same few things thousands of times. Leaving
    // it forgets what was kept.
    void setSteady(bool steady);
    QString getLocator(const QObject* object, const QList<QObject*>& roots) const override;
    bool getGlobalRect(QObject* object, QRectF& rect) const override;
    bool getListedItems(QObject* object, QList<QList<ListItem>>& rows) const override;
    QString getComponentName(const QObject* object) const override;

Q_SIGNALS:
    void ignoreNamespaceChanged();

private:
    LocatorResolverImplPrivate* const d;
};

// Whether the object's class or one of its bases has that class name (for QML classes that
// cannot be named at compile time, such as "QQuickListView").
VEY_EXPORT bool isInheritedFrom(const QObject* object, const QString& className);

} // namespace tessarine
