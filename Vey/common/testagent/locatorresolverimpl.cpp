/*
 * Turns locator paths into live objects and objects back into locator paths. A search splits the
 * path into segments and feeds each segment's matches, through their children, to the next; the
 * way back climbs from an object through its parents and joins their names. Both directions use
 * the same component names and a tree that bridges QObject parents, quick items and the widgets
 * that show them. In steady mode answers are kept in tables keyed by object or class address, so
 * the tree must stay put until setSteady() is called again.
 */
#include "common/testagent/locatorresolverimpl.h"
#include "common/testagent/locatorresolverimpl_p.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QWindow>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>
#include <limits>

namespace tessarine {

namespace {

const QString kLocatorSeparator = QStringLiteral("//");

// "//" or "/", then everything up to the next slash.
const QRegularExpression& locatorSegmentPattern() {
    // Compiled once, at the first call. For "//mainWindow/ok" it yields the pairs "//",
    // "mainWindow" and "/", "ok".
    static const QRegularExpression pattern(QStringLiteral("(\\/{1,2})([^\\/]+)"));
    return pattern;
}

// A name without brackets, optionally followed by "[n]".
const QRegularExpression& locatorIdentifierPattern() {
    // The second group is captured only when an index is given: "ok[2]" gives "ok" and "2", plain
    // "ok" gives the name alone.
    static const QRegularExpression pattern(QStringLiteral("([^\\[\\]]+)(?:\\[(\\d+)\\])?"));
    return pattern;
}

// Plain objects that QML shows as popups, dialogs, menus and tool tips, and the widget
// toolkit's QML dialog wrapper, are reached by locators although they are no items.
bool hasVisualClassName(const QMetaObject* meta) {
    static const QLatin1StringView prefixes[] = {
        QLatin1StringView("QQuickPopup"), QLatin1StringView("QQuickDialog"),
        QLatin1StringView("QQuickMenu"), QLatin1StringView("QQuickToolTip"),
        QLatin1StringView("tessarine::QmlDialogWrapper")};
    // The whole chain of bases is tried, so a class whose own name fits no prefix still counts
    // when one of its bases does.
    for (; meta; meta = meta->superClass()) {
        const QLatin1StringView name(meta->className());
        for (QLatin1StringView prefix : prefixes)
            if (name.startsWith(prefix))
                return true;
    }
    return false;
}

// Candidates and results keep the order of first addition and hold each object once.
class OrderedObjects {
public:
    // Null is dropped here, so callers can add a missing root or content item unchecked.
    void add(QObject* object) {
        if (object && !seen_.contains(object)) {
            seen_.insert(object);
            list_.append(object);
        }
    }
    void add(const QList<QObject*>& objects) {
        for (QObject* object : objects)
            add(object);
    }
    qsizetype size() const { return list_.size(); }
    const QList<QObject*>& list() const { return list_; }

private:
    QList<QObject*> list_;
    QSet<QObject*> seen_;
};

// Climbs QObject parents, not item parents; null in gives null out.
QObject* topMostAncestor(QObject* object) {
    while (object && object->parent())
        object = object->parent();
    return object;
}

} // namespace

bool isVisualType(const QObject* object) {
    if (!object)
        return false;
    // The cheap type tests come first; the chain of class names is read only for objects that fail
    // them.
    if (object->isWidgetType() || object->isQuickItemType() || object->isWindowType() ||
        qobject_cast<const QAction*>(object))
        return true;
    return hasVisualClassName(object->metaObject());
}

// Has to give the same answer as isVisualType(), whose type tests it repeats; only the class name
// part is kept, one entry per class.
bool LocatorResolverImplPrivate::isVisual(const QObject* object) const {
    if (!steady)
        return isVisualType(object);
    if (!object)
        return false;
    if (object->isWidgetType() || object->isQuickItemType() || object->isWindowType() ||
        qobject_cast<const QAction*>(object))
        return true;
    const QMetaObject* meta = object->metaObject();
    auto known = steadyVisualClasses.constFind(meta);
    if (known == steadyVisualClasses.cend())
        known = steadyVisualClasses.insert(meta, hasVisualClassName(meta));
    return *known;
}

// qt_metacast() compares full class names, namespace included, up the chain of C++ bases. It is
// not a const member, hence the cast.
bool isInheritedFrom(const QObject* object, const QString& className) {
    return object && const_cast<QObject*>(object)->qt_metacast(className.toUtf8().constData());
}

// --- Names ----------------------------------------------------------------------------------

QString LocatorResolverImplPrivate::getComponentName(const QObject* object) const {
    // The object must not be null: callers check that before they ask for a name.
    const QMetaObject* meta = object->metaObject();
    if (steady) {
        if (auto known = steadyComponentNames.constFind(meta); known != steadyComponentNames.cend())
            return *known;
    }
    const QString className = QString::fromUtf8(meta->className());
    QString name = className;
    // Generated classes of QML-defined types, e.g. SettingsPanel_QMLTYPE_12.
    const qsizetype qml = className.indexOf(QLatin1String("_QML"));
    const qsizetype scope = className.indexOf(QLatin1String("::"));
    // Only the part up to the first "::" goes, so "a::b::C" becomes "b::C". A name cut at "_QML"
    // keeps any namespace it has.
    if (qml >= 0)
        name = className.left(qml);
    else if (ignoreNamespace && scope >= 0)
        name = className.mid(scope + 2);
    if (steady)
        steadyComponentNames.insert(meta, name);
    return name;
}

// An object without an objectName goes by its component name, so siblings of one class can share a
// name in a locator.
QString LocatorResolverImplPrivate::getName(const QObject* object) const {
    const QString name = object->objectName();
    return name.isEmpty() ? getComponentName(object) : name;
}

bool LocatorResolverImplPrivate::isMatchByName(const QString& name, const QObject* object) const {
    if (name == QLatin1String("*"))
        return true;
    if (name.isEmpty())
        return false;
    // The first character alone decides what is compared: "ok" is looked for as an objectName,
    // "QFrame" as a component name. Anything that does not start with a lower-case letter, such as
    // a digit or an underscore, is compared with the component name.
    const QChar first = name.front();
    const bool lowerCase = (first >= QLatin1Char('a') && first <= QLatin1Char('z')) ||
                           (first.unicode() > 0x7f && first.category() == QChar::Letter_Lowercase);
    if (lowerCase)
        return object->objectName() == name;
    const QString component = getComponentName(object);
    return !component.isEmpty() && component == name;
}

bool LocatorResolverImplPrivate::parseIdentifier(const QString& identifier, QString& name,
                                                 qint64& index) const {
    const QRegularExpressionMatch match = locatorIdentifierPattern().match(identifier);
    if (!match.hasMatch()) {
        qWarning() << "Invalid identifier" << identifier;
        return false;
    }
    name = match.captured(1);
    // -1 tells the caller that no index was given; 0 is a valid index and means the first match.
    index = -1;
    if (match.hasCaptured(2)) {
        bool ok = false;
        index = match.captured(2).toLongLong(&ok);
        // Digits beyond any count: no object can be at that position.
        if (!ok)
            index = std::numeric_limits<qint64>::max();
    }
    return true;
}

// --- Tree -----------------------------------------------------------------------------------

QQuickItem* LocatorResolverImplPrivate::contentItem(const QObject* object) const {
    if (!steady)
        return object->property("contentItem").value<QQuickItem*>();
    // Looked up by name among scores of properties for every item of a whole tree otherwise.
    const QMetaObject* meta = object->metaObject();
    // A class without the property is kept too, as -1, so that its properties are not searched
    // again for the next object of that class.
    auto known = steadyContentItemProperties.constFind(meta);
    if (known == steadyContentItemProperties.cend())
        known = steadyContentItemProperties.insert(meta, meta->indexOfProperty("contentItem"));
    if (*known >= 0)
        return meta->property(*known).read(object).value<QQuickItem*>();
    // Not a declared property; it could still be a dynamic one.
    if (object->dynamicPropertyNames().isEmpty())
        return nullptr;
    return object->property("contentItem").value<QQuickItem*>();
}

// The root item shown by a QQuickWidget comes first, then child items, then QObject children. An
// object reached in more than one way is listed once, at its first place. The "[n]" of a locator
// counts in this order, so changing it changes which object a path designates.
QList<QObject*> LocatorResolverImplPrivate::getChildren(const QObject* object) const {
    OrderedObjects children;
    if (auto* quickWidget = qobject_cast<const QQuickWidget*>(object))
        children.add(quickWidget->rootObject());
    if (auto* item = qobject_cast<const QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems())
            children.add(child);
        if (QQuickItem* content = contentItem(object)) {
            // A control's plain content item is left out of the path: its children count as
            // the control's own.
            if (getComponentName(content) == QLatin1String("QQuickContentItem")) {
                for (QQuickItem* child : content->childItems())
                    children.add(child);
            } else {
                children.add(content);
            }
        }
    }
    children.add(object->children());
    return children.list();
}

