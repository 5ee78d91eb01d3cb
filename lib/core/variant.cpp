/*
 * A tagged value: type_ says which member of payload_ is live. Bools, integers, doubles, ids and
 * raw pointers sit directly in payload_; strings, flat arrays, colors and timecodes live in
 * reference-counted objects that copies share; vectors and maps of variants are owned outright and
 * cloned. Constructors and assign() fill the pair, reset() returns it to Undefined, and the
 * readers convert what they can or fall back to a neutral value on a type mismatch. type_ and
 * payload_ have to change together, because copying and releasing choose their action from the
 * tag.
 */
#include "glimvane/core/variant.h"

#include "glimvane/util/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace tessarine {

namespace {

// toStr() indexes this table with the enum value and fromStr() casts the index back, so the
// entries must stay in the order of VariantType. A new type needs its name at the matching
// position.
constexpr const char* kTypeNames[] = {
    "Undefined", "Bool",      "Int",         "Double",        "String",
    "IntArray",  "DoubleArray", "Uuid",      "ByteArray",     "StringArray",
    "Color",     "Timecode",  "VariantVector", "VariantMap",  "Pointer",
};
// Taken from the table itself, so the bounds in toStr() and fromStr() follow when a name is added.
constexpr int kTypeCount = static_cast<int>(std::size(kTypeNames));

// The readers return references, so a type mismatch needs an object that outlives the call. A
// function-local static is built once, on first use, and then shared by all callers.
const VariantVector& emptyVariantVector() {
    static const VariantVector empty;
    return empty;
}

const VariantMap& emptyVariantMap() {
    static const VariantMap empty;
    return empty;
}

constexpr Timecode kInvalidTimecode{};

// Each element type T gets its own static empty vector, for the same reason as the two functions
// above.
template <typename T>
const std::vector<T>& emptyArray() {
    static const std::vector<T> empty;
    return empty;
}

// Toward zero; NaN gives 0 and values beyond the 64-bit range saturate, where a plain cast
// would be undefined.
long long truncateToInteger(double value) {
    if (std::isnan(value))
        return 0;
    // The limit is 2^63, which a double holds exactly, while the largest long long, 2^63 - 1,
    // would round up to it. Hence >= here but < below: -2^63 is itself a valid long long. So 1e19
    // gives the maximum and -2.9 gives -2.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<long long>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

} // namespace

// The range check covers values cast from outside the enum, which would otherwise read past the
// table.
const char* toStr(VariantType type) {
    const int index = static_cast<int>(type);
    if (index < 0 || index >= kTypeCount)
        return "<invalid>";
    return kTypeNames[index];
}

bool fromStr(const std::string& name, VariantType& out) {
    // Starts at 1, so the name "Undefined" is rejected like an unknown one. The match is exact and
    // case-sensitive: "Int" gives index 2, "int" gives false. On failure out is left untouched.
    for (int index = 1; index < kTypeCount; ++index) {
        if (name == kTypeNames[index]) {
            out = static_cast<VariantType>(index);
            return true;
        }
    }
    return false;
}

// constinit demands compile-time initialization, so asStringArray() can hand out this reference
// even while other static objects are still being constructed.
constinit const std::vector<std::string> Variant::empty_string_array{};

// --- construction and assignment ---------------------------------------------------------

void Variant::copyPayload() {
    // Expects type_ and payload_ to hold a plain bitwise copy of another variant, and turns that
    // into a proper second owner. Shared payloads gain a reference; a vector or map is cloned,
    // because two variants deleting the same container would free it twice. Types stored directly
    // in payload_ need nothing more.
    if (holdsShared())
        payload_.shared->incRef();
    else if (type_ == VariantType::VariantVector)
        payload_.vector = new VariantVector(*payload_.vector);
    else if (type_ == VariantType::VariantMap)
        payload_.map = new VariantMap(*payload_.map);
}

Variant::Variant(bool value) : type_(VariantType::Bool) { payload_.boolean = value; }

Variant::Variant(double value) : type_(VariantType::Double) { payload_.number = value; }

// A null pointer becomes an empty String, not Undefined; constructing std::string from null would
// be undefined behavior.
Variant::Variant(const char* text) : Variant(std::string(text ? text : "")) {}

Variant::Variant(const std::string& text) {
    setShared(VariantType::String, new SharedString(text));
}

Variant::Variant(const std::vector<long long>& values) {
    setShared(VariantType::IntArray, new SharedArray<long long>(values));
}

Variant::Variant(const std::vector<double>& values) {
    setShared(VariantType::DoubleArray, new SharedArray<double>(values));
}

Variant::Variant(const Uuid& id) : type_(VariantType::Uuid) { payload_.id = id.value(); }

Variant::Variant(const std::vector<unsigned char>& bytes) {
    setShared(VariantType::ByteArray, new SharedArray<unsigned char>(bytes));
}

Variant::Variant(const std::vector<std::string>& strings) {
    setShared(VariantType::StringArray, new SharedArray<std::string>(strings));
}

Variant::Variant(const Color& color) {
    // Four native floats, r, g, b, a: the form the binary and JSON writers read back.
    std::vector<unsigned char> bytes(4 * sizeof(float));
    const float components[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(bytes.data(), components, bytes.size());
    // The storage has the same form as a ByteArray, and only the tag tells them apart.
    // asByteArray() checks the tag and so returns an empty array for a color.
    setShared(VariantType::Color, new SharedArray<unsigned char>(std::move(bytes)));
}

Variant::Variant(const Timecode& timecode) {
    setShared(VariantType::Timecode, new SharedTimecode(timecode));
}

// Copies the whole tree: nested vectors and maps are cloned through the elements' own copies,
// while strings and arrays inside them merely gain a reference.
Variant::Variant(const VariantVector& values) : type_(VariantType::VariantVector) {
    payload_.vector = new VariantVector(values);
}

Variant::Variant(const VariantMap& values) : type_(VariantType::VariantMap) {
    payload_.map = new VariantMap(values);
}

// Stores just the address. The caller keeps ownership of what it points to and must keep it alive
// for as long as the pointer is used.
Variant Variant::ptr(void* pointer) {
    Variant value;
    value.type_ = VariantType::Pointer;
    value.payload_.pointer = pointer;
    return value;
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        // Copy first: other may live inside this variant's own vector or map.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Swapping hands the old value to other, which releases it when it is reset or destroyed. A source
// that lives on therefore holds this variant's former value rather than Undefined. Moving a
// variant onto itself changes nothing.
Variant& Variant::operator=(Variant&& other) noexcept {
    std::swap(type_, other.type_);
    std::swap(payload_, other.payload_);
    return *this;
}

// Taken by value, so an argument copied from this variant's own contents is complete before
// assign() releases them.
Variant& Variant::operator=(VariantVector values) {
    assign(std::move(values));
    return *this;
}

Variant& Variant::operator=(VariantMap values) {
    assign(std::move(values));
    return *this;
}

void Variant::assign(const Uuid& id) {
    reset();
    type_ = VariantType::Uuid;
    payload_.id = id.value();
}

void Variant::assign(VariantVector values) {
    // Allocates before reset(), so that if the allocation throws, the variant still has its old
    // value.
    auto* payload = new VariantVector(std::move(values));
    reset();
    type_ = VariantType::VariantVector;
    payload_.vector = payload;
}

void Variant::assign(VariantMap values) {
    auto* payload = new VariantMap(std::move(values));
    reset();
    type_ = VariantType::VariantMap;
    payload_.map = payload;
}

// Ends as Undefined with a zeroed payload, whatever was held before. Code that writes a new tag
// and payload directly, as assign() and the parsers do, calls this first so the old payload isn't
// leaked.
void Variant::reset() {
    if (ownsPayload())
        releasePayload();
    type_ = VariantType::Undefined;
    payload_.integer = 0;
}

void Variant::releasePayload() {
    // Clear first: releasing a container may reach back into this variant's owner.
    const VariantType type = type_;
    // The local copies keep the tag and pointer needed for the release after the members are
    // cleared. Call this only when the type owns heap data: whatever isn't a vector or map is
    // treated as reference-counted, so an Int would have its number used as a pointer.
    const Payload payload = payload_;
    type_ = VariantType::Undefined;
    payload_.integer = 0;
    if (type == VariantType::VariantVector)
        delete payload.vector;
    else if (type == VariantType::VariantMap)
        delete payload.map;
    else
        payload.shared->decRef();
}

// Has to list each type that is stored through setShared(). If one were missing, copyPayload()
// would duplicate its pointer without taking a reference, and the object could be freed while a
// copy still uses it. VariantVector and VariantMap are left out because they are cloned.
bool Variant::holdsShared() const {
    switch (type_) {
    case VariantType::String:
    case VariantType::IntArray:
    case VariantType::DoubleArray:
    case VariantType::ByteArray:
    case VariantType::StringArray:
    case VariantType::Color:
    case VariantType::Timecode:
        return true;
    default:
        return false;
    }
}

// Takes one reference on behalf of this variant, which releasePayload() gives back. The previous
// payload is overwritten without being released, so the variant must own nothing yet, as is the
// case in the constructors.
void Variant::setShared(VariantType type, RefCounted* payload) {
    payload->incRef();
    type_ = type;
    payload_.shared = payload;
}

// --- reading -----------------------------------------------------------------------------

bool Variant::asBool() const {
    // Numbers, ids and pointers are true when nonzero, and strings and containers when not empty.
    // Text isn't interpreted, so the string "false" is true. A NaN double is true as well, since
    // it compares unequal to 0.0.
    switch (type_) {
    case VariantType::Bool:
        return payload_.boolean;
    case VariantType::Int:
        return payload_.integer != 0;
    case VariantType::Uuid:
        return payload_.id != 0;
    case VariantType::Pointer:
        return payload_.pointer != nullptr;
    case VariantType::Double:
        return payload_.number != 0.0;
    case VariantType::String:
        return !static_cast<const SharedString*>(payload_.shared)->value.empty();
    case VariantType::IntArray:
        return !sharedArray<long long>().empty();
    case VariantType::DoubleArray:
        return !sharedArray<double>().empty();
    case VariantType::ByteArray:
        return !sharedArray<unsigned char>().empty();
    case VariantType::StringArray:
        return !sharedArray<std::string>().empty();
    case VariantType::Color:
        return true;
    case VariantType::Timecode:
        return asTimecode().isValid();
    case VariantType::VariantVector:
        return !payload_.vector->empty();
    case VariantType::VariantMap:
        return !payload_.map->empty();
    default:
        return false;
    }
}

std::string Variant::asString(int decimals) const {
    // A negative count asks for 20 digits after the point. Vectors and maps pass -1 to their
    // elements, so the caller's precision doesn't reach nested values: 0.5 with decimals 2 is
    // "0.50" alone, but has 20 decimals inside a vector.
    if (decimals < 0)
        decimals = 20;
    switch (type_) {
    case VariantType::Bool:
        return payload_.boolean ? "true" : "false";
    case VariantType::Int:
        return fmt::format("{}", payload_.integer);
    case VariantType::Double:
        return fmt::format("{:.{}f}", payload_.number, decimals);
    case VariantType::String:
        return static_cast<const SharedString*>(payload_.shared)->value;
    case VariantType::IntArray: {
        // Each element is followed by a separator, the last one included: {1, 2} becomes "1, 2, ".
        // The double array below has the same form.
        std::string text;
        for (long long value : sharedArray<long long>())
            fmt::format_to(std::back_inserter(text), "{}, ", value);
        return text;
    }
    case VariantType::DoubleArray: {
        std::string text;
        for (double value : sharedArray<double>())
            fmt::format_to(std::back_inserter(text), "{:.{}f}, ", value, decimals);
        return text;
    }
    case VariantType::Uuid:
        return Uuid(payload_.id).toHex();
    case VariantType::ByteArray: {
        std::string text;
        // Each byte takes two lowercase hex digits with no separator, so {10, 255} becomes "0aff".
        text.reserve(2 * sharedArray<unsigned char>().size());
        for (unsigned char byte : sharedArray<unsigned char>())
            fmt::format_to(std::back_inserter(text), "{:02x}", byte);
        return text;
    }
    case VariantType::StringArray: {
        std::string text;
        for (const std::string& element : sharedArray<std::string>()) {
            if (!text.empty())
                text += ',';
            text += element;
        }
        return text;
    }
    case VariantType::Color:
        return asColor().toString();
    case VariantType::Timecode:
        return asTimecode().toString();
    case VariantType::VariantVector: {
        // Unlike the flat arrays, the separator goes before each element but the first: two Ints
        // give "[1, 2]". Strings are inserted without quotes, so the text can't be relied on to be
        // parsed back.
        std::string text = "[";
        bool first = true;
        for (const Variant& element : *payload_.vector) {
            if (!first)
                text += ", ";
            first = false;
            text += element.asString(-1);
        }
        return text + "]";
    }
    case VariantType::VariantMap: {
        std::string text = "{";
        bool first = true;
        for (const auto& [key, value] : *payload_.map) {
            if (!first)
                text += ", ";
            first = false;
            text += key;
            text += ": ";
            text += value.asString(-1);
        }
        return text + "}";
    }
    case VariantType::Pointer:
        return fmt::format("<pointer {}>", payload_.pointer);
    default:
        return {};
    }
}

Uuid Variant::asUuid() const {
    switch (type_) {
    case VariantType::Int:
        // The cast keeps the bit pattern, so -1 becomes the id with all 64 bits set.
        return Uuid(static_cast<uint64_t>(payload_.integer));
    case VariantType::Uuid:
        return Uuid(payload_.id);
    case VariantType::String: {
        const std::string& text = static_cast<const SharedString*>(payload_.shared)->value;
        // Text shorter than 8 characters is refused before parsing. Both failures log a warning
        // and return a default Uuid, so callers can't tell them from a type that has no id except
        // through the log.
        if (text.size() < 8) {
            TLOG_WARNING("Not a valid UUID: {}", text);
            return Uuid();
        }
        Uuid id;
        if (!id.parseHex(text)) {
            TLOG_WARNING("Could not parse UUID");
            return Uuid();
        }
        return id;
    }
    default:
        return Uuid();
    }
}

// The reference points into this variant and is valid only until its value is replaced or it is
// destroyed. The other readers that return references follow the same rule, and a different type
// gives the shared empty object.
const VariantMap& Variant::asVariantMap() const {
    return type_ == VariantType::VariantMap ? *payload_.map : emptyVariantMap();
}

const VariantVector& Variant::asVariantVector() const {
    return type_ == VariantType::VariantVector ? *payload_.vector : emptyVariantVector();
}

const Timecode& Variant::asTimecode() const {
    if (type_ == VariantType::Timecode)
        return static_cast<const SharedTimecode*>(payload_.shared)->value;
    return kInvalidTimecode;
}

const std::vector<std::string>& Variant::asStringArray() const {
    return type_ == VariantType::StringArray ? sharedArray<std::string>() : empty_string_array;
}

const std::vector<long long>& Variant::asIntArray() const {
    return type_ == VariantType::IntArray ? sharedArray<long long>() : emptyArray<long long>();
}

const std::vector<double>& Variant::asDoubleArray() const {
    return type_ == VariantType::DoubleArray ? sharedArray<double>() : emptyArray<double>();
}

const std::vector<unsigned char>& Variant::asByteArray() const {
    return type_ == VariantType::ByteArray ? sharedArray<unsigned char>()
                                           : emptyArray<unsigned char>();
}

// Counts elements for strings and flat arrays only; a string counts bytes. All other types give 0,
// including VariantVector and VariantMap, whose size has to be taken from the container itself.
int Variant::size() const {
    switch (type_) {
    case VariantType::String:
        return static_cast<int>(static_cast<const SharedString*>(payload_.shared)->value.size());
    case VariantType::IntArray:
        return static_cast<int>(sharedArray<long long>().size());
    case VariantType::DoubleArray:
        return static_cast<int>(sharedArray<double>().size());
    case VariantType::ByteArray:
        return static_cast<int>(sharedArray<unsigned char>().size());
    case VariantType::StringArray:
        return static_cast<int>(sharedArray<std::string>().size());
    default:
        return 0;
    }
}

// Strings are not parsed here and give 0; parseInt() is the way from text to a number.
long long Variant::asInteger() const {
    switch (type_) {
    case VariantType::Bool:
        return payload_.boolean ? 1 : 0;
    case VariantType::Int:
        return payload_.integer;
    case VariantType::Double:
        return truncateToInteger(payload_.number);
    default:
        return 0;
    }
}

double Variant::asNumber() const {
    switch (type_) {
    case VariantType::Bool:
        return payload_.boolean ? 1.0 : 0.0;
    case VariantType::Int:
        // Integers beyond 2^53 may be rounded, as a double has 53 bits of precision:
        // 9007199254740993 becomes 9007199254740992.
        return static_cast<double>(payload_.integer);
    case VariantType::Double:
        return payload_.number;
    default:
        return 0.0;
    }
}

// Types other than Color give opaque black.
Color Variant::asColor() const {
    if (type_ != VariantType::Color)
        return Color{0.0f, 0.0f, 0.0f, 1.0f};
    const std::vector<unsigned char>& bytes = sharedArray<unsigned char>();
    float components[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Copies no more than the four floats and no more than the payload holds, so with a shorter
    // payload the remaining components keep the defaults set above.
    std::memcpy(components, bytes.data(), std::min(bytes.size(), sizeof components));
    return Color{components[0], components[1], components[2], components[3]};
}

// --- storing -----------------------------------------------------------------------------

void Variant::store(std::vector<double>& out) const { out = asDoubleArray(); }

// Assigns whatever the reader returns, so a type mismatch empties out instead of leaving its old
// contents. The string, map and vector overloads do likewise.
void Variant::store(std::vector<unsigned char>& out) const { out = asByteArray(); }

void Variant::store(std::vector<std::string>& out) const { out = asStringArray(); }

void Variant::store(Uuid& out) const { out = asUuid(); }

void Variant::store(VariantMap& out) const {
    // When out is the very map the reader returns, it already has the right contents and the copy
    // is skipped.
    if (&out != &asVariantMap())
        out = asVariantMap();
}

void Variant::store(VariantVector& out) const {
    if (&out != &asVariantVector())
        out = asVariantVector();
}

// Unlike the vector overloads, a type mismatch leaves dest as it was.
void Variant::store(std::span<double> dest) const {
    if (type_ != VariantType::DoubleArray)
        return;
    const std::vector<double>& values = sharedArray<double>();
    if (dest.size() < values.size())
        TLOG_WARNING("Not enough space in destination array");
    // The shorter side decides: five values into three slots write three and log the warning,
    // while two values into five slots leave the last three untouched.
    const size_t count = std::min(values.size(), dest.size());
    std::copy_n(values.begin(), count, dest.begin());
}

// --- comparing ---------------------------------------------------------------------------

bool Variant::equals(const Variant& other) const {
    // No conversion takes place, so an Int 1 and a Double 1.0 are unequal. Below this check both
    // sides are known to use the same payload member.
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case VariantType::Undefined:
        return true;
    case VariantType::Bool:
        return payload_.boolean == other.payload_.boolean;
    case VariantType::Int:
        return payload_.integer == other.payload_.integer;
    case VariantType::Uuid:
        return payload_.id == other.payload_.id;
    case VariantType::Pointer:
        return payload_.pointer == other.payload_.pointer;
    case VariantType::Double:
        return payload_.number == other.payload_.number;
    case VariantType::String:
        // Copies share one object, so equal pointers settle the question without comparing the
        // contents.
        return payload_.shared == other.payload_.shared ||
               static_cast<const SharedString*>(payload_.shared)->value ==
                   static_cast<const SharedString*>(other.payload_.shared)->value;
    case VariantType::IntArray:
        return payload_.shared == other.payload_.shared ||
               sharedArray<long long>() == other.sharedArray<long long>();
    case VariantType::ByteArray:
        return payload_.shared == other.payload_.shared ||
               sharedArray<unsigned char>() == other.sharedArray<unsigned char>();
    case VariantType::StringArray:
        return payload_.shared == other.payload_.shared ||
               sharedArray<std::string>() == other.sharedArray<std::string>();
    case VariantType::DoubleArray:
        // Element-wise as doubles, so a NaN element makes even a shared array unequal.
        return sharedArray<double>() == other.sharedArray<double>();
    case VariantType::Color:
        return asColor() == other.asColor();
    case VariantType::Timecode:
        return asTimecode() == other.asTimecode();
    case VariantType::VariantVector:
        // The form of std::equal with both end iterators returns false for different lengths, so
        // neither side is read past its end. Nested variants are compared recursively.
        return std::equal(payload_.vector->begin(), payload_.vector->end(),
                          other.payload_.vector->begin(), other.payload_.vector->end(),
                          [](const Variant& a, const Variant& b) { return a.equals(b); });
    case VariantType::VariantMap:
        // Entries are compared position by position, which relies on maps with equal keys
        // iterating in the same order.
        return std::equal(payload_.map->begin(), payload_.map->end(), other.payload_.map->begin(),
                          other.payload_.map->end(), [](const auto& a, const auto& b) {
                              return a.first == b.first && a.second.equals(b.second);
                          });
    default:
        return false;
    }
}

// --- parsing -----------------------------------------------------------------------------

bool Variant::parseInt(const std::string& text) {
    // The old value is dropped before parsing, so a failure leaves the variant Undefined.
    reset();
    std::istringstream stream(text);
    // A new stream takes the global locale; the classic one keeps the accepted format the same
    // whatever the program has set.
    stream.imbue(std::locale::classic());
    long long value = 0;
    stream >> value;
    // The whole text must be used up. "12" and " 12" succeed, while "12 ", "12abc" and "1,000"
    // stop before the end and fail, as do empty text and numbers that overflow.
    if (stream.fail() || !stream.eof())
        return false;
    type_ = VariantType::Int;
    payload_.integer = value;
    return true;
}

bool Variant::parseDouble(const std::string& text) {
    reset();
    std::istringstream stream(text);
    // Fixes the decimal point as '.', whatever the global locale uses.
    stream.imbue(std::locale::classic());
    double value = 0.0;
    stream >> value;
    // Only the start of the text has to be a number, in contrast to parseInt(): "2.5 ms" gives
    // 2.5. As there, failure leaves the variant Undefined.
    if (stream.fail() || stream.bad())
        return false;
    type_ = VariantType::Double;
    payload_.number = value;
    return true;
}

} // namespace tessarine
