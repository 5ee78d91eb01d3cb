/*
 * Carries changes both ways between a scene object and the Qt properties of its wrapper. A scene
 * reports batches of changes to the callback attached in setScene(); records for the held object
 * are matched by property name in the signal map and leave as notify signals. Writes pass through
 * storeValue(), which sets the value on the object and then tells the scene. init() has to follow
 * construction, because metaObject() is virtual and inside this base constructor would not yet
 * show a subclass's properties.
 */
#include "common/session/sceneobjectwrapper.h"

#include "glimvane/core/object.h"
#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/scene.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>

namespace tessarine {

SceneObjectWrapper::SceneObjectWrapper(QString typeName, QObject*)
    : QObject(nullptr), typeName_(std::move(typeName)) {
    // Uses the member, since the parameter has already been moved from.
    object_ = TypeInfo::instantiate(typeName_.toStdString());
}

// The callback holds a plain pointer to this wrapper, so it goes before the members do.
SceneObjectWrapper::~SceneObjectWrapper() { callback_.detach(); }

QString SceneObjectWrapper::typeName() const { return typeName_; }

void SceneObjectWrapper::init() { prepareSignalMap(); }

// The scene is set first, so receivers of the reset() that setObject() emits already find the new
// scene and object together.
void SceneObjectWrapper::init(Scene* scene, Object* object) {
    setScene(scene);
    setObject(object);
    prepareSignalMap();
}

void SceneObjectWrapper::setScene(Scene* scene) {
    if (scene == scene_)
        return;
    scene_ = scene;
    // Leaves the scene followed so far; a null scene is followed by nothing.
    callback_.attach(scene, [this](Scene* from, int count, const SceneChange* changes) {
        onSceneChangeStatic(from, count, changes, this);
    });
}

Scene* SceneObjectWrapper::scene() const { return scene_; }

void SceneObjectWrapper::setObject(Object* object) {
    // Taken before the old one is let go, so that binding the same object again keeps it.
    Ref<Object> next =
        object ? Ref<Object>(object) : TypeInfo::instantiate(typeName_.toStdString());
    object_ = std::move(next);
    // Runs ahead of reset(), so a subclass can renew what it keeps about the object before
    // receivers read it.
    postSetObjectHook();
    Q_EMIT reset();
}

Object* SceneObjectWrapper::object() const { return object_.get(); }

bool SceneObjectWrapper::isBound() const {
    if (!scene_ || !object_)
        return false;
    // Climbs the parents until the scene or null. An object under a card under the scene is bound;
    // one taken out of the tree ends at null and is not.
    const Object* top = object_.get();
    while (top && top != scene_)
        top = top->getParent();
    return top == scene_;
}

Object* SceneObjectWrapper::createPlaceholderObject() {
    // Handed on with the one reference the registry gave it.
    return TypeInfo::instantiate(typeName_.toStdString()).detach();
}

const PropertyInfo* SceneObjectWrapper::lookup(const char* name) const {
    return object_ ? object_->findProperty(name) : nullptr;
}

void SceneObjectWrapper::prepareSignalMap() {
    auto map = std::make_shared<std::unordered_map<std::string, int>>();
    const QMetaObject* meta = metaObject();
    // Starting at 0 takes in inherited properties too. The stored index is the absolute one that
    // method() expects.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const int signal = property.notifySignalIndex();
        if (signal < 0) {
            qWarning() << "Notify signal missing from property" << property.name();
            continue;
        }
        (*map)[property.name()] = signal;
    }
    signalMap_ = std::move(map);
}

void SceneObjectWrapper::notifyPropertyChanged(const std::string& name) {
    if (!signalMap_)
        return;
    const auto found = signalMap_->find(name);
    if (found == signalMap_->end())
        return;
    notifyPropertyChangedHook(name);
    metaObject()->method(found->second).invoke(this, Qt::AutoConnection);
}

void SceneObjectWrapper::onSceneChangeStatic(Scene*, int count, const SceneChange* changes,
                                             void* userData) {
    if (!userData) {
        qWarning() << "Trying to use a null object";
        return;
    }
    static_cast<SceneObjectWrapper*>(userData)->onSceneChange(count, changes);
}

void SceneObjectWrapper::onSceneChange(int count, const SceneChange* changes) {
    // A receiver of a signal may destroy the wrapper, or bind it anew.
    QPointer<SceneObjectWrapper> alive(this);
    // This copy keeps the map and the found entry valid if a receiver calls init() and replaces
    // signalMap_.
    const auto map = signalMap_;
    for (int i = 0; i < count && alive; ++i) {
        const SceneChange& change = changes[i];
        // Compared with the current object for each record: if a receiver of the first of three
        // signals binds another object, the two records left for the old one are skipped.
        if (change.type != SceneChangeType::modified || change.object != object_.get() ||
            !change.property || !map)
            continue;
        const auto found = map->find(change.property->name);
        if (found == map->end())
            continue;
        notifyPropertyChangedHook(found->first);
        // Invoked without arguments, so a notify signal that declares a parameter would not be
        // emitted.
        metaObject()->method(found->second).invoke(this, Qt::AutoConnection);
    }
}

bool SceneObjectWrapper::storeValue(const PropertyInfo* info, const Variant& value) {
    // An unbound wrapper's object has no place in the scene: a write would be lost, or sent to
    // whatever path its place in no tree gave.
    if (!isBound()) {
        qWarning() << "Refusing to write" << QString::fromStdString(info->name) << "of" << typeName_
                   << "while it is bound to no object of the scene";
        return false;
    }
    auto* property = const_cast<PropertyInfo*>(info);
    // A value the object refuses is not reported to the scene.
    if (!object_->setProperty(property, value))
        return false;
    scene_->notifyPropertyChange(object_.get(), property, value);
    return true;
}

void SceneObjectWrapper::postSetObjectHook() {}

void SceneObjectWrapper::notifyPropertyChangedHook(const std::string&) {}

} // namespace tessarine

#include "moc_sceneobjectwrapper.cpp"
