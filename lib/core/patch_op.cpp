/*
 * Builds single patch operations, writes them as JSON and reads them back. The static makers fill
 * an operation through one helper, and toJson writes the members its kind uses. Reading goes from
 * parseJson to the readPatchOp that picks four members out of a JsonObject, and on to the overload
 * that holds the rules. That overload fills a local operation and swaps it into the target as its
 * last step, so a refused object leaves the target as it was.
 */
#include "glimvane/core/patch_op.h"

#include <array>
#include <utility>

#include "patch_log.h"
#include "patch_read.h"

namespace tessarine {

namespace {

// The position of a name is the numeric value of its PatchOpType: toStr indexes with the value and
// readPatchOp casts the found index back. Reordering one side without the other would turn, say,
// "remove" at index 3 into another operation.
constexpr std::array<const char*, 7> kOpNames = {"add",    "get",  "replace", "remove",
                                                 "move",   "copy", "invoke"};

PatchOp make(PatchOpType type, Path path, Path from = {}, Json value = {}) {
    PatchOp op;
    op.op = type;
    op.path = std::move(path);
    op.from = std::move(from);
    op.value = std::move(value);
    return op;
}

// Points at the member named key, or at the end, walking forward only: the members are in key
// order and the lookups come in key order too.
using MemberIterator = JsonObject::const_iterator;
// A missing key leaves the iterator on the next greater one, so the following lookup still works.
// With only "op" and "value" present, looking for "path" stops at "value" and gives null, and the
// lookup of "value" then finds it.
const Json* advanceTo(MemberIterator& it, MemberIterator end, std::string_view key) {
    while (it != end && std::string_view(it->first) < key)
        ++it;
    return (it != end && it->first == key) ? &it->second : nullptr;
}

bool readPath(std::string_view text, Path& out, bool quiet) {
    if (out.parseString(text))
        return true;
    if (!quiet)
        PATCH_LOG(ERROR, "parseJson", "Could not parse path '{}'", text);
    return false;
}

// Keeps absent apart from other, since a missing 'from' is fine for an add while a 'from' that
// holds a number is refused. The text is a view into the member's string, so the JSON must outlive
// the result.
PatchOpText textMember(const Json* member) {
    if (!member)
        return {};
    if (member->type() != JSON_STRING)
        return {PatchOpText::other, {}};
    return {PatchOpText::string, member->asString()};
}

} // namespace

const char* toStr(PatchOpType type) {
    auto index = static_cast<uint32_t>(type);
    return index < kOpNames.size() ? kOpNames[index] : "<invalid>";
}

PatchOp PatchOp::add(PathView path, Json value) {
    return make(PatchOpType::add, Path(path), {}, std::move(value));
}
PatchOp PatchOp::add(std::string_view path, Json value) {
    return make(PatchOpType::add, Path(path), {}, std::move(value));
}
PatchOp PatchOp::get(PathView path) { return make(PatchOpType::get, Path(path)); }
PatchOp PatchOp::get(std::string_view path) { return make(PatchOpType::get, Path(path)); }
PatchOp PatchOp::replace(PathView path, Json value) {
    return make(PatchOpType::replace, Path(path), {}, std::move(value));
}
PatchOp PatchOp::replace(std::string_view path, Json value) {
    return make(PatchOpType::replace, Path(path), {}, std::move(value));
}
PatchOp PatchOp::remove(PathView path) { return make(PatchOpType::remove, Path(path)); }
PatchOp PatchOp::remove(std::string_view path) { return make(PatchOpType::remove, Path(path)); }
PatchOp PatchOp::move(PathView path, PathView from) {
    return make(PatchOpType::move, Path(path), Path(from));
}
PatchOp PatchOp::move(std::string_view path, std::string_view from) {
    return make(PatchOpType::move, Path(path), Path(from));
}
PatchOp PatchOp::copy(PathView path, PathView from) {
    return make(PatchOpType::copy, Path(path), Path(from));
}
PatchOp PatchOp::copy(std::string_view path, std::string_view from) {
    return make(PatchOpType::copy, Path(path), Path(from));
}
PatchOp PatchOp::invoke(PathView path, const JsonObject& arguments) {
    return make(PatchOpType::invoke, Path(path), {}, Json(JsonObject(arguments)));
}
PatchOp PatchOp::invoke(std::string_view path, const JsonObject& arguments) {
    return make(PatchOpType::invoke, Path(path), {}, Json(JsonObject(arguments)));
}

Json PatchOp::toJson() const {
    JsonObject members;
    members.emplace("op", toStr(op));
    members.emplace("path", path.toString());
    switch (op) {
    // Written even when null, because the reader refuses these three without a 'value' member.
    case PatchOpType::add:
    case PatchOpType::replace:
    case PatchOpType::invoke:
        members.emplace("value", value);
        break;
    case PatchOpType::get:
        if (value.type() != JSON_NULL)
            members.emplace("value", value);
        break;
    case PatchOpType::move:
    case PatchOpType::copy:
        members.emplace("from", from.toString());
        break;
    case PatchOpType::remove:
        break;
    }
    return Json(std::move(members));
}

bool PatchOp::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT) {
        PATCH_LOG(ERROR, "parseJson", "Expecting a json object (got {})", toStr(json.type()));
        return false;
    }
    return parseJson(json.asObject());
}

