#pragma once
// The text of a whole media library document read in the pieces it comes in (an answer read
// from the network as it arrives), straight into collections and slots: neither the whole text
// nor its document is held. It reads what MediaLibrary::parseJsonText reads the same way, a
// text as this program writes it; a text it cannot read so (keys out of order, values of
// unusual types) is left to parseJsonText on the whole text, which the caller then needs after
// all: finish() says so.
#include "glimvane/media/media_library.h"
#include "glimvane/util/export.h"

#include <memory>
#include <string_view>

namespace tessarine {

class LibraryTextReader;

class GLIM_EXPORT MediaLibraryTextStream {
public:
    enum class Outcome {
        notJson,   // the pieces make no JSON document
        wholeText, // not read here: give the whole text to MediaLibrary::parseJsonText
        read,      // read: fill() gives the result
    };

    MediaLibraryTextStream();
    ~MediaLibraryTextStream();
    MediaLibraryTextStream(const MediaLibraryTextStream&) = delete;
    MediaLibraryTextStream& operator=(const MediaLibraryTextStream&) = delete;

    // The next piece; false once reading on is of no use (finish() then tells why).
    bool write(std::string_view piece);
    // After the last piece.
    Outcome finish();
    // After Outcome::read: what parseJsonText(text, replaced) does with the whole text: the
    // result, the content replaced and its log lines (what reading logged comes first).
    bool fill(MediaLibrary& library, MediaLibrary::Members& replaced);

private:
    std::unique_ptr<LibraryTextReader> reader_;
};

} // namespace tessarine
