// JsonObject: the members in one block behind a small header, sorted by key bytes, found by
// binary search. Keys are std::string, which cannot be moved by its bytes (a short text points
// into itself), so members move one by one when the block grows or a gap opens.
#include <algorithm>
#include <stdexcept>

#include "glimvane/core/json.h"
#include "json_tree.h"

namespace tessarine {

namespace {

// Compares through views, so a search builds no std::string. The order is by bytes, not by locale:
// "B" comes before "a", and "ab" before "abc".
bool keyBelow(const JsonMember& member, std::string_view key) {
    return std::string_view(member.first) < key;
}

} // namespace

// When a key occurs twice in the list, the first one stays, because insert leaves an existing
// member alone.
JsonObject::JsonObject(std::initializer_list<JsonMember> members) {
    reserve(members.size());
    insert(members);
}

JsonObject::JsonObject(const JsonObject& other) {
    if (other.empty())
        return;
    reserve(other.size());
    JsonMember* target = members();
    for (const JsonMember& member : other) {
        // The source is already sorted and free of duplicates, so members are copied straight
        // across without a search. The size rises only once a member is fully built.
        new (target + block_->size) JsonMember(member);
        ++block_->size;
    }
}

JsonObject& JsonObject::operator=(const JsonObject& other) {
    if (this != &other) {
        // The copy is complete before anything here changes: if it throws, the target keeps its
        // members, and other may even be an object nested inside this one.
        JsonObject copy(other);
        swap(copy);
    }
    return *this;
}

void JsonObject::destroy() noexcept {
    JsonTree::freeObject(block_);
    block_ = nullptr;
}

// Allocates exactly count places, without the doubling of insertAt, and never shrinks. When it
// does allocate, iterators and references to members become invalid.
void JsonObject::reserve(size_type count) {
    if (count <= (block_ ? block_->capacity : 0))
        return;
    json_detail::BlockHeader* grown = JsonTree::allocate<JsonMember>(count);
    if (block_) {
        JsonMember* from = members();
        JsonMember* to = JsonTree::members(grown);
        for (uint32_t i = 0; i < block_->size; ++i) {
            new (to + i) JsonMember(std::move(from[i]));
            from[i].~JsonMember();
        }
        grown->size = block_->size;
        JsonTree::deallocate(block_);
    }
    block_ = grown;
}

void JsonObject::clear() noexcept {
    if (block_)
        JsonTree::clearObject(block_);
}

// The first member whose key is not below key, which is also where that key would be inserted.
// With keys b and d, "c" gives d and "e" gives end().
JsonObject::iterator JsonObject::lower_bound(std::string_view key) noexcept {
    return std::lower_bound(begin(), end(), key, keyBelow);
}

JsonObject::const_iterator JsonObject::lower_bound(std::string_view key) const noexcept {
    return std::lower_bound(begin(), end(), key, keyBelow);
}

// Keys are unique, so at most one member has to be stepped over.
JsonObject::iterator JsonObject::upper_bound(std::string_view key) noexcept {
    iterator place = lower_bound(key);
    return place != end() && place->first == key ? place + 1 : place;
}

JsonObject::const_iterator JsonObject::upper_bound(std::string_view key) const noexcept {
    const_iterator place = lower_bound(key);
    return place != end() && place->first == key ? place + 1 : place;
}

JsonObject::iterator JsonObject::find(std::string_view key) noexcept {
    iterator place = lower_bound(key);
    return place != end() && place->first == key ? place : end();
}

JsonObject::const_iterator JsonObject::find(std::string_view key) const noexcept {
    const_iterator place = lower_bound(key);
    return place != end() && place->first == key ? place : end();
}

Json& JsonObject::at(std::string_view key) {
    iterator found = find(key);
    if (found == end())
        throw std::out_of_range("JsonObject::at: no such key");
    return found->second;
}

const Json& JsonObject::at(std::string_view key) const {
    const_iterator found = find(key);
    if (found == end())
        throw std::out_of_range("JsonObject::at: no such key");
    return found->second;
}

// A missing key is added with a default Json. The returned reference holds only until a later
// insertion or erasure moves the members.
Json& JsonObject::operator[](std::string_view key) {
    iterator place = lower_bound(key);
    if (place != end() && place->first == key)
        return place->second;
    return insertAt(place, key)->second;
}

std::pair<JsonObject::iterator, bool> JsonObject::insert(const JsonMember& member) {
    iterator place = lower_bound(member.first);
    if (place != end() && place->first == member.first)
        return {place, false};
    JsonMember copy(member);
    return {insertAt(place, std::move(copy)), true};
}

// If the key is already present, member is not moved from and the caller still has its content.
std::pair<JsonObject::iterator, bool> JsonObject::insert(JsonMember&& member) {
    iterator place = lower_bound(member.first);
    if (place != end() && place->first == member.first)
        return {place, false};
    return {insertAt(place, std::move(member)), true};
}

JsonObject::iterator JsonObject::insert(const_iterator hint, const JsonMember& member) {
    JsonMember copy(member);
    return insert(hint, std::move(copy));
}

// Members given in key order with end() as the hint (a document built in order) each cost
// one key comparison.
JsonObject::iterator JsonObject::insert(const_iterator hint, JsonMember&& member) {
    // The hint is only a suggestion. The tests for begin() and end() come first so that no member
    // outside the block is read. Both comparisons are strict: with keys a and c and the hint at c,
    // "b" goes straight in, while "c" fails the second test and the search returns the existing
    // member.
    bool afterPrevious = hint == begin() || std::string_view(hint[-1].first) < member.first;
    bool beforeHint = hint == end() || std::string_view(member.first) < hint->first;
    if (afterPrevious && beforeHint)
        return insertAt(hint, std::move(member));
    return insert(std::move(member)).first;
}

void JsonObject::insert(std::initializer_list<JsonMember> members) {
    for (const JsonMember& member : members)
        insert(end(), member);
}

// The key is copied into a string of its own before any member moves, so it may be a view into a
// key of this object.
JsonMember* JsonObject::insertAt(const_iterator position, std::string_view key) {
    JsonMember member{std::string(key), Json()};
    return insertAt(position, std::move(member));
}

// Relies on the caller: position must be the sorted place for a key not yet present, as neither is
// checked here. The index is taken first because position is useless once the block is replaced.
JsonMember* JsonObject::insertAt(const_iterator position, JsonMember&& member) {
    auto index = static_cast<uint32_t>(position - begin());
    uint32_t used = static_cast<uint32_t>(size());
    // A missing block counts as capacity 0, so an object filled one by one grows through 4, 8 and
    // 16 places.
    if (used == (block_ ? block_->capacity : 0)) {
        // Into a new block: members before the gap, the new one, then the rest.
        std::size_t capacity = std::max<std::size_t>(4, std::size_t(used) * 2);
        json_detail::BlockHeader* grown = JsonTree::allocate<JsonMember>(capacity);
        JsonMember* to = JsonTree::members(grown);
        JsonMember* from = block_ ? members() : nullptr;
        for (uint32_t i = 0; i < used; ++i) {
            new (to + (i < index ? i : i + 1)) JsonMember(std::move(from[i]));
            from[i].~JsonMember();
        }
        new (to + index) JsonMember(std::move(member));
        grown->size = used + 1;
        if (block_)
            JsonTree::deallocate(block_);
        block_ = grown;
        return to + index;
    }
    // Each member behind the gap is made anew one place up and its old self ended: cheaper
    // than assigning over a living member.
    JsonMember* all = members();
    // Runs from the back so that each target place is free. With 3 members and index 1, member 2
    // goes to place 3, then 1 to 2, leaving place 1 empty for the new one.
    for (uint32_t i = used; i > index; --i) {
        new (all + i) JsonMember(std::move(all[i - 1]));
        all[i - 1].~JsonMember();
    }
    new (all + index) JsonMember(std::move(member));
    ++block_->size;
    return all + index;
}

JsonObject::iterator JsonObject::erase(const_iterator position) {
    return erase(position, position + 1);
}

JsonObject::iterator JsonObject::erase(const_iterator first, const_iterator last) {
    auto from = static_cast<std::size_t>(first - begin());
    auto count = static_cast<std::size_t>(last - first);
    // Also needed for correctness: with a count of 0 the second loop would construct each member
    // on top of itself.
    if (count == 0)
        return begin() + from;
    JsonMember* all = members();
    for (std::size_t i = from; i < from + count; ++i)
        all[i].~JsonMember();
    // Runs forward into places already ended. Erasing 2 members from index 1 of 5 moves 3 to 1 and
    // 4 to 2, leaving size 3; the capacity stays.
    for (std::size_t i = from + count; i < block_->size; ++i) {
        new (all + i - count) JsonMember(std::move(all[i]));
        all[i].~JsonMember();
    }
    block_->size -= static_cast<uint32_t>(count);
    return all + from;
}

JsonObject::size_type JsonObject::erase(std::string_view key) {
    iterator found = find(key);
    if (found == end())
        return 0;
    erase(found);
    return 1;
}

// Both sides are sorted with unique keys, so comparing them pair by pair is enough, and the order
// of insertion has no influence.
bool operator==(const JsonObject& a, const JsonObject& b) {
    if (a.size() != b.size())
        return false;
    for (auto l = a.begin(), r = b.begin(); l != a.end(); ++l, ++r) {
        if (l->first != r->first || l->second != r->second)
            return false;
    }
    return true;
}

} // namespace tessarine
