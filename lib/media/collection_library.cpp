/*
 * Keeps media collections under numbers within a fixed range and turns the whole set to and from a
 * JSON object keyed by those numbers. The lookup and insert methods pass the number through
 * checkIndex, which logs a refusal, and then answer with null or false. Pointers handed out refer
 * to entries inside m_collections, so a successful parseJson, which replaces that map, ends their
 * life.
 */
#include "glimvane/media/collection_library.h"

#include "glimvane/core/json.h"
#include "glimvane/util/log.h"
#include "media/key_number.h"

#include <string>
#include <utility>

namespace tessarine {

namespace {

// Does not log, so parseJson can report the offending number itself.
bool inRange(int index) {
    return index >= CollectionLibrary::getCollectionIndexMin() &&
           index <= CollectionLibrary::getCollectionIndexMax();
}

bool checkIndex(int index) {
    if (inRange(index))
        return true;
    TLOG_WARNING("Invalid collection index");
    return false;
}

} // namespace

MediaCollection* CollectionLibrary::findOrCreate(int index) {
    if (!checkIndex(index))
        return nullptr;
    // try_emplace builds a default collection only when the number is unused; otherwise the stored
    // one comes back untouched.
    return &m_collections.try_emplace(index).first->second;
}

MediaCollection* CollectionLibrary::find(int index) {
    // Dropping const is allowed because this overload runs on a non-const library.
    return const_cast<MediaCollection*>(std::as_const(*this).find(index));
}

const MediaCollection* CollectionLibrary::find(int index) const {
    if (!checkIndex(index))
        return nullptr;
    const auto found = m_collections.find(index);
    return found == m_collections.end() ? nullptr : &found->second;
}

bool CollectionLibrary::insert(int index, MediaCollection collection) {
    if (!checkIndex(index))
        return false;
    m_collections.insert_or_assign(index, std::move(collection));
    return true;
}

bool CollectionLibrary::copy(int from, int to) {
    if (from == to)
        return true;
    const auto source = m_collections.find(from);
    if (source == m_collections.end()) {
        TLOG_WARNING("Collection {} not found", from);
        return false;
    }
    // A copy outside 1..255 would be written to the library file and refused when loaded.
    if (!checkIndex(to))
        return false;
    m_collections.insert_or_assign(to, source->second);
    return true;
}

Json CollectionLibrary::toJson() const {
    JsonObject members;
    for (const auto& [index, collection] : m_collections)
        members.emplace(std::to_string(index), collection.toJson());
    return Json(std::move(members));
}

bool CollectionLibrary::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT)
        return false;
    // Filled apart from m_collections, so a bad key or value returns with the stored collections
    // unchanged.
    Collections read;
    for (const auto& [key, value] : json.asObject()) {
        const auto index = readKeyPrefix(key);
        if (!index) {
            TLOG_WARNING("Invalid collection index {}", 0);
            return false;
        }
        if (!inRange(*index)) {
            TLOG_ERROR("Invalid collection index: {}", *index);
            return false;
        }
        MediaCollection collection;
        if (!collection.parseJson(value)) {
            TLOG_ERROR("Failed to parse MediaCollection from JSON");
            return false;
        }
        // When two keys read as the same number, the first one visited stays.
        read.try_emplace(*index, std::move(collection));
    }
    m_collections = std::move(read);
    return true;
}

} // namespace tessarine
