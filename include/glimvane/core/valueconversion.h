/*
 * Each C++ type maps to a ValueConversion specialisation, chosen at compile time, that offers a
 * kind constant, toVariant and fromVariant. Numbers and bool use the primary template. Most other
 * types inherit kind and toVariant from SameTypeConversion and add only a fromVariant that calls
 * the matching Variant accessor. Nothing here holds state, so calls need no particular order.
 */
#pragma once
// How property accessors and methods move a C++ value into a Variant and back. The way in
// never fails: a value of a kind that does not fit gives the neutral value of the target.
#include "glimvane/core/variant.h"

#include <string>
#include <type_traits>
#include <vector>

namespace tessarine::detail {

template <typename V>
struct ValueConversion {
    // A type with no specialisation, such as an enumeration or a raw pointer, stops the build
    // here.
    static_assert(std::is_arithmetic_v<V>, "no Variant conversion for this type");
    // bool has to be tested first because it is an integral type too and would otherwise report
    // Int. For example, char gives Int and float gives Double.
    static constexpr VariantType kind = std::is_same_v<V, bool>       ? VariantType::Bool
                                        : std::is_integral_v<V>       ? VariantType::Int
                                                                      : VariantType::Double;
    // Unsigned 64-bit values above the long long range are stored as negative numbers: 2^64-1
    // becomes -1. The cast to double keeps long double from being ambiguous between the bool and
    // double constructors.
    static Variant toVariant(V value) {
        if constexpr (std::is_integral_v<V>)
            return Variant(value);
        else
            return Variant(static_cast<double>(value));
    }
    // bool: asBool; integers: Bool 0/1, Int (low bits), Double truncated; doubles likewise.
    static V fromVariant(const Variant& value) { return value.as<V>(); }
};

// Kind must be the one that Variant's constructor for V sets, or kind and toVariant would
// disagree.
template <typename V, VariantType Kind>
struct SameTypeConversion {
    static constexpr VariantType kind = Kind;
    static Variant toVariant(const V& value) { return Variant(value); }
};

template <>
struct ValueConversion<std::string> : SameTypeConversion<std::string, VariantType::String> {
    static std::string fromVariant(const Variant& value) { return value.asString(-1); }
};
template <>
struct ValueConversion<std::vector<std::string>>
    : SameTypeConversion<std::vector<std::string>, VariantType::StringArray> {
    // The accessor returns a reference, so returning by value gives the caller a copy that
    // outlives the variant.
    static std::vector<std::string> fromVariant(const Variant& value) {
        return value.asStringArray();
    }
};
template <>
struct ValueConversion<std::vector<double>>
    : SameTypeConversion<std::vector<double>, VariantType::DoubleArray> {
    static std::vector<double> fromVariant(const Variant& value) { return value.asDoubleArray(); }
};
template <>
struct ValueConversion<std::vector<long long>>
    : SameTypeConversion<std::vector<long long>, VariantType::IntArray> {
    static std::vector<long long> fromVariant(const Variant& value) { return value.asIntArray(); }
};
template <>
struct ValueConversion<std::vector<unsigned char>>
    : SameTypeConversion<std::vector<unsigned char>, VariantType::ByteArray> {
    static std::vector<unsigned char> fromVariant(const Variant& value) {
        return value.asByteArray();
    }
};
template <>
struct ValueConversion<Uuid> : SameTypeConversion<Uuid, VariantType::Uuid> {
    static Uuid fromVariant(const Variant& value) { return value.asUuid(); }
};
template <>
struct ValueConversion<Color> : SameTypeConversion<Color, VariantType::Color> {
    // Any other kind gives opaque black.
    static Color fromVariant(const Variant& value) { return value.as<Color>(); }
};
template <>
struct ValueConversion<Timecode> : SameTypeConversion<Timecode, VariantType::Timecode> {
    // Any other kind gives the invalid timecode.
    static Timecode fromVariant(const Variant& value) { return value.asTimecode(); }
};
template <>
struct ValueConversion<VariantMap> : SameTypeConversion<VariantMap, VariantType::VariantMap> {
    static VariantMap fromVariant(const Variant& value) { return value.asVariantMap(); }
};
template <>
struct ValueConversion<VariantVector>
    : SameTypeConversion<VariantVector, VariantType::VariantVector> {
    static VariantVector fromVariant(const Variant& value) { return value.asVariantVector(); }
};
template <>
struct ValueConversion<Variant> {
    // Undefined here means that no single kind is fixed; a Variant of any kind passes through
    // unchanged.
    static constexpr VariantType kind = VariantType::Undefined;
    // Returns the argument itself without a copy, so the result must not be kept longer than the
    // argument, least of all when that is a temporary.
    static const Variant& toVariant(const Variant& value) { return value; }
    static const Variant& fromVariant(const Variant& value) { return value; }
};

} // namespace tessarine::detail
