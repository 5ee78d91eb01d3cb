// The entries of combo boxes, menus, item views and QML lists, read through Qt's accessibility
// interfaces so that widget and QML lists take one road.
#include "common/testagent/locatorresolverimpl.h"
#include "common/testagent/locatorresolverimpl_p.h"

#include <QtWidgets/QAbstractItemView>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <utility>

namespace tessarine {

namespace {

// The accessible texts of an entry, under their keys, in this order.
const QList<std::pair<QAccessible::Text, QString>>& entryTextRoles() {
    static const QList<std::pair<QAccessible::Text, QString>> roles = {
        {QAccessible::Name, QStringLiteral("name")},
        {QAccessible::Description, QStringLiteral("description")},
        {QAccessible::Value, QStringLiteral("value")},
        {QAccessible::Help, QStringLiteral("help")},
        {QAccessible::Accelerator, QStringLiteral("accelerator")},
        {QAccessible::DebugDescription, QStringLiteral("debugDescription")},
        {QAccessible::UserText, QStringLiteral("userText")},
    };
    return roles;
}

// Gives flat sources the shape of a table: three items become three rows of one item each. Rows
// already present stay.
void appendEachAsRow(const QList<LocatorResolver::ListItem>& items,
                     QList<QList<LocatorResolver::ListItem>>& rows) {
    for (const LocatorResolver::ListItem& item : items)
        rows.append({item});
}

} // namespace

LocatorResolver::ListItem
LocatorResolverImplPrivate::getCellInformation(const QAccessibleInterface* interface,
                                               int index) const {
    ListItem item;
    // The caller's number, kept as given: the child position for combo boxes and menus, the row
    // number for lists.
    item.index = index;
    if (QObject* object = interface->object()) {
        // An action gets a locator only when it has a parent and an object name. Other objects are
        // always asked for one, and an entry without an object keeps the default location.
        auto* action = qobject_cast<QAction*>(object);
        if (!action || (action->parent() && !action->objectName().isEmpty()))
            item.location = owner->getLocator(object);
    }
    item.rect = getGlobalRect(interface);
    for (const auto& [role, key] : entryTextRoles()) {
        const QString text = interface->text(role);
        // Empty texts are left out, except the name, so each entry has a "name" key even when it
        // is blank.
        if (!text.isEmpty() || role == QAccessible::Name)
            item.values.insert(key, text);
    }
    const QAccessible::State state = interface->state();
    item.visible = !state.invisible;
    item.selected = state.selected;
    item.enabled = !state.disabled;
    return item;
}

bool LocatorResolverImplPrivate::getComboBoxItems(const QComboBox*,
                                                  const QAccessibleInterface* interface,
                                                  QList<ListItem>& items) const {
    const QAccessibleInterface* list = nullptr;
    // The first direct child with the List role wins. Without one the method fails and leaves
    // items alone, while a list with no entries still succeeds with an empty result.
    for (int i = 0; i < interface->childCount() && !list; ++i) {
        const QAccessibleInterface* child = interface->child(i);
        if (child && child->role() == QAccessible::List)
            list = child;
    }
    if (!list)
        return false;
    QList<ListItem> found;
    for (int j = 0; j < list->childCount(); ++j) {
        const QAccessibleInterface* child = list->child(j);
        if (!child)
            continue;
        ListItem item = getCellInformation(child, j);
        // Entries with neither width nor height are skipped, but j still counts them: if child 1
        // of three is collapsed, the remaining indexes are 0 and 2.
        if (item.rect.width() == 0 && item.rect.height() == 0)
            continue;
        found.append(item);
    }
    items = found;
    return true;
}

bool LocatorResolverImplPrivate::getMenuItems(const QObject* object,
                                              const QAccessibleInterface* interface,
                                              QList<ListItem>& items) const {
    // Qt places the entries of a menu that is not shown where it was last shown (or at the
    // origin), and calls them visible: they are neither.
    const auto* menu = qobject_cast<const QMenu*>(object);
    // An object that is not a QMenu, such as the QML list that getQmlPopupMenuItems passes, counts
    // as shown and keeps its own rectangles and visibility.
    const bool shown = !menu || menu->isVisible();
    QList<ListItem> found;
    // Separators and other roles take numbers too, so an index is the accessible child number.
    for (int i = 0; i < interface->childCount(); ++i) {
        const QAccessibleInterface* child = interface->child(i);
        if (!child || child->role() != QAccessible::MenuItem)
            continue;
        ListItem item = getCellInformation(child, i);
        if (!shown) {
            item.visible = false;
            item.rect = QRectF();
        }
        found.append(item);
    }
    items = found;
    // Unlike a combo box, a menu with no entries counts as a failure, which lets
    // getQmlPopupMenuItems try the next child.
    return !found.isEmpty();
}

bool LocatorResolverImplPrivate::getListItems(const QAccessibleInterface* interface,
                                              QList<QList<ListItem>>& rows) const {
    // Entries gather in current until a row ends, then move to finished. Only non-empty rows are
    // moved, which the sort by first entry below depends on.
    QList<ListItem> current;
    QList<QList<ListItem>> finished;
    // Set when a header is met, so a header affects only the children after it while rows are
    // being split; the sorting below then covers all rows.
    bool columnHeaders = false;
    bool rowHeaders = false;
    // Where the current row began; none before the first entry with a valid rectangle. An
    // entry at the screen's origin (a list at the top left, or in a QQuickWidget whose scene
    // starts there) is a real entry, not a missing start.
    bool rowStarted = false;
    QPoint rowStart;
    for (int i = 0; i < interface->childCount(); ++i) {
        const QAccessibleInterface* child = interface->child(i);
        if (!child)
            continue;
        switch (child->role()) {
        case QAccessible::ColumnHeader: columnHeaders = true; break;
        case QAccessible::RowHeader:
            // A row header closes the row before it; the first one usually finds nothing to close.
            // Clearing rowStarted makes the next row wait for its own first valid rectangle.
            if (!current.isEmpty()) {
                finished.append(current);
                current.clear();
                rowStarted = false;
            }
            rowHeaders = true;
            break;
        case QAccessible::Cell:
        case QAccessible::ListItem: {
            const QRect r = child->rect();
            // QRect's right is left + width - 1, so a zero width gives right = left - 1 and fails
            // here, as does a zero height.
            const bool valid = r.right() >= r.left() && r.bottom() >= r.top();
            // Entries at (0,0) and (0,20) without headers make two rows. An entry with the same
            // corner as the one before, or with no valid rectangle, joins the current row instead.
            if (valid && (!rowStarted || rowStart != r.topLeft())) {
                rowStarted = true;
                rowStart = r.topLeft();
                // Without headers each new position starts a row.
                if (!current.isEmpty() && !columnHeaders && !rowHeaders) {
                    finished.append(current);
                    current.clear();
                }
            }
            // Leaves the switch, not the loop: entries ahead of the first valid rectangle are
            // dropped and the next child is read.
            if (!rowStarted)
                break;
            // With column headers a row is sorted by x below, so an entry without a valid
            // rectangle is left out.
            if (!valid && columnHeaders)
                break;
            // The index is the number of rows finished so far, so the cells of one row share it:
            // after two finished rows it is 2. It is given before the sorting and follows the
            // order of the children.
            current.append(getCellInformation(child, int(finished.size())));
            break;
        }
        default: break;
        }
    }
    // The last row has no successor to close it.
    if (!current.isEmpty())
        finished.append(current);
    // Rows are ordered by the y of their first entry before the cells are sorted by x. Both sorts
    // are stable, so entries at equal positions keep the order of the children.
    if (rowHeaders)
        std::stable_sort(finished.begin(), finished.end(),
                         [](const QList<ListItem>& a, const QList<ListItem>& b) {
                             return a.first().rect.y() < b.first().rect.y();
                         });
    if (columnHeaders)
        for (QList<ListItem>& row : finished)
            std::stable_sort(row.begin(), row.end(), [](const ListItem& a, const ListItem& b) {
                return a.rect.x() < b.rect.x();
            });
    // Replaces what the caller had, even with an empty result. getQmlComboBoxItems therefore
    // collects into a list of its own and appends that.
    rows = finished;
    return !finished.isEmpty();
}

bool LocatorResolverImplPrivate::getQmlComboBoxItems(const QObject* comboBox,
                                                     QList<QList<ListItem>>& rows) const {
    // An object without this property yields an invalid variant, which converts to null and ends
    // the search.
    auto* popup = comboBox->property("popup").value<QObject*>();
    if (!popup)
        return false;
    for (QObject* child : popup->children()) {
        QAccessibleInterface* interface = refreshedAccessibleInterface(child);
        if (!interface)
            continue;
        for (int i = 0; i < interface->childCount(); ++i) {
            const QAccessibleInterface* list = interface->child(i);
            if (!list || list->role() != QAccessible::List)
                continue;
            QList<QList<ListItem>> found;
            // A list without usable entries does not end the search; the next list or the popup's
            // next child is tried.
            if (getListItems(list, found)) {
                rows.append(found);
                return true;
            }
        }
    }
    return false;
}

bool LocatorResolverImplPrivate::getQmlPopupMenuItems(const QObject* menu,
                                                      QList<QList<ListItem>>& rows) const {
    // Here the list is a direct child of the menu, not one level further down as in a combo box's
    // popup. The first list that has menu items wins.
    for (QObject* child : menu->children()) {
        QAccessibleInterface* interface = refreshedAccessibleInterface(child);
        if (!interface || interface->role() != QAccessible::List)
            continue;
        QList<ListItem> items;
        if (getMenuItems(child, interface, items)) {
            appendEachAsRow(items, rows);
            return true;
        }
    }
    return false;
}

// Picks the road by the object's type. Some roads append to rows and the item view road replaces
// them, so pass an empty list to get the same result from each. Types with no road here give
// false.
bool LocatorResolverImpl::getListedItems(QObject* object, QList<QList<ListItem>>& rows) const {
    if (!object)
        return false;
    if (auto* comboBox = qobject_cast<QComboBox*>(object)) {
        QAccessibleInterface* interface = refreshedAccessibleInterface(object);
        QList<ListItem> items;
        // A combo box without entries still returns true with no rows added; a menu without
        // entries, further down, returns false.
        if (!interface || !d->getComboBoxItems(comboBox, interface, items))
            return false;
        appendEachAsRow(items, rows);
        return true;
    }
    if (!qobject_cast<QAbstractItemView*>(object) &&
        !isInheritedFrom(object, QStringLiteral("QQuickListView"))) {
        if (qobject_cast<QMenu*>(object)) {
            QAccessibleInterface* interface = refreshedAccessibleInterface(object);
            QList<ListItem> items;
            if (!interface || !d->getMenuItems(object, interface, items))
                return false;
            appendEachAsRow(items, rows);
            return true;
        }
        if (isInheritedFrom(object, QStringLiteral("QQuickComboBox")) &&
            d->getQmlComboBoxItems(object, rows))
            return true;
        return isInheritedFrom(object, QStringLiteral("QQuickMenu")) &&
               d->getQmlPopupMenuItems(object, rows);
    }
    // Only item views and QQuickListView come this far; the other types have returned above.
    QAccessibleInterface* interface = refreshedAccessibleInterface(object);
    return interface && d->getListItems(interface, rows);
}

} // namespace tessarine
