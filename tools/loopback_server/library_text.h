#pragma once
// The compact JSON text of a media library, or of one of its members ("collections",
// "playlists", "cuegroups"; anything else is the whole library): the bytes that
// Json::toString(false) gives for MediaLibrary::toJson() or the member's toJson(), printed a
// collection at a time. The JSON document of a whole library of 65,025 slots takes some 400 MB
// and several times as long to build as the 60 MB of text it prints to.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine {

class CollectionLibrary;
class MediaCollection;
class MediaLibrary;

// The text of one collection, given its number and the collection; a cache answers with the
// text it kept when the collection has not changed since.
using CollectionText = std::function<const std::string&(long long number, const MediaCollection&)>;

// Where the text goes as it is printed, in order: the text between the collections' texts
// (braces, keys, the smaller members), and each collection in its turn, whose text the sink
// makes or finds itself.
class LibraryTextSink {
public:
    virtual void write(std::string_view text) = 0;
    virtual void writeCollection(long long number, const MediaCollection& collection) = 0;

protected:
    ~LibraryTextSink() = default;
};

// Appends the text to one string. With no room reserved (a first print), the room for the
// whole is guessed from the first collection's text: a long text grown step by step touches
// twice its size in fresh pages.
class LibraryTextAppender : public LibraryTextSink {
public:
    // collectionText, when given, answers each collection's text.
    LibraryTextAppender(std::string& text, CollectionText collectionText, std::size_t collections)
        : text_(text), collectionText_(std::move(collectionText)), collections_(collections) {}
    void write(std::string_view text) override;
    void writeCollection(long long number, const MediaCollection& collection) override;

private:
    std::string& text_;
    CollectionText collectionText_;
    std::size_t collections_;
    bool sized_ = false;
};

// The caller holds the library's mutex. sizeHint is room to reserve (the text's size last
// time), so that a long text is not grown step by step. text, when given, is where the text is
// written (cleared first; its room is kept); collectionText, when given, answers each
// collection's text.
std::string printLibraryText(const MediaLibrary& library, const std::string& member,
                             std::size_t sizeHint = 0);
void printLibraryText(const MediaLibrary& library, const std::string& member, std::string& text,
                      const CollectionText& collectionText);
void printLibraryText(const MediaLibrary& library, const std::string& member,
                      LibraryTextSink& sink);

// The collections in the order their texts are printed: by the decimal text of their numbers
// ("10" before "2"), as every JSON object keeps its keys.
std::vector<std::pair<long long, const MediaCollection*>>
collectionsInTextOrder(const CollectionLibrary& collections);

} // namespace tessarine
