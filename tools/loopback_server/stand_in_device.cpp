/*
 * Builds the device tree and describes it to the type registry. The constructors attach children
 * and empty containers under fixed names, while the registerType functions record the same names
 * with their types, and the scalar fields with defaults and accessors; a name changed in one place
 * must change in the other. registerLoopbackSceneTypes runs these registrations in order, base
 * types first.
 */
#include "stand_in_device.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/gpu_mapping.h"
#include "glimvane/object/modeline.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/register_objects.h"
#include "glimvane/object/take.h"

#include <mutex>

namespace tessarine {

namespace {

// Takes the registered type of Object as the parent, so Object::registerType must have run before;
// registerLoopbackSceneTypes calls it first.
template <typename T>
TypeInfo* addType(const char* name) {
    return TypeInfo::add(name, typeid(T), TypeInfo::get(typeid(Object)));
}

} // namespace

void LoopbackStorage::registerType() {
    TypeInfo* type = addType<LoopbackStorage>("LoopbackStorage");
    type->addString("label", "", new AccessorImpl<LoopbackStorage, std::string, &LoopbackStorage::label>,
                    "Volume label");
    type->addInt("capacity", 0, new AccessorImpl<LoopbackStorage, long long, &LoopbackStorage::capacity>,
                 "Bytes");
    // Storages, jobs and players are container elements and get a factory to be made from their
    // type; the system and the device are registered without one.
    type->setFactory(new ObjectFactoryImpl<LoopbackStorage>);
}

void LoopbackJob::registerType() {
    TypeInfo* type = addType<LoopbackJob>("LoopbackJob");
    type->addString("label", "", new AccessorImpl<LoopbackJob, std::string, &LoopbackJob::label>,
                    "What the job does");
    type->addDouble("progress", 0.0, new AccessorImpl<LoopbackJob, double, &LoopbackJob::progress>,
                    "Done, 0 to 1");
    type->setFactory(new ObjectFactoryImpl<LoopbackJob>);
}

LoopbackSystem::LoopbackSystem() {
    addChild("storages", new TypedObjectMap<LoopbackStorage>);
    addChild("jobs", new TypedObjectMap<LoopbackJob>);
}

void LoopbackSystem::registerType() {
    TypeInfo* type = addType<LoopbackSystem>("LoopbackSystem");
    type->addString("hostname", "", new AccessorImpl<LoopbackSystem, std::string, &LoopbackSystem::hostname>,
                    "Host name");
    // The type named here is that of an entry, not of the map: the constructor's "storages" is a
    // TypedObjectMap of LoopbackStorage.
    type->maps.push_back({"storages", typeid(LoopbackStorage)});
    type->maps.push_back({"jobs", typeid(LoopbackJob)});
}

LoopbackPlayer::LoopbackPlayer() {
    // A player added over the patch link reaches the replicas as an empty add, which builds
    // their take with the registered defaults; a Take object starts with a transition of 0 s
    // instead of the registered 1 s, so the player starts its take from the registered value.
    auto* take = new Take;
    take->setTransitionDuration(1.0);
    addChild("take", take);
    addChild("mappings", new TypedObjectArray<GpuMapping>);
    addChild("modelines", new TypedObjectArray<Modeline>);
}

void LoopbackPlayer::registerType() {
    TypeInfo* type = addType<LoopbackPlayer>("LoopbackPlayer");
    type->addString("name", "", new AccessorImpl<LoopbackPlayer, std::string, &LoopbackPlayer::name>,
                    "Player name");
    // This default and the volume's repeat the member initialisers: a replica built from an empty
    // add starts with the registered values, so a change to one side alone would make the two
    // differ.
    type->addString("state", "stopped", new AccessorImpl<LoopbackPlayer, std::string, &LoopbackPlayer::state>,
                    "Transport");
    type->addDouble("volume", 1.0, new AccessorImpl<LoopbackPlayer, double, &LoopbackPlayer::volume>,
                    "Volume");
    type->children.push_back({"take", typeid(Take)});
    type->arrays.push_back({"mappings", typeid(GpuMapping)});
    type->arrays.push_back({"modelines", typeid(Modeline)});
    type->setFactory(new ObjectFactoryImpl<LoopbackPlayer>);
}

LoopbackDevice::LoopbackDevice() {
    addChild("system", new LoopbackSystem);
    addChild("players", new TypedObjectArray<LoopbackPlayer>);
}

void LoopbackDevice::registerType() {
    TypeInfo* type = addType<LoopbackDevice>("LoopbackDevice");
    type->children.push_back({"system", typeid(LoopbackSystem)});
    type->arrays.push_back({"players", typeid(LoopbackPlayer)});
}

void registerLoopbackSceneTypes() {
    // A second caller on another thread waits here until the first has registered everything; were
    // a registration to throw, the flag would stay unset and the next call would run the whole
    // list again.
    static std::once_flag once;
    std::call_once(once, [] {
        Object::registerType();
        registerObjects();
        LoopbackStorage::registerType();
        LoopbackJob::registerType();
        LoopbackSystem::registerType();
        LoopbackPlayer::registerType();
        LoopbackDevice::registerType();
    });
}

} // namespace tessarine