bool PatchOp::parseJson(const JsonObject& members) { return readPatchOp(members, *this, false); }

bool readPatchOp(const JsonObject& members, PatchOp& out, bool quiet) {
    auto it = members.begin();
    PatchOpMembers read;
    read.from = textMember(advanceTo(it, members.end(), "from"));
    read.op = textMember(advanceTo(it, members.end(), "op"));
    read.path = textMember(advanceTo(it, members.end(), "path"));
    // The object is const, so its value is copied; the overload below may then move from the copy.
    if (const Json* value = advanceTo(it, members.end(), "value"))
        read.value = *value;
    return readPatchOp(read, out, quiet);
}

bool readPatchOp(PatchOpMembers& members, PatchOp& out, bool quiet) {
    PatchOp parsed;
    // 'from' is checked first and whatever the operation, so a malformed one refuses even an add.
    // Of several faults only the first is logged: {"from": 5} reports 'from' and not the missing
    // 'op'.
    if (members.from.kind != PatchOpText::absent) {
        if (members.from.kind != PatchOpText::string) {
            if (!quiet)
                PATCH_LOG(ERROR, "parseJson", "Expecting 'from' to be a string");
            return false;
        }
        if (!readPath(members.from.text, parsed.from, quiet))
            return false;
    }
    if (members.op.kind != PatchOpText::string) {
        if (!quiet)
            PATCH_LOG(ERROR, "parseJson", "Missing key or invalid value for 'op'");
        return false;
    }
    if (members.path.kind != PatchOpText::string) {
        if (!quiet)
            PATCH_LOG(ERROR, "parseJson", "Missing key or invalid value for 'path'");
        return false;
    }
    if (!readPath(members.path.text, parsed.path, quiet))
        return false;

    const std::string_view name = members.op.text;
    uint32_t index = 0;
    // "copy" stops at index 5; a name not in the table runs to 7, the table's size, and is refused
    // before the cast.
    while (index < kOpNames.size() && name != kOpNames[index])
        ++index;
    if (index == kOpNames.size()) {
        if (!quiet)
            PATCH_LOG(ERROR, "parseJson", "Unknown patch op '{}'", name);
        return false;
    }
    parsed.op = static_cast<PatchOpType>(index);

    switch (parsed.op) {
    case PatchOpType::add:
    case PatchOpType::replace:
    case PatchOpType::invoke:
        if (!members.value) {
            if (!quiet)
                PATCH_LOG(ERROR, "parseJson", "Missing key 'value'");
            return false;
        }
        // Tolerated: the method called decides what to make of odd arguments.
        if (parsed.op == PatchOpType::invoke && members.value->type() != JSON_OBJECT) {
            if (quiet) // the caller reads it again with the message
                return false;
            PATCH_LOG(ERROR, "parseJson", "Expecting invoke arguments to be an {}",
                      toStr(JSON_OBJECT));
        }
        // The value is taken only here, after the last check that can fail. PatchArrayReader
        // depends on this: after a false it hands the same value back to its builder.
        parsed.value = std::move(*members.value);
        break;
    case PatchOpType::move:
    case PatchOpType::copy:
        // A 'from' of another type was refused above, so absent is the one case left to catch.
        if (members.from.kind == PatchOpText::absent) {
            if (!quiet)
                PATCH_LOG(ERROR, "parseJson", "Missing key 'from'");
            return false;
        }
        break;
    case PatchOpType::get:
    case PatchOpType::remove:
        break;
    }
    out.swap(parsed);
    return true;
}

// readPatchOp delivers its result through this, so a field added to PatchOp needs a line here or
// it would be lost on reading.
void PatchOp::swap(PatchOp& other) noexcept {
    std::swap(op, other.op);
    path.swap(other.path);
    from.swap(other.from);
    value.swap(other.value);
}

} // namespace tessarine
