/*
 * Keeps the registry of object types and describes each type's properties, methods and children. A
 * type is entered through add, which refuses duplicates, and is then filled by the other add
 * methods before objects are made from it. A derived type starts with copies of its base's lists,
 * so the base must be registered and complete first; deriving from a type or instantiating it
 * freezes it. Lookups by name or class lead to the same TypeInfo, and toJson and schema turn its
 * lists into descriptions.
 */
#include "glimvane/core/typeinfo.h"

#include "glimvane/core/json.h"
#include "glimvane/util/log.h"

namespace tessarine {

namespace {

// Both maps must name the same types: enter fills them together and removeAll clears them
// together.
struct Registries {
    detail::NameMap<Ref<TypeInfo>> byName;
    std::unordered_map<std::type_index, Ref<TypeInfo>> byClass;
};

// Built on first use, so a type registered during static initialisation in another source file
// already finds the maps.
Registries& registries() {
    static Registries instance;
    return instance;
}

// Refuses a name or class already registered.
bool canRegister(const std::string& name, const std::type_index& index) {
    Registries& all = registries();
    auto named = all.byName.find(name);
    // A name whose entry holds no type counts as free.
    if (named != all.byName.end() && named->second) {
        TLOG_ERROR("Type '{}' is already registered", name);
        return false;
    }
    if (all.byClass.count(index)) {
        TLOG_ERROR("Type '{}' is already registered under different type_index", name);
        return false;
    }
    return true;
}

// Call only after canRegister has agreed, since the assignments here would replace existing
// entries. Each map holds its own Ref to the type.
TypeInfo* enter(TypeInfo* type) {
    Registries& all = registries();
    all.byClass[type->index] = type;
    all.byName[type->name] = type;
    return type;
}

} // namespace

TypeInfo::TypeInfo() : index(typeid(void)) {}

TypeInfo::TypeInfo(const std::type_index& classIndex) : index(classIndex) {}

// The lists are copied once, so a property added to the base later would be missing here; freezing
// the base first makes addProperty refuse it. Entries are Refs, so base and derived type share the
// same PropertyInfo objects. ownProperties, propertiesByName and the factory are not copied: they
// concern only what this type declares itself.
TypeInfo::TypeInfo(const TypeInfo* baseType, const std::type_index& classIndex)
    : base(baseType), index(classIndex) {
    baseType->freeze();
    properties = baseType->properties;
    methods = baseType->methods;
    children = baseType->children;
    arrays = baseType->arrays;
    maps = baseType->maps;
}

TypeInfo::~TypeInfo() = default;

// Enters a type without a base. Returns null if the name or the class is already taken.
TypeInfo* TypeInfo::add(const std::string& typeName, const std::type_index& classIndex) {
    if (!canRegister(typeName, classIndex))
        return nullptr;
    auto* type = new TypeInfo(classIndex);
    type->name = typeName;
    return enter(type);
}

TypeInfo* TypeInfo::add(const std::string& typeName, const std::type_index& classIndex,
                        const TypeInfo* baseType) {
    if (!canRegister(typeName, classIndex))
        return nullptr;
    // Callers pass the result of get, so a base that was not registered before its derived type
    // arrives here as null.
    if (!baseType) {
        TLOG_ERROR("Base type for '{}' not registered", typeName);
        return nullptr;
    }
    auto* type = new TypeInfo(baseType, classIndex);
    type->name = typeName;
    return enter(type);
}

TypeInfo* TypeInfo::get(std::string_view typeName) {
    const Registries& all = registries();
    auto found = all.byName.find(typeName);
    return found == all.byName.end() ? nullptr : found->second.get();
}

TypeInfo* TypeInfo::get(const std::type_index& classIndex) {
    const Registries& all = registries();
    auto found = all.byClass.find(classIndex);
    return found == all.byClass.end() ? nullptr : found->second.get();
}

// An unknown name gives an empty Ref without a log entry, while a known type without a factory is
// logged by the other instantiate.
Ref<Object> TypeInfo::instantiate(std::string_view typeName) {
    const TypeInfo* type = get(typeName);
    return type ? type->instantiate() : Ref<Object>();
}

std::vector<TypeInfo*> TypeInfo::getAll() {
    std::vector<TypeInfo*> result;
    for (const auto& [typeName, type] : registries().byName) {
        if (type)
            result.push_back(type.get());
    }
    return result;
}

// Drops the registry's Refs, so pointers obtained earlier from add, get or getAll are no longer
// kept alive by it.
void TypeInfo::removeAll() {
    Registries& all = registries();
    all.byName.clear();
    all.byClass.clear();
}

void TypeInfo::addProperty(PropertyInfo* p) {
    // Takes hold of the property before the frozen check, so a refused one is released on return
    // instead of leaking.
    Ref<PropertyInfo> held(p);
    if (isFrozen()) {
        TLOG_ERROR("Cant edit frozen type");
        return;
    }
    // One object goes into three places: the full list including inherited properties, the list of
    // this type's own, and the index by name. A change made through one is seen through the
    // others.
    properties.push_back(held);
    ownProperties.push_back(held);
    propertiesByName[p->name] = held;
}

// Common path of the typed add functions below. An empty Variant for def, min or max means that
// the property has none.
void TypeInfo::addSimple(std::string propertyName, VariantType kind, Variant def, Variant min,
                         Variant max, Accessor* accessor, const char* description) {
    auto* p = new PropertyInfo;
    p->type = kind;
    p->name = std::move(propertyName);
    p->def = std::move(def);
    p->min = std::move(min);
    p->max = std::move(max);
    p->accessor = accessor;
    p->description = description;
    addProperty(p);
}

void TypeInfo::addBool(std::string n, bool def, Accessor* a, const char* d) {
    addSimple(std::move(n), VariantType::Bool, def, {}, {}, a, d);
}
void TypeInfo::addInt(std::string n, long long def, Accessor* a, const char* d) {
    addSimple(std::move(n), VariantType::Int, def, {}, {}, a, d);
}
void TypeInfo::addInt(std::string n, long long def, long long min, long long max, Accessor* a,
                      const char* d) {
    addSimple(std::move(n), VariantType::Int, def, min, max, a, d);
}
void TypeInfo::addDouble(std::string n, double def, Accessor* a, const char* d) {
    addSimple(std::move(n), VariantType::Double, def, {}, {}, a, d);
}
void TypeInfo::addDouble(std::string n, double def, double min, double max, Accessor* a,
                         const char* d) {
    addSimple(std::move(n), VariantType::Double, def, min, max, a, d);
}
void TypeInfo::addString(std::string n, std::string def, Accessor* a, const char* d) {
    addSimple(std::move(n), VariantType::String, def, {}, {}, a, d);
}
void TypeInfo::addDoubleArray(std::string n, Accessor* a, const char* d) {
    addSimple(std::move(n), VariantType::DoubleArray, {}, {}, {}, a, d);
}
void TypeInfo::addIntArray(std::string n, Accessor* a, const char* d) {
    addSimple(std::move(n), VariantType::IntArray, {}, {}, {}, a, d);
}
void TypeInfo::addByteArray(std::string n, const std::vector<unsigned char>& def, Accessor* a,
                            const char* d) {
    addSimple(std::move(n), VariantType::ByteArray, def, {}, {}, a, d);
}
void TypeInfo::addStringArray(std::string n, std::vector<std::string> def, Accessor* a,
                              const char* d) {
    addSimple(std::move(n), VariantType::StringArray, def, {}, {}, a, d);
}
void TypeInfo::addVariantMap(std::string n, const VariantMap& def, Accessor* a, const char* d) {
    addSimple(std::move(n), VariantType::VariantMap, def, {}, {}, a, d);
}
void TypeInfo::addVariantVector(std::string n, const VariantVector& def, Accessor* a,
                                const char* d) {
    addSimple(std::move(n), VariantType::VariantVector, def, {}, {}, a, d);
}
void TypeInfo::addUuid(std::string n, const Uuid& def, Accessor* a, const char* d) {
    addSimple(std::move(n), VariantType::Uuid, def, {}, {}, a, d);
}
void TypeInfo::addColorRGBA(std::string n, float r, float g, float b, float alpha, Accessor* a,
                            const char* d) {
    // The four components are packed into one Color as the default, with no bounds.
    addSimple(std::move(n), VariantType::Color, Color{r, g, b, alpha}, {}, {}, a, d);
}
void TypeInfo::addTimecode(std::string n, Accessor* a, const char* d) {
    addSimple(std::move(n), VariantType::Timecode, {}, {}, {}, a, d);
}

// An enum property is declared as a String whose rows link names to numbers. The rows are numbered
// in the order given: "off", "on" become 0 and 1, so reordering the names changes the numbers.
void TypeInfo::addEnum(std::string n, std::string def, const std::vector<std::string>& names,
                       Accessor* a, const char* d) {
    auto* p = new PropertyInfo;
    p->type = VariantType::String;
    p->name = std::move(n);
    p->def = def;
    int32_t value = 0;
    for (const std::string& entry : names)
        p->enums.push_back({entry, value++});
    p->accessor = a;
    p->description = d;
    addProperty(p);
}

void TypeInfo::addEnum(std::string n, std::string def, const Enum* table, Accessor* a,
                       const char* d) {
    auto* p = new PropertyInfo;
    p->type = VariantType::String;
    p->name = std::move(n);
    p->def = def;
    // The table must end with a row whose name is empty, as nothing else stops the loop. Rows keep
    // their own values, so numbers may have gaps or start anywhere.
    for (const Enum* row = table; !row->name.empty(); ++row)
        p->enums.push_back(*row);
    p->accessor = a;
    p->description = d;
    addProperty(p);
}

void TypeInfo::addMethod(std::string_view methodName, Method* method) {
    // The method is held from here on, so it is released if the name turns out to be taken.
    Ref<Method> held(method);
    // The map already contains the base's methods, so a derived type cannot redefine an inherited
    // name.
    if (methods.find(methodName) != methods.end()) {
        TLOG_ERROR("Method '{}' already defined", methodName);
        return;
    }
    auto* info = new MethodInfo;
    info->name = std::string(methodName);
    info->method = held;
    // Parameters are asked for once, at registration; schema later reads this stored list.
    method->describeParameters(info->parameters);
    methods.emplace(info->name, info);
}

// Only properties declared by this type are searched, so a hint for an inherited name is logged as
// an error. The PropertyInfo is shared, so the hint also shows in types derived from this one.
void TypeInfo::guiHint(const std::string& property, const std::string& key,
                       const std::string& value) {
    for (const Ref<PropertyInfo>& p : ownProperties) {
        if (p->name == property) {
            p->hints[key] = Variant(value);
            return;
        }
    }
    TLOG_ERROR("No such property '{}'", property);
}

// Finds only what was added to this type itself; findInheritedProperty also covers the bases.
PropertyInfo* TypeInfo::findProperty(std::string_view propertyName) const {
    auto found = propertiesByName.find(propertyName);
    return found == propertiesByName.end() ? nullptr : found->second.get();
}

// Walks from this type towards the root, so a property redeclared in a derived type is found
// before the base's one.
PropertyInfo* TypeInfo::findInheritedProperty(std::string_view propertyName) const {
    for (const TypeInfo* type = this; type; type = type->base) {
        if (PropertyInfo* found = type->findProperty(propertyName))
            return found;
    }
    return nullptr;
}

// No walk over the bases is needed here, because the constructor copied their methods into this
// map.
MethodInfo* TypeInfo::findMethod(std::string_view methodName) const {
    auto found = methods.find(methodName);
    return found == methods.end() ? nullptr : found->second.get();
}

// Inherited properties come first, since the base's list was copied before this type appended its
// own.
std::vector<PropertyInfo*> TypeInfo::getProperties() const {
    std::vector<PropertyInfo*> result;
    result.reserve(properties.size());
    for (const Ref<PropertyInfo>& p : properties)
        result.push_back(p.get());
    return result;
}

std::vector<MethodInfo*> TypeInfo::getMethods() const {
    std::vector<MethodInfo*> result;
    result.reserve(methods.size());
    for (const auto& [methodName, info] : methods)
        result.push_back(info.get());
    return result;
}

// A type counts as a subtype of itself. A null argument gives false, because the walk ends before
// comparing null.
bool TypeInfo::isSubtypeOf(const TypeInfo* other) const {
    for (const TypeInfo* type = this; type; type = type->base) {
        if (type == other)
            return true;
    }
    return false;
}

Ref<Object> TypeInfo::instantiate() const {
    // A derived type does not take over its base's factory, so it needs its own setFactory call to
    // be instantiable.
    if (!factory) {
        TLOG_ERROR("Can't instantiate abstract type '{}'", name);
        return {};
    }
    // Frozen before the object is made, so the property list cannot grow once instances exist.
    freeze();
    return factory->instantiate(this);
}

void TypeInfo::setFactory(ObjectFactory* newFactory) { factory = newFactory; }

// Inherited properties are written along with the type's own; methods and children are left out
// and appear only in schema.
void TypeInfo::toJson(Json& out) const {
    JsonArray described;
    described.reserve(properties.size());
    for (const Ref<PropertyInfo>& p : properties) {
        Json property;
        p->toJson(property);
        described.push_back(std::move(property));
    }
    JsonObject members;
    members["name"] = Json(name);
    members["version"] = Json("1.0.0");
    members["properties"] = Json(std::move(described));
    out = Json(std::move(members));
}

// Properties are appended to those already present. Each failure returns at once, so the name and
// the properties read up to then remain.
bool TypeInfo::parseJson(const Json& in) {
    if (in["name"].type() != JSON_STRING) {
        TLOG_ERROR("'name' not found or not a string");
        return false;
    }
    name = in["name"].asString();
    if (in["properties"].type() != JSON_ARRAY) {
        TLOG_ERROR("'properties' not found or not a string");
        return false;
    }
    for (const Json& element : in["properties"]) {
        Ref<PropertyInfo> p(new PropertyInfo);
        if (!p->parseJson(element))
            return false;
        properties.push_back(std::move(p));
    }
    // The version must be a string, but its content is neither compared nor kept.
    if (in["version"].type() != JSON_STRING) {
        TLOG_ERROR("'version' not found or not a string");
        return false;
    }
    return true;
}

// Builds a nested map with the type's name, its properties and its methods, and adds one entry for
// each child or array under that child's own name.
Variant TypeInfo::schema() const {
    VariantMap described;
    described["name"] = Variant(name);

    VariantMap propertySchemas;
    for (const Ref<PropertyInfo>& p : properties) {
        VariantMap entry;
        entry["type"] = Variant(toStr(p->type));
        if (!p->enums.empty()) {
            VariantVector names;
            names.reserve(p->enums.size());
            for (const Enum& row : p->enums)
                names.emplace_back(row.name);
            entry["enum"] = std::move(names);
        }
        // Bounds are given for numeric types only, and an absent bound is left out instead of
        // being written as an empty value.
        if (p->type == VariantType::Int || p->type == VariantType::Double) {
            if (p->min.type() != VariantType::Undefined)
                entry["min"] = p->min;
            if (p->max.type() != VariantType::Undefined)
                entry["max"] = p->max;
        }
        propertySchemas[p->name] = std::move(entry);
    }
    described["properties"] = std::move(propertySchemas);

    VariantMap methodSchemas;
    for (const auto& [methodName, info] : methods) {
        VariantMap parameterSchemas;
        for (const MethodParameter& parameter : info->parameters) {
            VariantMap entry;
            entry["type"] = Variant(toStr(parameter.type));
            entry["default"] = parameter.defaultValue;
            parameterSchemas[parameter.name] = std::move(entry);
        }
        VariantMap method;
        method["parameters"] = std::move(parameterSchemas);
        methodSchemas[methodName] = std::move(method);
    }
    described["methods"] = std::move(methodSchemas);

    // Children and arrays are described alike, so the result does not show which of the two lists
    // an entry came from.
    for (const std::vector<ChildInfo>* list : {&children, &arrays}) {
        for (const ChildInfo& child : *list) {
            // Looked up at the time of the call, so a child type may be registered after the type
            // that refers to it.
            const TypeInfo* childType = get(child.type);
            if (!childType) {
                // Every child type must be registered; an unregistered one cannot be described.
                TLOG_ERROR("Type of child '{}' not registered", child.name);
                continue;
            }
            // Each child type describes itself in the same way, so the nesting follows the tree of
            // types down to those without children.
            described[child.name] = childType->schema();
        }
    }
    Variant result;
    result = std::move(described);
    return result;
}

} // namespace tessarine
