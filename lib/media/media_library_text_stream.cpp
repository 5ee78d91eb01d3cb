/*
 * Passes library text piece by piece to the LibraryTextReader it holds, turns that reader's
 * verdict into its own outcome, and fills a MediaLibrary from the result, telling the caller which
 * top-level members the text held.
 */
#include "glimvane/media/media_library_text_stream.h"

#include "media/library_text_reader.h"

namespace tessarine {

MediaLibraryTextStream::MediaLibraryTextStream() : reader_(std::make_unique<LibraryTextReader>()) {}

// Defined here because destroying the reader needs the complete LibraryTextReader type.
MediaLibraryTextStream::~MediaLibraryTextStream() = default;

bool MediaLibraryTextStream::write(std::string_view piece) { return reader_->write(piece); }

MediaLibraryTextStream::Outcome MediaLibraryTextStream::finish() {
    switch (reader_->finish()) {
    case LibraryTextReader::Outcome::read: return Outcome::read;
    case LibraryTextReader::Outcome::elsewhere: return Outcome::wholeText;
    case LibraryTextReader::Outcome::notJson: break;
    }
    return Outcome::notJson;
}

bool MediaLibraryTextStream::fill(MediaLibrary& library, MediaLibrary::Members& replaced) {
    replaced = MediaLibrary::Members();
    const MediaLibrary::Members held{reader_->hasMember("collections"),
                                     reader_->hasMember("cuegroups"),
                                     reader_->hasMember("playlists")};
    if (!reader_->fill(library))
        return false;
    // Set only once the library is filled, so a failed fill leaves replaced at its default.
    replaced = held;
    return true;
}

} // namespace tessarine
