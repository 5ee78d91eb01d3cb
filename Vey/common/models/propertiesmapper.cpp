/*
 * Keeps properties of one scene object and Qt properties of target objects in step, in both
 * directions. Scene changes and populate calls write the object's values into the targets; notify
 * signals, lost focus and commit keys send target values to the scene through replaceProperty.
 * Both paths work on the same list of mappings, while the write counter and the remembered shown
 * values stop a value from bouncing back. The object has to be set before mappings are added,
 * because setting one drops the existing mappings and names are looked up on the current object.
 */
#include "common/models/propertiesmapper.h"

#include "common/models/objecttreemodel.h"
#include "common/models/propertiesmodel.h"
#include "common/session/scenecallback.h"

#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/variant.h"
#include "glimvane/object/scene.h"

#include <QtCore/QDebug>
#include <QtCore/QEvent>
#include <QtCore/QModelIndex>
#include <QtCore/QScopedValueRollback>
#include <QtGui/QKeyEvent>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace tessarine {

namespace {

bool isCommitKey(int key) {
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
           key == Qt::Key_Enter;
}

} // namespace

struct PropertiesMapper::Private {
    Ref<Object> object;
    // Not owned. While it is null, populate still works from the object but commit does nothing.
    Scene* scene = nullptr;
    SceneCallback callback;
    std::vector<PropertyMapping> mappings;
    // A count rather than a flag, because one write can set off another: it goes 0, 1, 2, 1, 0,
    // and commits stay blocked until the outermost write has ended.
    int populating = 0;
    // What each target showed right after the mapper last wrote the object's value into it
    // (or sent its own value): a target that adjusts what it is given (clamps, rounds) would
    // otherwise send its adjusted copy back as if the operator had changed it.
    std::map<std::pair<const QObject*, const PropertyInfo*>, QVariant> shown;

    // Over a copy: what a target does when written or read may change the mappings.
    template <typename Wanted, typename Action>
    void forEach(Wanted wanted, Action action) {
        std::vector<PropertyMapping> copies = mappings;
        for (PropertyMapping& mapping : copies)
            if (wanted(mapping))
                action(mapping);
    }
    bool isMapped(const QObject* target) const {
        return std::any_of(mappings.begin(), mappings.end(),
                           [target](const PropertyMapping& m) { return m.target == target; });
    }
};

PropertiesMapper::PropertiesMapper(QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()) {
    setObject(nullptr, nullptr);
}

// The scene callback captures this, so it is detached here, and the event filters are removed,
// before the members go away.
PropertiesMapper::~PropertiesMapper() { setObject(nullptr, nullptr); }

// Mappings are dropped even when the same object is set again, so callers add them after this
// call. The object is kept even without a scene.
void PropertiesMapper::setObject(Scene* scene, Object* object) {
    clearMappings();
    d->object = object;
    d->scene = scene;
    if (!scene) {
        d->callback.detach();
        return;
    }
    d->callback.attach(scene, [this](Scene*, int count, const SceneChange* changes) {
        for (int i = 0; i < count; ++i) {
            const SceneChange& change = changes[i];
            if (!d->object || change.object != d->object.get())
                continue;
            if (change.type == SceneChangeType::remove) {
                // The object leaves the tree: its targets have nothing left to edit.
                clearMappings();
                // The rest of the batch is ignored. The callback stays attached, but with no
                // object it skips each later change until setObject is called again.
                d->object = nullptr;
                return;
            }
            if (change.type != SceneChangeType::modified)
                continue;
            populate(change.property);
        }
    });
}

// An index without data for these roles yields null for both, which clears the mapper. The casts
// rely on the model storing plain Object and Scene pointers behind void*.
void PropertiesMapper::setObject(const QModelIndex& index) {
    auto* object = static_cast<Object*>(index.data(ObjectTreeModel::ObjectRole).value<void*>());
    auto* scene = static_cast<Scene*>(index.data(ObjectTreeModel::SceneRole).value<void*>());
    setObject(scene, object);
}

Scene* PropertiesMapper::scene() const { return d->scene; }

Object* PropertiesMapper::object() const { return d->object.get(); }

void PropertiesMapper::addMapping(const QString& name, QObject* target,
                                  const char* targetProperty) {
    if (!d->object) {
        qWarning() << "Object not set";
        return;
    }
    if (!target || !targetProperty)
        return;
    const QMetaObject* metaObject = target->metaObject();
    const int propertyIndex = metaObject->indexOfProperty(targetProperty);
    if (propertyIndex < 0) {
        qWarning().noquote() << metaObject->className() << " does not have property "
                             << targetProperty;
        return;
    }
    PropertyInfo* property = findProperty(name);
    if (!property)
        return;
    const QMetaProperty metaProperty = metaObject->property(propertyIndex);
    // Reading is needed in both directions: commit takes the value from the target, and populate
    // reads back what the target made of it.
    if (!metaProperty.isReadable()) {
        qWarning().noquote() << "dstProperty " << targetProperty << " is not valid";
        return;
    }
    // Bound before the notify check, so a property without a notify signal is still mapped; its
    // edits are then sent on lost focus, a commit key or an explicit commit.
    bind(target, property, metaProperty);
    qDebug() << "Add mapping " << name << " -> " << targetProperty;
    if (!metaProperty.hasNotifySignal()) {
        qWarning().noquote() << "No notify signal on " << targetProperty;
        return;
    }
    connectNotifySignal(target, metaProperty);
}

