/*
 * Prints a library's JSON text straight into a sink, without first building the document of all
 * collections. The printLibraryText that takes a sink does the work, and the two string forms wrap
 * a LibraryTextAppender around it. Keys and punctuation are written by hand here, so they must
 * stay in step with what the toJson() methods give.
 */
#include "library_text.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_library.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tessarine {

namespace {

// As CollectionLibrary::toJson() prints: an object keyed by the collection numbers in decimal,
// its members in the byte order of their keys.
void writeCollections(const CollectionLibrary& collections, LibraryTextSink& sink) {
    // Gathers what stands between two collections into one write. For collections 2 and 10 the
    // sink gets {"10": then collection 10, then ,"2": then collection 2, then }. With no
    // collections it gets {} in a single write.
    std::string between = "{";
    bool first = true;
    for (const auto& [number, collection] : collectionsInTextOrder(collections)) {
        if (!first)
            between += ',';
        first = false;
        // Decimal digits need no escape.
        between += '"';
        between += std::to_string(number);
        between += "\":";
        sink.write(between);
        // The buffer is used again, so a sink must copy the text during write() and not keep the
        // view.
        between.clear();
        sink.writeCollection(number, *collection);
    }
    between += '}';
    sink.write(between);
}

} // namespace

std::vector<std::pair<long long, const MediaCollection*>>
collectionsInTextOrder(const CollectionLibrary& collections) {
    struct Member {
        std::string key;
        long long number;
        const MediaCollection* collection;
    };
    // The key texts are made once here rather than at each comparison. The pointers refer to the
    // library's own collections, so the result holds only while those are not changed.
    std::vector<Member> members;
    members.reserve(collections.getCollections().size());
    for (const auto& [index, collection] : collections.getCollections())
        members.push_back({std::to_string(index), static_cast<long long>(index), &collection});
    std::sort(members.begin(), members.end(),
              [](const Member& a, const Member& b) { return a.key < b.key; });
    std::vector<std::pair<long long, const MediaCollection*>> ordered;
    ordered.reserve(members.size());
    for (const Member& member : members)
        ordered.emplace_back(member.number, member.collection);
    return ordered;
}

void printLibraryText(const MediaLibrary& library, const std::string& member,
                      LibraryTextSink& sink) {
    if (member == "playlists") {
        sink.write(library.playlists.toJson().toString(false));
        return;
    }
    if (member == "cuegroups") {
        sink.write(library.cueGroups.toJson().toString(false));
        return;
    }
    if (member == "collections") {
        writeCollections(library.collections, sink);
        return;
    }
    // MediaLibrary::toJson()'s members, in the byte order of their names.
    sink.write("{\"collections\":");
    writeCollections(library.collections, sink);
    // A member added to MediaLibrary::toJson() must be added here too, at its place in byte order,
    // or the two texts differ.
    sink.write(",\"cuegroups\":" + library.cueGroups.toJson().toString(false) +
               ",\"playlists\":" + library.playlists.toJson().toString(false) + "}");
}

void LibraryTextAppender::write(std::string_view text) { text_ += text; }

void LibraryTextAppender::writeCollection(long long number, const MediaCollection& collection) {
    if (collectionText_)
        text_ += collectionText_(number, collection);
    else
        text_ += collection.toJson().toString(false);
    // Only the first collection sets the guess. With 1,000 collections and 900 bytes so far, it
    // reserves 900 * 1,000 + 900 / 8 = 900,112 bytes. Room that is already large enough is left
    // alone, and a guess that is too small only means the string grows later.
    if (!sized_ && text_.capacity() < text_.size() * collections_)
        text_.reserve(text_.size() * collections_ + text_.size() / 8);
    sized_ = true;
}

void printLibraryText(const MediaLibrary& library, const std::string& member, std::string& text,
                      const CollectionText& collectionText) {
    text.clear();
    // The count serves only the guess of the room; printing playlists or cue groups writes no
    // collection and so never uses it.
    LibraryTextAppender sink(text, collectionText, library.collections.getCollections().size());
    printLibraryText(library, member, sink);
}

std::string printLibraryText(const MediaLibrary& library, const std::string& member,
                             std::size_t sizeHint) {
    std::string text;
    text.reserve(sizeHint);
    // The empty function makes the appender print each collection from its own toJson().
    printLibraryText(library, member, text, {});
    return text;
}

} // namespace tessarine
