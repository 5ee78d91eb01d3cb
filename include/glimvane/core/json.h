#pragma once
// The SDK's own JSON document value. Patches travel between client and server as the text
// that toString prints, so that text is part of the wire format and must not change.
//
// Storage is laid out for whole documents of tens of megabytes (the media library): an array
// is one block of elements, an object one block of members sorted by key, and empty ones
// allocate nothing. As with std::vector, adding or removing entries may move the others, so
// references and iterators into an array or object do not survive a change of its size.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "glimvane/util/export.h"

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
using JsonMember = std::pair<std::string, Json>;

namespace json_detail {
// Head of an array's or object's block; the entries follow it directly.
struct BlockHeader {
    uint32_t size;
    uint32_t capacity;
};

// end, cbegin, cend and reverse iteration of a container whose entries follow each other
// from begin(); bodies are made only when used, once Entry is complete.
template <typename Container, typename Entry>
class EntryRange {
public:
    Entry* end() noexcept { return self().begin() + self().size(); }
    const Entry* end() const noexcept { return self().begin() + self().size(); }
    const Entry* cbegin() const noexcept { return self().begin(); }
    const Entry* cend() const noexcept { return end(); }
    std::reverse_iterator<Entry*> rbegin() noexcept { return std::reverse_iterator<Entry*>(end()); }
    std::reverse_iterator<Entry*> rend() noexcept {
        return std::reverse_iterator<Entry*>(self().begin());
    }
    std::reverse_iterator<const Entry*> rbegin() const noexcept {
        return std::reverse_iterator<const Entry*>(end());
    }
    std::reverse_iterator<const Entry*> rend() const noexcept {
        return std::reverse_iterator<const Entry*>(self().begin());
    }

private:
    Container& self() noexcept { return static_cast<Container&>(*this); }
    const Container& self() const noexcept { return static_cast<const Container&>(*this); }
};
} // namespace json_detail

