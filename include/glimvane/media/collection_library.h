#pragma once
// The library's collections by index, 1 to 255.
#include "glimvane/media/media_collection.h"
#include "glimvane/util/export.h"

#include <map>

namespace tessarine {

class Json;

class GLIM_EXPORT CollectionLibrary {
public:
    using Collections = std::map<int, MediaCollection>;

    static int getCollectionIndexMin() { return 1; }
    static int getCollectionIndexMax() { return 255; }

    // Indices outside 1..255 are refused with a WARNING.
    MediaCollection* findOrCreate(int index);
    MediaCollection* find(int index);
    const MediaCollection* find(int index) const;
    bool insert(int index, MediaCollection collection);
    bool remove(int index) { return m_collections.erase(index) > 0; }
    // to becomes an exact copy of from (name and slots); a to outside 1..255 is refused, as
    // the library would not load it back.
    bool copy(int from, int to);
    void clear() { m_collections.clear(); }
    const Collections& getCollections() const { return m_collections; }

    Json toJson() const;
    // All or nothing; a value that is not an object is refused silently.
    bool parseJson(const Json& json);

private:
    Collections m_collections;
};

} // namespace tessarine
