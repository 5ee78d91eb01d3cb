// Value semantics of Json: construction, copies, type changes, access and equality.
#include "glimvane/core/json.h"

#include "json_tree.h"

namespace tessarine {

namespace {

// Fallbacks that read-only accessors hand out for values of another type. They are never
// modified, so any thread may read them.
constinit const Json kNull;
// Being constinit, these exist before any dynamic initialisation, so static initialisers in other
// files can already use the accessors.
constinit const std::string kEmptyString;
constinit const JsonArray kEmptyArray;
constinit const JsonObject kEmptyObject;

} // namespace

const char* toStr(JsonType type) {
    switch (type) {
    case JSON_NULL: return "JSON_NULL";
    case JSON_BOOL: return "JSON_BOOL";
    case JSON_NUMBER: return "JSON_NUMBER";
    case JSON_STRING: return "JSON_STRING";
    case JSON_ARRAY: return "JSON_ARRAY";
    case JSON_OBJECT: return "JSON_OBJECT";
    }
    // Reached only by a value outside the enumerators, such as a bad cast.
    return "<invalid>";
}

// A null pointer becomes JSON null, not an empty string.
Json::Json(const char* text) : type_(text ? JSON_STRING : JSON_NULL) {
    if (text)
        payload_.string = new std::string(text);
}

Json::Json(std::string text) : type_(JSON_STRING) {
    payload_.string = new std::string(std::move(text));
}

Json::Json(std::string_view text) : type_(JSON_STRING) {
    payload_.string = new std::string(text);
}

Json::Json(const Json& other) : type_(other.type_) {
    switch (type_) {
    case JSON_STRING: payload_.string = new std::string(*other.payload_.string); break;
    case JSON_ARRAY:
    case JSON_OBJECT: {
        // The swap below hands this object's state to copy, whose destructor then runs. As null it
        // owns nothing; still marked as a container, it would pass on a payload that was never
        // filled in.
        type_ = JSON_NULL;
        Json copy = JsonTree::copy(other);
        swap(copy);
        break;
    }
    // Null, bool and number own no memory, so their raw bits are the whole value.
    default: payload_.bits = other.payload_.bits; break;
    }
}

Json& Json::operator=(const Json& other) {
    if (this != &other) {
        // The copy is complete before the old tree is freed, so other may be an element nested
        // inside this value, and a failed allocation changes nothing.
        Json copy(other);
        swap(copy);
    }
    return *this;
}

// Frees what the current type owns but leaves type_ and payload_ as they were, so the caller must
// overwrite them or end the object's life; a second call would free twice.
void Json::release() noexcept {
    switch (type_) {
    case JSON_STRING: delete payload_.string; break;
    case JSON_ARRAY:
        // An empty container may have no block at all.
        if (payload_.array.block_)
            JsonTree::freeArray(payload_.array.block_);
        break;
    case JSON_OBJECT:
        if (payload_.object.block_)
            JsonTree::freeObject(payload_.object.block_);
        break;
    default: break;
    }
}

// Keeps the content when the type already matches. Otherwise the old value is discarded, not
// converted: the number 5 set to JSON_STRING becomes "", not "5". JSON_NULL needs no case, as
// fresh starts out null.
void Json::setType(JsonType type) {
    if (type == type_)
        return;
    Json fresh;
    switch (type) {
    case JSON_BOOL: fresh = Json(false); break;
    case JSON_NUMBER: fresh = Json(0.0); break;
    case JSON_STRING: fresh = Json(std::string()); break;
    case JSON_ARRAY: fresh = Json(JsonArray()); break;
    case JSON_OBJECT: fresh = Json(JsonObject()); break;
    default: break;
    }
    swap(fresh);
}

// The reference points into this value and lasts only until the string is replaced or destroyed.
const std::string& Json::asString() const noexcept {
    return type_ == JSON_STRING ? *payload_.string : kEmptyString;
}

const char* Json::asCString() const noexcept {
    return type_ == JSON_STRING ? payload_.string->c_str() : "";
}

const JsonArray& Json::asArray() const noexcept {
    return type_ == JSON_ARRAY ? payload_.array : kEmptyArray;
}

const JsonObject& Json::asObject() const noexcept {
    return type_ == JSON_OBJECT ? payload_.object : kEmptyObject;
}

// Counts elements or members only; a string gives 0 whatever its length.
uint32_t Json::size() const noexcept {
    if (type_ == JSON_ARRAY)
        return static_cast<uint32_t>(payload_.array.size());
    if (type_ == JSON_OBJECT)
        return static_cast<uint32_t>(payload_.object.size());
    return 0;
}

bool Json::hasKey(const std::string& key) const {
    return type_ == JSON_OBJECT && payload_.object.contains(key);
}

// Never inserts. A missing key and a non-object both give the shared null, so lookups can be
// chained through absent levels; use hasKey to tell a missing key from a stored null.
const Json& Json::operator[](const std::string& key) const {
    if (type_ != JSON_OBJECT)
        return kNull;
    auto found = payload_.object.find(key);
    return found == payload_.object.end() ? kNull : found->second;
}

// Unlike the const overload, this turns a value of another type into an empty object first, losing
// its content.
Json& Json::operator[](const std::string& key) {
    return asMutableObject()[key];
}

// For other types begin and end are equal default iterators, so a range loop runs zero times.
JsonArray::iterator Json::begin() noexcept {
    return type_ == JSON_ARRAY ? payload_.array.begin() : JsonArray::iterator();
}

JsonArray::iterator Json::end() noexcept {
    return type_ == JSON_ARRAY ? payload_.array.end() : JsonArray::iterator();
}

bool Json::operator==(const Json& other) const {
    return JsonTree::equal(*this, other);
}

JsonArray& Json::asMutableArray() {
    setType(JSON_ARRAY);
    return payload_.array;
}

JsonObject& Json::asMutableObject() {
    setType(JSON_OBJECT);
    return payload_.object;
}

void Json::append(const Json& value) {
    // Copy first: value may be an element of this very array.
    Json copy(value);
    asMutableArray().push_back(std::move(copy));
}

void Json::prepend(const Json& value) {
    // Copied before asMutableArray, because value may live inside this very value, which a change
    // of type would free.
    Json copy(value);
    JsonArray& elements = asMutableArray();
    elements.insert(elements.begin(), std::move(copy));
}

} // namespace tessarine
