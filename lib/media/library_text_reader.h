#pragma once
// Reads the text of a whole media library straight from the JSON parser's events into
// collections and slots, without a document of the library: a document of a full library is
// several times the size of its text and of the library itself.
//
// The reader takes the text as this program writes it: keys in order, slots and collections
// of the usual shape. Whatever it cannot read exactly as Json::parseString followed by
// MediaLibrary::parseJson would (keys out of order or twice, a value of an unusual type,
// anything those would log about) makes it give up with Outcome::elsewhere, and the caller
// then takes that way. Smaller members (cue groups, playlists, a slot's metadata) are read
// through their own documents, by the same code as a library document.
#include "glimvane/core/json.h"
#include "glimvane/media/collection_library.h"

#include <memory>
#include <string_view>

namespace tessarine {

class MediaLibrary;

class LibraryTextReader {
public:
    enum class Outcome {
        notJson,   // the text is no JSON document
        elsewhere, // JSON, but not read here: read its document instead
        read,      // read; fill() gives the result
    };

    LibraryTextReader();
    ~LibraryTextReader();
    LibraryTextReader(const LibraryTextReader&) = delete;
    LibraryTextReader& operator=(const LibraryTextReader&) = delete;

    // Once for a reader: the whole text, or pieces given to write() and then finish().
    Outcome read(std::string_view text);
    // False once reading on is of no use: the text is no JSON or is left to its document.
    bool write(std::string_view piece);
    Outcome finish();

    // After Outcome::read: the top-level "version" member, null when there is none.
    const Json* version() const;
    bool hasMember(std::string_view name) const;

    // After Outcome::read: replaces the libraries of the members the text holds, with the
    // result and the log lines of MediaLibrary::parseJson on the text's document. What
    // reading logged comes first, as it would have while the document was read.
    bool fill(MediaLibrary& library);
    // Forgets what reading logged, for a caller that takes another way after all.
    void discard();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessarine
