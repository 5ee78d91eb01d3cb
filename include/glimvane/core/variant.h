#pragma once
// The dynamically typed value of the object model: every property value, method argument,
// schema and patch value travels as one. Two machine words: the kind and one payload word.
// Texts, arrays, colours and timecodes live in immutable payloads shared by reference count,
// so copying them costs one atomic increment; vectors and maps of values are owned by their
// variant and copied deeply.
#include "glimvane/core/enumtraits.h"
#include "glimvane/core/refcounted.h"
#include "glimvane/graphics/color.h"
#include "glimvane/timecode/timecode.h"
#include "glimvane/util/export.h"
#include "glimvane/util/uuid.h"

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace tessarine {

// The kind of a Variant; the names are the text form used in JSON descriptions.
enum class VariantType : int32_t {
    Undefined = 0,
    Bool = 1,
    Int = 2,
    Double = 3,
    String = 4,
    IntArray = 5,
    DoubleArray = 6,
    Uuid = 7,
    ByteArray = 8,
    StringArray = 9,
    Color = 10,
    Timecode = 11,
    VariantVector = 12,
    VariantMap = 13,
    Pointer = 14,
};

// "Undefined" .. "Pointer"; any other value gives "<invalid>".
GLIM_EXPORT const char* toStr(VariantType type);
// Exact, case-sensitive match of "Bool" .. "Pointer" ("Undefined" is refused); out is left
// unchanged when the name matches none.
GLIM_EXPORT bool fromStr(const std::string& name, VariantType& out);

class Variant;
using VariantVector = std::vector<Variant>;
// Ordered by byte-wise key comparison: the order of iteration, printing and serialising.
using VariantMap = std::map<std::string, Variant>;

class GLIM_EXPORT Variant {
public:
    // Shared payloads: made with the variant that first holds them, never changed after.
    struct SharedString : RefCounted {
        explicit SharedString(std::string text) : value(std::move(text)) {}
        const std::string value;
    };
    template <typename T>
    struct SharedArray : RefCounted {
        explicit SharedArray(std::vector<T> elements) : value(std::move(elements)) {}
        const std::vector<T> value;
    };
    struct SharedTimecode : RefCounted {
        explicit SharedTimecode(const Timecode& timecode) : value(timecode) {}
        const Timecode value;
    };

    // What asStringArray() gives for a variant that holds no StringArray.
    static const std::vector<std::string> empty_string_array;

    Variant() = default;
    Variant(const Variant& other) : type_(other.type_), payload_(other.payload_) {
        if (ownsPayload())
            copyPayload();
    }
    Variant(Variant&& other) noexcept : type_(other.type_), payload_(other.payload_) {
        other.type_ = VariantType::Undefined;
        other.payload_.integer = 0;
    }
    ~Variant() {
        if (ownsPayload())
            releasePayload();
    }

    Variant(bool value);
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Variant(I value) : type_(VariantType::Int) {
        payload_.integer = static_cast<long long>(value);
    }
    Variant(double value);
    Variant(const char* text);
    Variant(const std::string& text);
    Variant(const std::vector<long long>& values);
    Variant(const std::vector<double>& values);
    Variant(const Uuid& id);
    Variant(const std::vector<unsigned char>& bytes);
    Variant(const std::vector<std::string>& strings);
    Variant(const Color& color);
    Variant(const Timecode& timecode);
    Variant(const VariantVector& values);
    Variant(const VariantMap& values);
    // Any other pointer would silently become a Bool: object pointers go through ptr().
    template <typename P>
        requires(!std::same_as<std::remove_cv_t<P>, char>)
    Variant(P*) = delete;

    // A Pointer value: the address only, never owned.
    static Variant ptr(void* pointer);

    Variant& operator=(const Variant& other);
    // Exchanges kind and payload with the source.
    Variant& operator=(Variant&& other) noexcept;
    Variant& operator=(VariantVector values);
    Variant& operator=(VariantMap values);
    void assign(const Uuid& id);
    void assign(VariantVector values);
    void assign(VariantMap values);

    // Releases the payload; the variant becomes Undefined.
    void reset();

    template <typename T>
    static Variant from(const T& value) {
        if constexpr (std::is_enum_v<T>)
            return Variant(toStr(value));
        else
            return Variant(value);
    }

    VariantType type() const { return type_; }

    bool asBool() const;
    // decimals < 0 means 20 digits after the point.
    std::string asString(int decimals = -1) const;
    Uuid asUuid() const;
    const VariantMap& asVariantMap() const;
    const VariantVector& asVariantVector() const;
    const Timecode& asTimecode() const;
    const std::vector<std::string>& asStringArray() const;
    // The array payloads; an empty array for every other kind (a Color is no ByteArray).
    const std::vector<long long>& asIntArray() const;
    const std::vector<double>& asDoubleArray() const;
    const std::vector<unsigned char>& asByteArray() const;
    // The address of a Pointer, null for every other kind.
    void* asPointer() const { return type_ == VariantType::Pointer ? payload_.pointer : nullptr; }

    // Bytes of a String; elements of IntArray, DoubleArray, StringArray, ByteArray; else 0.
    int size() const;

    // bool, int, long long (and other integers), double, std::string, Timecode, Color and
    // enumerations; a kind that does not fit gives the neutral value (0, "", opaque black...).
    template <typename T>
    T as() const {
        if constexpr (std::is_same_v<T, bool>) {
            return asBool();
        } else if constexpr (std::is_enum_v<T>) {
            return fromStr(asString(-1), VariantEnumTraits<T>::fallback,
                           VariantEnumTraits<T>::message);
        } else if constexpr (std::is_integral_v<T>) {
            return static_cast<T>(asInteger());
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<T>(asNumber());
        } else if constexpr (std::is_same_v<T, std::string>) {
            return asString(-1);
        } else if constexpr (std::is_same_v<T, Timecode>) {
            return asTimecode();
        } else if constexpr (std::is_same_v<T, Color>) {
            return asColor();
        } else {
            static_assert(sizeof(T) == 0, "Variant::as: no conversion to this type");
        }
    }

    // An enumeration by its name; empty, without a message, when the name is unknown.
    template <typename E>
        requires std::is_enum_v<E>
    std::optional<E> asOptional() const {
        E value{};
        if (fromStr(asString(-1), value))
            return value;
        return std::nullopt;
    }

    // Each replaces the target's contents with the matching kind's elements, or empties it.
    void store(std::vector<double>& out) const;
    void store(std::vector<unsigned char>& out) const;
    void store(std::vector<std::string>& out) const;
    void store(Uuid& out) const;
    void store(VariantMap& out) const;
    void store(VariantVector& out) const;
    // DoubleArray only: copies what fits to the front of dest, warning when it is too short.
    void store(std::span<double> dest) const;

    // Value equality; kinds must match. Vectors and maps compare element by element.
    bool equals(const Variant& other) const;
    bool operator==(const Variant& other) const { return equals(other); }

    // Both reset first; on failure the variant stays Undefined.
    bool parseInt(const std::string& text);
    bool parseDouble(const std::string& text);

private:
    union Payload {
        bool boolean;
        long long integer;
        double number;
        uint64_t id;
        void* pointer;
        RefCounted* shared;
        VariantVector* vector;
        VariantMap* map;
    };

    // Kinds whose payload word points at a shared payload or an owned container; the others
    // are copied and dropped as plain words.
    bool ownsPayload() const {
        constexpr uint32_t kOwningKinds =
            1u << int(VariantType::String) | 1u << int(VariantType::IntArray) |
            1u << int(VariantType::DoubleArray) | 1u << int(VariantType::ByteArray) |
            1u << int(VariantType::StringArray) | 1u << int(VariantType::Color) |
            1u << int(VariantType::Timecode) | 1u << int(VariantType::VariantVector) |
            1u << int(VariantType::VariantMap);
        const auto kind = static_cast<uint32_t>(type_);
        return kind < 32 && (kOwningKinds >> kind & 1u);
    }
    bool holdsShared() const;
    // After a plain copy of another variant's words: take a reference or copy the container.
    void copyPayload();
    void releasePayload();
    void setShared(VariantType type, RefCounted* payload);
    template <typename T>
    const std::vector<T>& sharedArray() const {
        return static_cast<const SharedArray<T>*>(payload_.shared)->value;
    }
    long long asInteger() const;
    double asNumber() const;
    Color asColor() const;

    VariantType type_ = VariantType::Undefined;
    Payload payload_{.integer = 0};
};

} // namespace tessarine
