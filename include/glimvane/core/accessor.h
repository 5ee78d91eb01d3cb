#pragma once
// Accessor templates through which a type's registration binds its properties to a class:
// T is the reflected class, V the type in which the class holds the value, E an enumeration.
// Each casts the object it is given to T; read-only ones ignore writes.
#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/valueconversion.h"
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

// A data member, read and written directly.
template <typename T, typename V, V T::*Member>
class AccessorImpl : public Accessor {
public:
    void get(const Object* obj, const PropertyInfo*, Variant& out) override {
        out = detail::ValueConversion<V>::toVariant(static_cast<const T*>(obj)->*Member);
    }
    void set(Object* obj, const PropertyInfo*, const Variant& value) override {
        static_cast<T*>(obj)->*Member = detail::ValueConversion<V>::fromVariant(value);
    }
};

// A const getter; the property is read-only.
template <typename T, typename V, auto Getter>
class GetAccessor : public Accessor {
public:
    void get(const Object* obj, const PropertyInfo*, Variant& out) override {
        out = detail::ValueConversion<V>::toVariant((static_cast<const T*>(obj)->*Getter)());
    }
    void set(Object*, const PropertyInfo*, const Variant&) override {}
};

template <typename T, typename V, auto Getter, auto Setter>
class GetSetAccessor : public Accessor {
public:
    void get(const Object* obj, const PropertyInfo*, Variant& out) override {
        out = detail::ValueConversion<V>::toVariant((static_cast<const T*>(obj)->*Getter)());
    }
    void set(Object* obj, const PropertyInfo*, const Variant& value) override {
        (static_cast<T*>(obj)->*Setter)(detail::ValueConversion<V>::fromVariant(value));
    }
};

// A static function of T; the property is read-only and the same on every object.
template <typename T, typename V, auto Function>
class StaticGetAccessor : public Accessor {
public:
    void get(const Object*, const PropertyInfo*, Variant& out) override {
        out = detail::ValueConversion<V>::toVariant(Function());
    }
    void set(Object*, const PropertyInfo*, const Variant&) override {}
};

namespace detail {
// The name of the first of the description's rows holding value, else the number as Int.
GLIM_EXPORT void enumToVariant(const PropertyInfo* prop, int32_t value, Variant& out);
// A String by exact name through the rows, an Int as its low 32 bits; false for any other
// kind and for an unknown name.
GLIM_EXPORT bool enumFromVariant(const PropertyInfo* prop, const Variant& value, int32_t& out);
} // namespace detail

template <typename T, typename E, E T::*Member>
class EnumAccessor : public Accessor {
public:
    void get(const Object* obj, const PropertyInfo* prop, Variant& out) override {
        detail::enumToVariant(prop, static_cast<int32_t>(static_cast<const T*>(obj)->*Member),
                              out);
    }
    void set(Object* obj, const PropertyInfo* prop, const Variant& value) override {
        int32_t number = 0;
        if (detail::enumFromVariant(prop, value, number))
            static_cast<T*>(obj)->*Member = static_cast<E>(number);
    }
};

template <typename T, typename E, auto Getter>
class EnumGetAccessor : public Accessor {
public:
    void get(const Object* obj, const PropertyInfo* prop, Variant& out) override {
        detail::enumToVariant(prop, static_cast<int32_t>((static_cast<const T*>(obj)->*Getter)()),
                              out);
    }
    void set(Object*, const PropertyInfo*, const Variant&) override {}
};

template <typename T, typename E, auto Getter, auto Setter>
class EnumGetSetAccessor : public Accessor {
public:
    void get(const Object* obj, const PropertyInfo* prop, Variant& out) override {
        detail::enumToVariant(prop, static_cast<int32_t>((static_cast<const T*>(obj)->*Getter)()),
                              out);
    }
    void set(Object* obj, const PropertyInfo* prop, const Variant& value) override {
        int32_t number = 0;
        if (detail::enumFromVariant(prop, value, number))
            (static_cast<T*>(obj)->*Setter)(static_cast<E>(number));
    }
};

} // namespace tessarine