// A QObject parent wins for every type. Only a quick item without one goes on to the widget
// showing it, then to the parent of its QML engine, and last to its parent item. Null ends the
// climb of a locator.
QObject* LocatorResolverImplPrivate::getParent(const QObject* object,
                                               const QList<QObject*>& roots) const {
    auto* item = qobject_cast<const QQuickItem*>(object);
    if (!item || object->parent())
        return object->parent();
    // The root item of a QQuickWidget has no QObject parent: the widget shows it.
    if (QQuickWidget* widget = showingWidget(item, roots))
        return widget;
    if (QQmlEngine* engine = qmlEngine(item))
        return engine->parent();
    return item->parentItem();
}

QQuickWidget* LocatorResolverImplPrivate::showingWidget(const QQuickItem* item,
                                                        const QList<QObject*>& roots) const {
    // The table is built from the roots of the first call and serves all later ones, whatever
    // roots they pass. A separate flag marks it as built because an empty table is an answer too.
    if (steady) {
        if (!steadyWidgetsKnown) {
            steadyWidgetsKnown = true;
            for (QObject* root : roots)
                if (root)
                    for (QQuickWidget* widget : root->findChildren<QQuickWidget*>())
                        if (!steadyShowingWidgets.contains(widget->rootObject()))
                            steadyShowingWidgets.insert(widget->rootObject(), widget);
        }
        return steadyShowingWidgets.value(item);
    }
    // A widget that is itself a root does not count, because findChildren() below lists
    // descendants only: a kept widget must pass just where a fresh search could find it.
    const auto isAmongRoots = [&roots](const QWidget* widget) {
        for (const QObject* at = widget; at; at = at->parent())
            if (roots.contains(const_cast<QObject*>(at)) && at != widget)
                return true;
        return false;
    };
    // Since it was kept, the widget may have been destroyed, given another root item or moved out
    // from under the roots, so all three are checked before it is used again.
    if (QQuickWidget* known = showingWidgets.value(item);
        known && known->rootObject() == item && isAmongRoots(known))
        return known;
    for (QObject* root : roots) {
        if (!root)
            continue;
        for (QQuickWidget* widget : root->findChildren<QQuickWidget*>()) {
            if (widget->rootObject() == item) {
                showingWidgets.insert(item, widget);
                return widget;
            }
        }
    }
    // Nothing under these roots shows the item now, so an outdated entry goes.
    showingWidgets.remove(item);
    return nullptr;
}

