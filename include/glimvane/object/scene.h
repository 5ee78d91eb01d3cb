#pragma once
// The root of the reflected object tree that describes one media server, and the engine
// through which everything outside reaches it: paths resolve to ScenePointers, operations
// change the tree and tell the change callbacks, and the whole tree or parts of it save
// themselves as patches and are rebuilt from them.
//
// The scene takes no lock around tree operations: a caller that shares a scene between threads
// holds getMutex() around a whole sequence of operations. Only callback registration and
// update() lock by themselves.
#include "glimvane/core/object.h"
#include "glimvane/core/path.h"
#include "glimvane/core/wake_queue.h"
#include "glimvane/object/scene_change.h"
#include "glimvane/object/scene_pointer.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace tessarine {

struct CopyBlueprint;
class Json;
class MethodInfo;
class ObjectArray;
class ObjectMap;
class Patch;
class PatchOp;
class PropertyInfo;

class GLIM_EXPORT Scene : public Object {
public:
    using ChangeCallback = std::function<void(Scene*, int, const SceneChange*, void*)>;

    // The scene with a new Device, and so the whole fixed skeleton, as its child "device".
    // The skeleton's named objects enter the scene at once.
    Scene();
    // The scene with device as its one named child "device" (null: no child). The device's
    // named children enter the scene at once.
    explicit Scene(Object* device);
    ~Scene() override;

    // "Scene", base "Object", fixed child "device" of type "Device"; no properties, methods or
    // factory.
    static void registerType();
    std::recursive_mutex* getMutex() const;

    // ---- Resolution. Failures are logged at WARNING and give a NonExistent pointer.
    ScenePointer find(const std::string& path);
    ScenePointer find(const PathView& path);
    // The segments after "properties" / "methods" on object. Segments after the name are
    // refused with "Trailing characters: '<text>'": for a property the text holds the name and
    // what follows it ("/hostname/x"), for a method only what follows the name ("/now" for
    // ".../methods/reboot/now").
    ScenePointer findProperty(const PathView& rest, Object* object);
    ScenePointer findMethod(const PathView& rest, Object* object);
    Object* findObject(const std::string& path);
    Object* findObject(const PathView& path);
    Object* findObject(const ScenePointer& pointer);

    static ObjectArray* asObjectArray(Object* object);
    static const ObjectArray* asObjectArray(const Object* object);
    static ObjectMap* asObjectMap(Object* object);
    static const ObjectMap* asObjectMap(const Object* object);

    // ---- Paths of objects. The walk stops at the first object without a parent, so a detached
    // tree gets paths relative to its top. On failure (ERROR) the Path forms leave path as it
    // was.
    // Appends the segments nearest first.
    bool pathOf(const Object* object, std::vector<PathElement>& elements) const;
    bool pathOf(const Object* object, Path& path) const;
    bool pathOf(const Object* object, const PropertyInfo* property, Path& path) const;
    bool pathOf(const Object* object, const MethodInfo* method, Path& path) const;

    // ---- Operations. Each path form resolves with find and acts like the pointer form.
    // Creates an item of the container's type in the slot (arrays append whatever the index),
    // announces it, then sets the given properties quietly. A taken map key first has its old
    // item removed, announced like any removal.
    bool addObject(const ScenePointer& where, const VariantMap& properties);
    bool addObject(const ScenePointer& where);
    bool addObject(const std::string& path);
    bool addObject(const std::string& path, const VariantMap& properties);
    // Only items of arrays and maps can be removed; their removal records are delivered while
    // they are still in the tree.
    bool removeObject(const ScenePointer& pointer);
    bool removeObject(const std::string& path);
    // Both carry the source's whole subtree: properties, fixed children and container items.
    bool moveObject(const ScenePointer& from, const ScenePointer& to);
    bool moveObject(const std::string& from, const std::string& to);
    bool copyObject(const ScenePointer& from, const ScenePointer& to);
    bool copyObject(const std::string& from, const std::string& to);
    // Writes and announces the value as given.
    bool replaceProperty(const ScenePointer& pointer, const Variant& value);
    bool replaceProperty(const std::string& path, const Variant& value);
    bool getProperty(const ScenePointer& pointer, Variant& value);
    bool getProperty(const std::string& path, Variant& value);
    bool getProperties(const ScenePointer& pointer, VariantMap& values);
    bool getProperties(const std::string& path, VariantMap& values);
    // Writes every entry it can, quietly; false when any entry failed.
    bool replaceProperties(const ScenePointer& pointer, const VariantMap& values);
    bool invokeMethod(const ScenePointer& pointer, const VariantMap& arguments);
    bool invokeMethod(const std::string& path, const VariantMap& arguments);
    // The same, passing back what the method gave (Undefined when it gave nothing).
    bool invokeMethod(const ScenePointer& pointer, const VariantMap& arguments, Variant& result);
    bool invokeMethod(const std::string& path, const VariantMap& arguments, Variant& result);
    // Empties the GPUs, players, storages and jobs; the result of the last one.
    bool clear();
    bool clearObjectArray(const ScenePointer& pointer);
    bool clearObjectArray(const std::string& path);
    // False, and the walk ends, when an entry cannot be removed.
    bool clearObjectMap(const ScenePointer& pointer);
    bool clearObjectMap(const std::string& path);
    // Instances of type (or a subtype) in the named children and array items, depth first;
    // map items are not visited.
    std::vector<Object*> findAll(const TypeInfo* type);
    void findAllRecurse(Object* from, const TypeInfo* type, std::vector<Object*>& out);