// Maps to the property the target's class marks as USER, such as the text of a QLineEdit, so the
// caller need not name it.
void PropertiesMapper::addMapping(const QString& name, QObject* target) {
    if (!d->object) {
        qWarning() << "Object not set";
        return;
    }
    if (!target)
        return;
    PropertyInfo* property = findProperty(name);
    if (!property)
        return;
    const QMetaObject* metaObject = target->metaObject();
    const QMetaProperty metaProperty = metaObject->userProperty();
    if (!metaProperty.isValid() || !metaProperty.isReadable()) {
        qWarning().noquote() << metaObject->className() << " does not have USER property";
        return;
    }
    bind(target, property, metaProperty);
    if (!metaProperty.hasNotifySignal()) {
        qWarning() << "No notify signal on USER property";
        return;
    }
    connectNotifySignal(target, metaProperty);
}

// Needs a current object, which both addMapping overloads check first. An unknown name gives a
// warning and null, and the mapping is not added.
PropertyInfo* PropertiesMapper::findProperty(const QString& name) const {
    PropertyInfo* property = d->object->findProperty(name.toStdString());
    if (!property)
        qWarning() << "No such property " << name << " on "
                   << QString::fromStdString(d->object->getTypeName());
    return property;
}

void PropertiesMapper::bind(QObject* target, PropertyInfo* property,
                            const QMetaProperty& targetProperty) {
    // Asked before the push_back below, after which isMapped would be true for any target.
    const bool firstOfTarget = !d->isMapped(target);
    // The range goes in before the value: a target still limited to 0 to 99 would clamp an
    // incoming 250 to 99.
    setMinMaxDef(property, target->metaObject(), target);
    // Installing the same filter again for a second mapping does not make it run twice.
    target->installEventFilter(this);
    d->mappings.push_back({target, property, targetProperty});
    if (firstOfTarget)
        populate(d->mappings.back());
}

void PropertiesMapper::connectNotifySignal(QObject* target, const QMetaProperty& property) {
    // Looked up by its text signature at run time, so renaming the slot without changing this
    // string compiles but breaks the connection. Having no parameters, the slot fits any notify
    // signal.
    static const QMetaMethod slot =
        staticMetaObject.method(staticMetaObject.indexOfSlot("onMappedObjectChange()"));
    // Two mapped properties of one target may share a notify signal; the unique connection keeps
    // the slot from running twice for each emission.
    connect(target, property.notifySignal(), this, slot, Qt::UniqueConnection);
}

void PropertiesMapper::removeMapping(QObject* target) {
    if (!target)
        return;
    const auto removed =
        std::remove_if(d->mappings.begin(), d->mappings.end(),
                       [target](const PropertyMapping& m) { return m.target == target; });
    if (removed == d->mappings.end())
        return;
    d->mappings.erase(removed, d->mappings.end());
    // The keys hold plain addresses, so entries left behind could be compared with later edits if
    // the same address is mapped again.
    std::erase_if(d->shown, [target](const auto& entry) { return entry.first.first == target; });
    target->removeEventFilter(this);
    disconnect(target, nullptr, this, nullptr);
}

void PropertiesMapper::clearMappings() {
    d->shown.clear();
    // The list is emptied before the targets are touched, so isMapped already answers false for
    // anything that runs during the loop.
    const std::vector<PropertyMapping> mappings = std::exchange(d->mappings, {});
    for (const PropertyMapping& mapping : mappings) {
        if (!mapping.target)
            continue;
        mapping.target->removeEventFilter(this);
        disconnect(mapping.target, nullptr, this, nullptr);
    }
}

void PropertiesMapper::populate() {
    d->forEach([](const PropertyMapping&) { return true; },
               [this](PropertyMapping& m) { populate(m); });
}

void PropertiesMapper::populate(QObject* target) {
    const auto first =
        std::find_if(d->mappings.begin(), d->mappings.end(),
                     [target](const PropertyMapping& m) { return m.target == target; });
    if (first == d->mappings.end())
        return;
    // Copied because writing to the target may change the list and invalidate the iterator.
    PropertyMapping mapping = *first;
    populate(mapping);
}

void PropertiesMapper::populate(const PropertyInfo* property) {
    d->forEach([property](const PropertyMapping& m) { return m.property == property; },
               [this](PropertyMapping& m) { populate(m); });
}

