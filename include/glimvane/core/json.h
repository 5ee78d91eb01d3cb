#pragma once
// The SDK's own JSON document value. Patches travel between client and server as the text
// that toString prints, so that text is part of the wire format and must not change.
#include "glimvane/util/export.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessarine {

enum JsonType : int32_t {
    JSON_NULL = 0,
    JSON_BOOL = 1,
    JSON_NUMBER = 2,
    JSON_STRING = 3,
    JSON_ARRAY = 4,
    JSON_OBJECT = 5,
};

// "JSON_NULL" ... "JSON_OBJECT"; "<invalid>" for any other value.
GLIM_EXPORT const char* toStr(JsonType type);

class Json;
class Variant;
enum class VariantType : int32_t;
using JsonArray = std::vector<Json>;
// Members stay unique and in byte-wise key order; insertion order is not kept.
using JsonObject = std::map<std::string, Json>;

class GLIM_EXPORT Json {
public:
    constexpr Json() noexcept : type_(JSON_NULL), payload_{.number = 0} {}
    Json(bool value) noexcept : type_(JSON_BOOL) { payload_.boolean = value; }
    // Every number is held as a double, integers included.
    template <typename T>
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
    Json(T value) noexcept : type_(JSON_NUMBER) {
        payload_.number = static_cast<double>(value);
    }
    // A null pointer gives JSON_NULL.
    Json(const char* text);
    Json(std::string text);
    Json(std::string_view text);
    Json(JsonArray elements);
    Json(JsonObject members);

    Json(const Json& other);
    Json(Json&& other) noexcept : type_(other.type_), payload_(other.payload_) {
        other.type_ = JSON_NULL;
    }
    Json& operator=(const Json& other);
    Json& operator=(Json&& other) noexcept {
        Json moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~Json() {
        if (type_ >= JSON_STRING)
            release();
    }

    JsonType type() const noexcept { return type_; }

    // When the type changes, the old payload is dropped and the value becomes the empty
    // value of the new type: false, 0, "", [] or {}.
    void setType(JsonType type);
    void reset() noexcept;
    void swap(Json& other) noexcept {
        std::swap(type_, other.type_);
        std::swap(payload_, other.payload_);
    }

    // Readers never change the value; a value of another type reads as a shared empty one.
    bool asBool() const noexcept { return type_ == JSON_BOOL && payload_.boolean; }
    double asNumber() const noexcept { return type_ == JSON_NUMBER ? payload_.number : 0.0; }
    const std::string& asString() const noexcept;
    const char* asCString() const noexcept;
    const JsonArray& asArray() const noexcept;
    const JsonObject& asObject() const noexcept;

    // Entries of an array or object; 0 for every other type.
    uint32_t size() const noexcept;
    // True for an array or object without entries and for every other type.
    bool empty() const noexcept;
    bool hasKey(const std::string& key) const;

    // The member with that key, or a shared JSON_NULL when there is none or this is no object.
    const Json& operator[](const std::string& key) const;
    // The member with that key, inserted as JSON_NULL when missing. A value that is not an
    // object becomes an empty one first.
    Json& operator[](const std::string& key);
    // The value must be an array holding that index; neither is checked.
    const Json& operator[](unsigned index) const { return (*payload_.array)[index]; }
    Json& operator[](unsigned index) { return (*payload_.array)[index]; }

    // Iterate the elements of an array; any other type iterates nothing.
    JsonArray::const_iterator begin() const noexcept { return asArray().begin(); }
    JsonArray::const_iterator end() const noexcept { return asArray().end(); }
    JsonArray::iterator begin() noexcept;
    JsonArray::iterator end() noexcept;

    // Deep equality; values of different types are never equal, numbers compare as doubles.
    bool operator==(const Json& other) const;
    bool operator!=(const Json& other) const { return !(*this == other); }

    // Any other type is first replaced by an empty array or object; its content is lost.
    JsonArray& asMutableArray();
    JsonObject& asMutableObject();

    // Add a copy at the end or the front of an array; a value that is not an array becomes
    // an empty one first.
    void append(const Json& value);
    void push_back(const Json& value) { append(value); }
    void prepend(const Json& value);
    void push_front(const Json& value) { prepend(value); }

    // True with out replaced by the document; false on any syntax error, out unchanged.
    // Conversion to and from Variant (glimvane/core/jsonvariant.h holds the free forms).
    static bool toVariant(const Json& json, Variant& out, VariantType type);
    static VariantType guessVariantType(const Json& json);
    static bool fromVariant(const Variant& value, Json& out);

    static bool parseString(std::string_view text, Json& out);
    // Streams the file through the parser; false (logged) when it cannot be read or holds no
    // complete document, out unchanged.
    static bool parseFile(const std::string& path, Json& out);

    // Compact text on one line, or indented by two spaces per level ending in a line feed.
    std::string toString(bool pretty = false) const;
    // Creates or truncates the file; false when it cannot be created or written.
    bool writeFile(const std::string& path, bool pretty = false) const;

private:
    void release() noexcept;

    JsonType type_;
    union Payload {
        bool boolean;
        double number;
        std::string* string;
        JsonArray* array;
        JsonObject* object;
    } payload_;
};

// Prints the same text as Json::toString into the stream.
GLIM_EXPORT void encodeToString(std::ostream& stream, const Json& value, bool pretty);

} // namespace tessarine
