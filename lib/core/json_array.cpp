// JsonArray: the elements in one block behind a small header. Json values are moved by their
// bytes (see Json's move constructor), so growing and shifting copy memory and never touch the
// elements one by one.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "glimvane/core/json.h"
#include "json_tree.h"

namespace tessarine {

namespace {

// Moves count values from one place to another, overlapping or not.
void relocate(Json* to, Json* from, std::size_t count) noexcept {
    // Afterwards the source bytes count as raw memory: running a destructor on them would free
    // what the target now owns.
    if (count)
        std::memmove(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(Json));
}

// Doubling keeps repeated appends cheap: 0, 4, 8, 16. A larger need wins, so capacity 8 with 20
// needed gives 20.
std::size_t grownCapacity(std::size_t capacity, std::size_t needed) {
    return std::max(needed, capacity < 2 ? 4 : capacity * 2);
}

} // namespace

JsonArray::JsonArray(size_type count) {
    resize(count);
}

JsonArray::JsonArray(size_type count, const Json& value) {
    resize(count, value);
}

JsonArray::JsonArray(std::initializer_list<Json> values) {
    // One allocation of the exact size, so the appends below never regrow; an empty list allocates
    // nothing.
    reserve(values.size());
    for (const Json& value : values)
        push_back(value);
}

JsonArray::JsonArray(const JsonArray& other) {
    reserve(other.size());
    for (const Json& value : other)
        push_back(value);
}

JsonArray& JsonArray::operator=(const JsonArray& other) {
    if (this != &other) {
        JsonArray copy(other);
        swap(copy);
    }
    return *this;
}

JsonArray& JsonArray::operator=(std::initializer_list<Json> values) {
    JsonArray copy(values);
    swap(copy);
    return *this;
}

void JsonArray::destroy() noexcept {
    JsonTree::freeArray(block_);
    // A null block is the valid empty state, so the array can be used again.
    block_ = nullptr;
}

// Allocates exactly count, without the extra room of grownCapacity, and never shrinks. Growing
// replaces the block, which invalidates iterators and references to elements.
void JsonArray::reserve(size_type count) {
    if (count <= capacity())
        return;
    json_detail::BlockHeader* grown = JsonTree::allocate<Json>(count);
    if (block_) {
        relocate(JsonTree::items(grown), items(), block_->size);
        grown->size = block_->size;
        // Only the memory is given back here: the values live on in grown, so freeArray would be
        // wrong.
        JsonTree::deallocate(block_);
    }
    block_ = grown;
}

void JsonArray::shrink_to_fit() {
    if (!block_ || block_->size == block_->capacity)
        return;
    // An empty array gives up its block entirely rather than holding one of zero capacity.
    if (block_->size == 0) {
        destroy();
        return;
    }
    json_detail::BlockHeader* fitted = JsonTree::allocate<Json>(block_->size);
    relocate(JsonTree::items(fitted), items(), block_->size);
    fitted->size = block_->size;
    JsonTree::deallocate(block_);
    block_ = fitted;
}

void JsonArray::clear() noexcept {
    if (block_)
        JsonTree::clearArray(block_);
}

Json& JsonArray::at(size_type index) {
    if (index >= size())
        throw std::out_of_range("JsonArray::at: index beyond the end");
    return items()[index];
}

const Json& JsonArray::at(size_type index) const {
    if (index >= size())
        throw std::out_of_range("JsonArray::at: index beyond the end");
    return items()[index];
}

// Returns raw memory just past the last element and leaves size alone: the caller must construct a
// value there and then raise size. The address is taken after reserve, which may have replaced the
// block.
Json* JsonArray::appendSlot() {
    if (!block_ || block_->size == block_->capacity)
        reserve(grownCapacity(capacity(), size() + 1));
    return items() + block_->size;
}

// Makes room for count values at index and returns the first slot. Size already includes the slots
// although they are raw memory, so the caller must construct all of them before anything else
// reads or destroys the array. With a, b, c in a capacity of 4, index 1 and count 2, five are
// needed: a block of 8 is made, a goes to 0, b and c go to 3 and 4, and slots 1 and 2 are open.
Json* JsonArray::openGap(size_type index, size_type count) {
    size_type used = size();
    // Leaves early because an array without a block has no size field to update below.
    if (count == 0)
        return data() + index;
    if (used + count > capacity()) {
        json_detail::BlockHeader* grown =
            JsonTree::allocate<Json>(grownCapacity(capacity(), used + count));
        Json* target = JsonTree::items(grown);
        if (block_) {
            // Head and tail go straight to their final places, so the tail is moved once, not
            // twice.
            relocate(target, items(), index);
            relocate(target + index + count, items() + index, used - index);
            JsonTree::deallocate(block_);
        }
        block_ = grown;
    } else {
        relocate(items() + index + count, items() + index, used - index);
    }
    block_->size = static_cast<uint32_t>(used + count);
    return items() + index;
}

// As with std::vector, the array must not be empty.
void JsonArray::pop_back() noexcept {
    items()[block_->size - 1].~Json();
    --block_->size;
}

JsonArray::iterator JsonArray::insert(const_iterator position, const Json& value) {
    Json copy(value);
    return insert(position, std::move(copy));
}

JsonArray::iterator JsonArray::insert(const_iterator position, Json&& value) {
    // The index is taken first, since openGap may replace the block and leave position dangling.
    size_type index = static_cast<size_type>(position - begin());
    // value may be an element of this array, which openGap would shift or move to another block,
    // so it is taken out beforehand.
    Json taken(std::move(value));
    Json* gap = openGap(index, 1);
    new (gap) Json(std::move(taken));
    return gap;
}

JsonArray::iterator JsonArray::insert(const_iterator position, size_type count, const Json& value) {
    // The copies are made before any element shifts, so value may belong to this array; they are
    // then moved in, not copied again.
    JsonArray made(count, value);
    return insert(position, std::make_move_iterator(made.begin()),
                  std::make_move_iterator(made.end()));
}

JsonArray::iterator JsonArray::insert(const_iterator position, std::initializer_list<Json> values) {
    return insert(position, values.begin(), values.end());
}

JsonArray::iterator JsonArray::erase(const_iterator position) {
    return erase(position, position + 1);
}

JsonArray::iterator JsonArray::erase(const_iterator first, const_iterator last) {
    size_type from = static_cast<size_type>(first - begin());
    size_type count = static_cast<size_type>(last - first);
    // Also covers an array without a block, which the code below could not handle.
    if (count == 0)
        return begin() + from;
    for (Json* entry = items() + from, *stop = entry + count; entry != stop; ++entry)
        entry->~Json();
    // The tail slides over the destroyed slots. Erasing positions 1 and 2 of a, b, c, d moves 4 -
    // 1 - 2 = 1 value, leaving a, d; the capacity stays.
    relocate(items() + from, items() + from + count, block_->size - from - count);
    block_->size -= static_cast<uint32_t>(count);
    return begin() + from;
}

void JsonArray::resize(size_type count) {
    // Equality belongs here too: resize(0) on a fresh array ends in an empty erase and never
    // touches the missing block.
    if (count <= size()) {
        erase(begin() + count, end());
        return;
    }
    reserve(count);
    Json* entry = items() + block_->size;
    for (Json* stop = items() + count; entry != stop; ++entry)
        new (entry) Json();
    block_->size = static_cast<uint32_t>(count);
}

void JsonArray::resize(size_type count, const Json& value) {
    if (count <= size()) {
        erase(begin() + count, end());
        return;
    }
    Json copy(value); // value may be an element of this very array
    reserve(count);
    while (block_->size < count) {
        new (items() + block_->size) Json(copy);
        // Size rises with each element, so if a copy throws, the array holds only constructed
        // values and can still be destroyed properly.
        ++block_->size;
    }
}

// The new content is built before the old is dropped, so value may be an element of this array.
// The earlier capacity goes with the old block.
void JsonArray::assign(size_type count, const Json& value) {
    JsonArray made(count, value);
    swap(made);
}

void JsonArray::assign(std::initializer_list<Json> values) {
    JsonArray made(values);
    swap(made);
}

bool operator==(const JsonArray& a, const JsonArray& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace tessarine