// The elements of a JSON array, with the operations of std::vector that code uses.
class GLIM_EXPORT JsonArray : public json_detail::EntryRange<JsonArray, Json> {
public:
    using value_type = Json;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Json&;
    using const_reference = const Json&;
    using pointer = Json*;
    using const_pointer = const Json*;
    using iterator = Json*;
    using const_iterator = const Json*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    constexpr JsonArray() noexcept = default;
    explicit JsonArray(size_type count);
    JsonArray(size_type count, const Json& value);
    JsonArray(std::initializer_list<Json> values);
    template <typename Iterator>
        requires(!std::is_integral_v<Iterator>)
    JsonArray(Iterator first, Iterator last) {
        insert(end(), first, last);
    }
    // Copies the elements of another container of Json, such as a std::vector<Json>.
    template <typename Container>
        requires(std::is_same_v<typename Container::value_type, Json> &&
                 !std::is_same_v<Container, JsonArray>)
    JsonArray(const Container& elements) : JsonArray(elements.begin(), elements.end()) {}
    // A copy as another container of Json, for code written against std::vector<Json>.
    template <typename Container>
        requires(std::is_same_v<typename Container::value_type, Json> &&
                 !std::is_same_v<Container, JsonArray> &&
                 std::is_constructible_v<Container, const Json*, const Json*>)
    operator Container() const {
        return Container(begin(), end());
    }
    JsonArray(const JsonArray& other);
    JsonArray(JsonArray&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    JsonArray& operator=(const JsonArray& other);
    JsonArray& operator=(JsonArray&& other) noexcept {
        JsonArray moved(std::move(other));
        swap(moved);
        return *this;
    }
    JsonArray& operator=(std::initializer_list<Json> values);
    ~JsonArray() {
        if (block_)
            destroy();
    }

    size_type size() const noexcept { return block_ ? block_->size : 0; }
    bool empty() const noexcept { return size() == 0; }
    size_type capacity() const noexcept { return block_ ? block_->capacity : 0; }
    size_type max_size() const noexcept { return UINT32_MAX; }
    void reserve(size_type count);
    void shrink_to_fit();
    void clear() noexcept;
    void swap(JsonArray& other) noexcept { std::swap(block_, other.block_); }

    Json* data() noexcept { return block_ ? items() : nullptr; }
    const Json* data() const noexcept { return block_ ? items() : nullptr; }
    iterator begin() noexcept { return data(); }
    const_iterator begin() const noexcept { return data(); }

    inline Json& operator[](size_type index) noexcept;
    inline const Json& operator[](size_type index) const noexcept;
    // Throw std::out_of_range beyond the end.
    Json& at(size_type index);
    const Json& at(size_type index) const;
    inline Json& front() noexcept;
    inline const Json& front() const noexcept;
    inline Json& back() noexcept;
    inline const Json& back() const noexcept;

    inline void push_back(const Json& value);
    inline void push_back(Json&& value);
    template <typename... Args>
    Json& emplace_back(Args&&... args);
    void pop_back() noexcept;

    iterator insert(const_iterator position, const Json& value);
    iterator insert(const_iterator position, Json&& value);
    iterator insert(const_iterator position, size_type count, const Json& value);
    iterator insert(const_iterator position, std::initializer_list<Json> values);
    template <typename Iterator>
        requires(!std::is_integral_v<Iterator>)
    iterator insert(const_iterator position, Iterator first, Iterator last);
    template <typename... Args>
    iterator emplace(const_iterator position, Args&&... args);
    iterator erase(const_iterator position);
    iterator erase(const_iterator first, const_iterator last);
    void resize(size_type count);
    void resize(size_type count, const Json& value);
    void assign(size_type count, const Json& value);
    void assign(std::initializer_list<Json> values);

private:
    friend class Json;
    friend class JsonTree;
    friend class JsonBuilder;
    Json* items() const noexcept;
    // Room for one more element at the end, growing the block when it is full.
    Json* appendSlot();
    // count uninitialised slots at index, later elements moved up behind them.
    Json* openGap(size_type index, size_type count);
    void destroy() noexcept;

    json_detail::BlockHeader* block_ = nullptr;
};

// The members of a JSON object: unique keys in byte-wise order (insertion order is not kept),
// with the operations of std::map that code uses. Keys must not be changed through an
// iterator, which would break the order. Lookups search in logarithmic time; adding or
// removing a member moves the members behind it, so large objects are best built in key
// order (each member then lands at the end) or read whole by the parser.
class GLIM_EXPORT JsonObject : public json_detail::EntryRange<JsonObject, JsonMember> {
public:
    using key_type = std::string;
    using mapped_type = Json;
    using value_type = JsonMember;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = JsonMember&;
    using const_reference = const JsonMember&;
    using iterator = JsonMember*;
    using const_iterator = const JsonMember*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    constexpr JsonObject() noexcept = default;
    // A key given twice keeps its first value, as std::map does.
    JsonObject(std::initializer_list<JsonMember> members);
    template <typename Iterator>
        requires(!std::is_integral_v<Iterator>)
    JsonObject(Iterator first, Iterator last) {
        insert(first, last);
    }
    // Copies the members of another container of key and value pairs, such as a
    // std::map<std::string, Json>.
    // The test for JsonObject itself comes first: asking whether a member converts while Json is
    // still incomplete fails to compile with clang.
    template <typename Container>
        requires(!std::is_same_v<Container, JsonObject> &&
                 std::is_convertible_v<typename Container::value_type, JsonMember>)
    JsonObject(const Container& members) : JsonObject(members.begin(), members.end()) {}
    // A copy as a map of key and Json, for code written against std::map<std::string, Json>.
    template <typename Map>
        requires(std::is_same_v<typename Map::key_type, std::string> &&
                 std::is_same_v<typename Map::mapped_type, Json> &&
                 !std::is_same_v<Map, JsonObject>)
    operator Map() const {
        return Map(begin(), end());
    }
    JsonObject(const JsonObject& other);
    JsonObject(JsonObject&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    JsonObject& operator=(const JsonObject& other);
    JsonObject& operator=(JsonObject&& other) noexcept {
        JsonObject moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~JsonObject() {
        if (block_)
            destroy();
    }

    size_type size() const noexcept { return block_ ? block_->size : 0; }
    bool empty() const noexcept { return size() == 0; }
    size_type max_size() const noexcept { return UINT32_MAX; }
    void reserve(size_type count);
    void clear() noexcept;
    void swap(JsonObject& other) noexcept { std::swap(block_, other.block_); }

    iterator begin() noexcept { return block_ ? members() : nullptr; }
    const_iterator begin() const noexcept { return block_ ? members() : nullptr; }

    // The first member whose key is not below key, and the first above it.
    iterator lower_bound(std::string_view key) noexcept;
    const_iterator lower_bound(std::string_view key) const noexcept;
    iterator upper_bound(std::string_view key) noexcept;
    const_iterator upper_bound(std::string_view key) const noexcept;
    iterator find(std::string_view key) noexcept;
    const_iterator find(std::string_view key) const noexcept;
    size_type count(std::string_view key) const noexcept { return find(key) != end() ? 1 : 0; }
    bool contains(std::string_view key) const noexcept { return find(key) != end(); }
    // Throw std::out_of_range when there is no such member.
    Json& at(std::string_view key);
    const Json& at(std::string_view key) const;
    // The member with that key, inserted as JSON_NULL when missing.
    Json& operator[](std::string_view key);

    // Insertions leave an existing member alone and say where it is.
    std::pair<iterator, bool> insert(const JsonMember& member);
    std::pair<iterator, bool> insert(JsonMember&& member);
    iterator insert(const_iterator hint, const JsonMember& member);
    iterator insert(const_iterator hint, JsonMember&& member);
    void insert(std::initializer_list<JsonMember> members);
    template <typename Iterator>
        requires(!std::is_integral_v<Iterator>)
    void insert(Iterator first, Iterator last);
    template <typename... Args>
    std::pair<iterator, bool> emplace(Args&&... args);
    template <typename... Args>
    iterator emplace_hint(const_iterator hint, Args&&... args);
    template <typename... Args>
    std::pair<iterator, bool> try_emplace(std::string_view key, Args&&... args);
    template <typename Value>
    std::pair<iterator, bool> insert_or_assign(std::string_view key, Value&& value);
    template <typename Value>
    iterator insert_or_assign(const_iterator, std::string_view key, Value&& value) {
        return insert_or_assign(key, std::forward<Value>(value)).first;
    }

    iterator erase(const_iterator position);
    iterator erase(const_iterator first, const_iterator last);
    size_type erase(std::string_view key);

private:
    friend class Json;
    friend class JsonTree;
    friend class JsonBuilder;
    JsonMember* members() const noexcept;
    // A member with that key and a JSON_NULL value at position, made at the place the key
    // belongs, which position must be.
    JsonMember* insertAt(const_iterator position, std::string_view key);
    JsonMember* insertAt(const_iterator position, JsonMember&& member);
    void destroy() noexcept;

    json_detail::BlockHeader* block_ = nullptr;
};

class GLIM_EXPORT Json {
public:
    constexpr Json() noexcept : type_(JSON_NULL), payload_() {}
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
    Json(JsonArray elements) noexcept : type_(JSON_ARRAY) {
        new (&payload_.array) JsonArray(std::move(elements));
    }
    Json(JsonObject members) noexcept : type_(JSON_OBJECT) {
        new (&payload_.object) JsonObject(std::move(members));
    }

    Json(const Json& other);
    // A value is moved by its bytes: whatever it owns is held through a pointer, so its place
    // in memory does not matter, and arrays grow without touching their elements one by one.
    Json(Json&& other) noexcept : type_(other.type_) {
        payload_.bits = other.payload_.bits;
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
    void reset() noexcept {
        if (type_ >= JSON_STRING)
            release();
        type_ = JSON_NULL;
        payload_.bits = 0;
    }
    void swap(Json& other) noexcept {
        std::swap(type_, other.type_);
        std::swap(payload_.bits, other.payload_.bits);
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
    bool empty() const noexcept { return size() == 0; }
    bool hasKey(const std::string& key) const;

    // The member with that key, or a shared JSON_NULL when there is none or this is no object.
    const Json& operator[](const std::string& key) const;
    // The member with that key, inserted as JSON_NULL when missing. A value that is not an
    // object becomes an empty one first.
    Json& operator[](const std::string& key);
    // The value must be an array holding that index; neither is checked.
    const Json& operator[](unsigned index) const { return payload_.array[index]; }
    Json& operator[](unsigned index) { return payload_.array[index]; }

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

    // Conversion to and from Variant (glimvane/core/jsonvariant.h holds the free forms).
    static bool toVariant(const Json& json, Variant& out, VariantType type);
    static VariantType guessVariantType(const Json& json);
    static bool fromVariant(const Variant& value, Json& out);

    // True with out replaced by the document; false on any syntax error, out unchanged.
    static bool parseString(std::string_view text, Json& out);
    // Streams the file through the parser; false (logged) when it cannot be read or holds no
    // complete document, out unchanged.
    static bool parseFile(const std::string& path, Json& out);

    // Compact text on one line, or indented by two spaces per level ending in a line feed.
    // Bytes of strings and keys that are not valid UTF-8 print as U+FFFD, so that every
    // printed text parses again.
    std::string toString(bool pretty = false) const;
    // Creates or truncates the file; false when it cannot be created or written.
    bool writeFile(const std::string& path, bool pretty = false) const;

private:
    friend class JsonArray;
    friend class JsonObject;
    friend class JsonBuilder;
    friend class JsonTree;

    // Frees what a string, array or object owns; the type is left as it was.
    void release() noexcept;

    JsonType type_;
    union Payload {
        constexpr Payload() noexcept : bits(0) {}
        ~Payload() {}
        uint64_t bits;
        bool boolean;
        double number;
        std::string* string;
        JsonArray array;
        JsonObject object;
    } payload_;
};

// Same entries in the same order, compared as Json values.
GLIM_EXPORT bool operator==(const JsonArray& a, const JsonArray& b);
GLIM_EXPORT bool operator==(const JsonObject& a, const JsonObject& b);

static_assert(sizeof(JsonArray) == sizeof(uint64_t) && sizeof(JsonObject) == sizeof(uint64_t),
              "a container is held as one pointer, moved with the value's bits");

// Prints the same text as Json::toString into the stream.
GLIM_EXPORT void encodeToString(std::ostream& stream, const Json& value, bool pretty);

// ---- inline members that need Json complete

inline Json* JsonArray::items() const noexcept {
    return reinterpret_cast<Json*>(block_ + 1);
}
inline Json& JsonArray::operator[](size_type index) noexcept { return items()[index]; }
inline const Json& JsonArray::operator[](size_type index) const noexcept { return items()[index]; }
inline Json& JsonArray::front() noexcept { return items()[0]; }
inline const Json& JsonArray::front() const noexcept { return items()[0]; }
inline Json& JsonArray::back() noexcept { return items()[block_->size - 1]; }
inline const Json& JsonArray::back() const noexcept { return items()[block_->size - 1]; }

inline void JsonArray::push_back(const Json& value) {
    push_back(Json(value));
}
inline void JsonArray::push_back(Json&& value) {
    // Taken first: value may be an element of this very array, which growing would move.
    Json taken(std::move(value));
    new (appendSlot()) Json(std::move(taken));
    ++block_->size;
}
template <typename... Args>
Json& JsonArray::emplace_back(Args&&... args) {
    push_back(Json(std::forward<Args>(args)...));
    return back();
}
template <typename Iterator>
    requires(!std::is_integral_v<Iterator>)
JsonArray::iterator JsonArray::insert(const_iterator position, Iterator first, Iterator last) {
    size_type index = static_cast<size_type>(position - begin());
    JsonArray made;
    for (; first != last; ++first)
        made.emplace_back(*first);
    Json* gap = openGap(index, made.size());
    for (size_type i = 0; i < made.size(); ++i)
        new (gap + i) Json(std::move(made[i]));
    return begin() + index;
}
template <typename... Args>
JsonArray::iterator JsonArray::emplace(const_iterator position, Args&&... args) {
    return insert(position, Json(std::forward<Args>(args)...));
}

inline JsonMember* JsonObject::members() const noexcept {
    return reinterpret_cast<JsonMember*>(block_ + 1);
}
template <typename Iterator>
    requires(!std::is_integral_v<Iterator>)
void JsonObject::insert(Iterator first, Iterator last) {
    for (; first != last; ++first)
        insert(end(), JsonMember(*first));
}
template <typename... Args>
std::pair<JsonObject::iterator, bool> JsonObject::emplace(Args&&... args) {
    return insert(JsonMember(std::forward<Args>(args)...));
}
template <typename... Args>
JsonObject::iterator JsonObject::emplace_hint(const_iterator hint, Args&&... args) {
    return insert(hint, JsonMember(std::forward<Args>(args)...));
}
template <typename... Args>
std::pair<JsonObject::iterator, bool> JsonObject::try_emplace(std::string_view key,
                                                              Args&&... args) {
    iterator place = lower_bound(key);
    if (place != end() && place->first == key)
        return {place, false};
    Json value(std::forward<Args>(args)...);
    JsonMember* member = insertAt(place, key);
    member->second = std::move(value);
    return {member, true};
}
template <typename Value>
std::pair<JsonObject::iterator, bool> JsonObject::insert_or_assign(std::string_view key,
                                                                   Value&& value) {
    iterator place = lower_bound(key);
    if (place != end() && place->first == key) {
        place->second = std::forward<Value>(value);
        return {place, false};
    }
    Json made(std::forward<Value>(value));
    JsonMember* member = insertAt(place, key);
    member->second = std::move(made);
    return {member, true};
}

} // namespace tessarine