// Tests each candidate and, if recursive, everything below it, parents before their children. A
// non-visual object is skipped together with its whole subtree.
QList<QObject*> LocatorResolverImplPrivate::findObjects(const QList<QObject*>& candidates,
                                                        const QString& identifier,
                                                        bool recursive) const {
    QString name;
    qint64 index = -1;
    if (!parseIdentifier(identifier, name, index))
        return {};
    OrderedObjects matches;
    // Every match below a candidate, in the order met, into the one list: a list of each
    // subtree's own merged level by level cost as much again for every level of depth.
    const std::function<void(const QList<QObject*>&)> collect =
        [&](const QList<QObject*>& objects) {
            for (QObject* object : objects) {
                if (!isVisual(object))
                    continue;
                if (isMatchByName(name, object))
                    matches.add(object);
                collect(getChildren(object));
            }
        };
    for (QObject* candidate : candidates) {
        if (!isVisual(candidate))
            continue;
        if (isMatchByName(name, candidate))
            matches.add(candidate);
        if (recursive)
            collect(getChildren(candidate));
        // Matches are only ever appended, so the n-th one is settled as soon as the list is long
        // enough: for "ok[1]" the search stops after the candidate that brings the second match.
        if (index >= 0 && matches.size() > index)
            break;
    }
    if (index < 0)
        return matches.list();
    // With two matches, index 1 gives the second and index 2 gives nothing.
    if (matches.size() > index)
        return {matches.list().at(qsizetype(index))};
    return {};
}

// --- The resolver ---------------------------------------------------------------------------

LocatorResolverImpl::LocatorResolverImpl(QObject* parent)
    : QObject(parent), d(new LocatorResolverImplPrivate(this)) {}

// The private part belongs to this object and is deleted here, where its type is complete.
LocatorResolverImpl::~LocatorResolverImpl() { delete d; }

bool LocatorResolverImpl::ignoreNamespace() const { return d->ignoreNamespace; }