    // ---- Change notification.
    // Registration takes effect at the start of the next delivery, so both are safe inside a
    // callback. Removal drops every registration with the key made before that delivery.
    void addChangeCallback(ChangeCallback callback, void* key);
    void removeChangeCallback(void* key);
    void removeChangeCallback(const ChangeCallback& callback, void* key);
    // Delivers the batch now to every active callback. The objects it names stay alive until
    // the delivery ends.
    void notifyChange(int count, const SceneChange* changes);
    // The number of the delivery under way, unique in the process (a nested delivery has its
    // own, and the outer one's is current again once it ends); 0 outside a delivery. Lets the
    // callbacks of one delivery share work done for its batch.
    uint64_t deliveryNumber() const;
    // Queues copies for the next update(), keeping their objects alive until then.
    void notifyChangeDelayed(int count, const SceneChange* changes);
    void notifyPropertyChange(Object* object, PropertyInfo* property, const Variant& value);
    void notifyObjectAdded(Object* object);
    void notifyObjectRemoved(Object* object);
    // Parent before its named children.
    void notifyObjectAddedRecurse(Object* object, std::vector<SceneChange>& out);
    // Named children (each after its own) before the object.
    void notifyObjectRemovedRecurse(Object* object, std::vector<SceneChange>& out);
    // Queues a modified record for every property that changed since it was last reported.
    void checkAndNotifyChangedProperties(Object* object);
    // One tick: onSceneUpdate of every listed object, then delivery of the queued records.
    void update();
    // An object may be listed more than once; disableUpdates removes every listing.
    void enableUpdates(Object* object);
    void disableUpdates(Object* object);
    // For objects that know when they need ticks: takes every listing of the object off the
    // update list (from its onSceneUpdate, say) until its address is named in updateWakeQueue()
    // (from any thread); update() then puts the listings back in their places before its
    // walk. disableUpdates and the object's removal forget it.
    void sleepUpdates(Object* object);
    WakeQueue updateWakeQueue() const;
    void beginNotify();
    void endNotify();
    void notifySceneEnter(Object* object);
    void notifySceneExit(Object* object);
    void onChildAdded(Object* child) override;
    void onChildRemoved(Object* child) override;

    // ---- Saving: the scene, or parts of it, as a patch that rebuilds them on a scene with the
    // same skeleton. A part is preceded by the adds of its plain ancestors (items included)
    // and, for each array on the way, adds of the items before it with a null value, so that
    // it lands at its own index on a scene without them; a scene that holds them takes those
    // adds as satisfied (see apply). Containers on the way are not emptied, so that applying
    // the part changes nothing beside it. A container's own path is described as its parent's
    // save holds it: emptied, then its items.
    // Empties patch, describes each path in order (a path inside another one of the list is
    // left to the other's description) and drops operations on a path already described.
    // False at the first path that cannot be described (the patch is then partial).
    bool save(std::span<const Path> paths, Patch& patch);
    bool save(const Path& path, Patch& patch);
    // An add of path, its properties, and its named children recursively (arrays as an
    // emptying replace followed by their items, maps likewise in key order).
    bool saveObject(const Path& path, const Object* object, Patch& patch,
                    bool withAncestors) const;
    // path ends in "properties": one replace per registered property, base type's first.
    bool saveObjectProperties(const Path& path, const Object* object, Patch& patch) const;
    bool saveObjectProperty(const Path& path, const Object* object, const PropertyInfo* property,
                            Patch& patch) const;
    bool saveObjectArray(const Path& path, const ObjectArray* array, Patch& patch) const;
    bool saveObjectMap(const Path& path, const ObjectMap* map, Patch& patch) const;
    // A property's value as JSON; false when it cannot be read or converted.
    bool getProperty(const Object* object, const PropertyInfo* property, Json& value) const;
    // The type description of each named child of the scene, by child name.
    Variant schema() const;

    // ---- Patching: each operation maps onto the operations above and is announced like them.
    // An add whose place already holds an object (a fixed object, an array index within the
    // items, a taken map key) is satisfied by it and changes nothing; elsewhere it makes the
    // container's item (an array appends it). With stopOnFailure the first failing operation
    // ends the patch; without it every operation is applied. Either way the result is false
    // when any operation failed.
    bool apply(const Patch& patch, bool stopOnFailure);
    bool apply(const PatchOp& op);

private:
    struct Private;

    // Creates the item, sets its properties (and, for a copy, those of its fixed children from
    // copyOf) quietly, then announces it.
    bool addItem(const ScenePointer& where, const VariantMap& properties, Ref<Object>* created,
                 const CopyBlueprint* copyOf);
    // Removal of an item of an array or map, with the checks and messages of removeObject.
    bool removeItem(Object* object);
    // Scene exit, removal records and the container's removal of an item (under key, for a
    // map, when given).
    void detachItem(Object* object, Object* container, const std::string* key);
    // Takes the subtree of a removed item off the update list and out of the delayed queue.
    void forgetSubtree(Object* object);
    bool copyItem(const ScenePointer& from, const ScenePointer& to, bool forMove,
                  Ref<Object>* source, Ref<Object>* created);
    // Fills a new copy's fixed children and containers; false when an item could not be made.
    bool buildFromBlueprint(Object* target, const CopyBlueprint& node);
    // The adds of the plain ancestors of the object at path, top first.
    void saveAncestors(const Path& path, const Object* object, Patch& patch) const;

    std::unique_ptr<Private> d;
};

} // namespace tessarine
