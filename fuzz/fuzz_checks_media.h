#pragma once
// What the fuzz targets of the media library's readers do with one input (see fuzz_checks.h):
// addresses, identifiers and their core:// URLs, image-sequence names, the library's JSON form
// and its patch paths. Each reader answers every text; what it accepts prints back to itself.
#include "fuzz_checks.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/path.h"
#include "glimvane/core/refcounted.h"
#include "glimvane/media/cue_group.h"
#include "glimvane/media/entry_address.h"
#include "glimvane/media/image_sequence_info.h"
#include "glimvane/media/media_address.h"
#include "glimvane/media/media_collection.h"
#include "glimvane/media/media_identifiers.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_text_stream.h"
#include "glimvane/media/media_library_patch_parser.h"
#include "glimvane/media/media_library_patcher.h"
#include "glimvane/media/media_library_path_utils.h"
#include "glimvane/media/media_metadata.h"
#include "glimvane/media/playlist.h"

namespace glim_fuzz {

// Entry addresses ("3", "3.25") and slot addresses ("2/15"): a text that parses prints a text
// that parses to the same address; one that does not leaves the address as it was.
inline void checkAddresses(std::string_view text) {
    const tessarine::EntryAddress before(7, 9);
    tessarine::EntryAddress entry = before;
    if (entry.parseString(text)) {
        for (bool alwaysShowMinor : {false, true}) {
            tessarine::EntryAddress back;
            GLIM_FUZZ_CHECK(back.parseString(entry.toString(alwaysShowMinor)));
            GLIM_FUZZ_CHECK(back == entry);
        }
        GLIM_FUZZ_CHECK(tessarine::EntryAddress(text) == entry);
    } else {
        GLIM_FUZZ_CHECK(entry == before);
        GLIM_FUZZ_CHECK(tessarine::EntryAddress(text) == tessarine::EntryAddress());
    }

    const tessarine::MediaAddress slotBefore{7, 9};
    tessarine::MediaAddress slot = slotBefore;
    if (slot.parseString(std::string(text))) {
        GLIM_FUZZ_CHECK(slot.collection >= 0 && slot.slot >= 0);
        tessarine::MediaAddress back;
        GLIM_FUZZ_CHECK(back.parseString(slot.toString()));
        GLIM_FUZZ_CHECK(back == slot);
    } else {
        GLIM_FUZZ_CHECK(slot == slotBefore);
    }
}

// core:// URLs of playlists, entries, collections, slots, cue groups and cues: what reads as
// a valid identifier has a URL that reads back as the same identifier.
inline void checkMediaUrl(std::string_view text) {
    using namespace tessarine;
    const MediaItemIdentifier id = urlToId(text);
    if (isValid(id)) {
        const auto url = idToUrl(id);
        GLIM_FUZZ_CHECK(url.has_value());
        if (url)
            GLIM_FUZZ_CHECK(urlToId(*url) == id);
    }
    const EntryIdentifier entry(text);
    if (const auto url = entry.url())
        GLIM_FUZZ_CHECK(EntryIdentifier(*url) == entry);
    if (const auto group = CueGroupIdentifier::fromUrl(text)) {
        GLIM_FUZZ_CHECK(group->cuegroupIndex() > 0);
        GLIM_FUZZ_CHECK(CueGroupIdentifier::fromUrl(group->url()) == group);
    }
    if (const auto cue = CueIdentifier::fromUrl(text))
        GLIM_FUZZ_CHECK(CueIdentifier::fromUrl(cue->url()) == cue);
}

// Image-sequence file names and format strings. A name without "%" is rebuilt by toFileName
// (a "%" is stored doubled and written so: an open point of the naming, not checked here), and
// every format prints a format string that reads back to the same format.
inline void checkImageSequenceName(std::string_view text) {
    using tessarine::ImageSequenceFormat;
    const std::string owned(text);
    if (const auto named = ImageSequenceFormat::fromFileName(owned)) {
        const auto& [format, frame] = *named;
        GLIM_FUZZ_CHECK(format.digits >= 1);
        if (owned.find('%') == std::string::npos) {
            GLIM_FUZZ_CHECK(format.toFileName(frame) == owned);
            GLIM_FUZZ_CHECK(ImageSequenceFormat::fromFileName(format.toFileName(frame)) == named);
        }
        if (format.digits <= 9)
            GLIM_FUZZ_CHECK(ImageSequenceFormat::fromFormatString(format.toString()) == format);
    }
    if (const auto format = ImageSequenceFormat::fromFormatString(owned)) {
        GLIM_FUZZ_CHECK(format->digits >= 1 && format->digits <= 9);
        GLIM_FUZZ_CHECK(format->toString() == owned);
        GLIM_FUZZ_CHECK(ImageSequenceFormat::fromFormatString(format->toString()) == format);
        (void)format->toFileName(0xFFFFFFFFu);
    }
}

// A record that reads a document prints one that a fresh record reads and prints unchanged.
// With settling, the first reading back may lose what the form writes but by design does not
// read back (the audio streams of metadata); from the second on, the text stays the same.
template <typename Record>
void checkRecordJson(Record& record, Record& fresh, const tessarine::Json& document,
                     bool settling = false) {
    if (!record.parseJson(document))
        return;
    tessarine::Json printed = record.toJson();
    if (settling) {
        Record settled;
        GLIM_FUZZ_CHECK(settled.parseJson(printed));
        printed = settled.toJson();
    }
    GLIM_FUZZ_CHECK(fresh.parseJson(printed));
    GLIM_FUZZ_CHECK(fresh.toJson() == printed);
}

// The first byte picks the reader (a whole library, a playlist, a collection, a cue group or
// a slot's metadata); the rest is the JSON text. A library that refuses a document keeps what
// it held.
// Library text read from the parser's events: the same answer and the same library as the text
// parsed into a document and read from it.
inline void checkLibraryText(std::string_view text) {
    using namespace tessarine;
    Ref<MediaLibrary> byText(new MediaLibrary);
    Ref<MediaLibrary> byDocument(new MediaLibrary);
    Json document;
    const bool documentRead = Json::parseString(text, document) && byDocument->parseJson(document);
    GLIM_FUZZ_CHECK(byText->parseJsonText(text) == documentRead);
    GLIM_FUZZ_CHECK(byText->toJson() == byDocument->toJson());
    GLIM_FUZZ_CHECK(byText->collections.getCollections() == byDocument->collections.getCollections());
    // The same text in pieces of uneven lengths (1 to 13 bytes, from a place the text's length
    // picks), as a client reads an answer as it comes: the same answer and library, the whole
    // text read only when the stream leaves it to the whole.
    MediaLibraryTextStream stream;
    for (std::size_t at = 0, step = text.size() % 13 + 1; at < text.size();
         at += step, step = step % 13 + 1)
        if (!stream.write(text.substr(at, step)))
            break;
    Ref<MediaLibrary> inPieces(new MediaLibrary);
    MediaLibrary::Members replaced;
    switch (stream.finish()) {
    case MediaLibraryTextStream::Outcome::read:
        GLIM_FUZZ_CHECK(stream.fill(*inPieces, replaced) == documentRead);
        break;
    case MediaLibraryTextStream::Outcome::wholeText:
        GLIM_FUZZ_CHECK(inPieces->parseJsonText(text) == documentRead);
        break;
    case MediaLibraryTextStream::Outcome::notJson: GLIM_FUZZ_CHECK(!documentRead); break;
    }
    GLIM_FUZZ_CHECK(inPieces->toJson() == byDocument->toJson());
    GLIM_FUZZ_CHECK(inPieces->collections.getCollections() ==
                    byDocument->collections.getCollections());
}

inline void checkLibraryJson(const uint8_t* data, size_t size) {
    using namespace tessarine;
    if (size < 1)
        return;
    Json document;
    if (!Json::parseString(textOf(data + 1, size - 1), document))
        return;
    switch (data[0] % 5) {
    case 0: {
        Ref<MediaLibrary> library(new MediaLibrary);
        Ref<MediaLibrary> fresh(new MediaLibrary);
        const Json empty = library->toJson();
        if (!library->parseJson(document)) {
            GLIM_FUZZ_CHECK(library->toJson() == empty);
            return;
        }
        checkRecordJson(*library, *fresh, document);
        break;
    }
    case 1: {
        Playlist playlist, fresh;
        checkRecordJson(playlist, fresh, document);
        break;
    }
    case 2: {
        MediaCollection collection, fresh;
        checkRecordJson(collection, fresh, document);
        break;
    }
    case 3: {
        CueGroup group, fresh;
        checkRecordJson(group, fresh, document);
        break;
    }
    default: {
        // Audio streams write channels, codec and caveats without reading them, and read a
        // null duration as 0: the form's documented losses.
        MediaMetadata metadata, fresh;
        checkRecordJson(metadata, fresh, document, true);
        break;
    }
    }
}

// What the patch path readers find in a path, the path writers write as a path that reads back
// to the same item.
inline void checkLibraryPath(const tessarine::Path& path) {
    using tessarine::MediaLibraryPathUtils;
    if (const auto collection = MediaLibraryPathUtils::fromCollectionsPath(path))
        GLIM_FUZZ_CHECK(MediaLibraryPathUtils::fromCollectionsPath(
                            MediaLibraryPathUtils::toCollectionsPath(*collection)) == collection);
    if (const auto slot = MediaLibraryPathUtils::fromCollectionSlotsPath(path)) {
        GLIM_FUZZ_CHECK(slot->collection > 0 && slot->slot > 0);
        GLIM_FUZZ_CHECK(MediaLibraryPathUtils::fromCollectionSlotsPath(
                            MediaLibraryPathUtils::toCollectionSlotsPath(*slot)) == slot);
    }
    if (const auto playlist = MediaLibraryPathUtils::fromPlaylistsPath(path))
        GLIM_FUZZ_CHECK(MediaLibraryPathUtils::fromPlaylistsPath(
                            MediaLibraryPathUtils::toPlaylistsPath(*playlist)) == playlist);
    if (const auto entry = MediaLibraryPathUtils::fromPlaylistEntriesPath(path)) {
        GLIM_FUZZ_CHECK(entry->address.isValid());
        GLIM_FUZZ_CHECK(MediaLibraryPathUtils::fromPlaylistEntriesPath(
                            MediaLibraryPathUtils::toPlaylistEntriesPath(entry->playlist,
                                                                         entry->address)) == entry);
    }
    if (const auto group = MediaLibraryPathUtils::fromCuegroupsPath(path))
        GLIM_FUZZ_CHECK(MediaLibraryPathUtils::fromCuegroupsPath(
                            MediaLibraryPathUtils::toCuegroupsPath(*group)) == group);
    if (const auto cue = MediaLibraryPathUtils::fromCuegroupCuesPath(path))
        GLIM_FUZZ_CHECK(MediaLibraryPathUtils::fromCuegroupCuesPath(
                            MediaLibraryPathUtils::toCuegroupCuesPath(
                                cue->cuegroupIndex(), cue->cueIndex())) == cue);
}

// A small library with one item of each kind.
inline tessarine::Ref<tessarine::MediaLibrary> sampleLibrary() {
    tessarine::Json document;
    tessarine::Json::parseString(
        R"({"collections":{"1":{"name":"Clips","slots":{"1":{"name":"a"},"2":{"name":"b"}}}},)"
        R"("playlists":{"1":{"name":"Show","entries":{"1.0":{},"2.5":{}}}},)"
        R"("cuegroups":{"1":{"name":"Cues","cues":{"1":{"name":"go"}}}}})",
        document);
    tessarine::Ref<tessarine::MediaLibrary> library(new tessarine::MediaLibrary);
    GLIM_FUZZ_CHECK(library->parseJson(document));
    return library;
}

// A text read as a patch path, or as a patch line whose entry moves the patch parser collects:
// each move it reports is one the patch holds, within one playlist. Applied to a library, the
// patch leaves one whose JSON form a fresh library reads and prints unchanged.
inline void checkLibraryPatchPath(std::string_view text) {
    using namespace tessarine;
    Path path;
    if (path.parseString(text))
        checkLibraryPath(path);
    Patch patch;
    if (!patch.parseString(std::string(text)))
        return;
    std::set<MediaLibraryPatchParser::EntryMove> moves;
    for (const PatchOp& op : patch) {
        checkLibraryPath(op.path);
        checkLibraryPath(op.from);
        if (op.op != PatchOpType::move)
            continue;
        const auto target = MediaLibraryPathUtils::fromPlaylistEntriesPath(op.path);
        const auto source = MediaLibraryPathUtils::fromPlaylistEntriesPath(op.from);
        if (target && source && target->playlist == source->playlist &&
            op.path.matches("/playlists/*/entries/**") && op.from.matches("/playlists/*/entries/**"))
            moves.emplace(static_cast<uint32_t>(target->playlist), target->address, source->address);
    }
    const auto changes = MediaLibraryPatchParser::parsePatch(patch);
    GLIM_FUZZ_CHECK(changes.entriesMoved == moves);

    const Ref<MediaLibrary> library = sampleLibrary();
    Ref<MediaLibraryPatcher> patcher(new MediaLibraryPatcher);
    const int32_t result = patcher->patch(*library, patch);
    GLIM_FUZZ_CHECK(result == MediaLibraryPatcher::applied || result == MediaLibraryPatcher::notFound ||
                    result == MediaLibraryPatcher::invalid);
    const Json printed = library->toJson();
    Ref<MediaLibrary> fresh(new MediaLibrary);
    GLIM_FUZZ_CHECK(fresh->parseJson(printed));
    GLIM_FUZZ_CHECK(fresh->toJson() == printed);
}

} // namespace glim_fuzz
