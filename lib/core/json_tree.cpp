// Copying, comparing and freeing whole Json trees without one call level per tree level.
#include "json_tree.h"

#include "json_walk_stack.h"

#include <string>
#include <utility>
#include <vector>

namespace tessarine {

namespace {

// Freeing recurses this deep at most (a few kilobytes of stack) before it continues on a
// heap list; real documents never get there.
constexpr unsigned kFreeRecursion = 64;

bool isContainer(const Json& value) noexcept {
    return value.type() == JSON_ARRAY || value.type() == JSON_OBJECT;
}

} // namespace

// ---- freeing

void JsonTree::freeValue(Json& value, unsigned depth) noexcept {
    if (value.type_ == JSON_STRING) {
        delete value.payload_.string;
        return;
    }
    bool array = value.type_ == JSON_ARRAY;
    BlockHeader* block = array ? value.payload_.array.block_ : value.payload_.object.block_;
    if (!block)
        return;
    if (depth >= kFreeRecursion)
        freeDeep(value);
    else if (array)
        freeArray(block, depth + 1);
    else
        freeObject(block, depth + 1);
}

void JsonTree::freeArray(BlockHeader* block, unsigned depth) noexcept {
    clearArray(block, depth);
    deallocate(block);
}

void JsonTree::freeObject(BlockHeader* block, unsigned depth) noexcept {
    clearObject(block, depth);
    deallocate(block);
}

void JsonTree::clearArray(BlockHeader* block, unsigned depth) noexcept {
    Json* entry = items(block);
    for (Json* end = entry + block->size; entry != end; ++entry) {
        if (entry->type_ >= JSON_STRING)
            freeValue(*entry, depth);
    }
    block->size = 0;
}

void JsonTree::clearObject(BlockHeader* block, unsigned depth) noexcept {
    JsonMember* member = members(block);
    for (JsonMember* end = member + block->size; member != end; ++member) {
        if (member->second.type_ >= JSON_STRING)
            freeValue(member->second, depth);
        member->first.~basic_string();
    }
    block->size = 0;
}

// Takes the containers out of each container before freeing it, so that no freeing ever
// reaches below the one container at hand. The list is the only allocation; without memory
// for it the process ends, as on any other exhausted allocation of the library.
void JsonTree::freeDeep(Json& value) noexcept {
    std::vector<Json> pending;
    pending.push_back(std::move(value));
    while (!pending.empty()) {
        Json node = std::move(pending.back());
        pending.pop_back();
        if (node.type_ == JSON_ARRAY) {
            for (Json& element : node.payload_.array) {
                if (isContainer(element))
                    pending.push_back(std::move(element));
            }
        } else {
            for (JsonMember& member : node.payload_.object) {
                if (isContainer(member.second))
                    pending.push_back(std::move(member.second));
            }
        }
        // node now holds no container: its own destructor frees it without going deeper.
    }
}

// ---- copying

void JsonTree::copyShallow(const Json& source, Json& target) {
    switch (source.type_) {
    case JSON_STRING: target.payload_.string = new std::string(*source.payload_.string); break;
    case JSON_ARRAY:
        if (source.payload_.array.block_)
            target.payload_.array.block_ = allocate<Json>(source.payload_.array.size());
        break;
    case JSON_OBJECT:
        if (source.payload_.object.block_)
            target.payload_.object.block_ = allocate<JsonMember>(source.payload_.object.size());
        break;
    default: target.payload_.bits = source.payload_.bits; break;
    }
    target.type_ = source.type_;
}

Json JsonTree::copy(const Json& source) {
    struct Open {
        const Json* from;
        Json* to; // its block has room for all entries of from; they are added in order
    };
    Json result;
    copyShallow(source, result);
    if (!isContainer(source) || source.empty())
        return result;
    // Entries are counted in only once made, so that result frees exactly what exists when
    // an allocation fails half way.
    JsonWalkStack<Open> open;
    open.push_back({&source, &result});
    while (!open.empty()) {
        Open top = open.back();
        BlockHeader* block = top.to->type_ == JSON_ARRAY ? top.to->payload_.array.block_
                                                          : top.to->payload_.object.block_;
        if (block->size == top.from->size()) {
            open.pop_back();
            continue;
        }
        uint32_t index = block->size;
        Json* made;
        const Json* original;
        if (top.from->type_ == JSON_ARRAY) {
            original = &top.from->payload_.array[index];
            made = new (items(block) + index) Json();
        } else {
            const JsonMember& member = members(top.from->payload_.object.block_)[index];
            original = &member.second;
            made = &(new (members(block) + index) JsonMember(member.first, Json()))->second;
        }
        ++block->size;
        copyShallow(*original, *made);
        if (isContainer(*made) && !original->empty())
            open.push_back({original, made});
    }
    return result;
}

// ---- comparing

bool JsonTree::equalShallow(const Json& a, const Json& b) noexcept {
    if (a.type_ != b.type_)
        return false;
    switch (a.type_) {
    case JSON_NULL: return true;
    case JSON_BOOL: return a.payload_.boolean == b.payload_.boolean;
    case JSON_NUMBER: return a.payload_.number == b.payload_.number;
    case JSON_STRING: return *a.payload_.string == *b.payload_.string;
    case JSON_ARRAY:
    case JSON_OBJECT: return a.size() == b.size();
    }
    return false;
}

bool JsonTree::equal(const Json& a, const Json& b) {
    if (!equalShallow(a, b))
        return false;
    if (!isContainer(a) || a.empty())
        return true;
    struct Open {
        const Json* a;
        const Json* b;
        uint32_t next;
    };
    JsonWalkStack<Open> open;
    open.push_back({&a, &b, 0});
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.a->size()) {
            open.pop_back();
            continue;
        }
        uint32_t index = top.next++;
        const Json* left;
        const Json* right;
        if (top.a->type_ == JSON_ARRAY) {
            left = &top.a->payload_.array[index];
            right = &top.b->payload_.array[index];
        } else {
            const JsonMember& l = members(top.a->payload_.object.block_)[index];
            const JsonMember& r = members(top.b->payload_.object.block_)[index];
            if (l.first != r.first)
                return false;
            left = &l.second;
            right = &r.second;
        }
        if (!equalShallow(*left, *right))
            return false;
        if (isContainer(*left) && !left->empty())
            open.push_back({left, right, 0});
    }
    return true;
}

} // namespace tessarine