// Entering and leaving both start from empty tables, because their keys are plain addresses that a
// later object may reuse. showingWidgets stays, since its entries are checked before use.
void LocatorResolverImpl::setSteady(bool steady) {
    d->steady = steady;
    d->steadyWidgetsKnown = false;
    d->steadyShowingWidgets.clear();
    d->steadyTopLevels.clear();
    d->steadyLocators.clear();
    d->steadyComponentNames.clear();
    d->steadyContentItemProperties.clear();
    d->steadyVisualClasses.clear();
    d->steadyWindowOffsets.clear();
}

void LocatorResolverImpl::setIgnoreNamespace(bool ignore) {
    if (d->ignoreNamespace == ignore)
        return;
    d->ignoreNamespace = ignore;
    // Both tables hold names made under the former setting; the other steady tables do not depend
    // on it.
    d->steadyLocators.clear();
    d->steadyComponentNames.clear();
    Q_EMIT ignoreNamespaceChanged();
}

// A top-level widget can still have a parent, as a dialog may, so the climb goes on to the topmost
// object; windows that share one are searched only once.
QList<QObject*> LocatorResolverImpl::find(const QString& path) const {
    OrderedObjects roots;
    for (QWidget* widget : QApplication::topLevelWidgets())
        roots.add(topMostAncestor(widget));
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quickWindow = qobject_cast<QQuickWindow*>(window))
            roots.add(topMostAncestor(quickWindow->contentItem()));
    return find(roots.list(), path);
}

QList<QObject*> LocatorResolverImpl::find(const QList<QObject*>& roots, const QString& path) const {
    QList<QRegularExpressionMatch> segments;
    QRegularExpressionMatchIterator it = locatorSegmentPattern().globalMatch(path);
    while (it.hasNext())
        segments.append(it.next());
    if (segments.isEmpty()) {
        qDebug() << "Unable to match locator:" << path;
        return {};
    }
    QList<QObject*> current = roots;
    QList<QObject*> matches;
    // For "//mainWindow/ok" the first pass compares the roots alone, and the children of what
    // matched become the candidates; the second pass looks through those and all their
    // descendants. Once a segment matches nothing, later passes have no candidates and the result
    // is empty.
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const bool recursive = segments[i].captured(1) == QLatin1String("/");
        matches = d->findObjects(current, segments[i].captured(2), recursive);
        // The last segment's matches are the result, so their children are not gathered.
        if (i + 1 < segments.size()) {
            OrderedObjects children;
            for (QObject* match : matches)
                children.add(d->getChildren(match));
            current = children.list();
        }
    }
    return matches;
}

QString LocatorResolverImpl::getLocator(const QObject* object) const {
    // The top-level widgets: their descendants are every widget there is.
    if (d->steady && !d->steadyTopLevels.isEmpty())
        return d->isVisual(object) ? d->steadyLocator(object) : QString();
    QList<QObject*> roots;
    for (QWidget* widget : QApplication::topLevelWidgets())
        roots.append(widget);
    // The top-level widgets are taken at the first call while steady. An empty list does not count
    // as taken, so the next call asks again.
    if (d->steady) {
        d->steadyTopLevels = roots;
        if (!roots.isEmpty())
            return d->isVisual(object) ? d->steadyLocator(object) : QString();
    }
    return getLocator(object, roots);
}

QString LocatorResolverImplPrivate::steadyLocator(const QObject* object) const {
    if (auto known = steadyLocators.constFind(object); known != steadyLocators.cend())
        return *known;
    const QObject* parent = getParent(object, steadyTopLevels);
    // The parent's locator is worked out first and kept on the way, so each ancestor is named
    // once: "//mainWindow" and "ok" make "//mainWindow//ok". The recursion may add to the table,
    // so no iterator into it may be held across this call.
    QString locator = parent ? steadyLocator(parent) : QString();
    locator += kLocatorSeparator;
    locator += getName(object);
    steadyLocators.insert(object, locator);
    return locator;
}

QString LocatorResolverImpl::getLocator(const QObject* object, const QList<QObject*>& roots) const {
    if (!isVisualType(object))
        return {};
    QStringList names;
    for (const QObject* step = object; step; step = d->getParent(step, roots))
        names.prepend(d->getName(step));
    // join() puts separators only between names, so the leading one is added here.
    return kLocatorSeparator + names.join(kLocatorSeparator);
}

QString LocatorResolverImpl::getComponentName(const QObject* object) const {
    return d->getComponentName(object);
}

} // namespace tessarine
