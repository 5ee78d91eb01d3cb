#pragma once
// Walks over whole Json trees that must not recurse once per level: documents grown through
// patches can be far deeper than the parser allows, and a recursive walk would run out of
// stack. Copying and comparing keep their own stack of open containers; freeing recurses
// only while the tree is shallow and continues on a heap list below that.
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "glimvane/core/json.h"

namespace tessarine {

class JsonTree {
public:
    using BlockHeader = json_detail::BlockHeader;

    // A new block with room for capacity entries of Entry, none of them made yet.
    template <typename Entry>
    static BlockHeader* allocate(std::size_t capacity);
    static void deallocate(BlockHeader* block) noexcept { ::operator delete(block); }

    static Json* items(BlockHeader* block) noexcept { return reinterpret_cast<Json*>(block + 1); }
    static JsonMember* members(BlockHeader* block) noexcept {
        return reinterpret_cast<JsonMember*>(block + 1);
    }

    // A deep copy of source.
    static Json copy(const Json& source);
    // Deep equality, with the rules of Json::operator==.
    static bool equal(const Json& a, const Json& b);
    // Frees a whole array or object block with everything below it.
    static void freeArray(BlockHeader* block) noexcept { freeArray(block, 0); }
    static void freeObject(BlockHeader* block) noexcept { freeObject(block, 0); }
    // Frees what the entries of a block own, leaving the block itself.
    static void clearArray(BlockHeader* block) noexcept { clearArray(block, 0); }
    static void clearObject(BlockHeader* block) noexcept { clearObject(block, 0); }

private:
    static void freeArray(BlockHeader* block, unsigned depth) noexcept;
    static void freeObject(BlockHeader* block, unsigned depth) noexcept;
    static void clearArray(BlockHeader* block, unsigned depth) noexcept;
    static void clearObject(BlockHeader* block, unsigned depth) noexcept;
    static void freeValue(Json& value, unsigned depth) noexcept;
    static void freeDeep(Json& value) noexcept;
    // Gives target (JSON_NULL) the type and scalar or string of source; an array or object
    // gets an empty block with room for all of source's entries.
    static void copyShallow(const Json& source, Json& target);
    // Type, scalar, text and entry count equal: what is left is to compare the entries.
    static bool equalShallow(const Json& a, const Json& b) noexcept;
};

template <typename Entry>
JsonTree::BlockHeader* JsonTree::allocate(std::size_t capacity) {
    if (capacity > UINT32_MAX)
        throw std::length_error("JSON array or object too large");
    auto* block =
        static_cast<BlockHeader*>(::operator new(sizeof(BlockHeader) + capacity * sizeof(Entry)));
    block->size = 0;
    block->capacity = static_cast<uint32_t>(capacity);
    return block;
}

} // namespace tessarine
