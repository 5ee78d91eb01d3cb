#pragma once
// The base of the GUI wrappers of scene objects: one long-lived QObject per well-known object
// of one SDK type, showing chosen properties of it as Qt properties of the same names. It
// always holds an object of its type (the bound scene object, else a placeholder with the
// type's defaults), reads every value live from it, writes through it to the scene (and so to
// the server), and turns the scene's "modified" records of its object into the notify signals
// of the Qt properties of the same names.
#include "common/session/scenecallback.h"
#include "common/vey_export.h"

#include "glimvane/core/refcounted.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <string>
#include <unordered_map>

namespace tessarine {

class Object;
class PropertyInfo;
class Scene;
struct SceneChange;

class VEY_EXPORT SceneObjectWrapper : public QObject {
    Q_OBJECT
public:
    // The parent is not taken: wrappers are held by shared pointers or their provider.
    explicit SceneObjectWrapper(QString typeName, QObject* parent = nullptr);
    ~SceneObjectWrapper() override;

    QString typeName() const;
    // Builds the property-to-signal map; a wrapper without it emits only reset().
    void init();
    void init(Scene* scene, Object* object);
    void setScene(Scene* scene);
    Scene* scene() const;
    // Binds the object (null: a new placeholder) and emits reset().
    void setObject(Object* object);
    // Not a new reference.
    Object* object() const;
    // Whether the object is part of the wrapper's scene: only then do writes go anywhere.
    bool isBound() const;

    void prepareSignalMap();
    // Emits the notify signal of the Qt property of that name, as a "modified" record does.
    void notifyPropertyChanged(const std::string& name);

    // The scene's change callback; userData is the wrapper.
    static void onSceneChangeStatic(Scene* scene, int count, const SceneChange* changes,
                                    void* userData);

Q_SIGNALS:
    // The wrapped object was replaced: every property may have changed.
    void reset();

protected:
    virtual void postSetObjectHook();
    virtual void notifyPropertyChangedHook(const std::string& name);

    // A new object of the wrapper's type from the registry, or null.
    Object* createPlaceholderObject();
    // The property of that name on the wrapped object, or null.
    const PropertyInfo* lookup(const char* name) const;

    // Defined in sceneobjectwrapper_impl.h, which the wrappers' sources include.
    template <typename T>
    T readProperty(const PropertyInfo* info) const;
    // Writes and reports a changed value of a bound object; an equal value does nothing, and
    // an unbound wrapper refuses with a warning.
    template <typename T>
    void writeProperty(const PropertyInfo* info, const T& value);

private:
    void onSceneChange(int count, const SceneChange* changes);
    // Reports a write to the scene; false when the wrapper is unbound.
    bool storeValue(const PropertyInfo* info, const class Variant& value);

    QString typeName_;
    Scene* scene_ = nullptr;
    Ref<Object> object_;
    std::shared_ptr<const std::unordered_map<std::string, int>> signalMap_;
    SceneCallback callback_;
};

} // namespace tessarine
