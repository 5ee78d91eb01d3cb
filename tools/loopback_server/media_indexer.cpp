/*
 * Keeps a metadata and a thumbnail sidecar for the media files and image sequences below the media
 * folder. A first pass, run on the caller's thread, compares the sidecars with the files and
 * records each folder's sequences; then a follower thread is started that turns file watch events
 * into the same describe and remove steps. The pass has to be finished before the follower starts,
 * because both work on the recorded sequences without a lock. A sidecar is tied to its media by
 * the content URL, which is built from the path relative to the media folder.
 */
#include "media_indexer.h"

#include "folder_sequences.h"
#include "media_probe.h"
#include "media_tree.h"

#include "glimvane/core/json.h"
#include "glimvane/filesystem/filewatch.h"
#include "glimvane/filesystem/filewatch_inotify_source.h"
#include "glimvane/media/image_sequence.h"
#include "glimvane/media/sidecar_names.h"
#include "glimvane/util/log.h"
#include "glimvane/util/uri.h"
#include "glimvane/util/uriutils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tessarine {

namespace fs = std::filesystem;

namespace {

// The same text for a folder however it was spelled, as the file watch spells its events.
std::string normalPath(const std::string& path) {
    std::string text = fs::path(path).lexically_normal().string();
    // The size check keeps the root folder "/" from becoming an empty text; "/data/./media/" ends
    // as "/data/media".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The two failures count differently: a file whose time cannot be read is not newer, but a missing
// sidecar makes the file newer, so that it is described. Equal times count as up to date.
bool isNewer(const fs::path& file, const fs::path& than) {
    std::error_code error;
    const auto fileTime = fs::last_write_time(file, error);
    if (error)
        return false;
    const auto otherTime = fs::last_write_time(than, error);
    return error || fileTime > otherTime;
}

// Both the naming pattern and the number must fit: with frames 1 to 10 of "shot_%04d.png",
// "shot_0005.png" is a frame and "shot_0011.png" is not.
bool isFrameOf(const std::string& name, const ImageSequenceInfo& sequence) {
    const auto named = ImageSequenceFormat::fromFileName(name);
    return named && named->first == sequence.format && named->second >= sequence.start &&
           named->second <= sequence.end;
}

} // namespace

MediaIndexer::MediaIndexer(MediaFolders folders) : folders_(std::move(folders)) {
    // Content URLs and folder lookups compare paths as text, so the root takes the spelling that
    // event paths get in handle().
    folders_.media = normalPath(folders_.media);
    std::error_code error;
    for (const std::string* folder : {&folders_.media, &folders_.metadata, &folders_.thumbnails, &folders_.scratch})
        fs::create_directories(*folder, error);
}

MediaIndexer::~MediaIndexer() {
    // The follower uses both the watch and the source, so it is joined before either goes. It
    // looks at the flag between polls and ends without needing another event.
    stopping_ = true;
    if (follower_.joinable())
        follower_.join();
    // The source feeds the watch: it goes first.
    source_.reset();
    watch_.reset();
}

// Works on the text of the path alone, so it also serves files that are already gone. With the
// root "/data/media", "/data/media/a/b.mov" gets the URL path "/a/b.mov"; a path outside the root
// gives an empty text. It reads nothing but the root, which stays fixed after construction, so
// other threads may call it while the follower runs.
std::string MediaIndexer::contentUrlOf(const std::string& path) const {
    const fs::path relative = fs::path(path).lexically_relative(folders_.media);
    if (relative.empty() || *relative.begin() == "..")
        return {};
    return URI("file", "", "/" + relative.generic_string(), "").toString();
}

void MediaIndexer::indexAll() {
    std::error_code error;
    // The URLs of every file and sequence there is, whether it is media or not.
    std::set<std::string> present;
    for (const std::string& folder : mediaFoldersFrom(folders_.media)) {
        for (const std::string& name : mediaFileNamesIn(folder)) {
            const std::string path = (fs::path(folder) / name).string();
            const std::string url = contentUrlOf(path);
            present.insert(url);
            const fs::path sidecar =
                fs::path(folders_.metadata) / createMetadataFilenameForUrl(url);
            // A file that the probe does not take for media gets no sidecar, so it is probed again
            // at each start.
            if (!fs::exists(sidecar, error) || isNewer(path, sidecar))
                describe(path);
        }
        Sequences found;
        for (const ImageSequenceInfo& sequence : findFolderSequences(folder)) {
            const std::string url = contentUrlOf(sequencePath(folder, sequence));
            present.insert(url);
            found.emplace(url, sequence);
            // Described again when its range or any of its frames changed meanwhile.
            const fs::path sidecar =
                fs::path(folders_.metadata) / createMetadataFilenameForUrl(url);
            Json json;
            MediaMetadata stored;
            // A missing or unreadable sidecar makes this false at once. A stored range of 1 to 100
            // is out of date when the folder now holds 1 to 120.
            bool current = Json::parseFile(sidecar.string(), json) && stored.parseJson(json) &&
                           stored.imageSequence && stored.imageSequence->start == sequence.start &&
                           stored.imageSequence->end == sequence.end;
            for (const std::string& frame : sequence.getFrameFilenames()) {
                if (!current)
                    break;
                current = !isNewer(fs::path(folder) / frame, sidecar);
            }
            if (!current)
                describeSequence(folder, url, sequence);
        }
        if (!found.empty())
            sequences_[folder] = std::move(found);
    }
    // Sidecars of media that went while the server was away.
    for (const std::string& url : describedUrls())
        if (!present.contains(url))
            removeSidecars(url);
}

void MediaIndexer::start() {
    watch_ = std::make_unique<Filewatch>();
    source_ = std::make_unique<FilewatchInotifySource>(*watch_);
    for (const std::string& folder : mediaFoldersFrom(folders_.media)) {
        watched_.insert(folder);
        watch_->addPath(folder);
        source_->addPath(folder);
    }
    // The thread comes last: from here on watched_ and sequences_ are touched by the follower
    // alone.
    follower_ = std::thread([this] { follow(); });
}

void MediaIndexer::follow() {
    FilewatchEvent event;
    while (!stopping_) {
        if (!watch_->poll(&event, 100))
            continue;
        // A copy of many frames brings many events: the folders' sequences are looked at once
        // for all that has arrived.
        std::map<std::string, std::set<std::string>> changed;
        // The event that ended the wait is handled first, then those already queued are taken
        // without waiting. Three hundred frames copied into one folder and drained together cost
        // one look at its sequences.
        do
            handle(event, changed);
        while (!stopping_ && watch_->poll(&event, 0));
        for (const auto& [folder, names] : changed)
            refreshSequences(folder, names);
    }
}

void MediaIndexer::handle(const FilewatchEvent& event,
                          std::map<std::string, std::set<std::string>>& changed) {
    const std::string path = normalPath(event.path);
    const fs::path asPath(path);
    if (asPath.filename().string().rfind('.', 0) == 0)
        return;
    switch (event.type) {
    case FilewatchEventType::FILE_CREATED:
    case FilewatchEventType::FILE_MOVED_TO:
    case FilewatchEventType::FILE_MODIFIED:
        switch (mediaEntryKind(path)) {
        case MediaEntryKind::file:
            describe(path);
            // The file may also be a frame, so its folder's sequences are checked once the batch
            // is drained.
            changed[asPath.parent_path().string()].insert(asPath.filename().string());
            break;
        case MediaEntryKind::folder: adoptFolder(path); break;
        case MediaEntryKind::ignored: break;
        }
        break;
    case FilewatchEventType::FILE_MOVED_FROM:
    case FilewatchEventType::FILE_REMOVED:
        // What is gone can no longer be asked whether it was a folder; the set of watched folders
        // still knows.
        if (watched_.contains(path)) {
            dropFolder(path);
        } else {
            forget(path);
            changed[asPath.parent_path().string()].insert(asPath.filename().string());
        }
        break;
    }
}

// A folder can arrive with its contents already in it, and those bring no events of their own.
// Each folder is watched before it is listed, so a file that lands in between is caught by one or
// the other; being described twice does no harm.
void MediaIndexer::adoptFolder(const std::string& folder) {
    for (const std::string& each : mediaFoldersFrom(folder)) {
        if (watched_.insert(each).second) {
            watch_->addPath(each);
            source_->addPath(each);
        }
        for (const std::string& name : mediaFileNamesIn(each))
            describe((fs::path(each) / name).string());
        // No names are passed: sequences not known yet are described anyway, and known ones only
        // if they differ.
        refreshSequences(each, {});
    }
}

void MediaIndexer::dropFolder(const std::string& folder) {
    auto goes = [&](const std::string& path) {
        return path == folder || isBelowFolder(path, folder);
    };
    for (auto it = watched_.begin(); it != watched_.end();) {
        if (!goes(*it)) {
            ++it;
            continue;
        }
        // A folder moved away is still watched by the kernel, under its old name.
        source_->removePath(*it);
        watch_->removePath(*it);
        it = watched_.erase(it);
    }
    std::erase_if(sequences_, [&](const auto& entry) { return goes(entry.first); });
    // The files cannot be listed any more, so the sidecars tell what was described below the
    // folder. This covers its sequences too, whose entries were just erased.
    for (const std::string& url : describedUrls()) {
        const std::string path = URIUtils::fileUrlToPath(url, folders_.media.c_str());
        if (!path.empty() && goes(path))
            removeSidecars(url);
    }
}

// Compares the folder's sequences now with those recorded last time. One that went loses its
// sidecars; one that is new or has another range is described again. The result is then recorded
// for the next comparison.
void MediaIndexer::refreshSequences(const std::string& folder,
                                    const std::set<std::string>& changedNames) {
    Sequences found;
    // A folder that went has none left.
    if (watched_.contains(folder))
        for (const ImageSequenceInfo& sequence : findFolderSequences(folder))
            found.emplace(contentUrlOf(sequencePath(folder, sequence)), sequence);
    const auto knownAt = sequences_.find(folder);
    const Sequences known = knownAt == sequences_.end() ? Sequences{} : knownAt->second;
    for (const auto& [url, sequence] : known)
        if (!found.contains(url))
            removeSidecars(url);
    for (const auto& [url, sequence] : found) {
        const auto before = known.find(url);
        // A frame rewritten in place leaves the range as it was, say 1 to 10, so only the changed
        // names show that the sequence needs describing again.
        const bool framesChanged = std::any_of(
            changedNames.begin(), changedNames.end(),
            // Named again: clang 14 cannot capture a structured binding.
            [&frames = sequence](const std::string& name) { return isFrameOf(name, frames); });
        if (before == known.end() || !(before->second == sequence) || framesChanged)
            describeSequence(folder, url, sequence);
    }
    if (found.empty())
        sequences_.erase(folder);
    else
        sequences_[folder] = std::move(found);
}

void MediaIndexer::describe(const std::string& path) {
    const std::string url = contentUrlOf(path);
    if (url.empty() || mediaEntryKind(path) != MediaEntryKind::file)
        return;
    const std::optional<ProbedMedia> probed = probeMediaFile(path, url);
    if (probed)
        writeSidecars(*probed);
}

void MediaIndexer::describeSequence(const std::string& folder, const std::string& url,
                                    const ImageSequenceInfo& sequence) {
    writeSidecars(probeImageSequence(folder, sequence, url));
}

void MediaIndexer::writeSidecars(const ProbedMedia& probed) {
    const std::string& url = probed.metadata.contentUrl;
    // Without a picture, an earlier thumbnail is removed rather than left to stand for the new
    // content.
    const QByteArray jpeg = encodeThumbnail(probed.thumbnail);
    if (jpeg.isEmpty()) {
        std::error_code error;
        fs::remove(fs::path(folders_.thumbnails) / createThumbnailFilenameForUrl(url), error);
    } else {
        placeSidecar(folders_.thumbnails, createThumbnailFilenameForUrl(url), jpeg.toStdString());
    }
    // The metadata goes last: whoever sees it appear finds the thumbnail step already done, and
    // indexAll() judges by this sidecar alone whether the media is up to date.
    placeSidecar(folders_.metadata, createMetadataFilenameForUrl(url),
                 probed.metadata.toJson().toString());
    TLOG_INFO("Described {}", url);
}

void MediaIndexer::forget(const std::string& path) {
    const std::string url = contentUrlOf(path);
    if (!url.empty())
        removeSidecars(url);
}

// Sidecars that do not exist are no error, so this may be called for paths that were never
// described.
void MediaIndexer::removeSidecars(const std::string& contentUrl) {
    std::error_code error;
    fs::remove(fs::path(folders_.thumbnails) / createThumbnailFilenameForUrl(contentUrl), error);
    fs::remove(fs::path(folders_.metadata) / createMetadataFilenameForUrl(contentUrl), error);
}

// The URL is read from inside each sidecar, not worked out from its file name. Files that do not
// parse or hold no URL text are passed over, and a folder that cannot be opened gives an empty
// list.
std::vector<std::string> MediaIndexer::describedUrls() const {
    std::vector<std::string> urls;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folders_.metadata, error)) {
        Json json;
        if (!Json::parseFile(entry.path().string(), json) || json.type() != JSON_OBJECT ||
            !json.hasKey("contentUrl") || json["contentUrl"].type() != JSON_STRING)
            continue;
        urls.push_back(json["contentUrl"].asString());
    }
    return urls;
}

bool MediaIndexer::placeSidecar(const std::string& folder, const std::string& name, const std::string& bytes) {
    const fs::path aside = fs::path(folders_.scratch) / name;
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // The flush brings out write errors, and a failed open as well, while the file can still
        // be given up. The block then closes it before the rename.
        if (!out.flush()) {
            TLOG_ERROR("The sidecar {} could not be written", aside.string());
            return false;
        }
    }
    std::error_code error;
    // The rename replaces an older sidecar in one step; if it fails, the older one stays.
    fs::rename(aside, fs::path(folder) / name, error);
    if (error) {
        // Logged before the clean-up, which overwrites the error.
        TLOG_ERROR("The sidecar {} could not be placed: {}", name, error.message());
        fs::remove(aside, error);
        return false;
    }
    return true;
}

} // namespace tessarine
