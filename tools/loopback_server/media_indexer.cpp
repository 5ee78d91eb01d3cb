#include "media_indexer.h"

#include "media_probe.h"

#include "glimvane/core/json.h"
#include "glimvane/filesystem/filewatch.h"
#include "glimvane/filesystem/filewatch_inotify_source.h"
#include "glimvane/media/sidecar_names.h"
#include "glimvane/util/log.h"
#include "glimvane/util/uri.h"
#include "glimvane/util/uriutils.h"

#include <filesystem>
#include <fstream>

namespace tessarine {

namespace fs = std::filesystem;

namespace {

bool isHidden(const fs::path& path) { return path.filename().string().rfind('.', 0) == 0; }

bool isNewer(const fs::path& file, const fs::path& than) {
    std::error_code error;
    const auto fileTime = fs::last_write_time(file, error);
    if (error)
        return false;
    const auto otherTime = fs::last_write_time(than, error);
    return error || fileTime > otherTime;
}

} // namespace

MediaIndexer::MediaIndexer(MediaFolders folders) : folders_(std::move(folders)) {
    std::error_code error;
    for (const std::string* folder : {&folders_.media, &folders_.metadata, &folders_.thumbnails, &folders_.scratch})
        fs::create_directories(*folder, error);
}

MediaIndexer::~MediaIndexer() {
    stopping_ = true;
    if (follower_.joinable())
        follower_.join();
    // The source feeds the watch: it goes first.
    source_.reset();
    watch_.reset();
}

std::string MediaIndexer::contentUrlOf(const std::string& path) const {
    const fs::path relative = fs::path(path).lexically_relative(folders_.media);
    if (relative.empty() || *relative.begin() == "..")
        return {};
    return URI("file", "", "/" + relative.generic_string(), "").toString();
}

void MediaIndexer::indexAll() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folders_.media, error)) {
        if (!entry.is_regular_file() || isHidden(entry.path()))
            continue;
        const std::string url = contentUrlOf(entry.path().string());
        const fs::path sidecar = fs::path(folders_.metadata) / createMetadataFilenameForUrl(url);
        if (!fs::exists(sidecar, error) || isNewer(entry.path(), sidecar))
            describe(entry.path().string());
    }
    // Sidecars of files that went while the server was away.
    for (const auto& entry : fs::directory_iterator(folders_.metadata, error)) {
        Json json;
        if (!Json::parseFile(entry.path().string(), json) || json.type() != JSON_OBJECT ||
            !json.hasKey("contentUrl") || json["contentUrl"].type() != JSON_STRING)
            continue;
        const std::string url = json["contentUrl"].asString();
        const std::string path = URIUtils::fileUrlToPath(url, folders_.media.c_str());
        if (path.empty() || !fs::is_regular_file(path, error))
            removeSidecars(url);
    }
}

void MediaIndexer::start() {
    watch_ = std::make_unique<Filewatch>();
    source_ = std::make_unique<FilewatchInotifySource>(*watch_);
    watch_->addPath(folders_.media);
    source_->addPath(folders_.media);
    follower_ = std::thread([this] { follow(); });
}

void MediaIndexer::follow() {
    FilewatchEvent event;
    while (!stopping_) {
        if (!watch_->poll(&event, 100))
            continue;
        if (isHidden(event.path))
            continue;
        switch (event.type) {
        case FilewatchEventType::FILE_CREATED:
        case FilewatchEventType::FILE_MOVED_TO:
        case FilewatchEventType::FILE_MODIFIED:
            if (std::error_code error; fs::is_regular_file(event.path, error))
                describe(event.path);
            break;
        case FilewatchEventType::FILE_MOVED_FROM:
        case FilewatchEventType::FILE_REMOVED:
            forget(event.path);
            break;
        }
    }
}

void MediaIndexer::describe(const std::string& path) {
    const std::string url = contentUrlOf(path);
    if (url.empty())
        return;
    const std::optional<ProbedMedia> probed = probeMediaFile(path, url);
    if (!probed)
        return;
    // The picture first: whoever hears of the metadata finds its thumbnail.
    const QByteArray jpeg = encodeThumbnail(probed->thumbnail);
    if (jpeg.isEmpty()) {
        std::error_code error;
        fs::remove(fs::path(folders_.thumbnails) / createThumbnailFilenameForUrl(url), error);
    } else {
        placeSidecar(folders_.thumbnails, createThumbnailFilenameForUrl(url), jpeg.toStdString());
    }
    placeSidecar(folders_.metadata, createMetadataFilenameForUrl(url), probed->metadata.toJson().toString());
    TLOG_INFO("Described {}", url);
}

void MediaIndexer::forget(const std::string& path) {
    const std::string url = contentUrlOf(path);
    if (!url.empty())
        removeSidecars(url);
}

void MediaIndexer::removeSidecars(const std::string& contentUrl) {
    std::error_code error;
    fs::remove(fs::path(folders_.thumbnails) / createThumbnailFilenameForUrl(contentUrl), error);
    fs::remove(fs::path(folders_.metadata) / createMetadataFilenameForUrl(contentUrl), error);
}

bool MediaIndexer::placeSidecar(const std::string& folder, const std::string& name, const std::string& bytes) {
    const fs::path aside = fs::path(folders_.scratch) / name;
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush()) {
            TLOG_ERROR("The sidecar {} could not be written", aside.string());
            return false;
        }
    }
    std::error_code error;
    fs::rename(aside, fs::path(folder) / name, error);
    if (error) {
        TLOG_ERROR("The sidecar {} could not be placed: {}", name, error.message());
        fs::remove(aside, error);
        return false;
    }
    return true;
}

} // namespace tessarine
