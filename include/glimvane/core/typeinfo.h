#pragma once
// The run-time description of a reflected class, and the two process-wide registries that
// find one by name (what travels on the wire and in files) or by class (what objects use).
// Every reflected class registers itself once per process in a static registerType().
#include "glimvane/core/enum.h"
#include "glimvane/core/method.h"
#include "glimvane/core/object.h"
#include "glimvane/core/propertyinfo.h"
#include "glimvane/util/export.h"

#include <atomic>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tessarine {

class Json;
class Module;

// One declared child of a type: its name under the parent and its class (for arrays and
// maps, the item class).
struct GLIM_EXPORT ChildInfo {
    std::string name;
    std::type_index type;
};

class GLIM_EXPORT ObjectFactory : public RefCounted {
public:
    virtual Ref<Object> instantiate(const TypeInfo* type) = 0;
};

// Creates a default-constructed T.
template <typename T>
class ObjectFactoryImpl : public ObjectFactory {
public:
    Ref<Object> instantiate(const TypeInfo*) override { return Ref<Object>(new T); }
};

namespace detail {
struct GLIM_EXPORT NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept {
        return std::hash<std::string_view>{}(name);
    }
};
template <typename V>
using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;
} // namespace detail

// Derives from Object only to be reference counted.
class GLIM_EXPORT TypeInfo : public Object {
public:
    TypeInfo();
    explicit TypeInfo(const std::type_index& index);
    // Marks base frozen and copies its properties, methods and child lists (not its name,
    // own properties, factory or module).
    TypeInfo(const TypeInfo* base, const std::type_index& index);
    ~TypeInfo() override;

    // Null, with an ERROR, when the name or the class is already registered, or the base is
    // null.
    static TypeInfo* add(const std::string& name, const std::type_index& index);
    static TypeInfo* add(const std::string& name, const std::type_index& index,
                         const TypeInfo* base);
    static TypeInfo* get(std::string_view name);
    static TypeInfo* get(const std::type_index& index);
    // Null for an unknown name (silently) or an abstract type.
    static Ref<Object> instantiate(std::string_view name);
    static std::vector<TypeInfo*> getAll();
    static void removeAll();

    // Refused with an ERROR once the type is frozen.
    void addProperty(PropertyInfo* p);
    void addBool(std::string name, bool def, Accessor* accessor, const char* description);
    void addInt(std::string name, long long def, Accessor* accessor, const char* description);
    void addInt(std::string name, long long def, long long min, long long max, Accessor* accessor,
                const char* description);
    void addDouble(std::string name, double def, Accessor* accessor, const char* description);
    void addDouble(std::string name, double def, double min, double max, Accessor* accessor,
                   const char* description);
    void addString(std::string name, std::string def, Accessor* accessor,
                   const char* description);
    // Kind String: the values travel as names; rows numbered 0, 1, 2... in the vector's order.
    void addEnum(std::string name, std::string def, const std::vector<std::string>& names,
                 Accessor* accessor, const char* description);
    // The table's rows up to its terminator.
    void addEnum(std::string name, std::string def, const Enum* table, Accessor* accessor,
                 const char* description);
    void addDoubleArray(std::string name, Accessor* accessor, const char* description);
    void addIntArray(std::string name, Accessor* accessor, const char* description);
    void addByteArray(std::string name, const std::vector<unsigned char>& def, Accessor* accessor,
                      const char* description);
    void addStringArray(std::string name, std::vector<std::string> def, Accessor* accessor,
                        const char* description);
    void addVariantMap(std::string name, const VariantMap& def, Accessor* accessor,
                       const char* description);
    void addVariantVector(std::string name, const VariantVector& def, Accessor* accessor,
                          const char* description);
    void addUuid(std::string name, const Uuid& def, Accessor* accessor, const char* description);
    void addColorRGBA(std::string name, float r, float g, float b, float a, Accessor* accessor,
                      const char* description);
    void addTimecode(std::string name, Accessor* accessor, const char* description);

    // Refused with an ERROR when a method of that name exists (own or inherited). Registering
    // code then names the parameters through findMethod.
    void addMethod(std::string_view name, Method* method);
    // Stores a hint on one of the type's own properties.
    void guiHint(const std::string& property, const std::string& key, const std::string& value);

    // Own properties only.
    PropertyInfo* findProperty(std::string_view name) const;
    // Own properties, then those of each base type in turn: every property getProperties()
    // lists can be found by name this way.
    PropertyInfo* findInheritedProperty(std::string_view name) const;
    // Own and inherited methods.
    MethodInfo* findMethod(std::string_view name) const;
    // Inherited first, then own, in order.
    std::vector<PropertyInfo*> getProperties() const;
    std::vector<MethodInfo*> getMethods() const;
    // True for this type and every type it derives from.
    bool isSubtypeOf(const TypeInfo* other) const;

    void freeze() const { frozen.store(true, std::memory_order_relaxed); }
    bool isFrozen() const { return frozen.load(std::memory_order_relaxed); }
    // Freezes the type; null, with an ERROR, without a factory.
    Ref<Object> instantiate() const;

    void setFactory(ObjectFactory* newFactory);
    ObjectFactory* getFactory() const { return factory.get(); }
    // Templates so that this header needs no definition of Module (an Object): the caller's
    // has it.
    template <typename M = Module>
    void setModule(M* newModule) {
        module = static_cast<Object*>(newModule);
    }
    template <typename M = Module>
    M* getModule() const {
        return static_cast<M*>(module.get());
    }

    const std::string& getName() const { return name; }
    const TypeInfo* getBase() const { return base; }
    const std::type_index& getIndex() const { return index; }

    void toJson(Json& out) const;
    bool parseJson(const Json& in);
    // A VariantMap: name, properties, methods and the schemas of the fixed children and of
    // the arrays' items.
    Variant schema() const;

    const TypeInfo* base = nullptr;
    std::string name;
    std::type_index index;
    // Set by every instantiation, from whatever threads create objects of the type; only the
    // registering code, before the type is shared, reads it.
    mutable std::atomic<bool> frozen{false};
    bool hwAccelerated = false;
    // The registering Module.
    Ref<Object> module;
    Ref<ObjectFactory> factory;
    std::vector<Ref<PropertyInfo>> properties;
    std::vector<Ref<PropertyInfo>> ownProperties;
    detail::NameMap<Ref<MethodInfo>> methods;
    detail::NameMap<Ref<PropertyInfo>> propertiesByName;
    std::vector<ChildInfo> children;
    std::vector<ChildInfo> arrays;
    std::vector<ChildInfo> maps;

private:
    void addSimple(std::string name, VariantType type, Variant def, Variant min, Variant max,
                   Accessor* accessor, const char* description);
};

} // namespace tessarine
