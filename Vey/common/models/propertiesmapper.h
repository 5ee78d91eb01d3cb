#pragma once
// Binds named properties of one scene object to Qt properties of widgets (or any QObject):
// the object's values go into the targets when a mapping is made and whenever the scene
// reports a change, and a target's value goes back into the scene (and so to the server) when
// the operator changes it: on the target's notify signal, on focus-out and on Tab, Backtab,
// Return and Enter. A value that the mapper itself writes into a target, and a value the
// object already holds, is never written back.
#include "common/vey_export.h"

#include <QtCore/QMetaProperty>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

class QModelIndex;

namespace tessarine {

class Object;
class PropertyInfo;
class Scene;
class Variant;

struct PropertyMapping {
    QPointer<QObject> target;
    PropertyInfo* property = nullptr;
    QMetaProperty targetProperty;
};

class VEY_EXPORT PropertiesMapper : public QObject {
    Q_OBJECT
public:
    explicit PropertiesMapper(QObject* parent = nullptr);
    ~PropertiesMapper() override;

    // Drops every mapping, then follows object (held until the next call) in scene. Callers
    // add their mappings again after each call.
    void setObject(Scene* scene, Object* object);
    // The object and scene of an index of the object tree model; an invalid index unbinds.
    void setObject(const QModelIndex& index);
    Scene* scene() const;
    Object* object() const;

    // Binds the object's property name to the target's Qt property; warns and adds nothing
    // when either is missing or the target's property cannot be read.
    void addMapping(const QString& name, QObject* target, const char* targetProperty);
    // The same with the target's USER property.
    void addMapping(const QString& name, QObject* target);
    void removeMapping(QObject* target);
    void clearMappings();

    // Object to target: every mapping, the first mapping of a target, every mapping of a
    // property, one mapping.
    void populate();
    void populate(QObject* target);
    void populate(const PropertyInfo* property);
    void populate(PropertyMapping& mapping);
    // Target to object.
    void commit();
    void commit(QObject* target);
    void commit(PropertyMapping& mapping);

    // Writes the property's range and default into the target's "min", "max" and "def" Qt
    // properties, those of them it has.
    static void setMinMaxDef(const PropertyInfo* property, const QMetaObject* metaObject,
                             QObject* target);
    // Int as a 64-bit integer, Double as a double; false, out untouched, for other kinds.
    static bool variantToQVariant(const Variant* value, QVariant* out);

    bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
    void onMappedObjectChange();

private:
    // The object's property of that name; null, warned, when it has none.
    PropertyInfo* findProperty(const QString& name) const;
    // Range, event filter and the mapping; the first mapping of a target fills it.
    void bind(QObject* target, PropertyInfo* property, const QMetaProperty& targetProperty);
    void connectNotifySignal(QObject* target, const QMetaProperty& property);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tessarine
