/*
 * Keeps a duplicate-free list of object pointers and signals its changes. Each way in filters out
 * null and already selected objects, and changed() goes out only after the list is up to date, so
 * a slot that reads objects() sees the new selection.
 */
#include "common/widgets/selection.h"

#include <QtCore/QDebug>

namespace tessarine {

namespace {

void warnNullAdded() { qWarning() << "Trying to add null object to selection"; }

} // namespace

Selection::Selection(QObject* parent) : QObject(parent) {}

QList<Object*> Selection::objects() const { return objects_; }

bool Selection::hasObject(Object* object) const { return object && objects_.contains(object); }

void Selection::addObject(Object* object) {
    if (!object) {
        warnNullAdded();
        return;
    }
    if (objects_.contains(object))
        return;
    objects_.append(object);
    Q_EMIT changed();
}

void Selection::addObjects(const QList<Object*>& objects) {
    if (append(objects))
        Q_EMIT changed();
}

void Selection::replace(Object* object) {
    if (!object) {
        warnNullAdded();
        return;
    }
    if (objects_.contains(object))
        return;
    objects_.clear();
    objects_.append(object);
    Q_EMIT changed();
}

void Selection::replace(const QList<Object*>& objects) {
    // Clearing first means append() checks for duplicates only within the new list, whose order
    // becomes the selection's order.
    objects_.clear();
    append(objects);
    Q_EMIT changed();
}

void Selection::removeObject(Object* object) {
    if (!object) {
        qWarning() << "Trying to remove null object from selection";
        return;
    }
    // One removal is enough, since an object is in the list at most once.
    if (objects_.removeOne(object))
        Q_EMIT changed();
}

void Selection::clear() {
    if (objects_.isEmpty())
        return;
    objects_.clear();
    Q_EMIT changed();
}

QStringList Selection::commonProperties() const { return {}; }

// Leaves the signal to the caller, so a whole batch leads to one changed(). With B selected,
// appending A, null, A, B adds just A and returns true.
bool Selection::append(const QList<Object*>& objects) {
    bool appended = false;
    for (Object* object : objects) {
        if (!object) {
            warnNullAdded();
            continue;
        }
        if (objects_.contains(object))
            continue;
        objects_.append(object);
        appended = true;
    }
    return appended;
}

} // namespace tessarine