void PropertiesMapper::populate(PropertyMapping& mapping) {
    if (!mapping.target || !d->object || !mapping.property)
        return;
    Variant value;
    if (!d->object->getProperty(mapping.property, value)) {
        qWarning() << "Could not retrieve property from object";
        return;
    }
    const QVariant converted = PropertiesModel::toQVariant(value);
    // Counts the writes into targets under way, so that what a target's notify signal reports
    // meanwhile, a value that came from the object, is not written back.
    const QScopedValueRollback<int> populating(d->populating, d->populating + 1);
    // String targets get an explicit conversion; a value that cannot be converted is written as an
    // empty string after the warning.
    if (mapping.targetProperty.metaType() == QMetaType::fromType<QString>()) {
        if (!converted.canConvert<QString>())
            qWarning() << "Can't convert " << converted << " to string";
        mapping.targetProperty.write(mapping.target, converted.toString());
    } else {
        mapping.targetProperty.write(mapping.target, converted);
    }
    // Read back instead of storing the converted value: a target that rounds 0.126 to 0.13 is
    // remembered with 0.13, so a later commit that reads 0.13 sees no edit.
    d->shown[{mapping.target.data(), mapping.property}] =
        mapping.targetProperty.read(mapping.target);
}

void PropertiesMapper::commit() {
    d->forEach([](const PropertyMapping&) { return true; },
               [this](PropertyMapping& m) { commit(m); });
}

// Goes through each mapping of the target, since the events and signals that lead here do not tell
// which property was edited.
void PropertiesMapper::commit(QObject* target) {
    d->forEach([target](const PropertyMapping& m) { return m.target == target; },
               [this](PropertyMapping& m) { commit(m); });
}

void PropertiesMapper::commit(PropertyMapping& mapping) {
    // What a target reports while the mapper writes into it is the object's own value.
    if (d->populating > 0 || !mapping.target || !d->object || !d->scene || !mapping.property)
        return;
    const QVariant targetValue = mapping.targetProperty.read(mapping.target);
    const auto shown = d->shown.find({mapping.target.data(), mapping.property});
    // Unchanged since the last write or send. If 5 was shown, reading 5 stops here, while 7 goes
    // on to conversion and the comparison with the object.
    if (shown != d->shown.end() && shown->second == targetValue)
        return;
    Variant value;
    if (!PropertiesModel::fromQVariant(targetValue, mapping.property->type, value)) {
        qWarning() << "Could not convert from QVariant to Variant";
        return;
    }
    // A value the object already holds (the server's, say) is not sent back.
    Variant current;
    if (d->object->getProperty(mapping.property, current) && current.equals(value))
        return;
    ScenePointer pointer;
    pointer.kind = ScenePointer::Kind::Property;
    pointer.object = d->object.get();
    pointer.property = mapping.property;
    pointer.element = PathElement(mapping.property->name);
    if (!d->scene->replaceProperty(pointer, value))
        qWarning() << "Could not set property";
    // Remembered so that the next trigger for the same edit, such as losing focus after Return,
    // stops at the comparison above.
    d->shown[{mapping.target.data(), mapping.property}] = targetValue;
}

// Passes the property's limits to targets that have Qt properties called min, max or def; a target
// without one of these names is left alone for that limit.
void PropertiesMapper::setMinMaxDef(const PropertyInfo* property, const QMetaObject* metaObject,
                                    QObject* target) {
    if (!property || !metaObject || !target)
        return;
    const struct {
        const char* name;
        const Variant* value;
    } limits[] = {{"min", &property->min}, {"max", &property->max}, {"def", &property->def}};
    for (const auto& limit : limits) {
        const int index = metaObject->indexOfProperty(limit.name);
        if (index < 0)
            continue;
        // A bound the property does not give is left as the target has it: an empty value
        // would be written as 0 and close the range.
        QVariant value;
        if (variantToQVariant(limit.value, &value))
            metaObject->property(index).write(target, value);
    }
}

// Only integer and double values convert. For anything else it returns false and leaves out
// untouched, which makes the caller skip the write.
bool PropertiesMapper::variantToQVariant(const Variant* value, QVariant* out) {
    if (!value || !out)
        return false;
    switch (value->type()) {
    case VariantType::Int:
        *out = QVariant::fromValue(static_cast<qlonglong>(value->as<long long>()));
        return true;
    case VariantType::Double: *out = value->as<double>(); return true;
    default: return false;
    }
}

// Runs before the target handles the event, so the commit reads the value the target has at that
// moment.
bool PropertiesMapper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        commit(watched);
    } else if (event->type() == QEvent::KeyPress) {
        if (isCommitKey(static_cast<QKeyEvent*>(event)->key()))
            commit(watched);
    }
    // The event is never consumed: Tab still moves the focus and Return still reaches the target.
    return false;
}

void PropertiesMapper::onMappedObjectChange() {
    // Set only while a signal is being delivered, so calling the slot directly does nothing.
    QObject* target = sender();
    if (!target)
        return;
    if (!d->isMapped(target)) {
        qWarning().noquote() << "unknown object " << target->metaObject()->className();
        return;
    }
    commit(target);
}

} // namespace tessarine
