/*
 * Estimates the printed length of a patch by adding up its parts without building any text. Each
 * operation costs a fixed amount plus its path and value, and nested values are walked
 * recursively.
 */
#include "network/patch_line_size.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"

namespace tessarine {

namespace {

constexpr std::size_t kNumberBytes = 8;

// Two quotes, then a slash and the text for each element: /a/b gives 2 + 2 + 2 = 6.
std::size_t pathSize(const Path& path) {
    std::size_t bytes = 2;
    for (const PathElement& element : path)
        bytes += 1 + element.text.size();
    return bytes;
}

// For {"a":[1,true]} the array gives 2 + (8 + 1) + (5 + 1) = 17 and the object 2 + 1 + 4 + 17 =
// 24.
std::size_t valueSize(const Json& value) {
    switch (value.type()) {
    case JSON_NULL:
    case JSON_BOOL: return 5;
    case JSON_NUMBER: return kNumberBytes;
    case JSON_STRING: return value.asString().size() + 2;
    case JSON_ARRAY: {
        std::size_t bytes = 2;
        for (const Json& element : value.asArray())
            bytes += valueSize(element) + 1;
        return bytes;
    }
    case JSON_OBJECT: {
        std::size_t bytes = 2;
        for (const auto& [key, member] : value.asObject())
            bytes += key.size() + 4 + valueSize(member);
        return bytes;
    }
    }
    return 0;
}

} // namespace

std::size_t approximateLineSize(const Patch& patch) {
    // "[" ... "]\n", and for each operation {"op":"...","path":"...","value":...} and a comma.
    std::size_t bytes = 3;
    for (const PatchOp& op : patch) {
        bytes += 24 + pathSize(op.path) + valueSize(op.value);
        if (op.op == PatchOpType::move || op.op == PatchOpType::copy)
            bytes += 10 + pathSize(op.from);
    }
    return bytes;
}

} // namespace tessarine
